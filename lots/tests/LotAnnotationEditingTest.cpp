#include "lots/LotAnnotationEditing.h"

#include "lots/LotAnnotationDocument.h"
#include "model/Lot.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QTransform>
#include <QUuid>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace
{

const QString kLotUuid = QStringLiteral("d65fad9c-46cf-4198-882d-348e3cad7367");

// SHA-256 over the ring P1 (0, 0, 100.25), P2 (20, 0, 100.5, bulge 0.125),
// P3 (20, 15, 101), P4 (0, 15, 100) serialised as name length, UTF-16LE name and four
// little-endian doubles per vertex (160 bytes), computed with Python's hashlib.
const QString kFingerprint =
    QStringLiteral("4a9c0b6cb0c7075806ad043adb9ab2f454c15efe9867570c760e42aad9c36355");

const QString kAnnotations = QStringLiteral("qa_annotations_v1");
const QString kAngles = QStringLiteral("qa_annotation_angles_v1");

struct RingVertex {
    const char* id;
    double x, y, z, bulge;
    const char* lotVertexUuid;
    const char* snapshotKey;
};

const RingVertex kRing[] = {
    {"P1", 0, 0, 100.25, 0, "0175eefc-0985-45fc-83f6-e8f1960ad1a5",
     "5cbf1ce3-8045-4126-ad33-05edbe6b22f9"},
    {"P2", 20, 0, 100.5, 0.125, "45948dbe-2a89-47fc-b4db-e954f949b56b",
     "c91647b9-1d0b-415f-94d5-b092d57ff2e5"},
    {"P3", 20, 15, 101, 0, "05652e60-d038-4b06-b7c0-28884c998541",
     "8eed0e06-c12d-4e47-967c-c985b4ad12f7"},
    {"P4", 0, 15, 100, 0, "f3af2932-4468-49cb-9ac9-2f2a597a63bc",
     "e5a40276-4d67-4e35-b1f6-e448ef9265de"},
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

// A lot record as the project writer stores it, with edits that are valid in every
// respect: vertex label moved, segment label turned, callout placed absolutely.
QJsonObject validLotRecord()
{
    QJsonArray vertices;
    QJsonArray snapshot;
    for (const RingVertex& v : kRing) {
        vertices.append(QJsonObject{{"id", v.id},
                                    {"pos", QJsonArray{v.x, v.y, v.z}},
                                    {"bulge", v.bulge},
                                    {"qa_vertex_id", v.lotVertexUuid}});
        snapshot.append(QJsonObject{{"id", v.id},
                                    {"key", v.snapshotKey},
                                    {"x", v.x},
                                    {"y", v.y},
                                    {"z", v.z},
                                    {"bulge", v.bulge}});
    }

    QJsonObject moved = placement(0, "v1");
    moved["position"] = point(1.5, -2.0);
    QJsonObject turned = placement(1, "v1", "v2");
    turned["rotation"] = 30.0;
    QJsonObject callout = placement(6, "central:6");
    callout["mode"] = 1;
    callout["position"] = point(10.0, 7.5);

    const QJsonObject state{{"schema", 1},
                            {"lot", kLotUuid},
                            {"geometry", kFingerprint},
                            {"vertices", QJsonArray{"v1", "v2", "v3", "v4"}},
                            {"placements", QJsonArray{moved, turned, callout}}};
    return QJsonObject{
        {"uuid", kLotUuid},
        {"vertices", vertices},
        {kAnnotations, QJsonObject{{"schema", 1}, {"state", state}, {"geometry", snapshot}}}};
}

QJsonObject angleArcPlacement()
{
    QJsonObject angle = placement(8, "v2");
    angle["arc_radius"] = 2.5;
    angle["leader"] = true;
    return angle;
}

QJsonObject anglesObject(const QJsonArray& placements)
{
    return QJsonObject{{"schema", 1}, {"placements", placements}};
}

// Editing helpers over the nested, copy-on-write JSON values.
using Edit = std::function<void(QJsonObject&)>;

void editObjectAt(QJsonObject& parent, const QString& key, const Edit& edit)
{
    QJsonObject child = parent.value(key).toObject();
    edit(child);
    parent[key] = child;
}

void editArrayElement(QJsonObject& parent, const QString& key, int index, const Edit& edit)
{
    QJsonArray array = parent.value(key).toArray();
    QJsonObject element = array.at(index).toObject();
    edit(element);
    array[index] = element;
    parent[key] = array;
}

void editWrapper(QJsonObject& lot, const Edit& edit)
{
    editObjectAt(lot, kAnnotations, edit);
}

void editState(QJsonObject& lot, const Edit& edit)
{
    editWrapper(lot, [&](QJsonObject& wrapper) { editObjectAt(wrapper, "state", edit); });
}

void editPlacement(QJsonObject& lot, int index, const Edit& edit)
{
    editState(lot, [&](QJsonObject& state) { editArrayElement(state, "placements", index, edit); });
}

void addPlacement(QJsonObject& lot, const QJsonObject& added)
{
    editState(lot, [&](QJsonObject& state) {
        QJsonArray placements = state["placements"].toArray();
        placements.append(added);
        state["placements"] = placements;
    });
}

void editSnapshot(QJsonObject& lot, int index, const Edit& edit)
{
    editWrapper(lot,
                [&](QJsonObject& wrapper) { editArrayElement(wrapper, "geometry", index, edit); });
}

void editVertex(QJsonObject& lot, int index, const Edit& edit)
{
    editArrayElement(lot, "vertices", index, edit);
}

void setStateVertexIds(QJsonObject& lot, const QJsonArray& ids)
{
    editState(lot, [&](QJsonObject& state) { state["vertices"] = ids; });
}

struct ValidateCase {
    const char* name;
    Edit edit;
    bool valid;
};

TEST(LotAnnotationEditing, ValidateLotJsonTable)
{
    const ValidateCase cases[] = {
        // Records without edits.
        {"plain_lot_without_edits", [](QJsonObject& lot) { lot.remove(kAnnotations); }, true},
        {"lot_without_edits_or_vertex_uuids",
         [](QJsonObject& lot) {
             lot.remove(kAnnotations);
             editVertex(lot, 0, [](QJsonObject& v) { v.remove("qa_vertex_id"); });
             editVertex(lot, 1, [](QJsonObject& v) { v["qa_vertex_id"] = "x"; });
         },
         true},
        {"angles_without_their_state",
         [](QJsonObject& lot) {
             lot.remove(kAnnotations);
             lot[kAngles] = anglesObject({angleArcPlacement()});
         },
         false},

        // Complete, readable edits.
        {"complete_edits", [](QJsonObject&) {}, true},
        {"complete_edits_with_angles",
         [](QJsonObject& lot) { lot[kAngles] = anglesObject({angleArcPlacement()}); }, true},
        {"empty_angle_array", [](QJsonObject& lot) { lot[kAngles] = anglesObject({}); }, true},
        {"hidden_angle_label",
         [](QJsonObject& lot) {
             QJsonObject angle = placement(8, "v3");
             angle["hidden"] = true;
             lot[kAngles] = anglesObject({angle});
         },
         true},
        {"hidden_under_schema_2",
         [](QJsonObject& lot) {
             editState(lot, [](QJsonObject& state) { state["schema"] = 2; });
             editPlacement(lot, 0, [](QJsonObject& p) { p["hidden"] = false; });
         },
         true},
        {"braced_snapshot_key",
         [](QJsonObject& lot) {
             editSnapshot(lot, 2, [](QJsonObject& v) {
                 v["key"] = QStringLiteral("{8eed0e06-c12d-4e47-967c-c985b4ad12f7}");
             });
         },
         true},
        {"same_label_in_another_scope",
         [](QJsonObject& lot) {
             QJsonObject again = placement(0, "v1");
             again["profile"] = "perfil-A";
             again["viewport"] = "vp-1";
             again["rotation"] = 90.0;
             addPlacement(lot, again);
         },
         true},
        {"segment_label_with_directrix",
         [](QJsonObject& lot) {
             QJsonObject leader = placement(1, "v2", "v3");
             leader["directrix"] = QJsonObject{{"anchor", "P2"},
                                               {"elbow", point(25.0, 5.0)},
                                               {"text", point(30.0, 5.0)},
                                               {"pinned", true}};
             addPlacement(lot, leader);
         },
         true},
        {"vertex_id_of_128_units",
         [](QJsonObject& lot) {
             setStateVertexIds(lot, {"v1", "v2", "v3", QString(128, QLatin1Char('a'))});
         },
         true},

        // The annotation value and the record's vertices.
        {"annotations_not_an_object", [](QJsonObject& lot) { lot[kAnnotations] = QJsonArray{}; },
         false},
        {"annotations_a_string", [](QJsonObject& lot) { lot[kAnnotations] = QStringLiteral("{}"); },
         false},
        // An empty record under either key holds nothing and reads as absent; refusing it
        // made the whole document unopenable.
        {"annotations_empty_object", [](QJsonObject& lot) { lot[kAnnotations] = QJsonObject{}; },
         true},
        {"annotations_empty_object_without_vertex_uuids",
         [](QJsonObject& lot) {
             lot[kAnnotations] = QJsonObject{};
             editVertex(lot, 0, [](QJsonObject& v) { v.remove("qa_vertex_id"); });
         },
         true},
        {"angles_empty_object_beside_edits", [](QJsonObject& lot) { lot[kAngles] = QJsonObject{}; },
         true},
        {"both_empty_objects",
         [](QJsonObject& lot) {
             lot[kAnnotations] = QJsonObject{};
             lot[kAngles] = QJsonObject{};
         },
         true},
        {"angles_empty_object_alone",
         [](QJsonObject& lot) {
             lot.remove(kAnnotations);
             lot[kAngles] = QJsonObject{};
         },
         true},
        {"vertex_without_uuid",
         [](QJsonObject& lot) {
             editVertex(lot, 3, [](QJsonObject& v) { v.remove("qa_vertex_id"); });
         },
         false},
        {"vertex_with_null_uuid",
         [](QJsonObject& lot) {
             editVertex(lot, 1, [](QJsonObject& v) {
                 v["qa_vertex_id"] = QStringLiteral("00000000-0000-0000-0000-000000000000");
             });
         },
         false},
        {"vertex_uuid_not_parseable",
         [](QJsonObject& lot) {
             editVertex(lot, 1, [](QJsonObject& v) { v["qa_vertex_id"] = "P2"; });
         },
         false},
        {"vertices_share_a_uuid",
         [](QJsonObject& lot) {
             editVertex(lot, 2, [](QJsonObject& v) { v["qa_vertex_id"] = kRing[0].lotVertexUuid; });
         },
         false},
        {"vertex_pos_with_one_element",
         [](QJsonObject& lot) {
             editVertex(lot, 0, [](QJsonObject& v) { v["pos"] = QJsonArray{0.0}; });
         },
         false},
        {"vertex_not_an_object",
         [](QJsonObject& lot) {
             QJsonArray vertices = lot["vertices"].toArray();
             vertices[1] = 7;
             lot["vertices"] = vertices;
         },
         false},
        {"record_without_uuid", [](QJsonObject& lot) { lot.remove("uuid"); }, false},

        // The wrapper and its vertex snapshot.
        {"wrapper_schema_2",
         [](QJsonObject& lot) { editWrapper(lot, [](QJsonObject& w) { w["schema"] = 2; }); },
         false},
        {"wrapper_with_third_key_renamed",
         [](QJsonObject& lot) {
             editWrapper(lot, [](QJsonObject& w) {
                 w["vertices"] = w["geometry"];
                 w.remove("geometry");
             });
         },
         false},
        {"wrapper_with_fourth_key",
         [](QJsonObject& lot) { editWrapper(lot, [](QJsonObject& w) { w["extra"] = 1; }); }, false},
        {"wrapper_state_not_an_object",
         [](QJsonObject& lot) {
             editWrapper(lot, [](QJsonObject& w) { w["state"] = QJsonArray{}; });
         },
         false},
        {"snapshot_with_seventh_key",
         [](QJsonObject& lot) { editSnapshot(lot, 0, [](QJsonObject& v) { v["w"] = 0.0; }); },
         false},
        {"snapshot_without_bulge",
         [](QJsonObject& lot) { editSnapshot(lot, 1, [](QJsonObject& v) { v.remove("bulge"); }); },
         false},
        {"snapshot_coordinate_as_text",
         [](QJsonObject& lot) { editSnapshot(lot, 1, [](QJsonObject& v) { v["x"] = "20"; }); },
         false},
        {"snapshot_name_as_number",
         [](QJsonObject& lot) { editSnapshot(lot, 1, [](QJsonObject& v) { v["id"] = 2; }); },
         false},
        {"snapshot_key_not_a_uuid",
         [](QJsonObject& lot) { editSnapshot(lot, 1, [](QJsonObject& v) { v["key"] = "P2"; }); },
         false},
        {"snapshot_null_key",
         [](QJsonObject& lot) {
             editSnapshot(lot, 1, [](QJsonObject& v) {
                 v["key"] = QStringLiteral("00000000-0000-0000-0000-000000000000");
             });
         },
         false},
        {"snapshot_repeated_key",
         [](QJsonObject& lot) {
             editSnapshot(lot, 3, [](QJsonObject& v) { v["key"] = kRing[0].snapshotKey; });
         },
         false},
        {"snapshot_of_two_vertices",
         [](QJsonObject& lot) {
             editWrapper(lot, [](QJsonObject& w) {
                 QJsonArray geometry = w["geometry"].toArray();
                 geometry.removeLast();
                 geometry.removeLast();
                 w["geometry"] = geometry;
             });
             editState(lot, [](QJsonObject& state) {
                 state["vertices"] = QJsonArray{"v1", "v2"};
                 state["placements"] = QJsonArray{state["placements"].toArray().first()};
             });
         },
         false},

        // The state object.
        {"state_with_sixth_key",
         [](QJsonObject& lot) { editState(lot, [](QJsonObject& s) { s["revision"] = 1; }); },
         false},
        {"state_without_placements",
         [](QJsonObject& lot) { editState(lot, [](QJsonObject& s) { s.remove("placements"); }); },
         false},
        {"state_schema_3",
         [](QJsonObject& lot) { editState(lot, [](QJsonObject& s) { s["schema"] = 3; }); }, false},
        {"state_schema_as_text",
         [](QJsonObject& lot) { editState(lot, [](QJsonObject& s) { s["schema"] = "1"; }); },
         false},
        {"state_lot_differs_in_case",
         [](QJsonObject& lot) {
             editState(lot, [](QJsonObject& s) { s["lot"] = kLotUuid.toUpper(); });
         },
         false},
        {"state_geometry_upper_case",
         [](QJsonObject& lot) {
             editState(lot, [](QJsonObject& s) { s["geometry"] = kFingerprint.toUpper(); });
         },
         false},
        {"state_geometry_truncated",
         [](QJsonObject& lot) {
             editState(lot, [](QJsonObject& s) { s["geometry"] = kFingerprint.left(63); });
         },
         false},
        {"fewer_vertex_ids_than_vertices",
         [](QJsonObject& lot) {
             setStateVertexIds(lot, {"v1", "v2", "v3"});
         },
         false},
        {"vertex_id_repeated",
         [](QJsonObject& lot) {
             setStateVertexIds(lot, {"v1", "v2", "v3", "v3"});
         },
         false},
        {"vertex_id_empty",
         [](QJsonObject& lot) {
             setStateVertexIds(lot, {"v1", "v2", "v3", ""});
         },
         false},
        {"vertex_id_with_tab",
         [](QJsonObject& lot) {
             setStateVertexIds(lot, {"v1", "v2", "v3", "v\t4"});
         },
         false},
        {"vertex_id_of_129_units",
         [](QJsonObject& lot) {
             setStateVertexIds(lot, {"v1", "v2", "v3", QString(129, QLatin1Char('a'))});
         },
         false},
        {"vertex_id_as_number",
         [](QJsonObject& lot) {
             setStateVertexIds(lot, {"v1", "v2", "v3", 4});
         },
         false},

        // Placement objects inside the state.
        {"kind_fractional",
         [](QJsonObject& lot) { editPlacement(lot, 0, [](QJsonObject& p) { p["kind"] = 1.5; }); },
         false},
        {"kind_negative",
         [](QJsonObject& lot) { editPlacement(lot, 0, [](QJsonObject& p) { p["kind"] = -1; }); },
         false},
        {"angle_kind_inside_state",
         [](QJsonObject& lot) { addPlacement(lot, angleArcPlacement()); }, false},
        {"kind_as_text",
         [](QJsonObject& lot) { editPlacement(lot, 0, [](QJsonObject& p) { p["kind"] = "0"; }); },
         false},
        {"mode_2",
         [](QJsonObject& lot) { editPlacement(lot, 0, [](QJsonObject& p) { p["mode"] = 2; }); },
         false},
        {"hidden_under_schema_1",
         [](QJsonObject& lot) {
             editPlacement(lot, 0, [](QJsonObject& p) { p["hidden"] = true; });
         },
         false},
        {"hidden_as_number",
         [](QJsonObject& lot) {
             editState(lot, [](QJsonObject& state) { state["schema"] = 2; });
             editPlacement(lot, 0, [](QJsonObject& p) { p["hidden"] = 1; });
         },
         false},
        {"position_with_three_numbers",
         [](QJsonObject& lot) {
             editPlacement(lot, 0, [](QJsonObject& p) { p["position"] = QJsonArray{1, 2, 3}; });
         },
         false},
        {"position_with_text_element",
         [](QJsonObject& lot) {
             editPlacement(lot, 0, [](QJsonObject& p) { p["position"] = QJsonArray{1, "2"}; });
         },
         false},
        {"rotation_as_text",
         [](QJsonObject& lot) {
             editPlacement(lot, 1, [](QJsonObject& p) { p["rotation"] = "30"; });
         },
         false},
        {"placement_with_unknown_key",
         [](QJsonObject& lot) { editPlacement(lot, 1, [](QJsonObject& p) { p["scale"] = 2.0; }); },
         false},
        {"placement_without_viewport",
         [](QJsonObject& lot) {
             editPlacement(lot, 1, [](QJsonObject& p) { p.remove("viewport"); });
         },
         false},
        {"placement_start_as_number",
         [](QJsonObject& lot) { editPlacement(lot, 0, [](QJsonObject& p) { p["start"] = 1; }); },
         false},
        {"placement_empty_object", [](QJsonObject& lot) { addPlacement(lot, QJsonObject{}); },
         false},
        {"directrix_with_fifth_key",
         [](QJsonObject& lot) {
             QJsonObject leader = placement(1, "v2", "v3");
             leader["directrix"] = QJsonObject{{"anchor", "P2"},
                                               {"elbow", point(25.0, 5.0)},
                                               {"text", point(30.0, 5.0)},
                                               {"pinned", true},
                                               {"style", 0}};
             addPlacement(lot, leader);
         },
         false},
        {"directrix_without_pinned",
         [](QJsonObject& lot) {
             QJsonObject leader = placement(1, "v2", "v3");
             leader["directrix"] = QJsonObject{
                 {"anchor", "P2"}, {"elbow", point(25.0, 5.0)}, {"text", point(30.0, 5.0)}};
             addPlacement(lot, leader);
         },
         false},
        {"same_label_and_scope_twice",
         [](QJsonObject& lot) {
             QJsonObject again = placement(0, "v1");
             again["rotation"] = 45.0;
             addPlacement(lot, again);
         },
         false},

        // The angle placements.
        {"angles_not_an_object",
         [](QJsonObject& lot) { lot[kAngles] = QJsonArray{angleArcPlacement()}; }, false},
        {"angles_schema_2",
         [](QJsonObject& lot) {
             QJsonObject angles = anglesObject({angleArcPlacement()});
             angles["schema"] = 2;
             lot[kAngles] = angles;
         },
         false},
        {"angles_with_third_key",
         [](QJsonObject& lot) {
             QJsonObject angles = anglesObject({angleArcPlacement()});
             angles["lot"] = kLotUuid;
             lot[kAngles] = angles;
         },
         false},
        {"angles_placements_not_an_array",
         [](QJsonObject& lot) {
             lot[kAngles] = QJsonObject{{"schema", 1}, {"placements", angleArcPlacement()}};
         },
         false},
        {"angles_holding_a_vertex_label",
         [](QJsonObject& lot) {
             QJsonObject vertexLabel = placement(0, "v3");
             vertexLabel["rotation"] = 10.0;
             lot[kAngles] = anglesObject({angleArcPlacement(), vertexLabel});
         },
         false},
        {"angles_kind_9",
         [](QJsonObject& lot) {
             QJsonObject angle = angleArcPlacement();
             angle["kind"] = 9;
             lot[kAngles] = anglesObject({angle});
         },
         false},
        {"angles_same_label_twice",
         [](QJsonObject& lot) {
             lot[kAngles] = anglesObject({angleArcPlacement(), angleArcPlacement()});
         },
         false},
        {"angles_beside_empty_annotations",
         [](QJsonObject& lot) {
             lot[kAnnotations] = QJsonObject{};
             lot[kAngles] = anglesObject({angleArcPlacement()});
         },
         false},
    };

    for (const ValidateCase& row : cases) {
        SCOPED_TRACE(row.name);
        QJsonObject lot = validLotRecord();
        row.edit(lot);
        EXPECT_EQ(Velmo::LotAnnotationEditing::validateLotJson(lot), row.valid);
    }
}

TEST(LotAnnotationEditing, ValidateEmptyRecord)
{
    EXPECT_TRUE(Velmo::LotAnnotationEditing::validateLotJson(QJsonObject{}));
}

} // namespace

// ---- current document, commit, transform, preview and label queries

namespace
{

namespace Editing = Velmo::LotAnnotationEditing;
using Velmo::AnnotationEditKind;
using Velmo::AnnotationEditScope;
using Velmo::AnnotationManualPlacement;
using Velmo::AnnotationPlacementMode;
using Velmo::Lot;
using Velmo::LotAnnotationDocument;
using Velmo::LotAnnotationEditState;
using Velmo::Vertex;

Lot squareLot(const QString& uuid = kLotUuid)
{
    Lot lot;
    lot.uuid = uuid;
    const double xy[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i) {
        Vertex v;
        v.id = QStringLiteral("P%1").arg(i + 1);
        v.pos = {xy[i][0], xy[i][1], 0.0};
        lot.vertices.append(v);
    }
    return lot;
}

AnnotationManualPlacement at(const LotAnnotationEditState& s, AnnotationEditKind kind, int index,
                             QPointF position, qint32 mode = AnnotationPlacementMode::Offset,
                             const AnnotationEditScope& scope = {})
{
    AnnotationManualPlacement p;
    p.target = *s.target(kind, index);
    p.scope = scope;
    p.mode = mode;
    p.position = position;
    return p;
}

// The square lot with committed edits: vertex 0 and side 0 moved, callout placed.
Lot editedLot()
{
    Lot lot = squareLot();
    LotAnnotationEditState s = Editing::current(lot)->state;
    EXPECT_TRUE(s.setPlacement(at(s, AnnotationEditKind::Vertex, 0, {1, 1})));
    EXPECT_TRUE(s.setPlacement(at(s, AnnotationEditKind::SegmentDistance, 0, {0, -2})));
    EXPECT_TRUE(s.setPlacement(
        at(s, AnnotationEditKind::CentralCallout, 0, {20, 20}, AnnotationPlacementMode::Absolute)));
    Editing::apply(lot, s);
    EXPECT_NE(lot.annotationDocument, nullptr);
    return lot;
}

} // namespace

TEST(LotAnnotationDocuments, CurrentWithoutCommittedEdits)
{
    const Lot lot = squareLot();
    const auto first = Editing::current(lot);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->state.placements.isEmpty());
    ASSERT_EQ(first->state.vertices.size(), 4);
    EXPECT_EQ(first->state.vertices[2],
              lot.vertices[2].qa_vertex_id.toString(QUuid::WithoutBraces));
    EXPECT_EQ(Editing::current(lot), first);
    EXPECT_EQ(lot.annotationDocument, nullptr);
}

