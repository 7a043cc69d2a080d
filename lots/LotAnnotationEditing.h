#pragma once

#include "lots/LotAnnotationDocument.h"
#include "model/Lot.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPointF>
#include <QTransform>

#include <array>
#include <memory>
#include <optional>

class QObject;

namespace Velmo::LotAnnotationEditing
{

// The codec between a lot's committed manual label edits (Lot::annotationDocument, see
// lots/LotAnnotationDocument.h) and the two keys of the lot record that carry them:
// "qa_annotations_v1" (the edit state with its vertex snapshot) and
// "qa_annotation_angles_v1" (the angle-label placements). All functions are pure over
// their arguments and safe on any thread, each thread working on its own lots.

// ---- current document, commit, transform and preview
//
// A lot's committed document (Lot::annotationDocument) is bound to the vertex list it was
// made for: while the lot's list still shares that storage, current() returns it at the
// cost of two integer and one string comparison. After a ring edit, current() carries it
// onto the present vertices by their stable uuids (Vertex::qa_vertex_id) and caches the
// result per thread (at most 128 lots, least recently used evicted) until the next commit.
//
// A lot without committed edits gets an empty state bound to its present vertices, kept
// in the lot itself (Lot::derivedAnnotationDocument), so that it is derived once per ring
// change whatever the number of lots and threads, and then found by the same fast path.
// Its edit ids are the vertices' uuid texts, not random ids: two threads that find the
// slot stale at the same moment derive identical documents, so the ids one of them hands
// out (hit records, a preview) stay valid whichever document the slot keeps; copies of
// the lot made before its first lookup derive the same ids; and a ring edit needs no
// remap of the previous document to keep the ids of unchanged vertices.
//
// Null when no edit state can apply (a null or repeated vertex uuid, a ring that cannot be
// fingerprinted); readers then lay the labels out automatically.
//
// Safe on several threads for the same constant lot: the slot is replaced atomically, and
// when two threads fill it at once both return the document that stays in it. The lot must
// not be changed meanwhile, as for every other read.
std::shared_ptr<const LotAnnotationDocument> current(const Lot& lot);

// Commits a state to the lot when it matches the lot's uuid and present vertices;
// otherwise the committed document stays. Always marks the metrics stale.
void apply(Lot& lot, const LotAnnotationEditState& state);

// Replaces the lot's vertices by `newVertices` = t(old vertices) (within 1e-6 m, same
// uuids, names and z, bulges negated under a mirror) and carries its edits along. False,
// with the vertices unchanged, for a projective or degenerate (|det| <= 1e-12) transform,
// vertices that are not t of the old ones, or edits that cannot follow (for instance a
// non-similar transform of a lot with an arc side).
bool transform(Lot& lot, const QList<Vertex>& newVertices, const QTransform& t);

// The live preview of a label drag: lookups on this thread for the lot whose current
// document the preview was made from see `state` instead of the committed one, until the
// owner clears it or is destroyed, or the lot's document changes. A null owner or an empty
// state clears the owner's preview.
void setPreview(QObject* owner, const Lot& lot, std::optional<LotAnnotationEditState> state);
// Drops the preview unless another, still living owner installed it.
void clearPreview(const QObject* owner);

// While an instance lives, lookups on its thread ignore the preview (exports). Nests.
class CommittedOnly
{
public:
    CommittedOnly();
    ~CommittedOnly();
    CommittedOnly(const CommittedOnly&) = delete;
    CommittedOnly& operator=(const CommittedOnly&) = delete;
};

// ---- label queries (per label: kind, index as in LotAnnotationEditState::target, scope)

// The placement that applies in the scope (exact scope, else its profile, else the lot).
std::optional<AnnotationManualPlacement> placement(const Lot& lot, AnnotationEditKind kind,
                                                   int index, const AnnotationEditScope& scope);
// Where the label goes, given its automatic position (world units): a pinned directrix's
// text point, else an absolute position, else automatic + offset (the automatic position
// when that is not finite).
QPointF adjustedPosition(const Lot& lot, AnnotationEditKind kind, int index,
                         const AnnotationEditScope& scope, const QPointF& automaticPosition);
// The manual text angle, degrees counter-clockwise; absent keeps the automatic one.
std::optional<double> adjustedAngle(const Lot& lot, AnnotationEditKind kind, int index,
                                    const AnnotationEditScope& scope);
// The angle label of vertex `index`: manual arc radius (world units) and leader switch.
std::optional<double> adjustedArcRadius(const Lot& lot, int index,
                                        const AnnotationEditScope& scope);
std::optional<bool> adjustedLeader(const Lot& lot, int index, const AnnotationEditScope& scope);
bool isHidden(const Lot& lot, AnnotationEditKind kind, int index, const AnnotationEditScope& scope);

// The automatic leader of one segment-distance label as planned, in world units: the
// side it labels, the leader's anchor on the side, its elbow and end, the text length in
// UTF-16 code units, whether the landing direction is fixed, the preferred landing
// direction (may be zero) and the leader length as a factor of the text height.
struct ManualLeaderRequest {
    int segmentIndex = -1;
    QPointF anchor;
    QPointF elbow;
    QPointF end;
    qint64 textLength = 0;
    bool fixedDirection = false;
    QPointF preferredDirection;
    double landingFactor = 0.0;
};

// The three points (anchor, elbow, text) of a segment-distance label drawn with a leader
// when the label has a manual position or a pinned directrix: the stored elbow and text
// of a pinned directrix, else the automatic multileader's bend and its text point moved
// by the manual position. Absent without such a placement, for a text height that is not
// finite and > 0, an invalid leader geometry or a non-finite result.
std::optional<std::array<QPointF, 3>> manualLeader(const Lot& lot, const AnnotationEditScope& scope,
                                                   const ManualLeaderRequest& plan,
                                                   double textHeight);

// ---- the lot record codec

// The "qa_annotations_v1" object of the lot (empty without committed edits) and its
// "qa_annotation_angles_v1" object (empty without angle placements). The document
// written is current(lot), or the committed one unchanged when it cannot be carried.
QJsonObject encode(const Lot& lot);
QJsonObject encodeExtended(const Lot& lot);
// Reads a "qa_annotations_v1" object (an empty one is "no edits": true) resp. a
// "qa_annotation_angles_v1" value into the lot's committed document; the lot's uuid must be
// set first. On false the lot is unchanged.
bool decode(Lot& lot, const QJsonObject& object);
bool decodeExtended(Lot& lot, const QJsonValue& value);
// A minimal lot from a lot record: uuid, vertices and, when readable, the edits.
Lot exportLot(const QJsonObject& lotJson);

// Adds the lot's edits to its record: "qa_annotations_v1" when the lot has edits, then
// "qa_annotation_angles_v1" when they include angle placements; nothing for a lot
// without edits. Other keys of the record are left as they are.
//
// Edits are written only where the document's integrity check (validateLotJson) can read
// them back: their state names this lot's uuid, the lot's vertices carry non-null,
// distinct QA ids, and the encoded objects pass their own reader. A lot that lost either
// (a copy under a new uuid, a vertex duplicated with its id) or whose edits would not
// read back is written without its edits (the latter with a logged warning), so that it
// keeps its automatic labels instead of making the whole document unsavable.
void writeLotJson(QJsonObject& lotJson, const Lot& lot);

// Reads the edits of a lot record into the lot, whose uuid and vertices must already be
// read from the same record. A key holding an empty object counts as absent (here and in
// validateLotJson and exportLot). Returns whether the stored edits could be read:
// - without "qa_annotations_v1": true, unless "qa_annotation_angles_v1" is present
//   (angle placements without their state);
// - "qa_annotations_v1" that is not an object: no edits, true (again unless angle
//   placements are present and the lot has no edits to add them to);
// - otherwise the edits are installed only when they pass every check of
//   LotAnnotationDocument for the lot's uuid; the
//   edits are read against their own vertex snapshot; then the angle placements, when
//   present, are added. When only the angle placements fail, the lot keeps its other
//   edits and the result is false.
// On false nothing that failed is installed; the caller decides what to report.
bool decodeLotJson(Lot& lot, const QJsonObject& lotJson);

// Whether the manual label edits stored in one lot record of the project document can be
// read back: the project's integrity check refuses the whole document when this fails
// for any lot, on the read-back of every save and on every opened file.
//
// A record without "qa_annotations_v1" (or with an empty object there) passes unless it
// carries non-empty "qa_annotation_angles_v1" (angle placements without their state). A
// record with "qa_annotations_v1" must hold an object there, every element of its
// "vertices" must carry a "qa_vertex_id" that parses as a non-null UUID not repeated in
// the record, every "pos" must hold at least two elements, the record must have a non-empty "uuid",
// and the stored edits
// ("qa_annotations_v1" and, when present, "qa_annotation_angles_v1") must pass every
// check of LotAnnotationDocument for that uuid: exact key sets, value types, bounds (ids
// of at most 128 code units without control characters, at most 100000 placements, a
// vertex snapshot of 3 to 100000 vertices with finite numbers and distinct UUID keys), a
// geometry fingerprint matching the snapshot, a state naming this record's "uuid", one
// edit vertex id per snapshot vertex, and placements valid for their kind, addressing a
// label of the ring and not stored twice for the same label and scope.
bool validateLotJson(const QJsonObject& lotJson);

} // namespace Velmo::LotAnnotationEditing
