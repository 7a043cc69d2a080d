#pragma once

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

namespace Velmo
{

// Which lot labels an export writes, from the export options the main window records:
//
// - "hidden_lot_labels_by_layer": object from a layer name to an array of label kind
//   names hidden for lots on that layer;
// - "labels_skipped_lot_uuids": array of UUID texts of lots whose labels are left out.
//
// The kinds the main window writes are "vertex_markers", "vertex_labels",
// "distance_labels", "bearing_labels", "angle_labels", "lot_name_labels",
// "owner_labels", "area_labels", "perimeter_labels", "centroid_marker" and
// "centroid_text"; the filter accepts any kind text and compares it exactly
// (case-sensitive). Layer names are compared trimmed. Built once per export and
// read-only afterwards.
struct LotLabelVisibility {
    // Trimmed layer name → hidden kinds (untrimmed); only layers hiding something.
    QHash<QString, QSet<QString>> hiddenKindsByLayer;
    // UUID texts (untrimmed, never empty) of lots whose labels are skipped; callers test
    // a lot's UUID against it directly.
    QSet<QString> skippedLotUuids;

    LotLabelVisibility() = default;
    // Reads the two keys of `options` (other keys are ignored). Never fails: missing or
    // mistyped values hide nothing; a non-string kind counts as the empty kind; when two
    // layer names trim alike, the later one in key order wins.
    explicit LotLabelVisibility(const QJsonObject& options);

    // Whether labels of `kind` (Latin-1; null or empty is the empty kind) are written
    // for lots on `layer`.
    bool visible(const QString& layer, const char* kind) const;
};

} // namespace Velmo
