#include "lots/LotAnnotationEditing.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>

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
        {"annotations_empty_object", [](QJsonObject& lot) { lot[kAnnotations] = QJsonObject{}; },
         false},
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
