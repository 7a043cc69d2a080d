#include "lots/lotizacion/LotizacionStreetNaming.h"

#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <numbers>

using namespace Velmo;

namespace
{

LotizacionRoadAxis namedAxis(const QString& id, const QString& name, const QList<Vec3>& points,
                             double width = 8.0)
{
    LotizacionRoadAxis a;
    a.id = id;
    a.name = name;
    a.points = points;
    a.width = width;
    return a;
}

LotizacionSession sessionWith(const QList<LotizacionRoadAxis>& axes, double height = 2.0)
{
    LotizacionSession s;
    s.road_axes = axes;
    s.auto_layout.nombres_vias.altura_texto = height;
    return s;
}

struct Expected {
    QString text;
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
    double height = 0.0;
    QString key;
};

::testing::AssertionResult labelIs(const LotizacionStreetLabel& l, const Expected& e,
                                   double tolerance = 1e-9)
{
    const bool ok = l.text == e.text && std::abs(l.position.x - e.x) <= tolerance &&
                    std::abs(l.position.y - e.y) <= tolerance && l.position.z == 0.0 &&
                    std::abs(l.angle_deg - e.angle) <= 1e-9 &&
                    std::abs(l.height - e.height) <= 1e-9 && l.street_key == e.key;
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "label " << l.text.toStdString() << " at (" << l.position.x << ", " << l.position.y
           << ", " << l.position.z << ") angle " << l.angle_deg << " height " << l.height << " key "
           << l.street_key.toStdString() << "; expected " << e.text.toStdString() << " at (" << e.x
           << ", " << e.y << ") angle " << e.angle << " height " << e.height << " key "
           << e.key.toStdString();
}

QList<LotizacionStreetLabel> labelsOf(const QList<LotizacionStreetLabel>& labels,
                                      const QString& key)
{
    QList<LotizacionStreetLabel> out;
    for (const LotizacionStreetLabel& l : labels) {
        if (l.street_key == key)
            out.append(l);
    }
    return out;
}

} // namespace

TEST(LotizacionStreetLabels, NoLabelsWhenSwitchedOff)
{
    LotizacionSession s =
        sessionWith({namedAxis("a", "Calle Lima", {Vec3{0, 0, 0}, Vec3{100, 0, 0}})});
    s.auto_layout.nombres_vias.rotular = false;
    EXPECT_TRUE(lotizacionStreetNameLabels(s).isEmpty());
}

TEST(LotizacionStreetLabels, OneLabelAtTheMiddleTurnedUpright)
{
    // A 100 m axis drawn by (dx, dy), nothing crossing; the 10-character name needs
    // 10 × 2 × 0.62 + 2 = 14.4 m, so one label at station 50. The 3-4-5 directions:
    // atan2(4, 3) = 53.1301024°, atan2(3, 4) = 36.8698976°.
    struct Row {
        const char* name;
        double dx;
        double dy;
        double upright;
    };
    const Row rows[] = {
        {"east", 100, 0, 0},
        {"west", -100, 0, 0},
        {"north_to_south", 0, -100, 90},
        {"south_to_north", 0, 100, 90},
        {"second_quadrant_folds_down", -60, 80, -53.1301024},
        {"third_quadrant_folds_up", -80, -60, 36.8698976},
        {"fourth_quadrant_stays", 60, -80, -53.1301024},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Vec3 start{500, 200, 35};
        const Vec3 end{500 + row.dx, 200 + row.dy, 35};
        const LotizacionSession s = sessionWith({namedAxis("a", "  Calle Lima ", {start, end})});
        const QList<LotizacionStreetLabel> labels = lotizacionStreetNameLabels(s);
        ASSERT_EQ(labels.size(), 1);
        const LotizacionStreetLabel& l = labels[0];
        EXPECT_EQ(l.text, QStringLiteral("Calle Lima"));
        EXPECT_EQ(l.street_key, QStringLiteral("eje:a"));
        EXPECT_NEAR(l.position.x, 500 + row.dx / 2, 1e-9);
        EXPECT_NEAR(l.position.y, 200 + row.dy / 2, 1e-9);
        EXPECT_EQ(l.position.z, 0.0);
        EXPECT_NEAR(l.angle_deg, row.upright, 1e-6);
        EXPECT_EQ(l.height, 2.0);
    }
}

