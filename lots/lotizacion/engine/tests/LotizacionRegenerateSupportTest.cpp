#include "lots/lotizacion/engine/LotizacionRegenerateSupport.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"

#include "lots/lotizacion/LotizacionStreetNaming.h"
#include "testing/Rings.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRegularExpression>

#include <functional>
#include <stdexcept>

using namespace Velmo;
using namespace Velmo::lotengine;
using VelmoTest::rectangle;

namespace
{

LotizacionLotPreview lotOf(const QString& aporteId, const QString& uso, double area,
                           const QString& servicio = QString())
{
    LotizacionLotPreview l;
    l.aporte_id = aporteId;
    l.uso = uso;
    l.area = area;
    l.servicio_equipamiento = servicio;
    return l;
}

LotizacionAporte aporteOf(const QString& id, LotizacionAporteTipo tipo, const QString& nombre,
                          double porcentaje, double areaFija = 0.0)
{
    LotizacionAporte a;
    a.id = id;
    a.tipo = tipo;
    a.nombre = nombre;
    a.porcentaje = porcentaje;
    a.area_fija = areaFija;
    return a;
}

LotizacionRoadAxis streetAxis(const QString& id, const QString& name, const QList<Vec3>& points)
{
    LotizacionRoadAxis a;
    a.id = id;
    a.name = name;
    a.points = points;
    return a;
}

// An active session on 100 m × 100 m of land (10 000 m²) with 1 000 m² deducted, four
// aportes and lots that count for them in each way a lot can.
LotizacionSession aporteSession()
{
    LotizacionSession s;
    s.active = true;
    s.base_ring = rectangle(0, 0, 100, 100);
    LotizacionAportesSettings& ap = s.auto_layout.aportes;
    ap.activos = true;
    ap.descuento = 1000;
    ap.lista = {
        aporteOf("rec", LotizacionAporteTipo::Recreacion, "Parque Central", 8),
        aporteOf("edu", LotizacionAporteTipo::Educacion, "", 5, 350),
        aporteOf("edu2", LotizacionAporteTipo::Educacion, "Colegio", 2),
        aporteOf("otro", LotizacionAporteTipo::Otro, "Comercio vecinal", 1),
    };
    s.lots = {
        lotOf("rec", "", 300),
        lotOf("rec", "", 200),
        // Its id names no aporte: it counts for none, whatever its use says.
        lotOf("zzz", "Aporte: Parque Central", 1000),
        // By the aporte's own use text, in any case and with blanks.
        lotOf("", "  aporte: colegio  ", 70),
        // By the type the use names: the first educational aporte.
        lotOf("", QStringLiteral("Aporte: educación inicial"), 40),
        // A use that names no type is of type Otro.
        lotOf("", "Aporte: feria", 25),
        lotOf("", "Vivienda", 160),
        lotOf("", QStringLiteral("Aporte: recreación pasiva"), 10),
    };
    return s;
}

struct Figures {
    double requerida;
    double ubicada;
    int piezas;
};

::testing::AssertionResult figuresAre(const QList<LotizacionAporte>& aportes,
                                      const QList<Figures>& expected)
{
    if (aportes.size() != expected.size())
        return ::testing::AssertionFailure() << aportes.size() << " aportes";
    for (qsizetype i = 0; i < aportes.size(); ++i) {
        const LotizacionAporte& a = aportes[i];
        const Figures& e = expected[i];
        if (std::abs(a.area_requerida - e.requerida) > 1e-9 ||
            std::abs(a.area_ubicada - e.ubicada) > 1e-9 || a.piezas_ubicadas != e.piezas)
            return ::testing::AssertionFailure()
                   << "aporte " << a.id.toStdString() << ": requerida " << a.area_requerida
                   << " ubicada " << a.area_ubicada << " piezas " << a.piezas_ubicadas
                   << "; expected " << e.requerida << ", " << e.ubicada << ", " << e.piezas;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(LotizacionRestoreResolved, InactiveSessionUnchanged)
{
    LotizacionSession s = aporteSession();
    s.active = false;
    s.road_axes = {streetAxis("a", "Calle Lima", {Vec3{0, 0, 0}, Vec3{100, 0, 0}})};
    s.lots.append(lotOf("", QStringLiteral("Aporte: Educación"), 100));
    const LotizacionSession before = s;
    LotizacionEngine::restoreResolvedResults(s);
    EXPECT_EQ(s, before);
}

TEST(LotizacionRestoreResolved, CountsAporteFiguresFromLots)
{
    // Computable area 10 000 − 1 000 = 9 000 m²: rec 8 % = 720, edu fixed 350, edu2 2 % =
    // 180, otro 1 % = 90.
    LotizacionSession s = aporteSession();
    LotizacionEngine::restoreResolvedResults(s);
    EXPECT_DOUBLE_EQ(s.auto_layout.area_computable, 9000.0);
    EXPECT_TRUE(figuresAre(s.auto_layout.aportes.lista,
                           {{720, 300 + 200 + 10, 3}, {350, 40, 1}, {180, 70, 1}, {90, 25, 1}}));
}

TEST(LotizacionRestoreResolved, AporteFiguresOnlyWhenMissing)
{
    const QList<Figures> untouched = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    struct Row {
        const char* name;
        std::function<void(LotizacionSession&)> change;
        QList<Figures> expected;
    };
    const Row rows[] = {
        {"divide_mode", [](LotizacionSession& s) { s.auto_layout.dividir_manzana = true; },
         untouched},
        {"aportes_off", [](LotizacionSession& s) { s.auto_layout.aportes.activos = false; },
         untouched},
        {"one_aporte_holds_a_requirement",
         [](LotizacionSession& s) { s.auto_layout.aportes.lista[3].area_requerida = 5; },
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {5, 0, 0}}},
        {"one_aporte_holds_a_placement",
         [](LotizacionSession& s) { s.auto_layout.aportes.lista[1].area_ubicada = 2; },
         {{0, 0, 0}, {0, 2, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"deduction_above_land_area",
         [](LotizacionSession& s) { s.auto_layout.aportes.descuento = 20000; },
         {{0, 510, 3}, {350, 40, 1}, {0, 70, 1}, {0, 25, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LotizacionSession s = aporteSession();
        row.change(s);
        LotizacionEngine::restoreResolvedResults(s);
        EXPECT_TRUE(figuresAre(s.auto_layout.aportes.lista, row.expected));
    }
}

TEST(LotizacionRestoreResolved, SecondRestoreChangesNothing)
{
    LotizacionSession s = aporteSession();
    s.road_axes = {streetAxis("a", "Calle Lima", {Vec3{0, 0, 0}, Vec3{100, 0, 0}})};
    LotizacionEngine::restoreResolvedResults(s);
    const LotizacionSession once = s;
    LotizacionEngine::restoreResolvedResults(s);
    EXPECT_EQ(s, once);

    // Figures already there are kept even when the lots changed since.
    s.lots.append(lotOf("rec", "", 999));
    LotizacionEngine::restoreResolvedResults(s);
    EXPECT_EQ(s.auto_layout.aportes.lista, once.auto_layout.aportes.lista);
}

TEST(LotizacionRestoreResolved, StreetLabelsAndLotServices)
{
    LotizacionSession base;
    base.active = true;
    base.road_axes = {streetAxis("a", "Calle Lima", {Vec3{0, 0, 0}, Vec3{100, 0, 0}})};
    base.lots = {lotOf("", QStringLiteral("Aporte: Educación"), 100, "  "),
                 lotOf("", "Parque infantil", 100),
                 lotOf("", QStringLiteral("Aporte: Educación"), 100, "Propio"),
                 lotOf("", "Vivienda", 100)};

    LotizacionSession s = base;
    LotizacionEngine::restoreResolvedResults(s);
    ASSERT_EQ(s.street_labels.size(), 1);
    EXPECT_EQ(s.street_labels, lotizacionStreetNameLabels(base));
    EXPECT_EQ(s.lots[0].servicio_equipamiento, QStringLiteral("Servicio de educación"));
    EXPECT_EQ(s.lots[1].servicio_equipamiento, QStringLiteral("Servicio de recreación"));
    EXPECT_EQ(s.lots[2].servicio_equipamiento, QStringLiteral("Propio"));
    EXPECT_EQ(s.lots[3].servicio_equipamiento, QString());

    // Labels present are kept; with labels off none are made.
    LotizacionSession kept = base;
    LotizacionStreetLabel stale;
    stale.text = QStringLiteral("antes");
    kept.street_labels = {stale};
    LotizacionEngine::restoreResolvedResults(kept);
    ASSERT_EQ(kept.street_labels.size(), 1);
    EXPECT_EQ(kept.street_labels[0].text, QStringLiteral("antes"));

    LotizacionSession off = base;
    off.auto_layout.nombres_vias.rotular = false;
    LotizacionEngine::restoreResolvedResults(off);
    EXPECT_TRUE(off.street_labels.isEmpty());
}

TEST(LotizacionLabelStreets, RebuildsLabelsAndServicesOnEveryExit)
{
    LotizacionSession base;
    base.active = true;
    base.road_axes = {streetAxis("a", "Calle Lima", {Vec3{0, 0, 0}, Vec3{100, 0, 0}})};
    base.lots = {lotOf("", QStringLiteral("Aporte: Educación"), 100, " "),
                 lotOf("", "Vivienda", 100, "Comercio")};
    LotizacionStreetLabel stale;
    stale.text = QStringLiteral("antes");
    base.street_labels = {stale};
    const QList<LotizacionStreetLabel> fresh = lotizacionStreetNameLabels(base);
    ASSERT_EQ(fresh.size(), 1);

    LotizacionSession s = base;
    {
        LabelStreets guard(s);
        // Acts only when it ends.
        EXPECT_EQ(s.street_labels[0].text, QStringLiteral("antes"));
    }
    EXPECT_EQ(s.street_labels, fresh);
    EXPECT_EQ(s.lots[0].servicio_equipamiento, QStringLiteral("Servicio de educación"));
    EXPECT_EQ(s.lots[1].servicio_equipamiento, QStringLiteral("Comercio"));

    LotizacionSession thrown = base;
    try {
        LabelStreets guard(thrown);
        throw std::runtime_error("pass failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(thrown.street_labels, fresh);
    EXPECT_EQ(thrown.lots[0].servicio_equipamiento, QStringLiteral("Servicio de educación"));

    // Labels switched off: the stale ones go.
    LotizacionSession off = base;
    off.auto_layout.nombres_vias.rotular = false;
    {
        LabelStreets guard(off);
    }
    EXPECT_TRUE(off.street_labels.isEmpty());
}

namespace
{

// A small session whose search inputs are known; every member the key leaves out is set
// to something other than its default.
LotizacionSession keySession()
{
    LotizacionSession s;
    s.base_ring = {Vec3{0, 0, 7}, Vec3{40, 0, 7}, Vec3{40, 30.5, 7}};
    s.street_front_base_edge_indices = {0, 2};
    LotizacionAutoLayout& l = s.auto_layout;
    l.auto_orientation = false;
    l.orientation_deg = 30;
    l.offset_long = 5;
    l.offset_trans = -2;
    l.axis_shifts.insert(QStringLiteral("L1"), 1.5);
    l.axis_widths.insert(QStringLiteral("T1"), 9);
    l.detached_keys = {QStringLiteral("L2")};
    l.drag_moves_blocks = true;
    l.grid_signature = QStringLiteral("sig");
    l.rotated_cells = {Vec3{1, 2, 0}};
    l.usos_manzana = {LotizacionUsoManzana{Vec3{3, 4, 0}, QStringLiteral("Parque"), false}};
    l.aportes.activos = true;
    l.nombres_vias.modo = LotizacionNombresVias::Modo::Peru;
    l.resolved_orientation_deg = 12;
    l.resolved_grid_key = QStringLiteral("abc");

    LotizacionRoadAxis automatic = streetAxis("auto1", "", {Vec3{0, 0, 0}, Vec3{10, 0, 0}});
    automatic.auto_key = QStringLiteral("L1");
    LotizacionRoadAxis derived = streetAxis("der1", "", {Vec3{0, 5, 0}, Vec3{10, 5, 0}});
    derived.origin_key = QStringLiteral("T1");
    s.road_axes = {automatic, streetAxis("m1", "Calle 1", {Vec3{0, 10, 0}, Vec3{10, 10, 0}}),
                   derived};
    return s;
}

QString compact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

TEST(LotizacionAdaptiveSearchKey, DigestOfTheSearchInputs)
{
    const LotizacionSession s = keySession();
    // Written out by hand: members sorted, no blanks, the left-out members absent. The
    // lot rule, the norm and the hand-drawn axis enter through their own JSON forms.
    const QString expected =
        QStringLiteral(R"({"fronts":[0,2],"layout":{"auto_orientation":false,)"
                       R"("auto_streets":false,"block_style":"uniforme","chamfer_corners":false,)"
                       R"("chamfer_curved":false,"chamfer_size":3,"crosswalks":false,)"
                       R"("double_loaded":true,"end_style":"automatico","fit_to_matrix":true,)"
                       R"("lot_rule":%1,"lots_per_row":10,"normativa":%2,"orientation_deg":30,)"
                       R"("perimeter_road":false,"perimeter_road_width":11.4,"road_width":11.4,)"
                       R"("sidewalk_width":1.2,"sidewalks":false,"uniform_lots":false},)"
                       R"("manual_roads":[%3],"ring":[[0,0],[40,0],[40,30.5]]})")
            .arg(compact(s.auto_layout.lot_rule.toJson()),
                 compact(s.auto_layout.normativa.toJson()), compact(s.road_axes[1].toJson()));
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(expected.toUtf8(), QCryptographicHash::Sha1).toHex());

    const QString key = adaptiveSearchKey(s);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(key).hasMatch())
        << key.toStdString();
    EXPECT_EQ(key, digest);
}

TEST(LotizacionAdaptiveSearchKey, WhatChangesTheKey)
{
    struct Row {
        const char* name;
        std::function<void(LotizacionSession&)> change;
        bool changes;
    };
    const Row rows[] = {
        {"offset_long", [](LotizacionSession& s) { s.auto_layout.offset_long = 9; }, false},
        {"offset_trans", [](LotizacionSession& s) { s.auto_layout.offset_trans = 9; }, false},
        {"axis_shifts",
         [](LotizacionSession& s) { s.auto_layout.axis_shifts.insert(QStringLiteral("T3"), 2); },
         false},
        {"axis_widths",
         [](LotizacionSession& s) { s.auto_layout.axis_widths.insert(QStringLiteral("T3"), 2); },
         false},
        {"detached_keys", [](LotizacionSession& s) { s.auto_layout.detached_keys.clear(); }, false},
        {"drag_moves_blocks", [](LotizacionSession& s) { s.auto_layout.drag_moves_blocks = false; },
         false},
        {"grid_signature",
         [](LotizacionSession& s) { s.auto_layout.grid_signature = QStringLiteral("x"); }, false},
        {"rotated_cells",
         [](LotizacionSession& s) {
             s.auto_layout.rotated_cells.append(Vec3{9, 9, 0});
         },
         false},
        {"usos_manzana", [](LotizacionSession& s) { s.auto_layout.usos_manzana.clear(); }, false},
        {"aportes", [](LotizacionSession& s) { s.auto_layout.aportes.descuento = 50; }, false},
        {"nombres_vias",
         [](LotizacionSession& s) { s.auto_layout.nombres_vias.prefijo = QStringLiteral("Jr."); },
         false},
        {"resolved_orientation",
         [](LotizacionSession& s) { s.auto_layout.resolved_orientation_deg = 77; }, false},
        {"resolved_grid_key",
         [](LotizacionSession& s) { s.auto_layout.resolved_grid_key = QStringLiteral("zz"); },
         false},
        {"base_ring_height", [](LotizacionSession& s) { s.base_ring[0].z = 99; }, false},
        {"automatic_axis_moved", [](LotizacionSession& s) { s.road_axes[0].points[1].x = 20; },
         false},
        {"derived_axis_added",
         [](LotizacionSession& s) {
             LotizacionRoadAxis a = s.road_axes[1];
             a.origin_key = QStringLiteral("L4");
             s.road_axes.append(a);
         },
         false},
        {"street_names", [](LotizacionSession& s) { s.road_axes[0].name = QStringLiteral("X"); },
         false},
        {"lots", [](LotizacionSession& s) { s.lots.append(LotizacionLotPreview()); }, false},
        {"automatic_orientation_switched_on",
         [](LotizacionSession& s) {
             s.auto_layout.auto_orientation = true;
             s.auto_layout.orientation_deg = 30;
         },
         true}, // the switch itself is an input
        {"orientation_fixed", [](LotizacionSession& s) { s.auto_layout.orientation_deg = 31; },
         true},
        {"base_ring_vertex_moved", [](LotizacionSession& s) { s.base_ring[2].y = 31; }, true},
        {"street_fronts", [](LotizacionSession& s) { s.street_front_base_edge_indices = {0}; },
         true},
        {"manual_axis_added",
         [](LotizacionSession& s) {
             s.road_axes.append(streetAxis("m2", "", {Vec3{0, 20, 0}, Vec3{10, 20, 0}}));
         },
         true},
        {"manual_axis_moved", [](LotizacionSession& s) { s.road_axes[1].points[0].y = 11; }, true},
        {"road_width", [](LotizacionSession& s) { s.auto_layout.road_width = 10; }, true},
        {"lot_rule", [](LotizacionSession& s) { s.auto_layout.lot_rule.frente_ideal = 9; }, true},
        {"chamfers", [](LotizacionSession& s) { s.auto_layout.chamfer_corners = true; }, true},
    };
    const QString reference = adaptiveSearchKey(keySession());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LotizacionSession s = keySession();
        row.change(s);
        if (row.changes)
            EXPECT_NE(adaptiveSearchKey(s), reference);
        else
            EXPECT_EQ(adaptiveSearchKey(s), reference);
    }

    // With automatic orientation the fixed direction is left out.
    LotizacionSession automatic = keySession();
    automatic.auto_layout.auto_orientation = true;
    const QString automaticKey = adaptiveSearchKey(automatic);
    automatic.auto_layout.orientation_deg = 75;
    EXPECT_EQ(adaptiveSearchKey(automatic), automaticKey);
}

TEST(LotizacionRegenerateSupport, AddCandidateOnce)
{
    struct Row {
        const char* name;
        int value;
        QList<int> expected;
    };
    const Row rows[] = {
        {"new_value", 4, {2, 0, 4}},
        {"zero_is_valid", 0, {2, 0}},
        {"present", 2, {2, 0}},
        {"negative", -1, {2, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QList<int> list = {2, 0};
        addCandidateOnce(list, row.value);
        EXPECT_EQ(list, row.expected);
    }
}