TEST(LotAnnotationDocuments, CurrentFollowsVertexChanges)
{
    Lot lot = editedLot();
    const auto committed = lot.annotationDocument;
    EXPECT_EQ(Editing::current(lot), committed); // fast path

    // An equal copy in new storage derives to the committed document itself.
    lot.vertices = QList<Vertex>(lot.vertices.begin(), lot.vertices.end());
    EXPECT_EQ(Editing::current(lot), committed);

    // A vertex inserted into side 0: the new vertex's uuid is its edit id, side 0's
    // placement is dropped, the others stay.
    Lot split = lot;
    Vertex mid;
    mid.id = QStringLiteral("N");
    mid.pos = {5, 0, 0};
    split.vertices.insert(1, mid);
    const auto derived = Editing::current(split);
    ASSERT_NE(derived, nullptr);
    EXPECT_NE(derived, committed);
    EXPECT_EQ(derived->state.vertices[1], mid.qa_vertex_id.toString(QUuid::WithoutBraces));
    EXPECT_EQ(derived->state.placements.size(), 2);
    EXPECT_EQ(split.annotationDocument, committed);
    EXPECT_EQ(Editing::adjustedPosition(split, AnnotationEditKind::Vertex, 0, {}, {0, 0}),
              QPointF(1, 1));
    EXPECT_EQ(Editing::adjustedPosition(split, AnnotationEditKind::SegmentDistance, 0, {}, {5, 0}),
              QPointF(5, 0));

    Lot duplicated = lot;
    duplicated.vertices[3].qa_vertex_id = duplicated.vertices[0].qa_vertex_id;
    duplicated.vertices[3].pos.x = 1; // a changed ring
    EXPECT_EQ(Editing::current(duplicated), nullptr);
    Lot nullUuid = lot;
    nullUuid.vertices[2].qa_vertex_id = QUuid();
    nullUuid.vertices[2].pos.y = 11;
    EXPECT_EQ(Editing::current(nullUuid), nullptr);
}

