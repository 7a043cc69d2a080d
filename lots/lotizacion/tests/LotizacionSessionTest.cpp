#include "lots/lotizacion/LotizacionSession.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <functional>

using namespace Velmo;

namespace
{

QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

LotizacionLotPreview lotIn(const QString& blockName, QList<Vec3> ring)
{
    LotizacionLotPreview l;
    l.block_name = blockName;
    l.ring = std::move(ring);
    l.area = std::abs(lotizacionPolygonArea(l.ring));
    l.perimeter = lotizacionPolygonPerimeter(l.ring);
    return l;
}

// A session that uses every stored field, with values the JSON form keeps exactly
// (whole-second UTC times, zero heights where the form drops them).
LotizacionSession fullSession()
{
    LotizacionSession s;
    s.id = "sesion-1";
    s.active = true;
    s.archived = false;
    s.base_source_type = "lot";
    s.base_source_id = "L-12";
    s.base_display_name = "Lote matriz";
    s.base_ring = {{0, 0, 10}, {200, 0, 11}, {200, 120, 12}, {0, 120, 13}};
    s.street_front_base_edge_indices = {0, 2};
    LotizacionRoadAxis axis;
    axis.id = "eje1";
    axis.name = "Calle 1";
    axis.points = {{100, 0, 0}, {100, 120, 0}};
    axis.width = 11.4;
    axis.bank_fits = {{QLineF(0, 5, 40, 5), QLineF(0, 5.7, 40, 5.7)}};
    s.road_axes = {axis};
    LotizacionRoadPreview road;
    road.id = "via";
    road.polygon = {{94.3, 0, 0}, {105.7, 0, 0}, {105.7, 120, 0}, {94.3, 120, 0}};
    road.width = 11.4;
    s.road_polygons = {road};
    LotizacionBlock seed;
    seed.id = "s1";
    seed.name = "AB"; // seed block names are not migrated
    seed.ring = {{0, 0, 0}, {94.3, 0, 0}, {94.3, 120, 0}, {0, 120, 0}};
    seed.area = 94.3 * 120;
    s.seed_blocks = {seed};
    LotizacionBlock block = seed;
    block.id = "b1";
    block.name = "A";
    block.street_front_edge_indices = {0, 1};
    block.lot_line_angle_deg = 12;
    s.blocks = {block};
    s.lots = {lotIn("A", {{0, 0, 0}, {10, 0, 0}, {10, 20, 0}, {0, 20, 0}})};
    s.lots[0].id = "b1_lot_1";
    s.lots[0].block_id = "b1";
    s.remainders = {lotIn("A", {{90, 0, 0}, {94.3, 0, 0}, {94.3, 20, 0}, {90, 20, 0}})};
    s.sidewalk_rings = {{{0, 0, 0}, {94.3, 0, 0}, {94.3, 1.2, 0}, {0, 1.2, 0}}};
    s.sidewalk_curbs = {{{0, 1.2, 0}, {94.3, 1.2, 0}}, {{0, 2, 0}, {5, 3, 0}, {10, 2, 0}}};
    s.sidewalk_curb_bulges = {{}, {0.1, 0.2, 0}};
    s.crosswalk_stripes = {{{95, 10, 0}, {105, 10, 0}, {105, 10.5, 0}, {95, 10.5, 0}}};
    s.ochavo_arcs = {{Vec3{91.3, 3, 0}, 3, M_PI / 2, -M_PI / 2}};
    s.lot_merges = {{{5, 5, 0}, {15, 5, 0}}};
    s.numbering_starts = {{25, 5, 0}};
    s.block_order_trace = {{10, 60, 0}, {150, 60, 0}};
    s.block_cuts = {{{0, 60, 0}, {94.3, 60, 0}}, {{40, 0, 0}, {40, 120, 0}}};
    s.block_cut_flags = {0, 3};
    LotizacionBlockZone zone;
    zone.anchor = Vec3{20, 90, 0};
    zone.rule.frente_ideal = 12;
    zone.rule.area_ideal = 240;
    zone.has_front_point = true;
    zone.front_point = Vec3{20, 120, 0};
    s.block_zones = {zone};
    LotizacionRigidBlock rigid;
    rigid.name = "A";
    rigid.base_ring = block.ring;
    rigid.base_lots = s.lots;
    rigid.pivot = Vec3{47.15, 60, 0};
    rigid.angle_deg = 15;
    s.rigid_blocks = {rigid};
    s.block_merges = {{Vec3{10, 10, 0}, Vec3{150, 10, 0}}};
    s.auto_layout.auto_streets = true;
    s.auto_layout.road_width = 9.6;
    s.auto_layout.rotated_cells = {{50, 50, 0}};
    s.auto_layout.aportes.activos = true;
    s.auto_layout.aportes.lista = lotizacionAportesDePlantilla("tipo3", 160);
    s.auto_layout.aportes.lista[0].anclas = {{60, 60, 0}};
    s.created_at = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
    s.updated_at = QDateTime(QDate(2024, 3, 6), QTime(8, 0, 0), Qt::OffsetFromUTC, -5 * 3600);
    return s;
}

} // namespace

