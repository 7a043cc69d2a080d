#pragma once

#include "model/Uuid.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace Velmo
{

// One paper sheet ("lámina") of the project: a design of the layout designer, opaque
// to the model apart from the keys the project code names. Held in order by the
// project (Project::LayoutEntry); the list position is the layout index.
struct ProjectLayoutEntry {
    QString name;
    QJsonObject data;            // the sheet design
    QString file_path;           // design file associated with the sheet, stored unchanged
    QString auto_role;           // role of a sheet generated for a subdivision; empty otherwise
    QString auto_target_lot_ref; // the lot such a generated sheet is for
    // A random UUID, lower-case, 36 characters, without braces; unique in the list.
    QString layout_id = newUuidText();

    friend bool operator==(const ProjectLayoutEntry&, const ProjectLayoutEntry&) = default;
};

// Gives every entry a unique, well-formed layout id, in list order: an id that parses
// as a non-null UUID (with or without braces, any letter case) is kept in its
// lower-case form without braces unless an earlier entry already holds it; a missing,
// malformed or repeated id is replaced by a fresh random UUID. A null pointer does
// nothing.
void repairLayoutEntryIds(QList<ProjectLayoutEntry>* entries);

} // namespace Velmo
