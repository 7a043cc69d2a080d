#include "geodesy/CdtColumnLayout.h"

#include "cad/text/CadTextFonts.h"
#include "testing/GuiTestApplication.h"

#include <QFont>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Velmo
{
namespace
{

using Mode = CdtDatumMode;

::testing::AssertionResult listNear(const QList<double>& got, std::initializer_list<double> want,
                                    double tol)
{
    if (got.size() != static_cast<qsizetype>(want.size()))
        return ::testing::AssertionFailure() << got.size() << " values, expected " << want.size();
    int i = 0;
    for (const double w : want) {
        if (std::abs(got.at(i) - w) > tol)
            return ::testing::AssertionFailure()
                   << "value " << i << " is " << got.at(i) << ", expected " << w;
        ++i;
    }
    return ::testing::AssertionSuccess();
}

TEST(CdtColumnLayout, ColumnsWidthsAndGroups)
{
    struct Row {
        const char* name;
        bool bearing;
        bool northFirst;
        Mode mode;
        QStringList titles;
        double total;
        int groupStarts[2]; // −1 when no groups
    } rows[] = {
        {"principal",
         false,
         false,
         Mode::Principal,
         {"VÉRTICE", "LADO", "DIST.", "ÁNGULO", "ESTE", "NORTE"},
         30.0,
         {-1, -1}},
        {"principal_bearing",
         true,
         false,
         Mode::Principal,
         {"VÉRTICE", "LADO", "DIST.", "ÁNGULO", "RUMBO", "ESTE", "NORTE"},
         36.5,
         {-1, -1}},
        {"alternativo_like_principal",
         false,
         true,
         Mode::Alternativo,
         {"VÉRTICE", "LADO", "DIST.", "ÁNGULO", "NORTE", "ESTE"},
         30.0,
         {-1, -1}},
        {"ambos",
         false,
         false,
         Mode::Ambos,
         {"VÉRTICE", "LADO", "DIST.", "ÁNGULO", "ESTE", "NORTE", "ESTE", "NORTE"},
         41.0,
         {4, 6}},
        {"ambos_bearing_north_first",
         true,
         true,
         Mode::Ambos,
         {"VÉRTICE", "LADO", "DIST.", "ÁNGULO", "RUMBO", "NORTE", "ESTE", "NORTE", "ESTE"},
         47.5,
         {5, 7}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CdtColumnLayout layout =
            buildCdtColumnLayout(row.bearing, row.northFirst, row.mode, QStringLiteral(" WGS 84 "),
                                 QStringLiteral("PSAD 56  "));
        EXPECT_EQ(layout.titles, row.titles);
        EXPECT_EQ(layout.widths.size(), layout.titles.size());
        EXPECT_DOUBLE_EQ(layout.totalWidth, row.total);
        if (row.groupStarts[0] < 0) {
            EXPECT_TRUE(layout.groups.isEmpty());
            EXPECT_EQ(layout.groupIndexForColumn(4), -1);
        } else {
            ASSERT_EQ(layout.groups.size(), 2);
            EXPECT_EQ(layout.groups[0], (CdtColumnGroup{row.groupStarts[0], 2, "WGS 84"}));
            EXPECT_EQ(layout.groups[1], (CdtColumnGroup{row.groupStarts[1], 2, "PSAD 56"}));
        }
    }

    const CdtColumnLayout dual =
        buildCdtColumnLayout(true, true, Mode::Ambos, QStringLiteral("A"), QStringLiteral("B"));
    EXPECT_EQ(dual.groupIndexForColumn(8), 1);
    EXPECT_EQ(dual.groupIndexForColumn(5), 0);
    EXPECT_EQ(dual.groupIndexForColumn(6), 0);
    EXPECT_EQ(dual.groupIndexForColumn(4), -1);
    EXPECT_EQ(dual.groupIndexForColumn(9), -1);
}

TEST(CdtColumnLayout, ColumnBorders)
{
    const CdtColumnLayout layout =
        buildCdtColumnLayout(false, false, Mode::Principal, QString(), QString());
    // 60 / 30 = 2 per relative unit: widths 4, 5, 4.5, 5.5, 5.5, 5.5.
    EXPECT_TRUE(listNear(layout.columnPositions(0.0, 60.0), {0, 8, 18, 27, 38, 49, 60}, 1e-12));
    EXPECT_TRUE(listNear(layout.columnPositions(100.0, 30.0),
                         {100, 104, 109, 113.5, 119, 124.5, 130}, 1e-12));

    CdtColumnLayout unnormalised;
    unnormalised.titles = {QStringLiteral("A"), QStringLiteral("B")};
    unnormalised.widths = {2.0, 3.0};
    unnormalised.totalWidth = 0.0;
    EXPECT_TRUE(listNear(unnormalised.columnPositions(1.0, 10.0), {1, 21, 51}, 1e-12));
}

TEST(CdtColumnLayout, RowValuesFollowTheColumns)
{
    Lot::CDTRow row{QStringLiteral("P1"),
                    QStringLiteral("P1-P2"),
                    QStringLiteral("E"),
                    QStringLiteral("N"),
                    QStringLiteral("12.34"),
                    QStringLiteral("90°00'00\""),
                    QStringLiteral("N 45°00'00\" E"),
                    QStringLiteral("E'"),
                    QStringLiteral("N'")};
    struct Row {
        const char* name;
        bool bearing;
        bool northFirst;
        Mode mode;
        QStringList values;
    } rows[] = {
        {"principal",
         false,
         false,
         Mode::Principal,
         {"P1", "P1-P2", "12.34", "90°00'00\"", "E", "N"}},
        {"alternativo_uses_the_row_texts",
         false,
         true,
         Mode::Alternativo,
         {"P1", "P1-P2", "12.34", "90°00'00\"", "N", "E"}},
        {"ambos_bearing_north_first",
         true,
         true,
         Mode::Ambos,
         {"P1", "P1-P2", "12.34", "90°00'00\"", "N 45°00'00\" E", "N", "E", "N'", "E'"}},
        {"ambos_east_first",
         false,
         false,
         Mode::Ambos,
         {"P1", "P1-P2", "12.34", "90°00'00\"", "E", "N", "E'", "N'"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QStringList values = cdtRowValues(row, r.bearing, r.northFirst, r.mode);
        EXPECT_EQ(values, r.values);
        EXPECT_EQ(values.size(),
                  buildCdtColumnLayout(r.bearing, r.northFirst, r.mode, {}, {}).titles.size());
    }
}

class CdtFitTextHeight : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { VelmoTest::ensureGuiApplication(); }

    // The width that `text` takes when written at `height`, measured here the way a
    // writer measures it: advance over cap height, times the height.
    static double widthAt(const QString& family, bool bold, const QString& text, double height)
    {
        QFont font(cadResolvedFontFamily(family, false));
        font.setPixelSize(200);
        if (bold)
            font.setWeight(QFont::Bold);
        const QFontMetricsF m(font);
        return m.horizontalAdvance(text) / std::max(m.capHeight(), 1.0) * height;
    }
};

QList<Lot::CDTRow> cdtRows(const QString& east, const QString& north)
{
    Lot::CDTRow r;
    r.vertexId = QStringLiteral("P12");
    r.sideLabel = QStringLiteral("P12-P13");
    r.este = east;
    r.norte = north;
    r.distancia = QStringLiteral("123.45");
    r.angulo = QStringLiteral("91°12'34\"");
    r.rumbo = QStringLiteral("N 12°34'56\" E");
    r.este_alt = east;
    r.norte_alt = north;
    return {r};
}

TEST_F(CdtFitTextHeight, UnchangedOrFloored)
{
    const CdtColumnLayout layout =
        buildCdtColumnLayout(false, false, Mode::Principal, QString(), QString());
    const QList<Lot::CDTRow> rows =
        cdtRows(QStringLiteral("278221.375"), QStringLiteral("8667369.0"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(cdtColumnFitTextHeight(2.5, layout, rows, false, false, Mode::Principal, 2.0,
                                     QStringLiteral("Arial")),
              2.5);
    EXPECT_EQ(cdtColumnFitTextHeight(0.0, layout, rows, false, false, Mode::Principal, 180.0,
                                     QStringLiteral("Arial")),
              0.0);
    EXPECT_TRUE(std::isnan(cdtColumnFitTextHeight(nan, layout, rows, false, false, Mode::Principal,
                                                  180.0, QStringLiteral("Arial"))));
    EXPECT_EQ(cdtColumnFitTextHeight(2.5, CdtColumnLayout{}, rows, false, false, Mode::Principal,
                                     180.0, QStringLiteral("Arial")),
              2.5);
    // The floor applies even above the requested maximum.
    EXPECT_EQ(cdtColumnFitTextHeight(0.3, layout, rows, false, false, Mode::Principal, 180.0,
                                     QStringLiteral("arial")),
              0.6);
    EXPECT_EQ(cdtColumnFitTextHeight(0.005, layout, rows, false, false, Mode::Principal, 180.0,
                                     QStringLiteral("DejaVu Sans")),
              0.01);
    // A wide table with a small maximum: nothing limits it further.
    EXPECT_EQ(cdtColumnFitTextHeight(1.0, layout, rows, false, false, Mode::Principal, 1000.0,
                                     QStringLiteral("Arial")),
              1.0);
}

TEST_F(CdtFitTextHeight, FittedHeightFitsEveryColumn)
{
    struct Row {
        const char* name;
        bool bearing;
        Mode mode;
        const char* east;
        double tableWidth;
    } rows[] = {
        {"principal_narrow_table", false, Mode::Principal, "278221.375", 90.0},
        {"ambos_with_bearing", true, Mode::Ambos, "278221.375", 120.0},
        {"ambos_long_values", true, Mode::Ambos, "278221.375000000", 120.0},
    };
    const QString family = QStringLiteral("DejaVu Sans");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CdtColumnLayout layout = buildCdtColumnLayout(
            row.bearing, false, row.mode, QStringLiteral("WGS 84"), QStringLiteral("PSAD 56"));
        const QList<Lot::CDTRow> cdt =
            cdtRows(QString::fromUtf8(row.east), QStringLiteral("8667369.000"));
        const double h = cdtColumnFitTextHeight(50.0, layout, cdt, row.bearing, false, row.mode,
                                                row.tableWidth, family);
        ASSERT_LT(h, 50.0);
        const QList<double> borders = layout.columnPositions(0.0, row.tableWidth);
        const QStringList values = cdtRowValues(cdt.first(), row.bearing, false, row.mode);
        double tightest = std::numeric_limits<double>::infinity(); // smallest slack share
        for (int j = 0; j < layout.titles.size(); ++j) {
            const double available = std::max(borders[j + 1] - borders[j] - 0.5, 0.1);
            const double title = 0.95 * widthAt(family, true, layout.titles[j], h);
            const double value = 0.84 * widthAt(family, false, values[j], h);
            EXPECT_LE(title, available * (1 + 1e-9)) << layout.titles[j].toStdString();
            EXPECT_LE(value, available * (1 + 1e-9)) << values[j].toStdString();
            tightest = std::min(tightest, (available - std::max(title, value)) / available);
        }
        for (const CdtColumnGroup& g : layout.groups) {
            const double available = std::max(
                borders[g.firstColumn + g.columnCount] - borders[g.firstColumn] - 0.5, 0.1);
            const double title = 0.95 * widthAt(family, true, g.title, h);
            EXPECT_LE(title, available * (1 + 1e-9));
            tightest = std::min(tightest, (available - title) / available);
        }
        // The height is the largest that fits: some text fills its column exactly.
        EXPECT_NEAR(tightest, 0.0, 1e-9);
    }
}

TEST_F(CdtFitTextHeight, LongerValuesNeverGrowTheHeightAndNoRowsMeansTitlesOnly)
{
    const QString family = QStringLiteral("DejaVu Sans");
    const CdtColumnLayout layout =
        buildCdtColumnLayout(false, false, Mode::Principal, QString(), QString());
    const double titlesOnly =
        cdtColumnFitTextHeight(50.0, layout, {}, false, false, Mode::Principal, 90.0, family);
    const double shortValues =
        cdtColumnFitTextHeight(50.0, layout, cdtRows(QStringLiteral("1.0"), QStringLiteral("2.0")),
                               false, false, Mode::Principal, 90.0, family);
    const double longValues = cdtColumnFitTextHeight(
        50.0, layout, cdtRows(QStringLiteral("278221.375000"), QStringLiteral("8667369.000000")),
        false, false, Mode::Principal, 90.0, family);
    EXPECT_LE(shortValues, titlesOnly);
    EXPECT_LT(longValues, shortValues);

    // Titles only: the binding title fills its column exactly.
    const QList<double> borders = layout.columnPositions(0.0, 90.0);
    double tightest = std::numeric_limits<double>::infinity();
    for (int j = 0; j < layout.titles.size(); ++j) {
        const double available = borders[j + 1] - borders[j] - 0.5;
        tightest = std::min(tightest,
                            available - 0.95 * widthAt(family, true, layout.titles[j], titlesOnly));
    }
    EXPECT_NEAR(tightest, 0.0, 1e-9);
}

} // namespace
} // namespace Velmo