TEST(LotizacionSessionRecord, EmptinessAndOverlay)
{
    const LotizacionSession fresh;
    EXPECT_TRUE(fresh.isEmpty());
    EXPECT_FALSE(fresh.hasVisibleOverlay());

    LotizacionSession s;
    s.sidewalk_rings = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}};
    s.block_cuts = {{{0, 0, 0}, {1, 1, 0}}};
    s.auto_layout.auto_streets = true;
    EXPECT_TRUE(s.isEmpty());
    s.road_axes.append(LotizacionRoadAxis());
    EXPECT_FALSE(s.isEmpty());

    LotizacionSession overlay;
    overlay.active = true;
    EXPECT_FALSE(overlay.hasVisibleOverlay());
    overlay.base_ring = {{1, 2, 3}};
    EXPECT_TRUE(overlay.hasVisibleOverlay());
    overlay.archived = true;
    EXPECT_FALSE(overlay.hasVisibleOverlay());
}

TEST(LotizacionSessionRecord, ClearRestoresEverything)
{
    LotizacionSession s = fullSession();
    s.street_labels = {{"Calle 1", Vec3{100, 60, 0}, 90, 2.5, "eje:eje1"}};
    s.validation_messages = {"Matriz: x"};
    s.auto_layout.normativa.nombre = "Otra";
    s.auto_layout.resolved_grid_key = "k";
    s.clear();
    EXPECT_EQ(s, LotizacionSession());
    EXPECT_EQ(s.auto_layout.normativa, LotizacionNormativa::peruRne());
    EXPECT_EQ(s.auto_layout.aportes.plantilla, "tipo3");
    EXPECT_EQ(s.auto_layout.nombres_vias.prefijo_pasaje, "Psj.");
}

