#include "lots/LotAnnotationDocument.h"
#include "lots/LotAnnotationEditing.h"
#include "model/Lot.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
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
        {"record_vertex_without_qa_id",
         [](QJsonObject& r) {
             QJsonArray vertices = r["vertices"].toArray();
             QJsonObject v = vertices[2].toObject();
             v.remove("qa_vertex_id");
             vertices[2] = v;
             r["vertices"] = vertices;
         },
         false, false, false},
        {"record_vertices_share_a_qa_id",
         [](QJsonObject& r) {
             QJsonArray vertices = r["vertices"].toArray();
             QJsonObject v = vertices[3].toObject();
             v["qa_vertex_id"] = kLotVertexIds[0];
             vertices[3] = v;
             r["vertices"] = vertices;
         },
         false, false, false},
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
