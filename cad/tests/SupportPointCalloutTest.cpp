#include "cad/SupportPointCadPrimitives.h"

#include "testing/GuiTestApplication.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

using Velmo::Project;
using Velmo::SupportPointCallout;
using Velmo::SupportPointCalloutTextRow;
using Velmo::TextData;
using Velmo::Vec3;

namespace
{

// The metrics the box must come from: Arial, which this machine draws with Liberation
// Sans (fontconfig), unhinted at 100 pixels.
struct ExpectedMetrics {
    QFontMetricsF regular;
    QFontMetricsF bold;

    static QFont font(int weight)
    {
        QFont f;
        f.setFamilies({QStringLiteral("Liberation Sans")});
        f.setWeight(QFont::Weight(weight));
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setPixelSize(100);
        return f;
    }
    ExpectedMetrics() : regular(font(400)), bold(font(700)) {}

    double width(const QStringList& lines, bool isBold, double th) const
    {
        const QFontMetricsF& m = isBold ? bold : regular;
        double w = m.horizontalAdvance(QStringLiteral("M"));
        for (const QString& line : lines)
            w = std::max(w, m.horizontalAdvance(line));
        return w * th / m.capHeight();
    }
    double lineHeight(double th) const
    {
        return 1.05 * std::max(std::max(regular.height() / regular.capHeight(), 1.0) * th,
                               std::max(bold.height() / bold.capHeight(), 1.0) * th);
    }
    QRectF box(const QStringList& lines, double labelX, double labelY, double th) const
    {
        const double body = lines.size() > 1 ? width(lines.mid(1), false, th) : 0.0;
        const double w =
            std::max(std::max(width({lines.first()}, true, th), body) + 1.5 * th, 7 * th);
        const double h = std::max(lineHeight(th) * lines.size() + 1.5 * th, 3.2 * th);
        return QRectF(labelX - w / 2, labelY - h / 2, w, h);
    }
};

class SupportPointCallouts : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { VelmoTest::ensureGuiApplication(); }

    static SupportPointCallout sample()
    {
        SupportPointCallout c;
        c.id = QStringLiteral("PA1");
        c.name = QStringLiteral("  PA-01 ");
        c.point = Vec3{500000.125, 8650000.375, 123.25};
        c.label_pos = Vec3{500010.0, 8650005.0, 0.0};
        return c;
    }
};

void expectRectNear(const QRectF& actual, const QRectF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

} // namespace

TEST_F(SupportPointCallouts, BoxAndRowsFromFontMetrics)
{
    const ExpectedMetrics m;
    struct Row {
        const char* name;
        double textHeight;
        double scale;
        QString font;
    };
    const Row rows[] = {
        {"default", 0.7, 1.0, "Arial"},
        {"scaled", 0.7, 2.0, "Arial"},
        {"narrow_reads_as_arial", 1.0, 1.0, " arial narrow "},
        {"font_file_name", 1.0, 1.0, "C:\\Windows\\Fonts\\arial.ttf"},
        {"blank_font", 0.3, 1.0, " "},
    };
    const QStringList lines{"PA-01", "E: 500000.1250", "N: 8650000.3750", "Z: 123.250"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SupportPointCallout c = sample();
        c.text_height = row.textHeight;
        c.scale = row.scale;
        c.font_family = row.font;
        const double th = row.textHeight * row.scale;
        const QRectF expected = m.box(lines, 500010.0, 8650005.0, th);
        expectRectNear(Velmo::supportPointCalloutBoxRect(c), expected);

        const QList<SupportPointCalloutTextRow> textRows = Velmo::supportPointCalloutTextRows(c);
        ASSERT_EQ(textRows.size(), 4);
        double top = expected.y() + expected.height() - 0.75 * th;
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(textRows.at(i).text, lines.at(i));
            EXPECT_EQ(textRows.at(i).bold, i == 0);
            // The title's ascent, too, is scaled by the regular cap height.
            const double ascent =
                (i == 0 ? m.bold : m.regular).ascent() * th / m.regular.capHeight();
            EXPECT_NEAR(textRows.at(i).position.x(), expected.x() + 0.75 * th, 1e-9);
            EXPECT_NEAR(textRows.at(i).position.y(), top - ascent, 1e-9);
            top -= m.lineHeight(th);
        }
    }
}