TEST(LotizacionSessionRecord, TranslateMovesEveryPoint)
{
    LotizacionSession s = fullSession();
    s.base_ring[0] = Vec3{1, 2, 30};
    s.blocks[0].lot_cache_key = "cache";
    s.blocks[0].street_edge_segments = {{Vec3{0, 0, 0}, Vec3{94.3, 0, 0}}};
    s.blocks[0].front_polyline = {{0, 0, 0}, {94.3, 0, 0}};
    s.blocks[0].road_frontages = {{0, {{94.3, 0, 0}, {94.3, 120, 0}}}};
    s.blocks[0].rule.anchor = QPointF(3, 4);
    s.street_labels = {{"Calle 1", Vec3{100, 60, 0}, 90, 2.5, "eje:eje1"}};
    s.auto_layout.resolved_grid_key = "grid";
    s.auto_layout.resolved_grid_origin = Vec3{1, 1, 0};
    s.auto_layout.usos_manzana = {{Vec3{7, 8, 0}, "Parque", false}};
    s.block_zones[0].has_front_point = false;
    const LotizacionSession before = s;
    s.translate(10, -5);

    const auto moved = [](const Vec3& a, const Vec3& b) {
        return a.x + 10 == b.x && a.y - 5 == b.y && a.z == b.z;
    };
    EXPECT_EQ(s.base_ring[0], (Vec3{11, -3, 30}));
    EXPECT_TRUE(moved(before.road_axes[0].points[1], s.road_axes[0].points[1]));
    EXPECT_TRUE(moved(before.road_polygons[0].polygon[2], s.road_polygons[0].polygon[2]));
    EXPECT_TRUE(moved(before.seed_blocks[0].ring[1], s.seed_blocks[0].ring[1]));
    EXPECT_TRUE(moved(before.blocks[0].street_edge_segments[0].second,
                      s.blocks[0].street_edge_segments[0].second));
    EXPECT_TRUE(moved(before.blocks[0].front_polyline[1], s.blocks[0].front_polyline[1]));
    EXPECT_TRUE(moved(before.blocks[0].road_frontages[0].points[1],
                      s.blocks[0].road_frontages[0].points[1]));
    EXPECT_EQ(s.blocks[0].rule.anchor, QPointF(13, -1));
    EXPECT_TRUE(moved(before.lots[0].ring[2], s.lots[0].ring[2]));
    EXPECT_TRUE(moved(before.remainders[0].ring[0], s.remainders[0].ring[0]));
    EXPECT_TRUE(moved(before.sidewalk_curbs[1][1], s.sidewalk_curbs[1][1]));
    EXPECT_TRUE(moved(before.crosswalk_stripes[0][3], s.crosswalk_stripes[0][3]));
    EXPECT_TRUE(moved(before.ochavo_arcs[0].center, s.ochavo_arcs[0].center));
    EXPECT_TRUE(moved(before.street_labels[0].position, s.street_labels[0].position));
    EXPECT_TRUE(moved(before.lot_merges[0][1], s.lot_merges[0][1]));
    EXPECT_TRUE(moved(before.numbering_starts[0], s.numbering_starts[0]));
    EXPECT_TRUE(moved(before.block_order_trace[1], s.block_order_trace[1]));
    EXPECT_TRUE(moved(before.block_cuts[1][0], s.block_cuts[1][0]));
    EXPECT_TRUE(moved(before.block_zones[0].anchor, s.block_zones[0].anchor));
    // A front point that is not set stays where it is.
    EXPECT_EQ(s.block_zones[0].front_point, before.block_zones[0].front_point);
    EXPECT_TRUE(moved(before.rigid_blocks[0].pivot, s.rigid_blocks[0].pivot));
    EXPECT_TRUE(
        moved(before.rigid_blocks[0].base_lots[0].ring[1], s.rigid_blocks[0].base_lots[0].ring[1]));
    EXPECT_TRUE(moved(before.block_merges[0].second, s.block_merges[0].second));
    EXPECT_TRUE(moved(before.auto_layout.rotated_cells[0], s.auto_layout.rotated_cells[0]));
    EXPECT_TRUE(
        moved(before.auto_layout.usos_manzana[0].point, s.auto_layout.usos_manzana[0].point));
    EXPECT_TRUE(moved(before.auto_layout.aportes.lista[0].anclas[0],
                      s.auto_layout.aportes.lista[0].anclas[0]));
    EXPECT_TRUE(moved(before.auto_layout.resolved_grid_origin, s.auto_layout.resolved_grid_origin));

    // Unchanged: bulges, arc radius and angles, bank fits; cleared: cache keys.
    EXPECT_EQ(s.sidewalk_curb_bulges, before.sidewalk_curb_bulges);
    EXPECT_EQ(s.ochavo_arcs[0].radius, before.ochavo_arcs[0].radius);
    EXPECT_EQ(s.ochavo_arcs[0].sweep_angle, before.ochavo_arcs[0].sweep_angle);
    EXPECT_EQ(s.road_axes[0].bank_fits, before.road_axes[0].bank_fits);
    EXPECT_TRUE(s.blocks[0].lot_cache_key.isEmpty());
    EXPECT_TRUE(s.auto_layout.resolved_grid_key.isNull());
}