namespace
{

// A lot with committed edits whose first vertex moved since: its document is derived
// anew and kept in the deriving thread's cache, never in the lot.
Lot movedAfterCommit(const QString& uuid)
{
    Lot lot = squareLot(uuid);
    Editing::apply(lot, Editing::current(lot)->state);
    EXPECT_NE(lot.annotationDocument, nullptr);
    lot.vertices[0].pos.x = -1.0;
    return lot;
}

} // namespace

TEST(LotAnnotationDocuments, PerThreadCacheEvictsLeastRecentlyUsed)
{
    const Lot first = movedAfterCommit(QStringLiteral("lot-0"));
    const auto document = Editing::current(first);
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document, first.annotationDocument);
    // Only the empty document from before the commit is in the lot.
    const auto slot = first.derivedAnnotationDocument.load();
    EXPECT_NE(slot, document);
    QList<Lot> others;
    for (int i = 1; i <= 127; ++i)
        others.append(movedAfterCommit(QStringLiteral("lot-%1").arg(i)));
    for (const Lot& l : others)
        Editing::current(l);
    EXPECT_EQ(Editing::current(first), document); // 128 entries: still cached
    const Lot extra1 = movedAfterCommit(QStringLiteral("lot-128"));
    Editing::current(extra1); // evicts lot-1, the least recently used
    EXPECT_EQ(Editing::current(first), document);
    const auto lot1 = Editing::current(others[0]);
    // lot-1 was derived again; lot-0 was touched since, so it survives that insertion.
    EXPECT_EQ(Editing::current(first), document);
    QList<Lot> more;
    for (int i = 200; i < 330; ++i)
        more.append(movedAfterCommit(QStringLiteral("lot-%1").arg(i)));
    for (const Lot& l : more)
        Editing::current(l);
    const auto again = Editing::current(first); // evicted, derived anew
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, document);
    EXPECT_EQ(again->state.vertices, document->state.vertices);
    EXPECT_EQ(first.derivedAnnotationDocument.load(), slot);
    EXPECT_NE(lot1, nullptr);
}