TEST_F(SupportPointCallouts, TextLinesAndMinimumBox)
{
    const ExpectedMetrics m;
    struct Row {
        const char* name;
        QString title;
        bool coordinates;
        bool elevation;
        int coordDecimals;
        int elevDecimals;
        QStringList lines;
    };
    const Row rows[] = {
        {"empty_name", "  ", false, true, 4, 3, {"PUNTO DE APOYO"}},
        {"elevation_needs_coordinates", "A", false, true, 4, 3, {"A"}},
        {"no_elevation", "A", true, false, 4, 3, {"A", "E: 500000.1250", "N: 8650000.3750"}},
        {"decimals_clamped_high",
         "A",
         true,
         true,
         12,
         9,
         {"A", "E: 500000.12500000", "N: 8650000.37500000", "Z: 123.25000000"}},
        {"decimals_clamped_low",
         "A",
         true,
         true,
         -3,
         -1,
         {"A", "E: 500000", "N: 8650000", "Z: 123"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SupportPointCallout c = sample();
        c.name = row.title;
        c.show_coordinates = row.coordinates;
        c.show_elevation = row.elevation;
        c.coord_decimals = row.coordDecimals;
        c.elev_decimals = row.elevDecimals;
        QStringList texts;
        for (const SupportPointCalloutTextRow& r : Velmo::supportPointCalloutTextRows(c))
            texts.append(r.text);
        EXPECT_EQ(texts, row.lines);
        expectRectNear(Velmo::supportPointCalloutBoxRect(c),
                       m.box(row.lines, 500010, 8650005, 0.7));
    }
    // A title narrower than 5.5 th gives the minimum width of 7 th.
    SupportPointCallout narrow = sample();
    narrow.name = QStringLiteral("A");
    narrow.show_coordinates = false;
    ASSERT_LT(m.width({"A"}, true, 0.7), 5.5 * 0.7);
    EXPECT_NEAR(Velmo::supportPointCalloutBoxRect(narrow).width(), 7 * 0.7, 1e-12);
}

TEST_F(SupportPointCallouts, PrimitivesOfOneCallout)
{
    SupportPointCallout c = sample();
    c.layer = QStringLiteral(" Apoyo ");
    c.text_color_hex = QStringLiteral("#a1b2c3");
    c.box_color_hex = QStringLiteral("#0000ff");
    c.leader_color_hex = QStringLiteral("no es color");
    QList<Project::LineData> lines;
    QList<TextData> texts;
    Velmo::appendSupportPointCadPrimitives({c}, lines, texts);

    QStringList names;
    for (const Project::LineData& line : lines)
        names.append(line.id);
    EXPECT_EQ(names, (QStringList{"PA1_BOX", "PA1_LEADER", "PA1_SYMBOL_TRI", "PA1_SYMBOL_C_INNER",
                                  "PA1_SYMBOL_C_OUTER", "PA1_SYMBOL_X1", "PA1_SYMBOL_X2",
                                  "PA1_SYMBOL_V"}));
    for (const Project::LineData& line : lines)
        EXPECT_EQ(line.layer, QStringLiteral("Apoyo"));

    const QRectF box = Velmo::supportPointCalloutBoxRect(c);
    const double l = box.left(), r = box.right(), b = box.top(), t = box.bottom();
    // Arc-cornered box: corner radius 0.118 × the smaller side, quarter circles.
    const double cr = 0.118 * std::min(box.width(), box.height());
    const Project::LineData& frame = lines.at(0);
    EXPECT_EQ(frame.geometry_type, QStringLiteral("polygon"));
    EXPECT_EQ(frame.entity_type, QStringLiteral("LWPOLYLINE"));
    EXPECT_EQ(frame.color_b, 255);
    EXPECT_NEAR(frame.stroke_width, 0.056, 1e-12);
    const QList<Vec3> corners{{l + cr, t, 123.25}, {l, t - cr, 123.25}, {l, b + cr, 123.25},
                              {l + cr, b, 123.25}, {r - cr, b, 123.25}, {r, b + cr, 123.25},
                              {r, t - cr, 123.25}, {r - cr, t, 123.25}};
    ASSERT_EQ(frame.vertices.size(), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(frame.vertices.at(i).pos.x, corners.at(i).x, 1e-9);
        EXPECT_NEAR(frame.vertices.at(i).pos.y, corners.at(i).y, 1e-9);
        EXPECT_EQ(frame.vertices.at(i).pos.z, 123.25);
        EXPECT_NEAR(frame.vertices.at(i).bulge, i % 2 == 0 ? std::tan(M_PI / 8) : 0.0, 1e-15);
    }

    // Label to the right of the point: the leader reaches the left side, elbow 2 th out,
    // and stops 0.455 b short of the point (geodetic symbol, b = 1.015).
    const Project::LineData& leader = lines.at(1);
    EXPECT_EQ(leader.geometry_type, QStringLiteral("polyline"));
    EXPECT_EQ(leader.color_r, 0); // invalid colour: black
    EXPECT_EQ(leader.color_g, 0);
    ASSERT_EQ(leader.vertices.size(), 3);
    const Vec3 elbow{l - 1.4, 8650005.0, 123.25};
    EXPECT_NEAR(leader.vertices.at(1).pos.x, elbow.x, 1e-9);
    EXPECT_NEAR(leader.vertices.at(1).pos.y, elbow.y, 1e-9);
    EXPECT_NEAR(leader.vertices.at(2).pos.x, l, 1e-9);
    const Vec3& end = leader.vertices.at(0).pos;
    EXPECT_NEAR(std::hypot(end.x - c.point.x, end.y - c.point.y), 0.455 * 1.015, 1e-9);
    // On the line from the point towards the elbow.
    const double cross =
        (end.x - c.point.x) * (elbow.y - c.point.y) - (end.y - c.point.y) * (elbow.x - c.point.x);
    EXPECT_NEAR(cross, 0.0, 1e-6);

    ASSERT_EQ(texts.size(), 4);
    const QList<SupportPointCalloutTextRow> rows = Velmo::supportPointCalloutTextRows(c);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TextData& text = texts.at(i);
        EXPECT_EQ(text.id, QStringLiteral("PA1_TXT_%1").arg(i + 1));
        EXPECT_EQ(text.content, rows.at(i).text);
        EXPECT_EQ(text.pos, (Vec3{rows.at(i).position.x(), rows.at(i).position.y(), 123.25}));
        EXPECT_EQ(text.bold, i == 0);
        EXPECT_NEAR(text.height, 0.7, 1e-15);
        EXPECT_EQ(text.font_family, QStringLiteral("Arial"));
        EXPECT_EQ(text.color_hex, QStringLiteral("#A1B2C3"));
        EXPECT_EQ(text.source_type, QStringLiteral("support_point"));
        EXPECT_EQ(text.layer, QStringLiteral("Apoyo"));
        EXPECT_EQ(text.alignment, QStringLiteral("left"));
        EXPECT_EQ(text.attachment_point, 7);
        EXPECT_EQ(text.cad_text_data, (QJsonObject{{"cad_text_metrics", true},
                                                   {"cad_mtext", false},
                                                   {"cad_vertical_anchor", 1.0}}));
    }
}

TEST_F(SupportPointCallouts, LeaderSideAndGap)
{
    struct Row {
        const char* name;
        QString style;
        double labelX;
        bool leftSide;
        double gap;
    };
    const double b = 1.45 * 0.7;
    const Row rows[] = {
        {"right_geodetic", "geodesico", 500010.0, true, 0.455 * b},
        // Exactly above the point: the right side.
        {"above_bm", "bm", 500000.125, false, 0.535 * b},
        {"left_no_symbol", "ninguno", 499990.0, false, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SupportPointCallout c = sample();
        c.symbol_style = row.style;
        c.label_pos.x = row.labelX;
        c.box_style = QStringLiteral(" RECTANGULAR ");
        QList<Project::LineData> lines;
        QList<TextData> texts;
        Velmo::appendSupportPointCadPrimitives({c}, lines, texts);
        const QRectF box = Velmo::supportPointCalloutBoxRect(c);
        // Four corners, no bulges.
        ASSERT_EQ(lines.at(0).vertices.size(), 4);
        EXPECT_EQ(lines.at(0).vertices.at(0).pos, (Vec3{box.left(), box.top(), 123.25}));
        EXPECT_EQ(lines.at(0).vertices.at(2).pos, (Vec3{box.right(), box.bottom(), 123.25}));
        for (const Velmo::Vertex& v : lines.at(0).vertices)
            EXPECT_EQ(v.bulge, 0.0);
        const Project::LineData& leader = lines.at(1);
        EXPECT_NEAR(leader.vertices.at(2).pos.x, row.leftSide ? box.left() : box.right(), 1e-9);
        EXPECT_NEAR(leader.vertices.at(1).pos.x,
                    row.leftSide ? box.left() - 1.4 : box.right() + 1.4, 1e-9);
        const Vec3& end = leader.vertices.at(0).pos;
        EXPECT_NEAR(std::hypot(end.x - c.point.x, end.y - c.point.y), row.gap, 1e-9);
        EXPECT_EQ(lines.size(), row.style == QLatin1String("ninguno") ? 2 : 8);
    }
}

TEST_F(SupportPointCallouts, ListNamingAndVisibility)
{
    SupportPointCallout hidden = sample();
    hidden.id.clear();
    hidden.is_visible = false;
    SupportPointCallout second = sample();
    second.id = QStringLiteral(" ");
    second.box_style = QStringLiteral("cualquiera");
    second.text_color_hex = QStringLiteral("verde");
    SupportPointCallout third = sample();
    third.id.clear();
    third.box_style.clear();
    third.text_height = 0.7;
    third.scale = 2.0;
    QList<Project::LineData> lines{Project::LineData()};
    QList<TextData> texts{TextData()};
    Velmo::appendSupportPointCadPrimitives({hidden, second, third}, lines, texts);
    // Appended after what was there; the position in the list counts invisible callouts.
    ASSERT_EQ(lines.size(), 1 + 8 + 8);
    EXPECT_EQ(lines.at(1).id, QStringLiteral("SUPPORT_2_BOX"));
    EXPECT_EQ(lines.at(3).id, QStringLiteral("SUPPORT_2_SYMBOL_TRI"));
    EXPECT_EQ(lines.at(9).id, QStringLiteral("SUPPORT_3_BOX"));
    // Any box style but "rectangular" draws the arc-cornered box.
    EXPECT_EQ(lines.at(1).vertices.size(), 8);
    EXPECT_EQ(lines.at(9).vertices.size(), 8);
    // th = 1.4 for the scaled callout: strokes 0.112.
    EXPECT_NEAR(lines.at(9).stroke_width, 0.112, 1e-12);
    EXPECT_NEAR(lines.at(10).stroke_width, 0.112, 1e-12);
    ASSERT_EQ(texts.size(), 1 + 4 + 4);
    EXPECT_EQ(texts.at(1).id, QStringLiteral("SUPPORT_2_TXT_1"));
    EXPECT_EQ(texts.at(1).color_hex, QStringLiteral("#000000"));
    EXPECT_EQ(texts.at(8).id, QStringLiteral("SUPPORT_3_TXT_4"));
    EXPECT_NEAR(texts.at(8).height, 1.4, 1e-12);
}
