#pragma once

// The face a DXF export writes for a raw font. A static face is written as it is; a
// variable face (one with an "fvar" table) would need a static instance of the
// outlines Qt paints, which this build does not make yet: such a face is reported
// as not exportable, with a Spanish message naming its family, and the DXF writers
// fall back to a substitute family.

#include <QByteArray>
#include <QMap>
#include <QRawFont>
#include <QString>

#include <memory>

namespace Velmo
{

// What the DXF export knows about the variable-font side of a face. Immutable once
// handed out and shared between callers.
struct DxfVariableInstance {
    bool variable = false;               // the face has an "fvar" table
    bool available = false;              // a static instance was built; `tables` holds it
    QMap<QByteArray, QByteArray> tables; // the static instance's tables by 4-byte tag
    QString familyName;                  // family of the static instance, when available
    QString styleName;                   // instance that Qt paints, when available
    QString error;                       // Spanish message when `variable` and not `available`
};

// The record for `face`: for an invalid face or one without "fvar", one shared
// record with every field empty; for a variable face a record with `variable` set,
// made once per face (family, style, weight, slant, units per em and the digest of
// its "fvar" and "name" tables) and cached for the life of the process under one
// lock. Never null; any thread.
std::shared_ptr<const DxfVariableInstance> dxfVariableInstance(const QRawFont& face);

// The bytes of table `tag` (4 characters) of the face the DXF export writes for
// `face`: the static instance's table when the face is variable and an instance is
// available (empty when the instance lacks it), else QRawFont::fontTable. A missing
// table is an empty array. Any thread.
QByteArray dxfFaceTable(const QRawFont& face, const char* tag);

} // namespace Velmo