TEST(LotAnnotationDocuments, DerivedDocumentIsKeptInTheLot)
{
    const Lot lot = squareLot();
    EXPECT_EQ(lot.derivedAnnotationDocument.load(), nullptr);
    const auto derived = Editing::current(lot);
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(lot.derivedAnnotationDocument.load(), derived);

    // Far more lots than a thread's cache holds: the lot still has its own document, and
    // a preview made from it keeps applying.
    LotAnnotationEditState preview = derived->state;
    ASSERT_TRUE(preview.setPlacement(at(preview, AnnotationEditKind::Vertex, 0, {7, 7})));
    QObject owner;
    Editing::setPreview(&owner, lot, preview);
    QList<Lot> many;
    for (int i = 0; i < 300; ++i)
        many.append(squareLot(QStringLiteral("lot-%1").arg(i)));
    for (const Lot& l : many)
        Editing::current(l);
    EXPECT_EQ(Editing::current(lot), derived);
    EXPECT_EQ(Editing::adjustedPosition(lot, AnnotationEditKind::Vertex, 0, {}, {0, 0}),
              QPointF(7, 7));
    Editing::clearPreview(&owner);

    // Another thread, whose cache has never seen the lot, finds the same document.
    std::shared_ptr<const LotAnnotationDocument> elsewhere;
    std::thread([&] { elsewhere = Editing::current(lot); }).join();
    EXPECT_EQ(elsewhere, derived);

    // A copy carries the document along with the vertices it is bound to.
    const Lot copy = lot;
    EXPECT_EQ(copy.derivedAnnotationDocument.load(), derived);
    EXPECT_EQ(Editing::current(copy), derived);

    // A vertex inserted: a new document for the new ring, in that lot only; the kept
    // vertices keep their edit ids.
    Lot split = lot;
    Vertex mid;
    mid.pos = {5, 0, 0};
    split.vertices.insert(1, mid);
    const auto after = Editing::current(split);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, derived);
    EXPECT_EQ(split.derivedAnnotationDocument.load(), after);
    EXPECT_EQ(Editing::current(split), after);
    ASSERT_EQ(after->state.vertices.size(), 5);
    EXPECT_EQ(after->state.vertices[0], derived->state.vertices[0]);
    EXPECT_EQ(after->state.vertices[1], mid.qa_vertex_id.toString(QUuid::WithoutBraces));
    EXPECT_EQ(after->state.vertices[2], derived->state.vertices[1]);
    EXPECT_EQ(Editing::current(lot), derived);

    // The same lot under a new uuid: the copied document names the old lot and is
    // replaced by one for the new uuid, which edits can be committed with.
    Lot renamed = lot;
    renamed.uuid = QStringLiteral("lot-renamed");
    const auto renamedDocument = Editing::current(renamed);
    ASSERT_NE(renamedDocument, nullptr);
    EXPECT_EQ(renamedDocument->state.lot, renamed.uuid);
    EXPECT_EQ(renamed.derivedAnnotationDocument.load(), renamedDocument);

    // A committed document takes over; the slot is not consulted any more.
    LotAnnotationEditState edit = after->state;
    ASSERT_TRUE(edit.setPlacement(at(edit, AnnotationEditKind::Vertex, 1, {2, 2})));
    Editing::apply(split, edit);
    ASSERT_NE(split.annotationDocument, nullptr);
    EXPECT_EQ(Editing::current(split), split.annotationDocument);
    EXPECT_EQ(Editing::adjustedPosition(split, AnnotationEditKind::Vertex, 1, {}, {0, 0}),
              QPointF(2, 2));

    // The derived document is not written with the lot.
    QJsonObject record;
    Editing::writeLotJson(record, lot);
    EXPECT_TRUE(record.isEmpty());
}