TEST(LotizacionSessionJson, DefaultSessionWritesSixteenKeys)
{
    const QJsonObject o = LotizacionSession().toJson();
    EXPECT_EQ(o, parse(R"({"id": "", "active": false, "archived": false,
        "base_source_type": "", "base_source_id": "", "base_display_name": "",
        "base_ring": [], "street_front_base_edge_indices": [],
        "created_at": "", "updated_at": "",
        "road_axes": [], "road_polygons": [], "seed_blocks": [], "blocks": [],
        "lots": [], "remainders": []})"));
    EXPECT_EQ(LotizacionSession::fromJson(QJsonObject()), LotizacionSession());
}

TEST(LotizacionSessionJson, ReaderRules)
{
    struct Row {
        const char* name;
        const char* json;
        std::function<void(const LotizacionSession&)> check;
    };
    const Row rows[] = {
        {"edge_indices",
         R"({"base_ring": [[0,0],[1,0],[1,1],[0,1]],
             "street_front_base_edge_indices": [5, 1, 1, -2, 2.5]})",
         [](const LotizacionSession& s) {
             EXPECT_EQ(s.street_front_base_edge_indices, (QList<int>{1}));
         }},
        {"active_number", R"({"active": 1, "archived": "true"})",
         [](const LotizacionSession& s) {
             EXPECT_FALSE(s.active);
             EXPECT_FALSE(s.archived);
         }},
        {"active_true", R"({"active": true})",
         [](const LotizacionSession& s) { EXPECT_TRUE(s.active); }},
        {"cuts_and_flags",
         R"({"block_cuts": [[[0,0],[1,1]], [[5,5]], [[2,2],[3,3]]], "block_cut_flags": [1, 2]})",
         [](const LotizacionSession& s) {
             ASSERT_EQ(s.block_cuts.size(), 2);
             EXPECT_EQ(s.block_cuts[1][0], (Vec3{2, 2, 0}));
             EXPECT_EQ(s.block_cut_flags, (QList<int>{1, 0}));
         }},
        {"flags_without_cuts", R"({"block_cut_flags": [1, 2]})",
         [](const LotizacionSession& s) { EXPECT_TRUE(s.block_cut_flags.isEmpty()); }},
        {"curbs_and_bulges",
         R"({"sidewalk_curbs": [[[0,0],[1,0],[2,0]], [[0,1],[1,1],[2,1]], [[5,5]]],
             "sidewalk_curb_bulges": [[0, 1], [0, 0.5, 0]]})",
         [](const LotizacionSession& s) {
             ASSERT_EQ(s.sidewalk_curbs.size(), 2);
             EXPECT_TRUE(s.sidewalk_curb_bulges[0].isEmpty());
             EXPECT_EQ(s.sidewalk_curb_bulges[1], (QList<double>{0, 0.5, 0}));
         }},
        {"ochavo_arcs",
         R"({"ochavo_arcs": [[0,0,0,1,1], [0,0,2,1], [1,2,3,0.5,-0.5], [1,2,"r",0,0]]})",
         [](const LotizacionSession& s) {
             ASSERT_EQ(s.ochavo_arcs.size(), 1);
             EXPECT_EQ(s.ochavo_arcs[0], (LotizacionArc{Vec3{1, 2, 0}, 3, 0.5, -0.5}));
         }},
        {"trace_of_one_point", R"({"block_order_trace": [[1,2]]})",
         [](const LotizacionSession& s) {
             EXPECT_TRUE(s.block_order_trace.isEmpty());
             EXPECT_FALSE(s.toJson().contains("block_order_trace"));
         }},
        {"layout_not_an_object", R"({"auto_layout": 5})",
         [](const LotizacionSession& s) {
             EXPECT_EQ(s.auto_layout, LotizacionAutoLayout::fromJson(QJsonObject()));
             EXPECT_EQ(s.auto_layout.road_width, 8.0);
         }},
        {"layout_missing", "{}",
         [](const LotizacionSession& s) { EXPECT_EQ(s.auto_layout.road_width, 11.4); }},
        {"filtered_lists",
         R"({"sidewalk_rings": [[[0,0],[1,0]], [[0,0],[1,0],[1,1]]],
             "crosswalk_stripes": [[[0,0],[1,0],[0,0]]],
             "lot_merges": [[[1,1]], [[1,1],[2,2]]],
             "block_zones": [{"anchor": [1]}, {"anchor": [3, 4]}],
             "rigid_blocks": [{"base_ring": [[0,0],[1,0]]}, 7],
             "block_merges": [[1, 2, 3], [1, "x", 3, 4]]})",
         [](const LotizacionSession& s) {
             EXPECT_EQ(s.sidewalk_rings.size(), 1);
             EXPECT_TRUE(s.crosswalk_stripes.isEmpty());
             EXPECT_EQ(s.lot_merges.size(), 1);
             ASSERT_EQ(s.block_zones.size(), 1);
             EXPECT_EQ(s.block_zones[0].anchor, (Vec3{3, 4, 0}));
             EXPECT_TRUE(s.rigid_blocks.isEmpty());
             ASSERT_EQ(s.block_merges.size(), 1);
             EXPECT_EQ(s.block_merges[0].first, (Vec3{1, 0, 0}));
             EXPECT_EQ(s.block_merges[0].second, (Vec3{3, 4, 0}));
         }},
        {"record_arrays_keep_non_objects", R"({"road_axes": [3], "lots": ["x", {}]})",
         [](const LotizacionSession& s) {
             EXPECT_EQ(s.road_axes.size(), 1);
             EXPECT_EQ(s.lots.size(), 2);
         }},
        {"block_series_migration",
         R"({"blocks": [{"name": "AB"}, {"name": "Ab"}, {"name": "ABC"}],
             "seed_blocks": [{"name": "AB"}],
             "rigid_blocks": [{"name": "ZZ", "base_ring": [[0,0],[1,0],[1,1]]}],
             "lots": [{"block_name": "AA"}], "remainders": [{"block_name": "BA"}]})",
         [](const LotizacionSession& s) {
             EXPECT_EQ(s.blocks[0].name, "A2");
             EXPECT_EQ(s.blocks[1].name, "Ab");
             EXPECT_EQ(s.blocks[2].name, "ABC");
             EXPECT_EQ(s.seed_blocks[0].name, "AB");
             EXPECT_EQ(s.rigid_blocks[0].name, "A676");
             EXPECT_EQ(s.lots[0].block_name, "A1");
             EXPECT_EQ(s.remainders[0].block_name, "A27");
         }},
        {"timestamps", R"({"created_at": "2024-03-05T14:07:09.250Z", "updated_at": "ayer"})",
         [](const LotizacionSession& s) {
             EXPECT_EQ(s.created_at, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250), Qt::UTC));
             EXPECT_FALSE(s.updated_at.isValid());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.check(LotizacionSession::fromJson(parse(row.json)));
    }
}