TEST(LotizacionStreetLabels, AutomaticHeightFromWidestWidth)
{
    struct Row {
        const char* name;
        double width;
        QList<double> vertexWidths;
        double height;
    };
    const Row rows[] = {
        {"wide_road_capped", 12, {}, 3.0},
        {"narrow_road_raised", 3, {}, 1.2},
        {"middle", 6, {}, 0.3 * 6},
        {"vertex_width_counts", 3, {3, 5}, 0.3 * 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LotizacionRoadAxis a = namedAxis("a", "Lima", {Vec3{0, 0, 0}, Vec3{100, 0, 0}}, row.width);
        a.vertex_widths = row.vertexWidths;
        const QList<LotizacionStreetLabel> labels = lotizacionStreetNameLabels(sessionWith({a}, 0));
        ASSERT_EQ(labels.size(), 1);
        EXPECT_NEAR(labels[0].height, row.height, 1e-12);
    }
}

TEST(LotizacionStreetLabels, CrossingStreetsCutStretches)
{
    // A along y = 0 from x = 0 to 100, 8 m wide; B along x = 40 from y = −30 to 70, 10 m
    // wide. A is cut at x = 40 with clearance 10/2 + 0.5 = 5.5: stretches [0, 34.5] and
    // [45.5, 100]; the longer gets the label at station 72.75. The other's centre (17.25)
    // lies 55.5 m away, closer than 250: no second label. B is cut at its station 30
    // with clearance 8/2 + 0.5 = 4.5: [0, 25.5] and [34.5, 100], label at station 67.25,
    // the point (40, 37.25).
    const LotizacionSession s =
        sessionWith({namedAxis("a", "Jr. Lima", {Vec3{0, 0, 0}, Vec3{100, 0, 0}}, 8),
                     namedAxis("b", "Jr. Cusco", {Vec3{40, -30, 0}, Vec3{40, 70, 0}}, 10)});
    const QList<LotizacionStreetLabel> labels = lotizacionStreetNameLabels(s);
    ASSERT_EQ(labels.size(), 2);
    EXPECT_TRUE(labelIs(labels[0], {"Jr. Lima", 72.75, 0, 0, 2, "eje:a"}));
    EXPECT_TRUE(labelIs(labels[1], {"Jr. Cusco", 40, 37.25, 90, 2, "eje:b"}));
}

TEST(LotizacionStreetLabels, LongStreetLabelsStay250Apart)
{
    // A 1000 m street crossed every 100 m by 10 m wide streets: stretches [0, 94.5] and
    // [905.5, 1000] (94.5 m) and eight of 89 m centred at 150, 250, ..., 850. The two end
    // stretches come first (47.25, 952.75), then every middle centre at least 250 m from
    // all labels so far: 350 and 650.
    QList<LotizacionRoadAxis> axes = {
        namedAxis("main", "Av. Grau", {Vec3{0, 0, 0}, Vec3{1000, 0, 0}}, 15)};
    for (int k = 1; k <= 9; ++k)
        axes.append(namedAxis(QStringLiteral("x%1").arg(k), QStringLiteral("Calle %1").arg(k),
                              {Vec3{100.0 * k, -20, 0}, Vec3{100.0 * k, 20, 0}}, 10));
    const QList<LotizacionStreetLabel> main =
        labelsOf(lotizacionStreetNameLabels(sessionWith(axes)), "eje:main");
    ASSERT_EQ(main.size(), 4);
    const double expectedX[] = {47.25, 952.75, 350, 650};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(labelIs(main[i], {"Av. Grau", expectedX[i], 0, 0, 2, "eje:main"})) << i;
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j)
            EXPECT_GE(std::abs(main[i].position.x - main[j].position.x), 250.0);
    }
}