TEST(LotAnnotationDocuments, ThreadsFillingTheSameSlotAgree)
{
    // Several threads look a fresh lot up at once; whichever derivation is kept in the
    // lot, every thread must get that very document.
    constexpr int kThreads = 8;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        const Lot lot = squareLot(QStringLiteral("shared-%1").arg(round));
        std::atomic<int> waiting{kThreads};
        std::vector<std::shared_ptr<const LotAnnotationDocument>> seen(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                waiting.fetch_sub(1);
                while (waiting.load() > 0)
                    std::this_thread::yield();
                seen[size_t(t)] = Editing::current(lot);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        const auto kept = lot.derivedAnnotationDocument.load();
        ASSERT_NE(kept, nullptr);
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(seen[size_t(t)], kept) << t;
        EXPECT_EQ(Editing::current(lot), kept);
    }
}

TEST(LotAnnotationDocuments, ApplyAndTransform)
{
    Lot lot = editedLot();
    const auto committed = lot.annotationDocument;
    LotAnnotationEditState other = *LotAnnotationEditState::create(kLotUuid, squareLot().vertices);
    other.vertices = committed->state.vertices;
    lot.metricsDirty = false;
    Lot moved = squareLot(); // another ring
    moved.vertices[0].pos.x = -1;
    Editing::apply(lot, *LotAnnotationEditState::create(kLotUuid, moved.vertices));
    EXPECT_EQ(lot.annotationDocument, committed);
    EXPECT_TRUE(lot.metricsDirty);

    // Rotated by 90° about the origin: the absolute callout position turns with it.
    QTransform t;
    t.rotate(90);
    QList<Vertex> turned = lot.vertices;
    for (Vertex& v : turned) {
        const QPointF p = t.map(QPointF(v.pos.x, v.pos.y));
        v.pos.x = p.x() + 1e-9; // the caller's rounding
        v.pos.y = p.y();
    }
    ASSERT_TRUE(Editing::transform(lot, turned, t));
    EXPECT_EQ(lot.vertices[1].pos.y, turned[1].pos.y);
    const QPointF callout =
        Editing::adjustedPosition(lot, AnnotationEditKind::CentralCallout, 0, {}, {0, 0});
    EXPECT_NEAR(callout.x(), -20.0, 1e-9);
    EXPECT_NEAR(callout.y(), 20.0, 1e-9);
    const QPointF offset =
        Editing::adjustedPosition(lot, AnnotationEditKind::Vertex, 0, {}, {0, 0});
    EXPECT_NEAR(offset.x(), -1.0, 1e-9);
    EXPECT_NEAR(offset.y(), 1.0, 1e-9);
    EXPECT_EQ(Editing::current(lot), lot.annotationDocument);

    // New vertices 2e-6 away from the image are refused.
    QList<Vertex> off = lot.vertices;
    for (Vertex& v : off)
        v.pos.x += 5.0;
    off[2].pos.x += 2e-6;
    const QList<Vertex> before = lot.vertices;
    EXPECT_FALSE(Editing::transform(lot, off, QTransform::fromTranslate(5, 0)));
    EXPECT_EQ(lot.vertices.constData(), before.constData());
    EXPECT_FALSE(Editing::transform(lot, lot.vertices, QTransform(0, 0, 0, 0, 0, 0)));

    // Without committed edits the vertices are taken as given.
    Lot plain = squareLot();
    QList<Vertex> anywhere = plain.vertices;
    anywhere[0].pos.x = 77;
    ASSERT_TRUE(Editing::transform(plain, anywhere, QTransform::fromTranslate(1, 0)));
    EXPECT_EQ(plain.vertices[0].pos.x, 77);
}