TEST(LotizacionSessionJson, WriterForms)
{
    LotizacionSession s;
    s.created_at = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250), Qt::UTC);
    s.updated_at = QDateTime(QDate(2024, 3, 6), QTime(8, 0, 0), Qt::OffsetFromUTC, -5 * 3600);
    s.block_cuts = {{{0, 0, 0}, {1, 1, 0}}, {{2, 2, 0}, {3, 3, 0}}};
    s.block_cut_flags = {0};
    s.ochavo_arcs = {{Vec3{1, 2, 7}, 3, 0.5, -0.5}};
    s.block_merges = {{Vec3{1, 2, 5}, Vec3{3, 4, 6}}};
    const QJsonObject o = s.toJson();
    EXPECT_EQ(o.value("created_at").toString(), "2024-03-05T14:07:09Z");
    EXPECT_EQ(o.value("updated_at").toString(), "2024-03-06T08:00:00-05:00");
    // All flags 0: no flag array.
    EXPECT_FALSE(o.contains("block_cut_flags"));
    EXPECT_EQ(o.value("ochavo_arcs").toArray(), (QJsonArray{QJsonArray{1, 2, 3, 0.5, -0.5}}));
    EXPECT_EQ(o.value("block_merges").toArray(), (QJsonArray{QJsonArray{1, 2, 3, 4}}));
    s.block_cut_flags = {0, 4};
    EXPECT_EQ(s.toJson().value("block_cut_flags").toArray(), (QJsonArray{0, 4}));
    // A cut without a stored flag writes 0.
    s.block_cut_flags = {2};
    EXPECT_EQ(s.toJson().value("block_cut_flags").toArray(), (QJsonArray{2, 0}));

    // A layout without drawing flags but with its own norms is written, so its settings
    // survive a save; a new layout is not.
    LotizacionSession settings;
    EXPECT_FALSE(settings.toJson().contains("auto_layout"));
    settings.auto_layout.normativa.nombre = "Ordenanza local";
    EXPECT_TRUE(settings.toJson().contains("auto_layout"));
    EXPECT_EQ(LotizacionSession::fromJson(settings.toJson()).auto_layout.normativa.nombre,
              "Ordenanza local");
}

