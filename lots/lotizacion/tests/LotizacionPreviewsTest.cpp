#include "lots/lotizacion/LotizacionPreviews.h"

#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

using namespace Velmo;

namespace
{

QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

const char* kTriangle = R"("ring": [[0,0],[10,0],[0,10]])";

QJsonObject triangleWith(const char* rest)
{
    return parse((QByteArray("{") + kTriangle + (rest[0] ? ", " : "") + rest + "}").constData());
}

} // namespace

TEST(LotizacionLotPreview, Reader)
{
    EXPECT_TRUE(
        LotizacionLotPreview::fromJson(triangleWith(R"("bulges": [0, 1])")).bulges.isEmpty());
    EXPECT_EQ(LotizacionLotPreview::fromJson(triangleWith(R"("bulges": [0, 1, 0])")).bulges,
              (QList<double>{0, 1, 0}));

    // Missing or non-positive measures come from the straight ring: area 50, perimeter
    // 20 + 10·√2; a clockwise ring still gives a positive area.
    const LotizacionLotPreview missing = LotizacionLotPreview::fromJson(triangleWith(""));
    EXPECT_EQ(missing.area, 50.0);
    EXPECT_NEAR(missing.perimeter, 20.0 + 10.0 * std::sqrt(2.0), 1e-12);
    EXPECT_EQ(LotizacionLotPreview::fromJson(triangleWith(R"("area": 0, "perimeter": -1)")).area,
              50.0);
    EXPECT_EQ(
        LotizacionLotPreview::fromJson(parse(R"({"ring": [[0,0],[0,10],[10,0]], "area": "12"})"))
            .area,
        50.0);
    EXPECT_EQ(LotizacionLotPreview::fromJson(triangleWith(R"("area": 48.5)")).area, 48.5);

    const LotizacionLotPreview text =
        LotizacionLotPreview::fromJson(triangleWith(R"("label_angle_deg": "30")"));
    EXPECT_TRUE(std::isnan(text.label_angle_deg));
    EXPECT_EQ(text.merge_group, -1);
    EXPECT_FALSE(text.toJson().contains("label_angle_deg"));

    const LotizacionLotPreview blanks =
        LotizacionLotPreview::fromJson(triangleWith(R"("quality_warning": "   ")"));
    EXPECT_TRUE(blanks.quality_warning.isEmpty());
    const QJsonObject written = blanks.toJson();
    EXPECT_FALSE(written.contains("quality_warning"));
    EXPECT_FALSE(written.contains("merge_group"));
    EXPECT_FALSE(written.contains("aporte_id"));
    EXPECT_FALSE(written.contains("bulges"));
}

TEST(LotizacionLotPreview, RoundTrip)
{
    LotizacionLotPreview l;
    l.id = "blk_lot_1";
    l.name = "1";
    l.block_id = "blk";
    l.block_name = "A";
    l.uso = "Vivienda";
    l.servicio_equipamiento = "Ninguno";
    l.ring = {{0, 0, 1}, {8, 0, 1}, {8, 20, 1}, {0, 20, 1}};
    l.bulges = {0, 0.1, 0, 0};
    l.area = 161.2;
    l.perimeter = 56.1;
    l.quality_warning = "forma irregular";
    l.merge_group = 2;
    l.aporte_id = "rec";
    l.label_angle_deg = -12.5;
    EXPECT_EQ(LotizacionLotPreview::fromJson(l.toJson()), l);
    const QPointF c = l.centroid();
    EXPECT_NEAR(c.x(), 4.0, 1e-12);
    EXPECT_NEAR(c.y(), 10.0, 1e-12);
}

TEST(LotizacionRoadPreview, ReaderAndRoundTrip)
{
    EXPECT_EQ(LotizacionRoadPreview::fromJson(parse(R"({"width": 0})")).width, 0.1);
    EXPECT_EQ(LotizacionRoadPreview::fromJson(parse(R"({"width": 900})")).width, 500.0);
    const LotizacionRoadPreview d = LotizacionRoadPreview::fromJson(QJsonObject());
    EXPECT_EQ(d.width, 6.0);
    EXPECT_EQ(d.owner_index, -1);
    EXPECT_FALSE(d.toJson().contains("owner_index"));
    EXPECT_TRUE(
        LotizacionRoadPreview::fromJson(parse(R"({"polygon": [[0,0],[1,0],[1,1]], "bulges": [1]})"))
            .bulges.isEmpty());

    LotizacionRoadPreview r;
    r.id = "ochavo";
    r.name = "Ochavo";
    r.polygon = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}};
    r.bulges = {0, 0.4142, 0};
    r.width = 9.6;
    r.owner_index = 4;
    EXPECT_EQ(LotizacionRoadPreview::fromJson(r.toJson()), r);
}