TEST(LotAnnotationDocuments, PreviewOnThisThread)
{
    const Lot lot = editedLot();
    const Lot otherLot = editedLot();
    LotAnnotationEditState preview = lot.annotationDocument->state;
    ASSERT_TRUE(preview.setPlacement(at(preview, AnnotationEditKind::Vertex, 0, {7, 7})));

    auto ownerA = std::make_unique<QObject>();
    QObject ownerB;
    Editing::setPreview(ownerA.get(), lot, preview);
    EXPECT_EQ(Editing::adjustedPosition(lot, AnnotationEditKind::Vertex, 0, {}, {0, 0}),
              QPointF(7, 7));
    EXPECT_EQ(Editing::adjustedPosition(otherLot, AnnotationEditKind::Vertex, 0, {}, {0, 0}),
              QPointF(1, 1));
    {
        Editing::CommittedOnly guard;
        Editing::CommittedOnly nested;
        EXPECT_EQ(Editing::adjustedPosition(lot, AnnotationEditKind::Vertex, 0, {}, {0, 0}),
                  QPointF(1, 1));
    }
    EXPECT_EQ(Editing::adjustedPosition(lot, AnnotationEditKind::Vertex, 0, {}, {0, 0}),
              QPointF(7, 7));
    Editing::clearPreview(&ownerB); // another owner's preview stays
    EXPECT_EQ(Editing::adjustedPosition(lot, AnnotationEditKind::Vertex, 0, {}, {0, 0}),
              QPointF(7, 7));
    ownerA.reset(); // the preview lapses with its owner
    EXPECT_EQ(Editing::adjustedPosition(lot, AnnotationEditKind::Vertex, 0, {}, {0, 0}),
              QPointF(1, 1));
    Editing::clearPreview(&ownerB);

    // A commit on the lot makes the preview lapse.
    Lot committed = editedLot();
    QObject ownerC;
    Editing::setPreview(&ownerC, committed, preview);
    LotAnnotationEditState next = committed.annotationDocument->state;
    ASSERT_TRUE(next.setPlacement(at(next, AnnotationEditKind::Vertex, 1, {2, 2})));
    Editing::apply(committed, next);
    EXPECT_EQ(Editing::adjustedPosition(committed, AnnotationEditKind::Vertex, 0, {}, {0, 0}),
              QPointF(1, 1));
    Editing::clearPreview(&ownerC);
}

