#pragma once

#include <QJsonObject>

namespace Velmo::LotAnnotationEditing
{

// Whether the manual label edits stored in one lot record of the project document can be
// read back: the project's integrity check refuses the whole document when this fails
// for any lot, on the read-back of every save and on every opened file.
//
// A record without "qa_annotations_v1" passes unless it carries "qa_annotation_angles_v1"
// (angle placements without their state). A record with "qa_annotations_v1" must hold a
// non-empty object there, every element of its "vertices" must carry a "qa_vertex_id"
// that parses as a non-null UUID not repeated in the record, every "pos" must hold at
// least two elements, and the stored edits ("qa_annotations_v1" and, when present,
// "qa_annotation_angles_v1") must be well formed: exact key sets, value types, bounds
// (ids of at most 128 code units without control characters, at most 100000 placements,
// a vertex snapshot of 3 to 100000 vertices with finite numbers and distinct UUID keys),
// a state naming this record's "uuid", one edit vertex id per snapshot vertex, and no
// placement stored twice for the same label and scope.
//
// Pure; safe on any thread.
bool validateLotJson(const QJsonObject& lotJson);

} // namespace Velmo::LotAnnotationEditing