// Guards against losing what a newer version stored: unknown keys come back unchanged,
// while keys the session never stores are not written even when a document holds them.
TEST(LotizacionSessionJson, UnknownKeysArePreserved)
{
    const LotizacionSession s = LotizacionSession::fromJson(parse(R"({
        "base_ring": [[0,0],[1,0],[1,1]], "future": {"nested": [1, "two", null]},
        "street_labels": [{"text": "x"}], "validation_messages": ["y"]})"));
    EXPECT_EQ(s.preserved_fields, parse(R"({"future": {"nested": [1, "two", null]}})"));
    const QJsonObject o = s.toJson();
    EXPECT_EQ(o.value("future"), s.preserved_fields.value("future"));
    EXPECT_FALSE(o.contains("street_labels"));
    EXPECT_FALSE(o.contains("validation_messages"));
    EXPECT_EQ(LotizacionSession::fromJson(o), s);
    // A preserved key never overrides a modelled one.
    LotizacionSession clash;
    clash.preserved_fields = parse(R"({"id": "old", "blocks": 5})");
    clash.id = "new";
    EXPECT_EQ(clash.toJson().value("id").toString(), "new");
    EXPECT_EQ(clash.toJson().value("blocks"), QJsonValue(QJsonArray()));
}

TEST(LotizacionSessionJson, FullSessionRoundTrips)
{
    LotizacionSession s = fullSession();
    const QJsonObject first = s.toJson();
    const LotizacionSession back = LotizacionSession::fromJson(first);
    EXPECT_EQ(back, s);
    // Save, load, save gives the same document.
    EXPECT_EQ(back.toJson(), first);

    // What the form does not keep: labels and messages, milliseconds, arc and merge heights.
    s.street_labels = {{"Calle 1", Vec3{100, 60, 0}, 90, 2.5, "eje:eje1"}};
    s.validation_messages = {"Matriz: x"};
    s.created_at = s.created_at.addMSecs(250);
    s.ochavo_arcs[0].center.z = 4;
    s.block_merges[0].first.z = 2;
    EXPECT_EQ(LotizacionSession::fromJson(s.toJson()), fullSession());
}