TEST(LotizacionRigidBlock, TurnAndJson)
{
    LotizacionRigidBlock r;
    r.pivot = Vec3{10, 0, 0};
    r.angle_deg = 90;
    r.base_ring = {{11, 0, 5}, {12, 0, 5}, {12, 1, 5}};
    const QList<Vec3> turned = r.rotatedRing();
    ASSERT_EQ(turned.size(), 3);
    EXPECT_NEAR(turned[0].x, 10.0, 1e-12);
    EXPECT_NEAR(turned[0].y, 1.0, 1e-12);
    EXPECT_EQ(turned[0].z, 5.0);

    struct Row {
        const char* name;
        double angle;
        double label;
        double expected;
    };
    const Row rows[] = {
        {"half_turn", 180, 30, 30},
        {"quarter_turn", 90, 10, -80},
        {"minus_quarter", -90, 0, 90},
        {"large_angle", 725, 10, 15},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LotizacionRigidBlock b;
        b.angle_deg = row.angle;
        LotizacionLotPreview lot;
        lot.ring = {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}};
        lot.area = 0.5;
        lot.bulges = {0, 0.2, 0};
        lot.label_angle_deg = row.label;
        b.base_lots = {lot};
        const LotizacionLotPreview out = b.rotatedLots().first();
        EXPECT_NEAR(out.label_angle_deg, row.expected, 1e-9);
        EXPECT_EQ(out.area, 0.5);
        EXPECT_EQ(out.bulges, lot.bulges);
    }
    // 725° turns like 5°.
    LotizacionRigidBlock big;
    big.angle_deg = 725;
    big.base_ring = {{1, 0, 0}};
    EXPECT_NEAR(big.rotatedRing()[0].x, std::cos(5 * M_PI / 180), 1e-12);
    EXPECT_NEAR(big.rotatedRing()[0].y, std::sin(5 * M_PI / 180), 1e-12);
    // A NaN label angle stays NaN.
    LotizacionLotPreview plain;
    big.base_lots = {plain};
    EXPECT_TRUE(std::isnan(big.rotatedLots()[0].label_angle_deg));

    // A pivot of one number keeps the default; reading is not clamped.
    const LotizacionRigidBlock read =
        LotizacionRigidBlock::fromJson(parse(R"({"pivot": [4], "angle_deg": 725, "name": 3,
            "base_lots": [7, {"name": "L1"}]})"));
    EXPECT_EQ(read.pivot, (Vec3{0, 0, 0}));
    EXPECT_EQ(read.angle_deg, 725.0);
    EXPECT_TRUE(read.name.isEmpty());
    ASSERT_EQ(read.base_lots.size(), 2);
    EXPECT_EQ(read.base_lots[1].name, "L1");

    LotizacionRigidBlock full;
    full.name = "B";
    full.base_ring = {{0, 0, 0}, {20, 0, 0}, {20, 30, 0}, {0, 30, 0}};
    full.base_lots = {plain};
    full.pivot = Vec3{10, 15, 0};
    full.angle_deg = 12.5;
    const QJsonObject o = full.toJson();
    EXPECT_EQ(o.value("pivot").toArray(), (QJsonArray{10, 15}));
    EXPECT_EQ(LotizacionRigidBlock::fromJson(o), full);
}

TEST(LotizacionRigidBlock, HugeLabelAngleStillFolds)
{
    // Regression: adding and subtracting half turns to a label angle of 1e20 never
    // changes it, so folding by repeated subtraction would never end.
    LotizacionRigidBlock b;
    LotizacionLotPreview lot;
    lot.label_angle_deg = 1e20;
    b.base_lots = {lot};
    const double a = b.rotatedLots().first().label_angle_deg;
    EXPECT_GT(a, -90.0);
    EXPECT_LE(a, 90.0);
}

TEST(LotizacionLotClass, ClassesByAporteUseAndName)
{
    struct Row {
        const char* name;
        const char* lotName;
        const char* uso;
        const char* aporteId;
        LotizacionClaseDeLote clase;
    };
    const Row rows[] = {
        {"aporte_link_wins", "1", "Vivienda", "rec", LotizacionClaseDeLote::Aporte},
        {"own_housing_use", "1", "  Vivienda multifamiliar", "", LotizacionClaseDeLote::UsoLote},
        {"residential", "1", "Residencial", "", LotizacionClaseDeLote::Vivienda},
        {"remnant", "1", "Remanente 3", "", LotizacionClaseDeLote::Remanente},
        {"green_area", "1", "Área Verde", "", LotizacionClaseDeLote::AreaVerde},
        {"aporte_use", "1", "Aporte: Educación", "", LotizacionClaseDeLote::Aporte},
        {"green_aporte_named_av", "AV-1", "Aporte: Recreación pública / Área verde", "",
         LotizacionClaseDeLote::AreaVerde},
        {"green_aporte_named_lot", "L-1", "Aporte: Recreación pública / Área verde", "",
         LotizacionClaseDeLote::Aporte},
        {"market", "1", "Mercado", "", LotizacionClaseDeLote::OtroUso},
        {"no_use", "1", "", "", LotizacionClaseDeLote::Vivienda},
        {"commerce", "1", "Comercio vecinal", "", LotizacionClaseDeLote::UsoLote},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LotizacionLotPreview lot;
        lot.name = QString::fromUtf8(row.lotName);
        lot.uso = QString::fromUtf8(row.uso);
        lot.aporte_id = QString::fromUtf8(row.aporteId);
        EXPECT_EQ(lotizacionClaseDeLote(lot), row.clase);
    }
}
