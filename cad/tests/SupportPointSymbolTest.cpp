#include "cad/SupportPointCadPrimitives.h"

#include <gtest/gtest.h>

#include <cmath>

using Velmo::Project;
using Velmo::SupportPointCallout;
using Velmo::Vec3;

namespace
{

SupportPointCallout callout(const QString& style = QStringLiteral("geodesico"))
{
    SupportPointCallout c;
    c.id = QStringLiteral("PA1");
    c.point = Vec3{100, 200, 50};
    c.symbol_style = style;
    return c;
}

QList<Project::LineData> symbol(const SupportPointCallout& c)
{
    QList<Project::LineData> out;
    Velmo::appendSupportPointSymbolCadPrimitives(c, out);
    return out;
}

QStringList names(const QList<Project::LineData>& lines)
{
    QStringList out;
    for (const Project::LineData& line : lines)
        out.append(line.id);
    return out;
}

const QStringList kGeodetic{"PA1_SYMBOL_TRI", "PA1_SYMBOL_C_INNER", "PA1_SYMBOL_C_OUTER",
                            "PA1_SYMBOL_X1",  "PA1_SYMBOL_X2",      "PA1_SYMBOL_V"};
const QStringList kBm{"PA1_SYMBOL_TRI",    "PA1_SYMBOL_FILL_TL", "PA1_SYMBOL_FILL_BR",
                      "PA1_SYMBOL_CIRCLE", "PA1_SYMBOL_H",       "PA1_SYMBOL_V"};

} // namespace

TEST(SupportPointSymbol, StyleDecidesTheSymbol)
{
    struct Row {
        const char* style;
        QStringList names;
    };
    const Row rows[] = {
        {"geodesico", kGeodetic},
        {"", kGeodetic},
        {"cualquiera", kGeodetic},
        {" bm ", kBm},
        {"BM", kBm},
        {"  NINGUNO ", {}},
        {"None", {}},
        {"Sin_Simbolo", {}},
        {"ningun_simbolo", {}},
        {"NINGUNA", {}},
        {"sin simbolo", kGeodetic},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.style);
        EXPECT_EQ(names(symbol(callout(QString::fromUtf8(row.style)))), row.names);
    }
    SupportPointCallout hidden = callout();
    hidden.is_visible = false;
    EXPECT_TRUE(symbol(hidden).isEmpty());
}

TEST(SupportPointSymbol, GeodeticShapeAndRecords)
{
    // text height 0.7, scale 1, automatic size: b = 1.45 × 0.7 = 1.015, s = b / 5 = 0.203.
    const QList<Project::LineData> lines = symbol(callout());
    ASSERT_EQ(lines.size(), 6);
    const Project::LineData& tri = lines.at(0);
    EXPECT_EQ(tri.geometry_type, QStringLiteral("polygon"));
    EXPECT_EQ(tri.entity_type, QStringLiteral("LWPOLYLINE"));
    EXPECT_EQ(tri.source_type, QStringLiteral("support_point"));
    EXPECT_EQ(tri.layer, QStringLiteral("Puntos de apoyo"));
    EXPECT_EQ(tri.display_name, tri.id);
    EXPECT_FALSE(tri.has_fill);
    ASSERT_EQ(tri.vertices.size(), 3);
    // Apex 3.3333 × 0.203 = 0.67665990 above the point; base corners ±2.8868 s, −1.6667 s.
    EXPECT_NEAR(tri.vertices.at(0).pos.y - 200, 0.6766599, 1e-9);
    EXPECT_NEAR(tri.vertices.at(1).pos.x - 100, -2.8868 * 0.203, 1e-12);
    EXPECT_NEAR(tri.vertices.at(2).pos.y - 200, -1.6667 * 0.203, 1e-12);
    EXPECT_EQ(tri.vertices.at(2).pos.z, 50.0);
    EXPECT_EQ(tri.vertices.at(0).id, QStringLiteral("PA1_SYMBOL_TRI_V1"));
    EXPECT_EQ(tri.vertices.at(2).id, QStringLiteral("PA1_SYMBOL_TRI_V3"));
    EXPECT_NEAR(tri.stroke_width, 0.063, 1e-12);
    EXPECT_EQ(tri.color_r, 192);
    EXPECT_EQ(tri.color_g, 0);
    EXPECT_EQ(tri.color_b, 0);
    EXPECT_EQ(tri.color_aci, -1);

    const Project::LineData& inner = lines.at(1);
    EXPECT_EQ(inner.geometry_type, QStringLiteral("circle"));
    EXPECT_EQ(inner.entity_type, QStringLiteral("CIRCLE"));
    EXPECT_NEAR(inner.radius, 0.8345029634074307 * 0.203, 1e-12);
    ASSERT_EQ(inner.vertices.size(), 1);
    EXPECT_EQ(inner.vertices.at(0).id, QStringLiteral("PA1_SYMBOL_C_INNER_CENTER"));
    EXPECT_EQ(inner.vertices.at(0).pos, (Vec3{100, 200, 50}));
    EXPECT_NEAR(lines.at(2).radius, 1.150163002894259 * 0.203, 1e-12);
    for (int i = 1; i < 6; ++i)
        EXPECT_NEAR(lines.at(i).stroke_width, 0.056, 1e-12) << lines.at(i).id.toStdString();

    // The spokes are diameters of the inner ring at 30° and 150°.
    const double ring = 0.8345029634074307 * 0.203;
    for (int i = 3; i <= 5; ++i) {
        const Project::LineData& spoke = lines.at(i);
        ASSERT_EQ(spoke.vertices.size(), 2);
        EXPECT_EQ(spoke.geometry_type, QStringLiteral("polyline"));
        for (const Velmo::Vertex& v : spoke.vertices)
            EXPECT_NEAR(std::hypot(v.pos.x - 100, v.pos.y - 200), ring, 1e-4 * ring);
    }
    EXPECT_NEAR(lines.at(3).vertices.at(1).pos.y - 200, ring / 2, 1e-4 * ring);
}