TEST(LotizacionStreetLabels, ExactSpacingOf250IsAllowed)
{
    // Two pieces of one street, 40 m each, whose centres lie exactly 250 m apart.
    const LotizacionSession s =
        sessionWith({namedAxis("a_u1", "Lima", {Vec3{0, 0, 0}, Vec3{40, 0, 0}}),
                     namedAxis("a_u2", "Lima", {Vec3{250, 0, 0}, Vec3{290, 0, 0}})});
    const QList<LotizacionStreetLabel> labels = lotizacionStreetNameLabels(s);
    ASSERT_EQ(labels.size(), 2);
    EXPECT_TRUE(labelIs(labels[0], {"Lima", 20, 0, 0, 2, "eje:a"}));
    EXPECT_TRUE(labelIs(labels[1], {"Lima", 270, 0, 0, 2, "eje:a"}));
}

TEST(LotizacionStreetLabels, OwnStreetAndUnlabelledAxesDoNotCut)
{
    // The pieces of one street crossing each other at their middles: no cut, and the
    // second piece's centre coincides with the first label, so one label only. An
    // inactive axis and an unnamed one across the street cut nothing and get nothing.
    LotizacionRoadAxis inactive = namedAxis("c", "Lima", {Vec3{50, -50, 0}, Vec3{50, 50, 0}}, 30);
    inactive.active = false;
    const LotizacionSession s =
        sessionWith({namedAxis("a_u1", "Jr. Lima", {Vec3{0, 0, 0}, Vec3{100, 0, 0}}),
                     namedAxis("a_u2", "Jr. Lima", {Vec3{50, -50, 0}, Vec3{50, 50, 0}}), inactive,
                     namedAxis("d", "   ", {Vec3{50, -50, 0}, Vec3{50, 50, 0}}, 30)});
    const QList<LotizacionStreetLabel> labels = lotizacionStreetNameLabels(s);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_TRUE(labelIs(labels[0], {"Jr. Lima", 50, 0, 0, 2, "eje:a"}));
}

