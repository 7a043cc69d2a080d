#pragma once

#include <QJsonObject>

namespace Velmo
{
class Lot;
}

namespace Velmo::LotAnnotationEditing
{

// The codec between a lot's committed manual label edits (Lot::annotationDocument, see
// lots/LotAnnotationDocument.h) and the two keys of the lot record that carry them:
// "qa_annotations_v1" (the edit state with its vertex snapshot) and
// "qa_annotation_angles_v1" (the angle-label placements). All functions are pure over
// their arguments and safe on any thread, each thread working on its own lots.

// Adds the lot's edits to its record: "qa_annotations_v1" when the lot has edits, then
// "qa_annotation_angles_v1" when they include angle placements; nothing for a lot
// without edits. Other keys of the record are left as they are.
//
// Edits are written only where the document's integrity check (validateLotJson) can read
// them back: their state names this lot's uuid and the lot's vertices carry non-null,
// distinct QA ids. A lot that lost either (a copy under a new uuid, a vertex duplicated
// with its id) is written without its edits, so that it keeps its automatic labels
// instead of making the whole document unreadable.
void writeLotJson(QJsonObject& lotJson, const Lot& lot);

// Reads the edits of a lot record into the lot, whose uuid and vertices must already be
// read from the same record. Returns whether the stored edits could be read:
// - without "qa_annotations_v1": true, unless "qa_annotation_angles_v1" is present
//   (angle placements without their state);
// - "qa_annotations_v1" that is empty or not an object: no edits, true (again unless
//   angle placements are present and the lot has no edits to add them to);
// - otherwise the edits are installed only when they pass every check of
//   LotAnnotationDocument for the lot's uuid and the record's vertices carry the QA ids
//   the integrity check demands (see validateLotJson); then the angle placements, when
//   present, are added. When only the angle placements fail, the lot keeps its other
//   edits and the result is false.
// On false nothing that failed is installed; the caller decides what to report.
bool decodeLotJson(Lot& lot, const QJsonObject& lotJson);

// Whether the manual label edits stored in one lot record of the project document can be
// read back: the project's integrity check refuses the whole document when this fails
// for any lot, on the read-back of every save and on every opened file.
//
// A record without "qa_annotations_v1" passes unless it carries "qa_annotation_angles_v1"
// (angle placements without their state). A record with "qa_annotations_v1" must hold a
// non-empty object there, every element of its "vertices" must carry a "qa_vertex_id"
// that parses as a non-null UUID not repeated in the record, every "pos" must hold at
// least two elements, the record must have a non-empty "uuid", and the stored edits
// ("qa_annotations_v1" and, when present, "qa_annotation_angles_v1") must pass every
// check of LotAnnotationDocument for that uuid: exact key sets, value types, bounds (ids
// of at most 128 code units without control characters, at most 100000 placements, a
// vertex snapshot of 3 to 100000 vertices with finite numbers and distinct UUID keys), a
// geometry fingerprint matching the snapshot, a state naming this record's "uuid", one
// edit vertex id per snapshot vertex, and placements valid for their kind, addressing a
// label of the ring and not stored twice for the same label and scope.
bool validateLotJson(const QJsonObject& lotJson);

} // namespace Velmo::LotAnnotationEditing
