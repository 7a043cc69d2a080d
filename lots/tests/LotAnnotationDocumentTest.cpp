#include "lots/LotAnnotationDocument.h"
#include "lots/LotAnnotationEditing.h"
#include "model/Lot.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QTransform>
#include <QUuid>

#include <functional>
#include <iterator>

namespace
{

using Velmo::LotAnnotationDocument;
namespace Editing = Velmo::LotAnnotationEditing;

const QString kLotUuid = QStringLiteral("3f1c2a4e-8b7d-4c21-9e5a-0d6b7c8e9f10");
const QString kAnnotations = QStringLiteral("qa_annotations_v1");
const QString kAngles = QStringLiteral("qa_annotation_angles_v1");

// Expected fingerprints, computed with Python's hashlib over name byte count (uint32 LE),
// UTF-16LE name and x, y, z, bulge as little-endian doubles per vertex.
// Ring A (0, 0, 0), B (1, 0, 0), C (0, 1, 0), no bulges: 114 bytes.
const QString kFingerprintAbc =
    QStringLiteral("76115abf3487c35d26394f5f7948519387d4701b1151c211d2c8d3733af444e8");
// The same ring with A at z = 0.5.
const QString kFingerprintAbcRaisedA =
    QStringLiteral("b35b0a5517e65b7d306c6e5800f1e0e8ff768721d8e150a7949dc2cded1b29cd");
// Ring P1 (0, 0, 100.25), P2 (20, 0, 100.5, bulge 0.125), P3 (20, 15, 101), P4 (0, 15, 100).
const QString kFingerprintSquare =
    QStringLiteral("4a9c0b6cb0c7075806ad043adb9ab2f454c15efe9867570c760e42aad9c36355");

struct SnapshotVertex {
    const char* id;
    double x, y, z, bulge;
    const char* key;
};

const SnapshotVertex kSquare[] = {
    {"P1", 0, 0, 100.25, 0, "5cbf1ce3-8045-4126-ad33-05edbe6b22f9"},
    {"P2", 20, 0, 100.5, 0.125, "c91647b9-1d0b-415f-94d5-b092d57ff2e5"},
    {"P3", 20, 15, 101, 0, "8eed0e06-c12d-4e47-967c-c985b4ad12f7"},
    {"P4", 0, 15, 100, 0, "e5a40276-4d67-4e35-b1f6-e448ef9265de"},
};

const char* const kLotVertexIds[] = {
    "0175eefc-0985-45fc-83f6-e8f1960ad1a5",
    "45948dbe-2a89-47fc-b4db-e954f949b56b",
    "05652e60-d038-4b06-b7c0-28884c998541",
    "f3af2932-4468-49cb-9ac9-2f2a597a63bc",
};

QJsonArray point(double x, double y)
{
    return QJsonArray{x, y};
}

QJsonObject placement(int kind, const QString& start, const QString& end = {})
{
    return QJsonObject{{"kind", kind},  {"start", start}, {"end", end},
                       {"profile", ""}, {"viewport", ""}, {"mode", 0}};
}

QJsonObject withKey(QJsonObject object, const QString& key, const QJsonValue& value)
{
    object[key] = value;
    return object;
}

QJsonArray snapshot(const SnapshotVertex* begin, const SnapshotVertex* end)
{
    QJsonArray array;
    for (const SnapshotVertex* v = begin; v != end; ++v)
        array.append(QJsonObject{{"id", v->id},
                                 {"key", v->key},
                                 {"x", v->x},
                                 {"y", v->y},
                                 {"z", v->z},
                                 {"bulge", v->bulge}});
    return array;
}

QJsonObject state(const QString& fingerprint, const QJsonArray& vertexIds,
                  const QJsonArray& placements, int schema = 1)
{
    return QJsonObject{{"schema", schema},
                       {"lot", kLotUuid},
                       {"geometry", fingerprint},
                       {"vertices", vertexIds},
                       {"placements", placements}};
}

QJsonObject wrapper(const QJsonObject& editState, const QJsonArray& geometry)
{
    return QJsonObject{{"schema", 1}, {"state", editState}, {"geometry", geometry}};
}

// Edits on the square ring: vertex label P1 moved, side P1-P2 turned.
QJsonObject squareAnnotations(const QJsonArray& extraPlacements = {}, int schema = 1)
{
    QJsonArray placements{withKey(placement(0, "v1"), "position", point(1.5, -2.0)),
                          withKey(placement(1, "v1", "v2"), "rotation", 30.0)};
    for (const QJsonValue& p : extraPlacements)
        placements.append(p);
    return wrapper(state(kFingerprintSquare, {"v1", "v2", "v3", "v4"}, placements, schema),
                   snapshot(std::begin(kSquare), std::end(kSquare)));
}

QJsonObject angleArc(const QString& vertexId)
{
    return withKey(withKey(placement(8, vertexId), "arc_radius", 2.5), "leader", true);
}

QJsonObject anglesObject(const QJsonArray& placements)
{
    return QJsonObject{{"schema", 1}, {"placements", placements}};
}

TEST(LotAnnotationDocument, FingerprintBindsTheStateToItsRing)
{
    const SnapshotVertex abc[] = {{"A", 0, 0, 0, 0, "5b0f3f3e-69a3-4f39-8c8c-2b0a34c1a001"},
                                  {"B", 1, 0, 0, 0, "5b0f3f3e-69a3-4f39-8c8c-2b0a34c1a002"},
                                  {"C", 0, 1, 0, 0, "5b0f3f3e-69a3-4f39-8c8c-2b0a34c1a003"}};
    const QJsonArray placements{withKey(placement(2, "central:2"), "rotation", 15.0)};
    const QJsonArray ids{"a", "b", "c"};

    struct Row {
        const char* name;
        double ax, az; // vertex A's x and z in the snapshot
        QString fingerprint;
        bool readable;
    };
    const Row rows[] = {
        {"same_ring", 0.0, 0.0, kFingerprintAbc, true},
        {"raised_vertex_matches_its_own_fingerprint", 0.0, 0.5, kFingerprintAbcRaisedA, true},
        {"raised_vertex_against_the_flat_ring", 0.0, 0.5, kFingerprintAbc, false},
        {"moved_vertex", 1e-9, 0.0, kFingerprintAbc, false},
        {"fingerprint_of_another_ring", 0.0, 0.0, kFingerprintSquare, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SnapshotVertex ring[3] = {abc[0], abc[1], abc[2]};
        ring[0].x = row.ax;
        ring[0].z = row.az;
        const QJsonObject annotations =
            wrapper(state(row.fingerprint, ids, placements), snapshot(ring, ring + 3));
        EXPECT_EQ(LotAnnotationDocument::fromJson(annotations, kLotUuid) != nullptr, row.readable);
    }

    // A two-vertex ring has no fingerprint, so it cannot carry edits.
    const QJsonObject twoVertices =
        wrapper(state(kFingerprintAbc, {"a", "b"}, placements), snapshot(abc, abc + 2));
    EXPECT_EQ(LotAnnotationDocument::fromJson(twoVertices, kLotUuid), nullptr);
}

TEST(LotAnnotationDocument, PlacementRulesTable)
{
    const QJsonObject leader{{"anchor", "P2"},
                             {"elbow", point(25.0, 5.0)},
                             {"text", point(30.0, 5.0)},
                             {"pinned", true}};
    struct Row {
        const char* name;
        QJsonObject extra; // added to the state's placements
        int schema;
        bool readable;
    };
    const Row rows[] = {
        {"closing_side_wraps_around", withKey(placement(1, "v1", "v4"), "rotation", 5.0), 1, true},
        {"side_of_non_neighbours", withKey(placement(1, "v1", "v3"), "rotation", 5.0), 1, false},
        {"side_ids_in_descending_order", withKey(placement(1, "v3", "v2"), "rotation", 5.0), 1,
         false},
        {"vertex_label_of_unknown_vertex", withKey(placement(0, "v9"), "rotation", 5.0), 1, false},
        {"vertex_label_with_end_id", withKey(placement(0, "v3", "v4"), "rotation", 5.0), 1, false},
        {"central_block_with_its_id", withKey(placement(4, "central:4"), "rotation", 5.0), 1, true},
        {"central_block_with_another_id", withKey(placement(4, "central:5"), "rotation", 5.0), 1,
         false},
        {"central_block_only_hidden", withKey(placement(4, "central:4"), "hidden", true), 2, false},
        {"vertex_label_only_shown", withKey(placement(0, "v3"), "hidden", false), 2, true},
        {"overrides_nothing", placement(0, "v3"), 1, false},
        {"callout_leader_without_directrix", withKey(placement(7, "central:7"), "rotation", 5.0), 1,
         false},
        {"callout_leader_with_directrix", withKey(placement(7, "central:7"), "directrix", leader),
         1, true},
        {"side_with_directrix_and_position",
         withKey(withKey(placement(1, "v2", "v3"), "directrix", leader), "position", point(1, 1)),
         1, false},
        {"vertex_label_with_directrix", withKey(placement(0, "v2"), "directrix", leader), 1, false},
        {"directrix_elbow_on_its_text_point",
         withKey(placement(1, "v2", "v3"), "directrix",
                 withKey(leader, "text", point(25.0 + 1e-13, 5.0))),
         1, false},
        {"directrix_without_anchor",
         withKey(placement(1, "v2", "v3"), "directrix", withKey(leader, "anchor", "")), 1, false},
        {"arc_radius_on_a_vertex_label", withKey(placement(0, "v3"), "arc_radius", 2.0), 1, false},
        {"leader_switch_on_a_side", withKey(placement(1, "v2", "v3"), "leader", true), 1, false},
        {"viewport_without_profile",
         withKey(withKey(placement(0, "v3"), "viewport", "vp-1"), "rotation", 5.0), 1, false},
        {"profile_scope",
         withKey(withKey(placement(0, "v3"), "profile", "perfil"), "rotation", 5.0), 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QJsonObject annotations = squareAnnotations({row.extra}, row.schema);
        EXPECT_EQ(LotAnnotationDocument::fromJson(annotations, kLotUuid) != nullptr, row.readable);
    }
}

TEST(LotAnnotationDocument, AnglePlacementsAreAddedAllOrNothing)
{
    const auto document = LotAnnotationDocument::fromJson(squareAnnotations(), kLotUuid);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->toJson(), squareAnnotations());
    EXPECT_TRUE(document->anglesJson().isEmpty());
    EXPECT_EQ(document->lotUuid(), kLotUuid);

    struct Row {
        const char* name;
        QJsonValue angles;
        bool readable;
        bool keepsAngles;
    };
    const Row rows[] = {
        {"two_angle_labels", anglesObject({angleArc("v2"), angleArc("v4")}), true, true},
        {"empty_list_adds_nothing", anglesObject({}), true, false},
        {"zero_arc_radius", anglesObject({withKey(angleArc("v2"), "arc_radius", 0.0)}), false,
         false},
        {"angle_at_unknown_vertex", anglesObject({angleArc("v2"), angleArc("v7")}), false, false},
        {"angle_label_twice", anglesObject({angleArc("v2"), angleArc("v2")}), false, false},
        {"vertex_label_among_angles", anglesObject({withKey(placement(0, "v2"), "rotation", 1.0)}),
         false, false},
        {"not_an_object", QJsonArray{angleArc("v2")}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto added = document->withAngles(row.angles);
        ASSERT_EQ(added != nullptr, row.readable);
        if (added) {
            EXPECT_EQ(added->toJson(), squareAnnotations());
            EXPECT_EQ(added->anglesJson().isEmpty(), !row.keepsAngles);
            if (row.keepsAngles) {
                EXPECT_EQ(added->anglesJson(), row.angles.toObject());
            }
        }
    }

    // Angles added in two steps are all kept, and a second label at the same vertex is
    // refused even across the steps.
    const auto first = document->withAngles(anglesObject({angleArc("v1")}));
    ASSERT_NE(first, nullptr);
    const auto second = first->withAngles(anglesObject({angleArc("v3")}));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->anglesJson(), anglesObject({angleArc("v1"), angleArc("v3")}));
    EXPECT_EQ(second->withAngles(anglesObject({angleArc("v1")})), nullptr);
}

// The lot record with the square's edits and the lot's own vertex QA ids.
QJsonObject squareRecord()
{
    QJsonArray vertices;
    for (int i = 0; i < 4; ++i)
        vertices.append(QJsonObject{{"id", kSquare[i].id},
                                    {"pos", QJsonArray{kSquare[i].x, kSquare[i].y, kSquare[i].z}},
                                    {"qa_vertex_id", kLotVertexIds[i]}});
    return QJsonObject{
        {"uuid", kLotUuid}, {"vertices", vertices}, {kAnnotations, squareAnnotations()}};
}

Velmo::Lot squareLot()
{
    Velmo::Lot lot;
    lot.uuid = kLotUuid;
    for (int i = 0; i < 4; ++i) {
        Velmo::Vertex v;
        v.id = QString::fromLatin1(kSquare[i].id);
        v.pos = {kSquare[i].x, kSquare[i].y, kSquare[i].z};
        v.bulge = kSquare[i].bulge;
        v.qa_vertex_id = QUuid::fromString(QLatin1String(kLotVertexIds[i]));
        lot.vertices.append(v);
    }
    return lot;
}

TEST(LotAnnotationEditing, DecodeLotJsonTable)
{
    using Edit = std::function<void(QJsonObject&)>;
    struct Row {
        const char* name;
        Edit edit;
        bool result;
        bool installed;
        bool withAngles;
    };
    const Row rows[] = {
        {"no_edits", [](QJsonObject& r) { r.remove(kAnnotations); }, true, false, false},
        {"angles_without_their_state",
         [](QJsonObject& r) {
             r.remove(kAnnotations);
             r[kAngles] = anglesObject({angleArc("v2")});
         },
         false, false, false},
        {"annotations_not_an_object_read_as_none",
         [](QJsonObject& r) { r[kAnnotations] = QJsonArray{}; }, true, false, false},
        {"empty_annotations_read_as_none", [](QJsonObject& r) { r[kAnnotations] = QJsonObject{}; },
         true, false, false},
        {"empty_annotations_with_angles",
         [](QJsonObject& r) {
             r[kAnnotations] = QJsonObject{};
             r[kAngles] = anglesObject({angleArc("v2")});
         },
         false, false, false},
        {"edits", [](QJsonObject&) {}, true, true, false},
        {"edits_with_angles", [](QJsonObject& r) { r[kAngles] = anglesObject({angleArc("v2")}); },
         true, true, true},
        {"edits_with_empty_angle_list", [](QJsonObject& r) { r[kAngles] = anglesObject({}); }, true,
         true, false},
        // The other edits survive when only the angle placements cannot be read.
        {"edits_with_unreadable_angles",
         [](QJsonObject& r) {
             QJsonObject angles = anglesObject({angleArc("v2")});
             angles["schema"] = 2;
             r[kAngles] = angles;
         },
         false, true, false},
        {"edits_naming_another_lot",
         [](QJsonObject& r) { r["uuid"] = QStringLiteral("another-lot"); }, false, false, false},
        // The edits are read against their own snapshot, whatever the record's vertex ids
        // (only the integrity check insists on those).
        {"record_vertex_without_qa_id",
         [](QJsonObject& r) {
             QJsonArray vertices = r["vertices"].toArray();
             QJsonObject v = vertices[2].toObject();
             v.remove("qa_vertex_id");
             vertices[2] = v;
             r["vertices"] = vertices;
         },
         true, true, false},
        {"record_vertices_share_a_qa_id",
         [](QJsonObject& r) {
             QJsonArray vertices = r["vertices"].toArray();
             QJsonObject v = vertices[3].toObject();
             v["qa_vertex_id"] = kLotVertexIds[0];
             vertices[3] = v;
             r["vertices"] = vertices;
         },
         true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QJsonObject record = squareRecord();
        row.edit(record);
        Velmo::Lot lot;
        lot.uuid = record.value("uuid").toString();
        EXPECT_EQ(Editing::decodeLotJson(lot, record), row.result);
        ASSERT_EQ(lot.annotationDocument != nullptr, row.installed);
        if (lot.annotationDocument) {
            EXPECT_EQ(lot.annotationDocument->toJson(), squareAnnotations());
            EXPECT_EQ(!lot.annotationDocument->anglesJson().isEmpty(), row.withAngles);
        }
    }
}

TEST(LotAnnotationEditing, WriteLotJsonWritesWhatItCanReadBack)
{
    const Velmo::Lot plain = squareLot();
    QJsonObject record{{"uuid", kLotUuid}};
    Editing::writeLotJson(record, plain);
    EXPECT_EQ(record, (QJsonObject{{"uuid", kLotUuid}}));

    QJsonObject stored = squareRecord();
    stored[kAngles] = anglesObject({angleArc("v3")});
    Velmo::Lot edited = squareLot();
    ASSERT_TRUE(Editing::decodeLotJson(edited, stored));

    QJsonObject written{{"uuid", kLotUuid}, {"display_name", "Lote 1"}};
    Editing::writeLotJson(written, edited);
    EXPECT_EQ(written.value(kAnnotations).toObject(), squareAnnotations());
    EXPECT_EQ(written.value(kAngles).toObject(), anglesObject({angleArc("v3")}));
    EXPECT_EQ(written.value("display_name").toString(), QStringLiteral("Lote 1"));

    // Edits that the integrity check could not read back are left out, so that one lot
    // cannot make the whole document unreadable.
    struct Row {
        const char* name;
        std::function<void(Velmo::Lot&)> change;
    };
    const Row rows[] = {
        {"copy_under_a_new_uuid",
         [](Velmo::Lot& l) { l.uuid = QStringLiteral("a0a0a0a0-0000-4000-8000-000000000001"); }},
        {"vertex_duplicated_with_its_qa_id",
         [](Velmo::Lot& l) { l.vertices.append(l.vertices.first()); }},
        {"vertex_without_qa_id", [](Velmo::Lot& l) { l.vertices[1].qa_vertex_id = QUuid(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Velmo::Lot changed = edited;
        row.change(changed);
        QJsonObject out{{"uuid", changed.uuid}};
        Editing::writeLotJson(out, changed);
        EXPECT_FALSE(out.contains(kAnnotations));
        EXPECT_FALSE(out.contains(kAngles));
    }
}

} // namespace

// ---- the edit model and its operations

namespace
{

using Velmo::AnnotationDirectrix;
using Velmo::AnnotationEditKind;
using Velmo::AnnotationEditScope;
using Velmo::AnnotationEditTarget;
using Velmo::AnnotationManualPlacement;
using Velmo::AnnotationPlacementMode;
using Velmo::LotAnnotationEditState;
using Velmo::Vertex;

Vertex ringVertex(const char* name, double x, double y, double z = 0.0, double bulge = 0.0)
{
    Vertex v;
    v.id = QString::fromLatin1(name);
    v.pos = {x, y, z};
    v.bulge = bulge;
    return v;
}

QList<Vertex> abcRing()
{
    return {ringVertex("A", 0, 0), ringVertex("B", 1, 0), ringVertex("C", 0, 1)};
}

// A state over a 10 × 10 square with fixed edit ids a, b, c, d.
LotAnnotationEditState squareState(const QList<Vertex>& ring)
{
    std::optional<LotAnnotationEditState> s = LotAnnotationEditState::create(kLotUuid, ring);
    EXPECT_TRUE(s.has_value());
    EXPECT_TRUE(s->remap(ring, ring, {-1, -1, -1, -1}, {"a", "b", "c", "d"}));
    return *s;
}

QList<Vertex> squareRing()
{
    return {ringVertex("P1", 0, 0), ringVertex("P2", 10, 0), ringVertex("P3", 10, 10),
            ringVertex("P4", 0, 10)};
}

AnnotationManualPlacement moved(AnnotationEditKind kind, const QString& start, const QString& end,
                                QPointF position, const AnnotationEditScope& scope = {})
{
    AnnotationManualPlacement p;
    p.target = {kind, start, end};
    p.scope = scope;
    p.position = position;
    return p;
}

} // namespace

TEST(LotAnnotationEditModel, IdsAndKeys)
{
    EXPECT_TRUE(Velmo::editIdValid(QString(128, QLatin1Char('x')), false));
    EXPECT_FALSE(Velmo::editIdValid(QString(129, QLatin1Char('x')), false));
    EXPECT_FALSE(Velmo::editIdValid(QStringLiteral("a\tb"), false));
    EXPECT_FALSE(Velmo::editIdValid(QStringLiteral("a\nb"), false));
    EXPECT_FALSE(Velmo::editIdValid(QString(), false));
    EXPECT_TRUE(Velmo::editIdValid(QString(), true));

    const AnnotationEditTarget t{AnnotationEditKind::SegmentDistance, "a", "bc"};
    EXPECT_EQ(Velmo::editTargetKey(t), QStringLiteral("1:1:abc"));
    EXPECT_EQ(Velmo::editPlacementKey(t, {}), QStringLiteral("0:0:1:1:abc"));
    EXPECT_EQ(Velmo::editPlacementKey(t, {"P1", "V"}), QStringLiteral("2:P11:V1:1:abc"));
}

TEST(LotAnnotationEditModel, FingerprintOfRings)
{
    // Expected digests from Python's hashlib over the 114-byte buffer (see top of file).
    EXPECT_EQ(Velmo::editGeometryFingerprint(abcRing()), kFingerprintAbc.toLatin1());
    QList<Vertex> negativeZero = abcRing();
    negativeZero[0].pos.x = -0.0;
    EXPECT_EQ(Velmo::editGeometryFingerprint(negativeZero), kFingerprintAbc.toLatin1());
    QList<Vertex> raised = abcRing();
    raised[0].pos.z = 0.5;
    EXPECT_EQ(Velmo::editGeometryFingerprint(raised), kFingerprintAbcRaisedA.toLatin1());
    QList<Vertex> bulged = abcRing();
    bulged[1].bulge = 0.25;
    EXPECT_NE(Velmo::editGeometryFingerprint(bulged), kFingerprintAbc.toLatin1());
    EXPECT_TRUE(Velmo::editGeometryFingerprint(abcRing().mid(0, 2)).isEmpty());
}

TEST(LotAnnotationEditModel, TargetsAndContainment)
{
    const LotAnnotationEditState s = squareState(squareRing());
    // The closing side d-a is side 3, its ids in ascending order.
    const auto closing = s.target(AnnotationEditKind::SegmentDistance, 3);
    ASSERT_TRUE(closing.has_value());
    EXPECT_EQ(closing->start, QStringLiteral("a"));
    EXPECT_EQ(closing->end, QStringLiteral("d"));
    EXPECT_FALSE(s.target(AnnotationEditKind::CentralArea, 1).has_value());
    EXPECT_EQ(s.target(AnnotationEditKind::CentralArea, 0)->start, QStringLiteral("central:4"));
    EXPECT_FALSE(s.target(AnnotationEditKind(9), 0).has_value());
    EXPECT_FALSE(s.target(AnnotationEditKind::Vertex, -1).has_value());
    EXPECT_FALSE(s.target(AnnotationEditKind::Vertex, 4).has_value());

    EXPECT_TRUE(s.contains({AnnotationEditKind::SegmentDistance, "a", "d"}));
    EXPECT_FALSE(s.contains({AnnotationEditKind::SegmentDistance, "a", "c"})); // not neighbours
    EXPECT_FALSE(s.contains({AnnotationEditKind::SegmentDistance, "b", "a"})); // unsorted
    EXPECT_FALSE(s.contains({AnnotationEditKind::CentralName, "central:4", ""}));
    EXPECT_FALSE(s.contains({AnnotationEditKind::Vertex, "z", ""}));
}

TEST(LotAnnotationEditModel, PlacementRules)
{
    const auto base = [](AnnotationEditKind kind, const char* start, const char* end = "") {
        AnnotationManualPlacement p;
        p.target = {kind, start, end};
        return p;
    };
    const AnnotationDirectrix directrix{"P1", {1, 1}, {2, 2}, true};
    struct Row {
        const char* name;
        std::function<AnnotationManualPlacement()> make;
        bool valid;
    };
    const Row rows[] = {
        {"central_block_only_hidden",
         [&] {
             auto p = base(AnnotationEditKind::CentralArea, "central:4");
             p.hidden = true;
             return p;
         },
         false},
        {"vertex_only_shown",
         [&] {
             auto p = base(AnnotationEditKind::Vertex, "a");
             p.hidden = false;
             return p;
         },
         true},
        {"callout_leader_without_directrix",
         [&] {
             auto p = base(AnnotationEditKind::CentralCalloutLeader, "central:7");
             p.rotation = 5;
             return p;
         },
         false},
        {"callout_leader_with_directrix",
         [&] {
             auto p = base(AnnotationEditKind::CentralCalloutLeader, "central:7");
             p.directrix = directrix;
             return p;
         },
         true},
        {"segment_directrix_and_position",
         [&] {
             auto p = base(AnnotationEditKind::SegmentDistance, "a", "b");
             p.directrix = directrix;
             p.position = QPointF(1, 1);
             return p;
         },
         false},
        {"directrix_points_fuzzy_equal",
         [&] {
             auto p = base(AnnotationEditKind::SegmentDistance, "a", "b");
             p.directrix = AnnotationDirectrix{"P1", {1, 1}, {1 + 1e-13, 1}, true};
             return p;
         },
         false},
        {"overrides_nothing", [&] { return base(AnnotationEditKind::Vertex, "a"); }, false},
        {"mode_two",
         [&] {
             auto p = base(AnnotationEditKind::Vertex, "a");
             p.rotation = 1;
             p.mode = 2;
             return p;
         },
         false},
        {"arc_radius_zero",
         [&] {
             auto p = base(AnnotationEditKind::VertexAngle, "a");
             p.arcRadius = 0.0;
             return p;
         },
         false},
        {"leader_on_vertex_label",
         [&] {
             auto p = base(AnnotationEditKind::Vertex, "a");
             p.leader = true;
             return p;
         },
         false},
        {"viewport_without_profile",
         [&] {
             auto p = base(AnnotationEditKind::Vertex, "a");
             p.rotation = 1;
             p.scope.viewport = "V";
             return p;
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Velmo::editPlacementValid(row.make()), row.valid);
    }
}

TEST(LotAnnotationEditModel, ScopeFallback)
{
    LotAnnotationEditState s = squareState(squareRing());
    const AnnotationEditTarget label{AnnotationEditKind::Vertex, "a", ""};
    ASSERT_TRUE(s.setHidden(label, {"P", ""}, true));
    ASSERT_TRUE(s.setPlacement(moved(AnnotationEditKind::Vertex, "a", "", {1, 2}, {"P", "V"})));
    EXPECT_TRUE(s.isHidden(label, {"P", "V"}));
    EXPECT_EQ(*s.effectivePlacement(label, {"P", "V"})->position, QPointF(1, 2));
    EXPECT_FALSE(s.effectivePlacement(label, {"P", "V"})->hidden.has_value());
    EXPECT_FALSE(s.isHidden(label, {}));
    // An invalid scope finds nothing.
    EXPECT_FALSE(s.isHidden(label, {"", "V"}));
    EXPECT_FALSE(s.effectivePlacement(label, {"", "V"}).has_value());

    ASSERT_TRUE(s.setHidden(label, {"P", "V"}, false));
    EXPECT_FALSE(s.isHidden(label, {"P", "V"}));
    EXPECT_EQ(*s.effectivePlacement(label, {"P", "V"})->position, QPointF(1, 2));
}

TEST(LotAnnotationEditOperations, CreateAndSet)
{
    EXPECT_FALSE(LotAnnotationEditState::create(kLotUuid, abcRing().mid(0, 2)).has_value());
    EXPECT_FALSE(LotAnnotationEditState::create(QString(), abcRing()).has_value());
    EXPECT_FALSE(LotAnnotationEditState::create(QString(129, QLatin1Char('l')), abcRing()));
    const auto s = LotAnnotationEditState::create(kLotUuid, squareRing());
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->vertices.size(), 4);
    EXPECT_EQ(QSet<QString>(s->vertices.begin(), s->vertices.end()).size(), 4);
    for (const QString& id : s->vertices)
        EXPECT_EQ(id.size(), 36);
    EXPECT_TRUE(s->placements.isEmpty());
    EXPECT_TRUE(s->matches(kLotUuid, squareRing()));

    LotAnnotationEditState state = squareState(squareRing());
    const auto p = moved(AnnotationEditKind::Vertex, "b", "", {3, 4});
    ASSERT_TRUE(state.setPlacement(p));
    const auto token = state.revision;
    EXPECT_TRUE(state.setPlacement(p));
    EXPECT_EQ(state.revision, token);
    EXPECT_FALSE(state.setPlacement(moved(AnnotationEditKind::Vertex, "zz", "", {3, 4})));

    EXPECT_FALSE(state.setHidden({AnnotationEditKind::CentralName, "central:3", ""}, {}, true));

    // Hiding a side in a viewport copies what the global placement sets.
    ASSERT_TRUE(state.setPlacement(moved(AnnotationEditKind::SegmentDistance, "a", "b", {5, 6})));
    const AnnotationEditTarget side{AnnotationEditKind::SegmentDistance, "a", "b"};
    ASSERT_TRUE(state.setHidden(side, {"P", "V"}, true));
    const auto inViewport = state.effectivePlacement(side, {"P", "V"});
    EXPECT_EQ(inViewport->scope, (AnnotationEditScope{"P", "V"}));
    EXPECT_EQ(*inViewport->position, QPointF(5, 6));
    EXPECT_EQ(inViewport->hidden, std::optional<bool>(true));

    // Resetting the viewport leaves the global placement in force.
    ASSERT_TRUE(state.reset(side, {"P", "V"}));
    EXPECT_FALSE(state.isHidden(side, {"P", "V"}));
    EXPECT_EQ(*state.effectivePlacement(side, {"P", "V"})->position, QPointF(5, 6));
    EXPECT_FALSE(state.reset(side, {"P", "V"}));
    state.resetScope({});
    EXPECT_TRUE(state.placements.isEmpty());
    EXPECT_TRUE(state.placementLookup.isEmpty());
}

TEST(LotAnnotationEditOperations, PlacementLimit)
{
    LotAnnotationEditState s = squareState(squareRing());
    for (int i = 0; i < 100000; ++i)
        ASSERT_TRUE(s.setPlacement(moved(AnnotationEditKind::CentralCallout, "central:6", "",
                                         {1, 1}, {QString::number(i), ""})));
    EXPECT_FALSE(s.setPlacement(
        moved(AnnotationEditKind::CentralCallout, "central:6", "", {1, 1}, {"extra", ""})));
    // Replacing an existing key is still allowed.
    EXPECT_TRUE(s.setPlacement(
        moved(AnnotationEditKind::CentralCallout, "central:6", "", {2, 2}, {"7", ""})));
}

TEST(LotAnnotationEditOperations, RemapFollowsVertices)
{
    const QList<Vertex> ring = squareRing();
    LotAnnotationEditState s = squareState(ring);
    ASSERT_TRUE(s.setPlacement(moved(AnnotationEditKind::Vertex, "b", "", {1, 0})));
    ASSERT_TRUE(s.setPlacement(moved(AnnotationEditKind::VertexAngle, "b", "", {1, 0})));
    ASSERT_TRUE(s.setPlacement(moved(AnnotationEditKind::SegmentDistance, "a", "b", {0, 1})));
    ASSERT_TRUE(s.setPlacement(moved(AnnotationEditKind::SegmentDistance, "b", "c", {0, 2})));
    ASSERT_TRUE(s.setPlacement(moved(AnnotationEditKind::SegmentDistance, "c", "d", {0, 3})));
    ASSERT_TRUE(s.setPlacement(moved(AnnotationEditKind::CentralOwner, "central:2", "", {9, 9})));

    {
        LotAnnotationEditState same = s;
        const auto token = same.revision;
        EXPECT_TRUE(same.remap(ring, ring, {0, 1, 2, 3}, {}));
        EXPECT_EQ(same.revision, token);
    }
    {
        // A vertex inserted between a and b: side a-b is gone, the rest stays.
        QList<Vertex> inserted = ring;
        inserted.insert(1, ringVertex("N", 5, 0));
        LotAnnotationEditState t = s;
        ASSERT_TRUE(t.remap(ring, inserted, {0, -1, 1, 2, 3}, {"a", "n", "b", "c", "d"}));
        EXPECT_EQ(t.vertices, (QStringList{"a", "n", "b", "c", "d"}));
        EXPECT_EQ(t.placements.size(), 5);
        EXPECT_FALSE(t.effectivePlacement({AnnotationEditKind::SegmentDistance, "a", "b"}, {}));
        EXPECT_TRUE(t.effectivePlacement({AnnotationEditKind::SegmentDistance, "b", "c"}, {}));
        EXPECT_NE(t.revision, s.revision);
        EXPECT_TRUE(t.matches(kLotUuid, inserted));
    }
    {
        // Vertex b deleted: its labels and both sides touching it are dropped.
        QList<Vertex> removed = ring;
        removed.removeAt(1);
        LotAnnotationEditState t = s;
        ASSERT_TRUE(t.remap(ring, removed, {0, 2, 3}, {}));
        EXPECT_EQ(t.placements.size(), 2); // side c-d and the owner block
        EXPECT_EQ(t.placementLookup.size(), 2);
        EXPECT_TRUE(t.effectivePlacement({AnnotationEditKind::SegmentDistance, "c", "d"}, {}));
    }
    struct Bad {
        const char* name;
        QList<int> mapping;
        QStringList ids;
    };
    const Bad bad[] = {
        {"same_old_vertex_twice", {0, 0, 2, 3}, {}},
        {"minus_two", {0, -2, 2, 3}, {}},
        {"past_the_end", {0, 1, 2, 4}, {}},
        {"ids_of_wrong_length", {0, 1, 2, -1}, {"x"}},
        {"new_id_repeating_an_old_one", {0, 1, 2, -1}, {"w", "x", "y", "a"}},
    };
    for (const Bad& row : bad) {
        SCOPED_TRACE(row.name);
        LotAnnotationEditState t = s;
        EXPECT_FALSE(t.remap(ring, ring, row.mapping, row.ids));
        EXPECT_EQ(t.revision, s.revision);
        EXPECT_EQ(t.vertices, s.vertices);
    }
}

TEST(LotAnnotationEditOperations, TransformCarriesPlacements)
{
    QList<Vertex> ring = squareRing();
    ring[1].bulge = 0.5; // side P2-P3 is an arc
    const auto mapRing = [&](const QTransform& t, bool negateBulges) {
        QList<Vertex> out = ring;
        for (Vertex& v : out) {
            const QPointF p = t.map(QPointF(v.pos.x, v.pos.y));
            v.pos.x = p.x();
            v.pos.y = p.y();
            if (negateBulges)
                v.bulge = -v.bulge;
        }
        return out;
    };
    LotAnnotationEditState s = squareState(ring);
    AnnotationManualPlacement offset = moved(AnnotationEditKind::Vertex, "a", "", {1, 2});
    offset.rotation = 30.0;
    AnnotationManualPlacement absolute =
        moved(AnnotationEditKind::CentralCallout, "central:6", "", {4, 5});
    absolute.mode = AnnotationPlacementMode::Absolute;
    AnnotationManualPlacement leader;
    leader.target = {AnnotationEditKind::CentralCalloutLeader, "central:7", ""};
    leader.directrix = AnnotationDirectrix{"P1", {1, 1}, {3, 1}, true};
    AnnotationManualPlacement arc;
    arc.target = {AnnotationEditKind::VertexAngle, "c", ""};
    arc.arcRadius = 2.0;
    for (const auto& p : {offset, absolute, leader, arc})
        ASSERT_TRUE(s.setPlacement(p));

    {
        SCOPED_TRACE("translation");
        const QTransform t = QTransform::fromTranslate(100, 200);
        LotAnnotationEditState m = s;
        ASSERT_TRUE(m.transform(ring, mapRing(t, false), t));
        EXPECT_EQ(*m.placements[0].position, QPointF(1, 2));
        EXPECT_DOUBLE_EQ(*m.placements[0].rotation, 30.0);
        EXPECT_EQ(*m.placements[1].position, QPointF(104, 205));
        EXPECT_EQ(m.placements[2].directrix->elbow, QPointF(101, 201));
        EXPECT_EQ(m.placements[2].directrix->text, QPointF(103, 201));
        EXPECT_DOUBLE_EQ(*m.placements[3].arcRadius, 2.0);
        EXPECT_TRUE(m.matches(kLotUuid, mapRing(t, false)));
    }
    {
        SCOPED_TRACE("mirror_about_y_axis");
        const QTransform t(-1, 0, 0, 1, 0, 0);
        LotAnnotationEditState m = s;
        ASSERT_TRUE(m.transform(ring, mapRing(t, true), t));
        EXPECT_NEAR(*m.placements[0].rotation, 150.0, 1e-12);
        EXPECT_EQ(*m.placements[0].position, QPointF(-1, 2));
        LotAnnotationEditState refused = s;
        EXPECT_FALSE(refused.transform(ring, mapRing(t, false), t)); // bulges not negated
        EXPECT_EQ(refused.revision, s.revision);
    }
    {
        SCOPED_TRACE("uniform_scale_and_rotation");
        QTransform t;
        t.rotate(90);
        t.scale(2, 2);
        LotAnnotationEditState m = s;
        ASSERT_TRUE(m.transform(ring, mapRing(t, false), t));
        // (1, 2) turned by 90° and doubled: (-4, 2); 30° turned by 90°: 120°.
        EXPECT_NEAR(m.placements[0].position->x(), -4.0, 1e-12);
        EXPECT_NEAR(m.placements[0].position->y(), 2.0, 1e-12);
        EXPECT_NEAR(*m.placements[0].rotation, 120.0, 1e-12);
        EXPECT_NEAR(*m.placements[3].arcRadius, 4.0, 1e-12);
    }
    {
        SCOPED_TRACE("refusals");
        const QTransform stretch = QTransform::fromScale(2, 1);
        LotAnnotationEditState m = s;
        EXPECT_FALSE(m.transform(ring, mapRing(stretch, false), stretch)); // arc side
        const QTransform shift = QTransform::fromTranslate(1, 0);
        EXPECT_FALSE(m.transform(ring, mapRing(QTransform::fromTranslate(2, 0), false), shift));
        EXPECT_FALSE(m.transform(ring, ring, QTransform(1, 0, 0, 0, 0, 0)));
        EXPECT_EQ(m.revision, s.revision);
    }
    {
        SCOPED_TRACE("identity_keeps_revision");
        LotAnnotationEditState m = s;
        ASSERT_TRUE(m.transform(ring, ring, QTransform()));
        EXPECT_EQ(m.revision, s.revision);
    }
}

TEST(LotAnnotationEditOperations, ImportDirectrices)
{
    QList<Vertex> ring = squareRing();
    LotAnnotationEditState s = squareState(ring);
    const Velmo::DirectrixOverride onP2{"P2", {11, 1}, {13, 1}, false};
    const Velmo::DirectrixOverride onP4{"P4", {-1, 5}, {-3, 5}, true};
    ASSERT_TRUE(s.importDirectrices(ring, {{"P4", onP4}, {"P2", onP2}}, {}));
    ASSERT_EQ(s.placements.size(), 2);
    // Sorted by key: P2 first, side b-c; P4 closes the ring, side a-d.
    EXPECT_EQ(s.placements[0].target,
              (AnnotationEditTarget{AnnotationEditKind::SegmentDistance, "b", "c"}));
    EXPECT_EQ(s.placements[0].mode, AnnotationPlacementMode::Absolute);
    EXPECT_EQ(s.placements[0].directrix->text, QPointF(13, 1));
    EXPECT_FALSE(s.placements[0].directrix->pinned);
    EXPECT_EQ(s.placements[1].target,
              (AnnotationEditTarget{AnnotationEditKind::SegmentDistance, "a", "d"}));

    QList<Vertex> twice = ring;
    twice[2].id = QStringLiteral("P2"); // P2 named twice
    LotAnnotationEditState t = squareState(twice);
    const auto token = t.revision;
    EXPECT_FALSE(t.importDirectrices(twice, {{"P2", onP2}, {"P4", onP4}}, {}));
    EXPECT_TRUE(t.placements.isEmpty());
    EXPECT_EQ(t.revision, token);
    EXPECT_FALSE(t.importDirectrices(twice, {{"P9", onP4}}, {})); // key differs from anchor
}

TEST(LotAnnotationEditJson, WriterAndStrictReader)
{
    const QList<Vertex> ring = squareRing();
    LotAnnotationEditState s = squareState(ring);
    AnnotationManualPlacement angle;
    angle.target = {AnnotationEditKind::VertexAngle, "c", ""};
    angle.hidden = true;
    angle.arcRadius = 1.5;
    ASSERT_TRUE(s.setPlacement(angle));
    ASSERT_TRUE(s.setPlacement(moved(AnnotationEditKind::Vertex, "a", "", {1, -1})));
    // Only a hidden angle label: schema 1, the angle written apart.
    QJsonObject json = s.toJson();
    EXPECT_EQ(json.value("schema").toInt(), 1);
    EXPECT_EQ(json.value("placements").toArray().size(), 1);
    EXPECT_EQ(s.extendedPlacementsJson().size(), 1);
    ASSERT_TRUE(s.setHidden({AnnotationEditKind::Vertex, "b", ""}, {}, true));
    json = s.toJson();
    EXPECT_EQ(json.value("schema").toInt(), 2);

    auto back = LotAnnotationEditState::fromJson(json, kLotUuid, ring);
    ASSERT_TRUE(back.has_value());
    ASSERT_TRUE(back->importExtendedPlacements(s.extendedPlacementsJson()));
    EXPECT_EQ(back->toJson(), json);
    EXPECT_EQ(back->extendedPlacementsJson(), s.extendedPlacementsJson());

    struct Row {
        const char* name;
        std::function<void(QJsonObject&)> edit;
        bool readable;
    };
    const auto editFirst = [](QJsonObject& o, const QString& key, const QJsonValue& v) {
        QJsonArray list = o["placements"].toArray();
        QJsonObject p = list[0].toObject();
        p[key] = v;
        list[0] = p;
        o["placements"] = list;
    };
    const Row rows[] = {
        {"as_written", [](QJsonObject&) {}, true},
        {"sixth_key", [](QJsonObject& o) { o["extra"] = 1; }, false},
        {"schema_3", [](QJsonObject& o) { o["schema"] = 3; }, false},
        {"schema_text", [](QJsonObject& o) { o["schema"] = "2"; }, false},
        {"lot_other_case", [](QJsonObject& o) { o["lot"] = kLotUuid.toUpper(); }, false},
        {"hidden_under_schema_1", [](QJsonObject& o) { o["schema"] = 1; }, false},
        {"kind_fraction", [&](QJsonObject& o) { editFirst(o, "kind", 0.5); }, false},
        {"kind_negative", [&](QJsonObject& o) { editFirst(o, "kind", -1); }, false},
        {"kind_angle_in_state", [&](QJsonObject& o) { editFirst(o, "kind", 8); }, false},
        {"mode_one_point_zero", [&](QJsonObject& o) { editFirst(o, "mode", 1.0); }, true},
        {"mode_two", [&](QJsonObject& o) { editFirst(o, "mode", 2); }, false},
        {"position_three_numbers",
         [&](QJsonObject& o) {
             editFirst(o, "position", QJsonArray{1, 2, 3});
         },
         false},
        {"position_text_element",
         [&](QJsonObject& o) {
             editFirst(o, "position", QJsonArray{1, "2"});
         },
         false},
        {"repeated_placement",
         [](QJsonObject& o) {
             QJsonArray list = o["placements"].toArray();
             list.append(list[0]);
             o["placements"] = list;
         },
         false},
        {"repeated_vertex_id",
         [](QJsonObject& o) {
             o["vertices"] = QJsonArray{"a", "b", "c", "a"};
         },
         false},
        {"empty_vertex_id",
         [](QJsonObject& o) {
             o["vertices"] = QJsonArray{"a", "b", "c", ""};
         },
         false},
        {"upper_case_geometry",
         [](QJsonObject& o) { o["geometry"] = o["geometry"].toString().toUpper(); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QJsonObject edited = json;
        row.edit(edited);
        EXPECT_EQ(LotAnnotationEditState::fromJson(edited, kLotUuid, ring).has_value(),
                  row.readable);
    }
    QList<Vertex> movedRing = ring;
    movedRing[2].pos.x += 1e-9;
    EXPECT_FALSE(LotAnnotationEditState::fromJson(json, kLotUuid, movedRing).has_value());
}

TEST(LotAnnotationEditJson, ExtendedImportIsAllOrNothing)
{
    LotAnnotationEditState s = squareState(squareRing());
    const auto token = s.revision;
    QJsonObject good = placement(8, "a");
    good["leader"] = false;
    QJsonObject bad = placement(8, "zz");
    bad["leader"] = false;
    EXPECT_FALSE(s.importExtendedPlacements({good, bad}));
    EXPECT_TRUE(s.placements.isEmpty());
    EXPECT_TRUE(s.importExtendedPlacements({}));
    EXPECT_EQ(s.revision, token);
    QJsonObject vertexLabel = placement(0, "a");
    vertexLabel["rotation"] = 3.0;
    EXPECT_FALSE(s.importExtendedPlacements({vertexLabel})); // only angle labels
    EXPECT_TRUE(s.importExtendedPlacements({good}));
    EXPECT_EQ(s.placements.size(), 1);
    EXPECT_EQ(s.placements[0].leader, std::optional<bool>(false));
}