TEST(LotAnnotationQueries, PositionsAnglesAndHiding)
{
    Lot lot = squareLot();
    LotAnnotationEditState s = Editing::current(lot)->state;
    ASSERT_TRUE(s.setPlacement(at(s, AnnotationEditKind::SegmentDistance, 0, {10, 0})));
    ASSERT_TRUE(s.setPlacement(
        at(s, AnnotationEditKind::SegmentDistance, 1, {10, 0}, AnnotationPlacementMode::Absolute)));
    const double huge = std::numeric_limits<double>::max();
    ASSERT_TRUE(s.setPlacement(at(s, AnnotationEditKind::SegmentDistance, 2, {huge, 0})));
    AnnotationManualPlacement pinned;
    pinned.target = *s.target(AnnotationEditKind::SegmentDistance, 3);
    pinned.directrix = Velmo::AnnotationDirectrix{"P4", {-1, 5}, {-4, 5}, true};
    ASSERT_TRUE(s.setPlacement(pinned));
    AnnotationManualPlacement hiddenOnly;
    hiddenOnly.target = *s.target(AnnotationEditKind::Vertex, 2);
    hiddenOnly.scope = {"perfil", ""};
    hiddenOnly.hidden = true;
    ASSERT_TRUE(s.setPlacement(hiddenOnly));
    ASSERT_TRUE(s.setPlacement(at(s, AnnotationEditKind::Vertex, 2, {1, 0},
                                  AnnotationPlacementMode::Offset, {"perfil", "vp"})));
    AnnotationManualPlacement angle;
    angle.target = *s.target(AnnotationEditKind::VertexAngle, 1);
    angle.arcRadius = 3.0;
    angle.leader = false;
    angle.rotation = 45.0;
    ASSERT_TRUE(s.setPlacement(angle));
    ASSERT_TRUE(s.setPlacement(at(s, AnnotationEditKind::CentralName, 0, {0, 3})));
    Editing::apply(lot, s);

    const QPointF automatic(100, 50);
    struct Row {
        const char* name;
        AnnotationEditKind kind;
        int index;
        AnnotationEditScope scope;
        QPointF expected;
    };
    const Row rows[] = {
        {"offset", AnnotationEditKind::SegmentDistance, 0, {}, {110, 50}},
        {"absolute", AnnotationEditKind::SegmentDistance, 1, {}, {10, 0}},
        {"pinned_directrix", AnnotationEditKind::SegmentDistance, 3, {}, {-4, 5}},
        {"central_block", AnnotationEditKind::CentralName, 0, {}, {100, 53}},
        {"central_block_index_1", AnnotationEditKind::CentralName, 1, {}, automatic},
        {"index_outside_ring", AnnotationEditKind::Vertex, 4, {}, automatic},
        {"viewport_offset", AnnotationEditKind::Vertex, 2, {"perfil", "vp"}, {101, 50}},
        {"invalid_scope", AnnotationEditKind::SegmentDistance, 0, {"", "vp"}, automatic},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Editing::adjustedPosition(lot, row.kind, row.index, row.scope, automatic),
                  row.expected);
    }
    // An offset whose sum overflows to infinity keeps the automatic position.
    EXPECT_EQ(Editing::adjustedPosition(lot, AnnotationEditKind::SegmentDistance, 2, {}, {huge, 0}),
              QPointF(huge, 0));
    EXPECT_TRUE(Editing::isHidden(lot, AnnotationEditKind::Vertex, 2, {"perfil", "vp"}));
    EXPECT_FALSE(Editing::isHidden(lot, AnnotationEditKind::Vertex, 2, {}));
    EXPECT_FALSE(Editing::adjustedAngle(lot, AnnotationEditKind::Vertex, 2, {"perfil", ""}));
    EXPECT_EQ(Editing::adjustedAngle(lot, AnnotationEditKind::VertexAngle, 1, {}),
              std::optional<double>(45.0));
    EXPECT_EQ(Editing::adjustedArcRadius(lot, 1, {}), std::optional<double>(3.0));
    EXPECT_EQ(Editing::adjustedLeader(lot, 1, {}), std::optional<bool>(false));
    EXPECT_FALSE(Editing::adjustedArcRadius(lot, 0, {}).has_value());
    EXPECT_FALSE(Editing::placement(lot, AnnotationEditKind::CentralName, 1, {}).has_value());
}

TEST(LotAnnotationCodec, EditsSurviveSaveLoadAndRingEdits)
{
    Lot lot = editedLot();
    LotAnnotationEditState s = lot.annotationDocument->state;
    AnnotationManualPlacement angle;
    angle.target = *s.target(AnnotationEditKind::VertexAngle, 2);
    angle.leader = true;
    ASSERT_TRUE(s.setPlacement(angle));
    Editing::apply(lot, s);

    const auto record = [](const Lot& l) {
        QJsonArray vertices;
        for (const Vertex& v : l.vertices)
            vertices.append(
                QJsonObject{{"id", v.id},
                            {"pos", QJsonArray{v.pos.x, v.pos.y, v.pos.z}},
                            {"qa_vertex_id", v.qa_vertex_id.toString(QUuid::WithoutBraces)}});
        QJsonObject o{{"uuid", l.uuid}, {"vertices", vertices}};
        Editing::writeLotJson(o, l);
        return o;
    };
    const QJsonObject saved = record(lot);
    ASSERT_TRUE(saved.contains(kAnnotations));
    ASSERT_TRUE(saved.contains(kAngles));
    EXPECT_TRUE(Editing::validateLotJson(saved));

    Lot loaded = Editing::exportLot(saved);
    ASSERT_NE(loaded.annotationDocument, nullptr);
    EXPECT_EQ(record(loaded), saved);

    // After a vertex is inserted into side 1 (P2-P3) the edits follow; the save holds them.
    Vertex mid;
    mid.id = QStringLiteral("N");
    mid.pos = {10, 5, 0};
    loaded.vertices.insert(2, mid);
    const QJsonObject resaved = record(loaded);
    EXPECT_TRUE(Editing::validateLotJson(resaved));
    const Lot again = Editing::exportLot(resaved);
    EXPECT_EQ(Editing::adjustedPosition(again, AnnotationEditKind::Vertex, 0, {}, {0, 0}),
              QPointF(1, 1));
    EXPECT_EQ(Editing::adjustedPosition(again, AnnotationEditKind::SegmentDistance, 0, {}, {5, 0}),
              QPointF(5, -2));
    EXPECT_EQ(Editing::adjustedLeader(again, 3, {}), std::optional<bool>(true)); // P3 is now 3
    EXPECT_EQ(Editing::adjustedPosition(again, AnnotationEditKind::CentralCallout, 0, {}, {0, 0}),
              QPointF(20, 20));

    // A record with one vertex whose "pos" holds a single number yields a default lot.
    QJsonObject broken = saved;
    QJsonArray vertices = broken["vertices"].toArray();
    QJsonObject first = vertices[0].toObject();
    first["pos"] = QJsonArray{1.0};
    vertices[0] = first;
    broken["vertices"] = vertices;
    const Lot fallback = Editing::exportLot(broken);
    EXPECT_TRUE(fallback.vertices.isEmpty());
    EXPECT_EQ(fallback.annotationDocument, nullptr);
    EXPECT_FALSE(Editing::validateLotJson(broken));
}

