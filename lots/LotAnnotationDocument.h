#pragma once

#include "model/Lot.h"
#include "model/Vertex.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QUuid>

#include <memory>
#include <optional>

namespace Velmo
{

// Manual label edits of one lot: which label an edit addresses, where it applies, what it
// overrides, and the per-lot state that holds them bound to one exact vertex ring.
//
// Geometry is in model (world) units of the lot; angles in degrees, counter-clockwise.
// Every value is a plain value: copies share only immutable data, so states may be read
// on any thread as long as each thread works on its own copies.

// The label an edit addresses. Stored as a 32-bit integer (also in JSON).
enum class AnnotationEditKind : qint32 {
    Vertex = 0,          // vertex label; start = edit vertex id
    SegmentDistance = 1, // distance label of side i; start < end, the two edit ids
    CentralOwner = 2,    // central stack blocks 2..5; start = "central:<kind>"
    CentralName = 3,
    CentralArea = 4,
    CentralPerimeter = 5,
    CentralCallout = 6,       // central callout box
    CentralCalloutLeader = 7, // its leader (always a directrix)
    VertexAngle = 8,          // interior-angle label; start = edit vertex id
};

// Meaning of AnnotationManualPlacement::position.
struct AnnotationPlacementMode {
    static constexpr qint32 Offset = 0;   // added to the automatic label position
    static constexpr qint32 Absolute = 1; // the label's world position
};

struct AnnotationEditTarget {
    AnnotationEditKind kind = AnnotationEditKind::Vertex;
    QString start;
    QString end; // non-empty only for SegmentDistance

    friend bool operator==(const AnnotationEditTarget&, const AnnotationEditTarget&) = default;
};

// Lot scope: both empty; profile scope: profile only; viewport scope: both.
struct AnnotationEditScope {
    QString profile;
    QString viewport; // may be set only together with profile

    friend bool operator==(const AnnotationEditScope&, const AnnotationEditScope&) = default;
};

// A leader line with a chosen bend (segment distance labels and the callout leader).
struct AnnotationDirectrix {
    QString anchor; // visible id (Vertex::id) of the lot vertex the leader starts from
    QPointF elbow;  // world position of the bend
    QPointF text;   // world position where the leader meets the text
    bool pinned = true;
};

// One manual edit; every optional field is an override when present.
struct AnnotationManualPlacement {
    AnnotationEditTarget target;
    AnnotationEditScope scope;
    qint32 mode = AnnotationPlacementMode::Offset;
    std::optional<QPointF> position; // world units; meaning set by mode
    std::optional<double> rotation;  // text angle, degrees
    std::optional<bool> hidden;      // false shows a label a more general scope hides
    std::optional<AnnotationDirectrix> directrix;
    std::optional<double> arcRadius; // angle arc radius, world units, > 0
    std::optional<bool> leader;      // angle label leader switch
};

// Ids: at most 128 UTF-16 code units, no NUL or control character, non-empty unless
// allowEmpty.
bool editIdValid(const QString& id, bool allowEmpty);
// Profile and viewport ids valid (empty allowed) and no viewport without a profile.
bool editScopeValid(const AnnotationEditScope& scope);
// What each kind may carry (see AnnotationEditKind); at least one override present.
bool editPlacementValid(const AnnotationManualPlacement& placement);
// Field-wise equality; doubles compared exactly (0 == -0, NaN equals nothing).
bool editPlacementEqual(const AnnotationManualPlacement& a, const AnnotationManualPlacement& b);
// "<kind>:<len(start)>:<start><end>", e.g. "1:1:abc".
QString editTargetKey(const AnnotationEditTarget& target);
// "<len(profile)>:<profile><len(viewport)>:<viewport>" + target key; memory only.
QString editPlacementKey(const AnnotationEditTarget& target, const AnnotationEditScope& scope);
// SHA-256 (64 lower-case hex characters) of the ring's names, x, y, z and bulges in ring
// order, serialised with QDataStream (version 20, little-endian, -0 as +0). Empty for
// fewer than 3 or more than 100000 vertices, a non-finite number or a name longer than
// 4096 code units.
QByteArray editGeometryFingerprint(const QList<Vertex>& vertices);

// JSON helpers of the stored form. Points are [x, y] arrays of two finite numbers
// (pointArray and finitePointFromPair with PairElements::NumbersOnly, model/JsonValues.h).
bool editKeysExactly(const QJsonObject& object, const QStringList& required,
                     const QStringList& optional = {});
QJsonObject editPlacementJson(const AnnotationManualPlacement& placement);
// Form only (keys, types, kind range 0..maximumKind); the placement rules are checked when
// the placement is stored into a state.
std::optional<AnnotationManualPlacement> editPlacementFromJson(const QJsonValue& value,
                                                               int maximumKind, bool hiddenAllowed);

// The manual edits of one lot, bound to the lot's uuid and to one exact vertex ring by its
// geometry fingerprint. Labels of vertices and sides are addressed by edit vertex ids (one
// per ring vertex), which follow their vertices through ring changes (remap, transform).
//
// Invariants kept by every operation: distinct valid edit ids indexed in vertexLookup;
// every placement valid and addressing a label of this ring; one placement per label and
// scope, indexed in placementLookup; at most 100000 placements. Operations either succeed
// or leave the state unchanged; every change of content replaces `revision`, an unchanged
// content keeps it, so readers detect "unchanged" by identity.
class LotAnnotationEditState
{
public:
    std::shared_ptr<const bool> revision;        // null for a default state
    QString lot;                                 // uuid text of the lot
    QByteArray geometry;                         // fingerprint of the ring; empty when unbound
    QStringList vertices;                        // edit vertex ids in ring order
    QHash<QString, int> vertexLookup;            // edit id -> position in vertices
    QList<AnnotationManualPlacement> placements; // insertion order
    QHash<QString, int> placementLookup;         // placement key -> position in placements