TEST(LotizacionStreetLabels, ShortStretchGetsSmallerLabelOrNone)
{
    // h = 2 and a 10-character name need 14.4 m. A 10 m stretch fits the text at
    // 10 / (10 × 0.62 + 1) = 1.3889 ≥ h / 2; a 5 m one only at 0.694 < 1.
    struct Row {
        const char* name;
        double length;
        int count;
        double height;
    };
    const Row rows[] = {
        {"fits_reduced", 10, 1, 10.0 / 7.2},
        {"too_short", 5, 0, 0},
        {"exactly_needed", 14.4, 1, 2.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QList<LotizacionStreetLabel> labels = lotizacionStreetNameLabels(
            sessionWith({namedAxis("a", "Calle Lima", {Vec3{0, 0, 0}, Vec3{0, row.length, 0}})}));
        ASSERT_EQ(labels.size(), row.count);
        if (row.count == 1) {
            EXPECT_TRUE(
                labelIs(labels[0], {"Calle Lima", 0, row.length / 2, 90, row.height, "eje:a"}));
        }
    }
}

TEST(LotizacionStreetLabels, AxesOfOneMetreOrLessGiveNoLine)
{
    const auto count = [](double length) {
        return lotizacionStreetNameLabels(
                   sessionWith({namedAxis("a", "A", {Vec3{3, 4, 0}, Vec3{3 + length, 4, 0}})},
                               0.01))
            .size();
    };
    EXPECT_EQ(count(1.0), 0);
    EXPECT_EQ(count(1.5), 1);

    LotizacionRoadAxis single = namedAxis("b", "B", {Vec3{0, 0, 0}});
    EXPECT_TRUE(lotizacionStreetNameLabels(sessionWith({single})).isEmpty());
}

TEST(LotizacionStreetLabels, PerimeterRoadIsClosed)
{
    // A 1000 m square perimeter road, crossed at x = 500 by a 10 m street: stretches
    // [0, 494.5], [505.5, 2494.5] and, only because the road is closed, [2505.5, 4000],
    // which runs over the closing side. Its centre, station 3252.75, is (0, 747.25) on
    // the side drawn southwards.
    LotizacionRoadAxis perimeter =
        namedAxis("p", "Av. Perimetral",
                  {Vec3{0, 0, 0}, Vec3{1000, 0, 0}, Vec3{1000, 1000, 0}, Vec3{0, 1000, 0}}, 11);
    perimeter.auto_key = QStringLiteral("P");
    const LotizacionSession s = sessionWith(
        {perimeter, namedAxis("x", "Calle 1", {Vec3{500, -20, 0}, Vec3{500, 1020, 0}}, 10)});
    const QList<LotizacionStreetLabel> labels = labelsOf(lotizacionStreetNameLabels(s), "auto:P");
    ASSERT_EQ(labels.size(), 3);
    EXPECT_TRUE(labelIs(labels[0], {"Av. Perimetral", 1000, 500, 90, 2, "auto:P"}));
    EXPECT_TRUE(labelIs(labels[1], {"Av. Perimetral", 0, 747.25, 90, 2, "auto:P"}));
    EXPECT_TRUE(labelIs(labels[2], {"Av. Perimetral", 247.25, 0, 0, 2, "auto:P"}));
}

TEST(LotizacionStreetLabels, EachPieceShowsItsOwnName)
{
    // One street of two pieces with different names. The reference line (the longest
    // stretch) has the 8-character name, so the street needs 8 × 2 × 0.62 + 2 = 11.92 m:
    // the 15 m piece gets its label although its own name would need 21.84 m.
    const LotizacionSession s =
        sessionWith({namedAxis("a_u1", "Jr. Lima", {Vec3{0, 0, 0}, Vec3{600, 0, 0}}),
                     namedAxis("a_u2", "Jr. Cusco Grande", {Vec3{0, 500, 0}, Vec3{15, 500, 0}}),
                     namedAxis("b", "Lima", {Vec3{0, -400, 0}, Vec3{100, -400, 0}})});
    const QList<LotizacionStreetLabel> labels = lotizacionStreetNameLabels(s);
    ASSERT_EQ(labels.size(), 3);
    EXPECT_TRUE(labelIs(labels[0], {"Jr. Lima", 300, 0, 0, 2, "eje:a"}));
    EXPECT_TRUE(labelIs(labels[1], {"Jr. Cusco Grande", 7.5, 500, 0, 2, "eje:a"}));
    EXPECT_TRUE(labelIs(labels[2], {"Lima", 50, -400, 0, 2, "eje:b"}));
}

TEST(LotizacionStreetLabels, CurvedAxisLabelSitsOnTheArc)
{
    // A half circle from (0, 0) to (100, 0), counter-clockwise (bulge 1) through
    // (50, −50): the label sits at the arc's middle, on the circle within the chord
    // sagitta, running east.
    LotizacionRoadAxis a = namedAxis("a", "Lima", {Vec3{0, 0, 0}, Vec3{100, 0, 0}});
    a.bulges = {1.0, 0.0};
    const QList<LotizacionStreetLabel> labels = lotizacionStreetNameLabels(sessionWith({a}));
    ASSERT_EQ(labels.size(), 1);
    const Vec3 p = labels[0].position;
    EXPECT_NEAR(std::hypot(p.x - 50, p.y), 50, 0.05);
    EXPECT_NEAR(p.x, 50, 0.5);
    EXPECT_LT(p.y, -49.9);
    EXPECT_NEAR(labels[0].angle_deg, 0, 2.1);
}