TEST(SupportPointSymbol, SizesWidthsAndColours)
{
    struct Row {
        const char* name;
        QString style;
        double textHeight;
        double symbolSize;
        double apex;
        double triangleWidth;
    };
    const Row rows[] = {
        // With an own size, the apex is two thirds of it whatever the text height.
        {"geodetic_size_3", "geodesico", 5.0, 3.0, 3.3333 * 0.6, 0.45},
        {"bm_size_3", "bm", 0.7, 3.0, 2.0, 0.063},
        {"size_zero_falls_back", "geodesico", 0.7, 0.0, 3.3333 * 0.203, 0.063},
        {"size_negative_falls_back", "bm", 0.7, -1.0, 6.92 * 1.015 / 10.38, 0.063},
        // th = max(0.01, 0.05): every width falls to the 0.05 floor.
        {"tiny_text", "geodesico", 0.01, 0.0, 3.3333 * 1.45 * 0.05 / 5, 0.05},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SupportPointCallout c = callout(row.style);
        c.text_height = row.textHeight;
        c.symbol_size = row.symbolSize;
        const QList<Project::LineData> lines = symbol(c);
        ASSERT_EQ(lines.size(), 6);
        EXPECT_NEAR(lines.at(0).vertices.at(0).pos.y - 200, row.apex, 1e-9);
        EXPECT_NEAR(lines.at(0).stroke_width, row.triangleWidth, 1e-12);
    }
    SupportPointCallout tiny = callout();
    tiny.text_height = 0.01;
    for (const Project::LineData& line : symbol(tiny))
        EXPECT_EQ(line.stroke_width, 0.05);

    // A valid green draws every primitive, the BM fills too; garbage falls back to red.
    SupportPointCallout green = callout(QStringLiteral("bm"));
    green.symbol_color_hex = QStringLiteral(" #00ff00 ");
    for (const Project::LineData& line : symbol(green)) {
        SCOPED_TRACE(line.id.toStdString());
        EXPECT_EQ(line.color_r, 0);
        EXPECT_EQ(line.color_g, 255);
        EXPECT_EQ(line.color_b, 0);
        if (line.has_fill) {
            EXPECT_EQ(line.fill_g, 255);
            EXPECT_EQ(line.fill_r, 0);
        }
    }
    SupportPointCallout garbage = callout();
    garbage.symbol_color_hex = QStringLiteral("rojo oscuro");
    EXPECT_EQ(symbol(garbage).at(0).color_r, 192);

    SupportPointCallout anonymous = callout();
    anonymous.id = QStringLiteral("  ");
    anonymous.layer = QStringLiteral("  ");
    const QList<Project::LineData> lines = symbol(anonymous);
    EXPECT_EQ(lines.at(0).id, QStringLiteral("SUPPORT_1_SYMBOL_TRI"));
    EXPECT_EQ(lines.at(0).layer, QStringLiteral("Puntos de apoyo"));
}

TEST(SupportPointSymbol, BmQuarterFills)
{
    // b = 1.015, s = b / 10.38; the disc radius is 2.5305 s.
    const double s = 1.015 / 10.38;
    const QList<Project::LineData> lines = symbol(callout(QStringLiteral("bm")));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_NEAR(lines.at(0).vertices.at(0).pos.y - 200, 6.92 * s, 1e-12);
    struct Fill {
        int index;
        double fromDegrees, toDegrees;
    };
    for (const Fill fill : {Fill{1, 90, 180}, Fill{2, 270, 360}}) {
        const Project::LineData& sector = lines.at(fill.index);
        SCOPED_TRACE(sector.id.toStdString());
        EXPECT_EQ(sector.entity_type, QStringLiteral("HATCH"));
        EXPECT_EQ(sector.geometry_type, QStringLiteral("polygon"));
        EXPECT_TRUE(sector.has_fill);
        EXPECT_EQ(sector.fill_r, 192);
        EXPECT_EQ(sector.fill_alpha, 255);
        EXPECT_NEAR(sector.stroke_width, 0.05, 1e-12); // 0.04 × 0.7 = 0.028, floored
        ASSERT_EQ(sector.vertices.size(), 10);
        EXPECT_EQ(sector.vertices.at(0).pos, (Vec3{100, 200, 50}));
        for (int i = 0; i <= 8; ++i) {
            const double a =
                (fill.fromDegrees + i * (fill.toDegrees - fill.fromDegrees) / 8) * M_PI / 180;
            EXPECT_NEAR(sector.vertices.at(i + 1).pos.x, 100 + 2.5305 * s * std::cos(a), 1e-12);
            EXPECT_NEAR(sector.vertices.at(i + 1).pos.y, 200 + 2.5305 * s * std::sin(a), 1e-12);
        }
    }
    EXPECT_NEAR(lines.at(3).radius, 2.5305 * s, 1e-12);
    EXPECT_NEAR(lines.at(4).vertices.at(0).pos.x - 100, -3.3305 * s, 1e-12);
    EXPECT_NEAR(lines.at(5).vertices.at(1).pos.y - 200, 3.3305 * s, 1e-12);
}