    // Bound to this lot and exactly this ring (uuid and count checked before hashing).
    bool matches(const QString& lotUuid, const QList<Vertex>& ring) const;
    // Target of the label of `kind` and `index` (vertex index, side index or 0 for the
    // central kinds); absent for an index out of range.
    std::optional<AnnotationEditTarget> target(AnnotationEditKind kind, int index) const;
    bool contains(const AnnotationEditTarget& target) const;
    // Scope fallback (P, V) -> (P, "") -> ("", ""): the first stored placement, resp. the
    // first stored hidden value. An invalid scope gives absent / false.
    std::optional<AnnotationManualPlacement>
    effectivePlacement(const AnnotationEditTarget& target, const AnnotationEditScope& scope) const;
    bool isHidden(const AnnotationEditTarget& target, const AnnotationEditScope& scope) const;

    // The empty state of a lot with fresh random edit ids; absent when the lot id is not a
    // valid id or the ring cannot be fingerprinted.
    static std::optional<LotAnnotationEditState> create(const QString& lotId,
                                                        const QList<Vertex>& ring);
    // Carries the state from oldRing onto newRing: mapping[i] is the old position of new
    // vertex i or -1 for a new vertex, which takes ids[i] (or a fresh id when ids is
    // empty). Placements whose label no longer exists are dropped.
    bool remap(const QList<Vertex>& oldRing, const QList<Vertex>& newRing,
               const QList<int>& mapping, const QStringList& ids);
    // Carries the state through an affine transform T (newRing = T(oldRing), bulges
    // negated under a mirror; an arc side needs a similarity). Absolute positions and
    // directrix points are mapped by T, offsets by its linear part, rotations turned,
    // arc radii scaled by sqrt|det T|.
    bool transform(const QList<Vertex>& oldRing, const QList<Vertex>& newRing, const QTransform& t);
    bool setPlacement(const AnnotationManualPlacement& placement);
    // Vertex, segment and angle labels only.
    bool setHidden(const AnnotationEditTarget& target, const AnnotationEditScope& scope,
                   bool hidden);
    // Removes the placement of exactly this target and scope; true when one was removed.
    bool reset(const AnnotationEditTarget& target, const AnnotationEditScope& scope);
    void resetScope(const AnnotationEditScope& scope);
    // Turns the lot's older per-vertex directrix overrides (keyed by visible vertex id)
    // into absolute segment placements with a directrix; all or nothing.
    bool importDirectrices(const QList<Vertex>& ring,
                           const QHash<QString, DirectrixOverride>& overrides,
                           const AnnotationEditScope& scope);
    void reindexPlacements();

    // The stored state object: "schema" (2 when a non-angle placement carries "hidden",
    // else 1), "lot", "geometry", "vertices", "placements" (kinds 0..7).
    QJsonObject toJson() const;
    // The angle placements (kind 8), in list order.
    QJsonArray extendedPlacementsJson() const;
    // Strict reader of a state object for this lot uuid and ring; absent on any violation.
    static std::optional<LotAnnotationEditState>
    fromJson(const QJsonObject& json, const QString& lotUuid, const QList<Vertex>& ring);
    // Adds the angle placements of an extended array, all or nothing.
    bool importExtendedPlacements(const QJsonArray& array);
};

// The committed manual label edits of one lot (Lot::annotationDocument): an edit state
// and the vertex list it was made for. Immutable; lots, caches and threads share it through
// std::shared_ptr<const LotAnnotationDocument> and a change replaces it whole.
class LotAnnotationDocument
{
public:
    LotAnnotationDocument(LotAnnotationEditState editState, QList<Vertex> ring)
        : state(std::move(editState)), vertices(std::move(ring))
    {
    }

    const LotAnnotationEditState state;
    const QList<Vertex> vertices;

    // Reads a "qa_annotations_v1" object ({"schema": 1, "state": {...}, "geometry": [vertex
    // snapshot]}) for the lot whose uuid text is `lotUuid`. Null when any check fails; an
    // empty object (no edits) is null too.
    static std::shared_ptr<const LotAnnotationDocument> fromJson(const QJsonObject& annotations,
                                                                 const QString& lotUuid);
    // This document with the angle placements of a "qa_annotation_angles_v1" value
    // ({"schema": 1, "placements": [...]}) added, all or nothing; null when it fails.
    std::shared_ptr<const LotAnnotationDocument> withAngles(const QJsonValue& angles) const;

    // The same edits bound to `ring` when it is exactly the ring they were made for (same
    // geometry fingerprint; the ring's vertex uuids distinct and non-null), so that they
    // follow the lot's own vertices from now on. The snapshot keys as stored keep being
    // written while the document is not changed, so a stored document reads and writes
    // back unchanged. Null when the ring is another one.
    std::shared_ptr<const LotAnnotationDocument> boundTo(const QList<Vertex>& ring) const;

    // The "qa_annotations_v1" object of this document (state and vertex snapshot).
    QJsonObject toJson() const;
    // The "qa_annotation_angles_v1" object; empty without angle placements.
    QJsonObject anglesJson() const;
    // The uuid text of the lot the edits belong to.
    QString lotUuid() const { return state.lot; }

private:
    QList<QUuid> m_storedKeys; // snapshot keys as read, when bound to other vertex uuids
};

} // namespace Velmo