// The ring read for the edits names its vertices as the lot record does, so that a
// numeric name gives the same text in both.
TEST(LotAnnotationCodec, VertexNamesReadAsTheLotRecordNamesThem)
{
    struct Row {
        const char* name;
        QJsonValue id;
        QString text;
    };
    const Row rows[] = {
        {"text", QJsonValue(QStringLiteral("P1")), QStringLiteral("P1")},
        {"whole", QJsonValue(7), QStringLiteral("7")},
        {"fraction", QJsonValue(7.25), QStringLiteral("7.25")},
        {"ten_to_the_15", QJsonValue(1e15), QStringLiteral("1000000000000000")},
        {"ten_to_the_20", QJsonValue(1e20), QStringLiteral("100000000000000000000")},
        {"bool", QJsonValue(true), QString()},
        {"null", QJsonValue(), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QJsonArray vertices;
        for (int i = 0; i < 3; ++i)
            vertices.append(QJsonObject{{"pos", QJsonArray{i, i * i}}, {"id", row.id}});
        const QJsonObject record{{"uuid", kLotUuid},
                                 {"vertices", vertices},
                                 {kAnnotations, QJsonObject{{"unreadable", true}}}};
        const Lot lot = Editing::exportLot(record);
        ASSERT_EQ(lot.vertices.size(), 3);
        EXPECT_EQ(lot.vertices[0].id, row.text);
    }
}

// Guards against stored edits whose snapshot keys differ from the record's vertex ids (as
// kept by earlier versions) being written back changed, or lost on the first ring edit.
TEST(LotAnnotationCodec, StoredEditsWithOtherSnapshotKeysFollowTheLot)
{
    const QJsonObject stored = validLotRecord();
    Lot lot = Editing::exportLot(stored);
    ASSERT_NE(lot.annotationDocument, nullptr);
    QJsonObject written{{"uuid", kLotUuid}};
    Editing::writeLotJson(written, lot);
    EXPECT_EQ(written.value(kAnnotations), stored.value(kAnnotations));

    Vertex mid;
    mid.id = QStringLiteral("N");
    mid.pos = {0, 7.5, 100};
    lot.vertices.append(mid); // on side P4-P1
    EXPECT_EQ(Editing::adjustedPosition(lot, AnnotationEditKind::Vertex, 0, {}, {0, 0}),
              QPointF(1.5, -2.0));
    EXPECT_EQ(Editing::adjustedAngle(lot, AnnotationEditKind::SegmentDistance, 0, {}),
              std::optional<double>(30.0));
    EXPECT_EQ(Editing::adjustedPosition(lot, AnnotationEditKind::CentralCallout, 0, {}, {0, 0}),
              QPointF(10.0, 7.5));
}

TEST(LotAnnotationQueries, ManualLeaderOfSegmentLabels)
{
    Lot lot = squareLot();
    LotAnnotationEditState s = Editing::current(lot)->state;
    ASSERT_TRUE(s.setPlacement(at(s, AnnotationEditKind::SegmentDistance, 0, {1, 0})));
    AnnotationManualPlacement pinned;
    pinned.target = *s.target(AnnotationEditKind::SegmentDistance, 1);
    pinned.directrix = Velmo::AnnotationDirectrix{"P2", {12, 5}, {15, 5}, true};
    ASSERT_TRUE(s.setPlacement(pinned));
    AnnotationManualPlacement rotatedOnly;
    rotatedOnly.target = *s.target(AnnotationEditKind::SegmentDistance, 2);
    rotatedOnly.rotation = 10;
    ASSERT_TRUE(s.setPlacement(rotatedOnly));
    Editing::apply(lot, s);

    // Leader from (5, 0) straight down, text height 1, leader factor 2, landing to +x:
    // bend (5, -2), landing end (7.75, -2), dogleg end (8.65, -2), text (8.9, -2).
    Editing::ManualLeaderRequest plan;
    plan.segmentIndex = 0;
    plan.anchor = {5, 0};
    plan.elbow = {5, -1};
    plan.end = {6, -1};
    plan.textLength = 5;
    plan.fixedDirection = true;
    plan.preferredDirection = {1, 0};
    plan.landingFactor = 2;
    const auto offset = Editing::manualLeader(lot, {}, plan, 1.0);
    ASSERT_TRUE(offset.has_value());
    EXPECT_EQ((*offset)[0], QPointF(5, 0));
    EXPECT_EQ((*offset)[1], QPointF(5, -2));
    EXPECT_NEAR((*offset)[2].x(), 9.9, 1e-12);
    EXPECT_NEAR((*offset)[2].y(), -2.0, 1e-12);
    EXPECT_FALSE(Editing::manualLeader(lot, {}, plan, 0.0).has_value());

    plan.segmentIndex = 1;
    plan.anchor = {10, 5};
    plan.elbow = {11, 5};
    const auto fixed = Editing::manualLeader(lot, {}, plan, 1.0);
    ASSERT_TRUE(fixed.has_value());
    EXPECT_EQ((*fixed)[0], QPointF(10, 5));
    EXPECT_EQ((*fixed)[1], QPointF(12, 5));
    EXPECT_EQ((*fixed)[2], QPointF(15, 5));

    plan.segmentIndex = 2; // no manual position
    EXPECT_FALSE(Editing::manualLeader(lot, {}, plan, 1.0).has_value());
    plan.segmentIndex = 3; // no placement at all
    EXPECT_FALSE(Editing::manualLeader(lot, {}, plan, 1.0).has_value());
}
