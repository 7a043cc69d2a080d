#include "lots/CalloutLeaderRecord.h"
#include "lots/tests/CalloutTestSupport.h"
#include "model/LotCentralCallout.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

using Velmo::LotCentralCallout;
using Velmo::Vertex;
using Style = LotCentralCallout::Style;
using Row = LotCentralCallout::Row;
using Plan = LotCentralCallout::Plan;

namespace
{

class CalloutPlan : public CalloutTest::GuiFixture
{
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Row row(const QString& text, double height)
{
    Row r;
    r.text = text;
    r.height = height;
    r.fontFamily = CalloutTest::testFamily();
    r.color = Qt::black;
    return r;
}

// One short row of height 1: its outline is narrower than 2, so the box is
// 2 + 1.4 = 3.4 wide and 1.3 + 1.4 = 2.7 tall whatever the font.
QList<Row> oneRow()
{
    return {row(QStringLiteral("A"), 1.0)};
}

QList<QPointF> rect(double x0, double y0, double x1, double y1)
{
    return {QPointF(x0, y0), QPointF(x1, y0), QPointF(x1, y1), QPointF(x0, y1)};
}

Vertex vtx(double x, double y, double bulge = 0.0)
{
    Vertex v;
    v.pos.x = x;
    v.pos.y = y;
    v.bulge = bulge;
    return v;
}

QList<Vertex> vertices(const QList<QPointF>& ring)
{
    QList<Vertex> out;
    for (const QPointF& p : ring)
        out.append(vtx(p.x(), p.y()));
    return out;
}

Plan plan(const QList<QPointF>& ring, const QList<Row>& rows, Style style = Style::Frame,
          double gap = 3.0, double arrow = 0.7, const LotCentralCallout::SegmentAnchor& anchor = {},
          double angle = 0.0, bool nearestSide = false)
{
    return LotCentralCallout::make(ring, rows, angle, QPointF(), gap, arrow, anchor, style,
                                   nearestSide);
}

QList<QPointF> leaderPoints(const Plan& p)
{
    return Velmo::CalloutLeaderRecord::vertices(p.leader);
}

::testing::AssertionResult near(const QPointF& actual, const QPointF& expected, double tol)
{
    const double d = std::hypot(actual.x() - expected.x(), actual.y() - expected.y());
    if (d <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x() << ", " << actual.y() << ") is " << d << " from (" << expected.x()
           << ", " << expected.y() << ")";
}

::testing::AssertionResult pointsNear(const QList<QPointF>& actual, const QList<QPointF>& expected,
                                      double tol)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
               << actual.size() << " points, expected " << expected.size();
    for (qsizetype i = 0; i < actual.size(); ++i)
        if (auto r = near(actual.at(i), expected.at(i), tol); !r)
            return r << " at point " << i;
    return ::testing::AssertionSuccess();
}

double boxWidth(const Plan& p)
{
    return std::hypot(p.box[1].x() - p.box[0].x(), p.box[1].y() - p.box[0].y());
}

double boxHeight(const Plan& p)
{
    return std::hypot(p.box[3].x() - p.box[0].x(), p.box[3].y() - p.box[0].y());
}

QList<QPointF> turned(const QList<QPointF>& ring, double degrees)
{
    const double r = degrees * M_PI / 180.0;
    QList<QPointF> out;
    for (const QPointF& p : ring)
        out.append(QPointF(p.x() * std::cos(r) - p.y() * std::sin(r),
                           p.x() * std::sin(r) + p.y() * std::cos(r)));
    return out;
}

double cross(const QPointF& a, const QPointF& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

double pointSegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double t = len2 > 0.0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + ab * t);
    return std::hypot(d.x(), d.y());
}

double segmentDistance(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d)
{
    const double d1 = cross(b - a, c - a);
    const double d2 = cross(b - a, d - a);
    const double d3 = cross(d - c, a - c);
    const double d4 = cross(d - c, b - c);
    if (((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)))
        return 0.0; // proper crossing
    return std::min({pointSegmentDistance(a, c, d), pointSegmentDistance(b, c, d),
                     pointSegmentDistance(c, a, b), pointSegmentDistance(d, a, b)});
}

// How far the box stays from the lot: 0 when it overlaps, crosses or touches it.
double clearance(const QList<QPointF>& box, const QList<QPointF>& ring)
{
    const QPolygonF lot(ring);
    const QPolygonF frame(box);
    for (const QPointF& p : box)
        if (lot.containsPoint(p, Qt::OddEvenFill))
            return 0.0;
    for (const QPointF& p : ring)
        if (frame.containsPoint(p, Qt::OddEvenFill))
            return 0.0;
    double best = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i < box.size(); ++i)
        for (qsizetype j = 0; j < ring.size(); ++j)
            best = std::min(best, segmentDistance(box.at(i), box.at((i + 1) % box.size()),
                                                  ring.at(j), ring.at((j + 1) % ring.size())));
    return best;
}

} // namespace

TEST_F(CalloutPlan, RowsAreSplitAtLineFeedsAndInvalidRowsDropped)
{
    struct Case {
        const char* name;
        QList<Row> rows;
        int planned;      // rows in the plan
        double boxHeight; // S + 1.4 F
    };
    const Case cases[] = {
        // F = 1, S = 2 × 1.3.
        {"two_lines_and_a_blank_row",
         {row(QStringLiteral("A\nB"), 1.0), row(QStringLiteral("   "), 2.0)},
         2,
         2.6 + 1.4},
        // The empty middle line keeps its slot: S = 3 × 1.3 × 1.
        {"empty_line_keeps_slot", {row(QStringLiteral("A\n\nB"), 1.0)}, 3, 3.9 + 1.4},
        // F = 2, S = 1.3 × (1 + 2).
        {"mixed_heights",
         {row(QStringLiteral("A"), 1.0), row(QStringLiteral("B"), 2.0)},
         2,
         3.9 + 2.8},
        {"bad_heights_dropped",
         {row(QStringLiteral("A"), 0.0), row(QStringLiteral("B"), -1.0),
          row(QStringLiteral("C"), kNaN), row(QStringLiteral("D"), 1.0)},
         1,
         1.3 + 1.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Plan p = plan(rect(0, 0, 10, 10), c.rows);
        ASSERT_EQ(p.rows.size(), c.planned);
        ASSERT_EQ(p.box.size(), 4);
        EXPECT_NEAR(boxHeight(p), c.boxHeight, 1e-9);
        for (const Row& r : p.rows)
            EXPECT_FALSE(r.text.contains(QLatin1Char('\n')));
    }
}

TEST_F(CalloutPlan, NothingToPlanGivesAnEmptyPlan)
{
    struct Case {
        const char* name;
        QList<QPointF> ring;
        QList<Row> rows;
        double angle;
    };
    const Case cases[] = {
        {"every_row_dropped",
         rect(0, 0, 10, 10),
         {row(QStringLiteral("A"), 0.0), row(QStringLiteral("B"), kNaN), row(QString(), 1.0)},
         0.0},
        {"ring_of_two_points", {QPointF(0, 0), QPointF(10, 0)}, oneRow(), 0.0},
        {"empty_ring", {}, oneRow(), 0.0},
        {"angle_not_finite", rect(0, 0, 10, 10), oneRow(), kNaN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Plan p = LotCentralCallout::make(c.ring, c.rows, c.angle, QPointF(), 3, 0.7, {},
                                               Style::Leader, false);
        EXPECT_TRUE(p.rows.isEmpty());
        EXPECT_TRUE(p.box.isEmpty());
        EXPECT_TRUE(p.leader.isEmpty());
        EXPECT_EQ(p.style, Style::Leader);
    }
}

TEST_F(CalloutPlan, PlacementByShape)
{
    // Hand-computed placements with F = 1, g = 3, box 3.4 × 2.7 and the leader
    // [anchor, elbow, start].
    struct Case {
        const char* name;
        QList<QPointF> ring;
        QPointF lowerLeft;
        QList<QPointF> leader;
    };
    const Case cases[] = {
        // Compact: box g beyond the upper right corner, leader out of its left side,
        // 0.6 g long, then to the nearest boundary point (the corner).
        {"square_compact",
         rect(0, 0, 10, 10),
         QPointF(13.0, 13.0),
         {QPointF(10, 10), QPointF(11.2, 14.35), QPointF(13.0, 14.35)}},
        // Elongated along x with no vertex in the middle band: the box stands g above
        // the top side (not above the centre line, which would put it across the lot),
        // the leader runs straight down from its bottom side to that side.
        {"long_rectangle",
         rect(0, 0, 100, 10),
         QPointF(48.3, 13.0),
         {QPointF(50, 10), QPointF(50, 11.2), QPointF(50, 13.0)}},
        // Concave U: the notch corners lie in the middle band and lift the box to
        // 4 above the mean y 6, i.e. g above the arms; the arrow lands in the notch.
        {"concave_u",
         {QPointF(0, 0), QPointF(100, 0), QPointF(100, 10), QPointF(60, 10), QPointF(60, 4),
          QPointF(40, 4), QPointF(40, 10), QPointF(0, 10)},
         QPointF(48.3, 13.0),
         {QPointF(50, 4), QPointF(50, 11.2), QPointF(50, 13.0)}},
        // Very thin: elongated, the box stands g above the top side.
        {"very_thin",
         rect(0, 0, 100, 0.01),
         QPointF(48.3, 3.01),
         {QPointF(50, 0.01), QPointF(50, 1.21), QPointF(50, 3.01)}},
        // Very small against its text: compact, box beyond the corner.
        {"very_small",
         rect(0, 0, 0.1, 0.1),
         QPointF(3.1, 3.1),
         {QPointF(0.1, 0.1), QPointF(1.3, 4.45), QPointF(3.1, 4.45)}},
        // All points on one line: elongated along it; the middle point lies in the band.
        {"collinear",
         {QPointF(0, 0), QPointF(10, 0), QPointF(20, 0)},
         QPointF(8.3, 3.0),
         {QPointF(10, 0), QPointF(10, 1.2), QPointF(10, 3.0)}},
        // All points coincide: compact.
        {"coincident",
         {QPointF(5, 5), QPointF(5, 5), QPointF(5, 5)},
         QPointF(8, 8),
         {QPointF(5, 5), QPointF(6.2, 9.35), QPointF(8, 9.35)}},
        // Elongated along y (a tall strip): u is turned to point down the axis' x >= 0
        // side, v = (1, 0) after the sign rule, so the box stands g right of the strip.
        {"tall_strip",
         rect(0, 0, 10, 100),
         QPointF(13.0, 48.65),
         {QPointF(10, 50), QPointF(11.2, 50), QPointF(13.0, 50)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Plan p = plan(c.ring, oneRow());
        ASSERT_EQ(p.box.size(), 4);
        EXPECT_TRUE(near(p.box[0], c.lowerLeft, 1e-9));
        EXPECT_NEAR(boxWidth(p), 3.4, 1e-9);
        EXPECT_NEAR(boxHeight(p), 2.7, 1e-9);
        EXPECT_TRUE(pointsNear(leaderPoints(p), c.leader, 1e-9));
        EXPECT_NEAR(p.leader.value(QLatin1String("arrow_size")).toDouble(), 0.7, 1e-12);
        // The one row sits in the middle of the box.
        EXPECT_TRUE(near(p.rows[0].position, (p.box[0] + p.box[2]) / 2.0, 1e-9));
    }
}

TEST_F(CalloutPlan, ElongatedLotKeepsItsBoxOutside)
{
    // F = 1, g = 3, box 3.4 × 2.7. Lots thicker than the gap whose middle band holds no
    // vertex: the box must stand outside the lot, g clear of it, and the leader must run
    // from the boundary out to the box without turning back on itself.
    struct Case {
        const char* name;
        QList<QPointF> ring;
        double angle;
        double minimumClearance;
        std::optional<QPointF> lowerLeft; // hand-computed where the frame is simple
    };
    const Case cases[] = {
        {"rectangle_100_by_10", rect(0, 0, 100, 10), 0.0, 3.0, QPointF(48.3, 13.0)},
        // Turned by 30°, planned upright: the box's corner nearest to the lot is g from
        // the top side.
        {"rectangle_turned_30", turned(rect(0, 0, 100, 10), 30.0), 0.0, 3.0, std::nullopt},
        // Turned by 30° and planned at 30°: the upright plan, turned.
        {"rectangle_turned_30_planned_at_30", turned(rect(0, 0, 100, 10), 30.0), 30.0, 3.0,
         turned({QPointF(48.3, 13.0)}, 30.0).first()},
        {"rectangle_turned_120", turned(rect(0, 0, 100, 10), 120.0), 0.0, 3.0, std::nullopt},
        // Thin trapezoid, 12 thick at the left end, 6 at the right: its axis tilts and its
        // top side slopes under the box.
        {"thin_trapezoid",
         {QPointF(0, 0), QPointF(100, 0), QPointF(100, 6), QPointF(0, 12)},
         0.0,
         3.0,
         std::nullopt},
        {"trapezoid_narrowing_upwards",
         {QPointF(0, 0), QPointF(100, 0), QPointF(90, 8), QPointF(10, 8)},
         0.0,
         3.0,
         std::nullopt},
        // A vertex in the middle band keeps the band rule: the notch bottom (50, 10) sets
        // the box g above it although the sides rise to 14 at the ends (centroid y 7.6,
        // e = 2.4, C = (50, 7.6 + 3 + 2.4 + 1.35)). The sides still stay below the box.
        {"vertex_in_middle_band",
         {QPointF(0, 0), QPointF(100, 0), QPointF(100, 14), QPointF(50, 10), QPointF(0, 14)},
         0.0,
         2.8,
         QPointF(48.3, 13.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Plan p = plan(c.ring, oneRow(), Style::Frame, 3.0, 0.7, {}, c.angle);
        ASSERT_EQ(p.box.size(), 4);
        if (c.lowerLeft) {
            EXPECT_TRUE(near(p.box[0], *c.lowerLeft, 1e-9));
        }
        EXPECT_GE(clearance(p.box, c.ring), c.minimumClearance - 1e-9);

        const QList<QPointF> leader = leaderPoints(p);
        ASSERT_EQ(leader.size(), 3);
        // The arrow lands on the boundary, the bend lies outside the lot, and both legs
        // head the same way (a fold-back has them opposed).
        EXPECT_TRUE(
            near(LotCentralCallout::nearestBoundaryPoint(c.ring, leader[0]), leader[0], 1e-9));
        EXPECT_FALSE(QPolygonF(c.ring).containsPoint(leader[1], Qt::OddEvenFill));
        const QPointF out = leader[1] - leader[0];
        const QPointF up = leader[2] - leader[1];
        EXPECT_GT(std::hypot(out.x(), out.y()), 1e-9);
        EXPECT_GT(QPointF::dotProduct(out, up), 0.0)
            << "legs (" << out.x() << ", " << out.y() << ") and (" << up.x() << ", " << up.y()
            << ")";
        // The leader's last point lies on the box.
        EXPECT_TRUE(
            near(LotCentralCallout::nearestBoundaryPoint(p.box, leader[2]), leader[2], 1e-9));
    }
}

TEST_F(CalloutPlan, RowsStackTopDownInTheirSlots)
{
    const Plan p = plan(rect(0, 0, 10, 10),
                        {row(QStringLiteral("LOTE 1"), 2.0), row(QStringLiteral("A\nB"), 1.0)});
    ASSERT_EQ(p.rows.size(), 3);
    // F = 2, S = 2.6 + 1.3 + 1.3 = 5.2, bh = 8.0; C = (10 + 6 + bw/2, 10 + 6 + 4).
    const double cx = (p.box[0].x() + p.box[1].x()) / 2.0;
    EXPECT_NEAR(p.box[0].y(), 16.0, 1e-9);
    EXPECT_NEAR(boxHeight(p), 8.0, 1e-9);
    const double top = 20.0 + 2.6;
    EXPECT_TRUE(near(p.rows[0].position, QPointF(cx, top - 1.3), 1e-9));
    EXPECT_TRUE(near(p.rows[1].position, QPointF(cx, top - 2.6 - 0.65), 1e-9));
    EXPECT_TRUE(near(p.rows[2].position, QPointF(cx, top - 2.6 - 1.3 - 0.65), 1e-9));
}

TEST_F(CalloutPlan, GapAndArrowFactorsAreClamped)
{
    struct Case {
        const char* name;
        double gapFactor;
        double arrowFactor;
        double gap;   // box distance beyond the square's corner, F = 1
        double arrow; // arrow size
    };
    const Case cases[] = {
        {"zero", 0.0, 0.0, 3.0, 0.7},    {"negative", -2.0, -1.0, 3.0, 0.7},
        {"nan", kNaN, kNaN, 3.0, 0.7},   {"large", 100.0, 20.0, 50.0, 10.0},
        {"small", 0.1, 0.01, 0.2, 0.05}, {"in_range", 1.5, 1.2, 1.5, 1.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Plan p = plan(rect(0, 0, 10, 10), oneRow(), Style::Frame, c.gapFactor, c.arrowFactor);
        ASSERT_EQ(p.box.size(), 4);
        EXPECT_TRUE(near(p.box[0], QPointF(10 + c.gap, 10 + c.gap), 1e-9));
        EXPECT_NEAR(p.leader.value(QLatin1String("arrow_size")).toDouble(), c.arrow, 1e-12);
        EXPECT_NEAR(p.leader.value(QLatin1String("text_height")).toDouble(), 2.5 * c.arrow, 1e-12);
    }
}

TEST_F(CalloutPlan, OffsetAndAngleMoveTheWholeCallout)
{
    const Plan base = plan(rect(0, 0, 10, 10), oneRow());
    const Plan moved = LotCentralCallout::make(rect(0, 0, 10, 10), oneRow(), 0.0, QPointF(5, -2), 3,
                                               0.7, {}, Style::Frame, false);
    EXPECT_TRUE(near(moved.box[0], base.box[0] + QPointF(5, -2), 1e-9));

    // The square turned by 90° about its first point, planned at 90°, is the plan of the
    // upright square turned the same way.
    auto turn = [](const QPointF& p) { return QPointF(-p.y(), p.x()); };
    QList<QPointF> ring;
    for (const QPointF& p : rect(0, 0, 10, 10))
        ring.append(turn(p));
    const Plan turned = plan(ring, oneRow(), Style::Frame, 3, 0.7, {}, 90.0);
    ASSERT_EQ(turned.box.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(near(turned.box[i], turn(base.box[i]), 1e-9)) << i;
    EXPECT_TRUE(near(turned.rows[0].position, turn(base.rows[0].position), 1e-9));
    QList<QPointF> expectedLeader;
    for (const QPointF& p : leaderPoints(base))
        expectedLeader.append(turn(p));
    EXPECT_TRUE(pointsNear(leaderPoints(turned), expectedLeader, 1e-9));
    EXPECT_EQ(turned.angle, 90.0);
}

TEST_F(CalloutPlan, LeaderStyleUnderlineAndTies)
{
    // Long rectangle: C = (50, 14.35), underline y = 14.35 - 0.65 - 0.3 = 13.4, half
    // length max(1.7 - 0.49, 1) = 1.21; both ends are 3.4 above the top edge: the right
    // end is the elbow.
    const Plan p = plan(rect(0, 0, 100, 10), oneRow(), Style::Leader);
    EXPECT_TRUE(pointsNear(leaderPoints(p),
                           {QPointF(51.21, 10), QPointF(51.21, 13.4), QPointF(48.79, 13.4)}, 1e-9));

    // Lot nearer the left end: the left end is the elbow.
    const Plan left =
        plan({QPointF(0, 0), QPointF(100, 0), QPointF(100, 10), QPointF(49, 10), QPointF(0, 10.5)},
             oneRow(), Style::Leader);
    const QList<QPointF> pts = leaderPoints(left);
    ASSERT_EQ(pts.size(), 3);
    EXPECT_LT(pts[1].x(), pts[2].x());

    // rerouteLeader: the underline end nearer the reference is the near end. Box x
    // 48.3 .. 51.7, y 13 .. 15.7, k = 0.7: ends (48.51, 13.28) and (51.49, 13.28).
    Plan r = p;
    const QList<QPointF> v = LotCentralCallout::rerouteLeader(r, QPointF(45, 10), std::nullopt);
    EXPECT_TRUE(
        pointsNear(v, {QPointF(45, 10), QPointF(48.51, 13.28), QPointF(51.49, 13.28)}, 1e-9));
    EXPECT_TRUE(pointsNear(leaderPoints(r), v, 1e-9));
    const QList<QPointF> withElbow =
        LotCentralCallout::rerouteLeader(r, QPointF(60, 10), QPointF(53, 6));
    EXPECT_TRUE(pointsNear(
        withElbow, {QPointF(60, 10), QPointF(53, 6), QPointF(51.49, 13.28), QPointF(48.51, 13.28)},
        1e-9));

    // Equally near ends: the left one. A box at (0, 0)-(4, 3) keeps the two distances
    // exactly equal in floating point: ends (0.21, 0.28) and (3.79, 0.28), reference
    // (2, -5) midway.
    Plan tie;
    tie.style = Style::Leader;
    tie.rows = oneRow();
    tie.box = rect(0, 0, 4, 3);
    const QList<QPointF> tied = LotCentralCallout::rerouteLeader(tie, QPointF(2, -5), std::nullopt);
    EXPECT_TRUE(pointsNear(tied, {QPointF(2, -5), QPointF(0.21, 0.28), QPointF(3.79, 0.28)}, 1e-9));
}

TEST_F(CalloutPlan, NearestSideSwitchChoosesTheClosestBoxSide)
{
    // Compact square, box at (13, 13)-(16.4, 15.7). Side midpoints: left (13, 14.35) is
    // 5.18 from the corner (10, 10), bottom (14.7, 13) is 5.58: the left side wins.
    const Plan p = plan(rect(0, 0, 10, 10), oneRow(), Style::Frame, 3, 0.7, {}, 0.0, true);
    EXPECT_TRUE(pointsNear(leaderPoints(p),
                           {QPointF(10, 10), QPointF(11.2, 14.35), QPointF(13, 14.35)}, 1e-9));
    // A wide, flat lot under the box: the bottom midpoint is the nearest.
    const QList<QPointF> flat = rect(0, 0, 10, 10);
    const Plan moved = LotCentralCallout::make(flat, oneRow(), 0.0, QPointF(-3, 0), 3, 0.7, {},
                                               Style::Frame, true);
    // Box (10, 13)-(13.4, 15.7): bottom midpoint (11.7, 13) is 3 from the top edge.
    EXPECT_TRUE(pointsNear(leaderPoints(moved),
                           {QPointF(10, 10), QPointF(11.7, 11.2), QPointF(11.7, 13)}, 1e-9));
}

TEST_F(CalloutPlan, AnchorSegmentPlacesTheArrow)
{
    const QList<Vertex> square = vertices(rect(0, 0, 10, 10));
    struct Case {
        const char* name;
        int segment;
        double clearance;
        std::optional<double> t;
        QPointF tip;
    };
    // Elbow (11.2, 14.35) for every case.
    const Case cases[] = {
        {"t_beyond_end_clamped", 0, 0.0, 1.7, QPointF(10, 0)},
        {"t_negative_clamped", 1, 0.0, -0.5, QPointF(10, 0)},
        {"t_nan_ignored_midpoint", 0, 0.0, kNaN, QPointF(5, 0)},
        {"midpoint_without_clearance", 2, 0.0, std::nullopt, QPointF(5, 10)},
        {"clearance_beside_label", 1, 1.0, std::nullopt, QPointF(10, 6)},
        {"large_clearance_nearer_end", 0, 4.5, std::nullopt, QPointF(10, 0)},
        {"large_clearance_other_side", 3, 5.0, std::nullopt, QPointF(0, 10)},
        {"segment_out_of_range", 4, 0.0, 0.25, QPointF(10, 10)},
        {"segment_negative", -1, 0.0, 0.25, QPointF(10, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LotCentralCallout::SegmentAnchor anchor;
        anchor.vertices = &square;
        anchor.segment = c.segment;
        anchor.clearance = c.clearance;
        anchor.t = c.t;
        const Plan p = plan(rect(0, 0, 10, 10), oneRow(), Style::Frame, 3, 0.7, anchor);
        const QList<QPointF> pts = leaderPoints(p);
        ASSERT_EQ(pts.size(), 3);
        EXPECT_TRUE(near(pts[0], c.tip, 1e-9));
    }
    // A one-vertex ring and a null ring fall back to the nearest boundary point.
    const QList<Vertex> single{vtx(3, 3)};
    LotCentralCallout::SegmentAnchor lone{&single, 0, 0.0, 0.5};
    EXPECT_TRUE(
        near(leaderPoints(plan(rect(0, 0, 10, 10), oneRow(), Style::Frame, 3, 0.7, lone))[0],
             QPointF(10, 10), 1e-9));
}

TEST_F(CalloutPlan, AnchorOnAnArcFollowsTheArc)
{
    // Square whose top side bulges outwards as a semicircle (bulge 1 from (10, 10) to
    // (0, 10), counter-clockwise): its midpoint is (5, 15).
    QList<Vertex> ring = vertices(rect(0, 0, 10, 10));
    ring[2].bulge = 1.0;
    LotCentralCallout::SegmentAnchor anchor{&ring, 2, 0.0, std::nullopt};
    const Plan p =
        plan(LotCentralCallout::sampleBoundary(ring), oneRow(), Style::Frame, 3, 0.7, anchor);
    EXPECT_TRUE(near(leaderPoints(p)[0], QPointF(5, 15), 1e-9));
}

TEST(CalloutGeometry, SampleBoundaryDensifiesArcs)
{
    struct Case {
        const char* name;
        double bulge;
        int interior; // points added on the arc
    };
    const Case cases[] = {
        {"straight", 0.0, 0},    {"below_straight_threshold", 1e-11, 0},
        {"semicircle", 1.0, 63}, {"semicircle_clockwise", -1.0, 63},
        {"tiny_arc", 0.001, 7},  {"three_quarter_turn", std::tan(3.0 * M_PI / 8.0), 95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Vertex> ring{vtx(0, 0, c.bulge), vtx(2, 0), vtx(1, -5)};
        const QList<QPointF> s = LotCentralCallout::sampleBoundary(ring);
        ASSERT_EQ(s.size(), 3 + c.interior);
        EXPECT_EQ(s.first(), QPointF(0, 0));
        EXPECT_EQ(s.at(1 + c.interior), QPointF(2, 0));
        EXPECT_EQ(s.last(), QPointF(1, -5));
        if (c.interior > 0) {
            // Every interior point lies on the circle through the chord ends.
            const double sweep = 4.0 * std::atan(c.bulge);
            const double radius = 1.0 / std::abs(std::sin(sweep / 2.0));
            const double offset = std::sqrt(radius * radius - 1.0) * (c.bulge > 0 ? 1 : -1) *
                                  (std::abs(c.bulge) > 1 ? -1 : 1);
            const QPointF centre(1.0, offset);
            for (int j = 1; j <= c.interior; ++j)
                EXPECT_NEAR(std::hypot(s[j].x() - centre.x(), s[j].y() - centre.y()), radius, 1e-9);
        }
    }
    // The semicircle with bulge 1 runs counter-clockwise below the chord: its middle
    // sample is (1, -1).
    const QList<QPointF> semi = LotCentralCallout::sampleBoundary({vtx(0, 0, 1.0), vtx(2, 0)});
    EXPECT_TRUE(near(semi.at(32), QPointF(1, -1), 1e-12));
    // The closing segment is sampled too, and nothing is repeated at the end.
    const QList<QPointF> closing =
        LotCentralCallout::sampleBoundary({vtx(0, 0), vtx(2, 0), vtx(2, 2, 1.0)});
    EXPECT_EQ(closing.size(), 3 + 63);
    EXPECT_NE(closing.last(), closing.first());
}

TEST(CalloutGeometry, SegmentPointAt)
{
    const QList<Vertex> ring{vtx(0, 0, 1.0), vtx(2, 0), vtx(2, 2)};
    struct Case {
        const char* name;
        int segment;
        double t;
        std::optional<QPointF> expected;
    };
    const Case cases[] = {
        {"arc_middle", 0, 0.5, QPointF(1, -1)},
        {"arc_start", 0, 0.0, QPointF(0, 0)},
        {"arc_quarter", 0, 0.25, QPointF(1 - std::sqrt(0.5), -std::sqrt(0.5))},
        {"straight_middle", 1, 0.5, QPointF(2, 1)},
        {"closing_segment", 2, 0.25, QPointF(1.5, 1.5)},
        {"clamped_high", 1, 3.0, QPointF(2, 2)},
        {"index_out_of_range", 3, 0.5, std::nullopt},
        {"negative_index", -1, 0.5, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = LotCentralCallout::segmentPointAt(ring, c.segment, c.t);
        ASSERT_EQ(p.has_value(), c.expected.has_value());
        if (p) {
            EXPECT_TRUE(near(*p, *c.expected, 1e-12));
        }
    }
    EXPECT_FALSE(LotCentralCallout::segmentPointAt({vtx(1, 1)}, 0, 0.5).has_value());
}

TEST(CalloutGeometry, NearestBoundaryPoint)
{
    struct Case {
        const char* name;
        QList<QPointF> ring;
        QPointF point;
        QPointF expected;
    };
    const Case cases[] = {
        {"empty_ring_returns_point", {}, QPointF(3, 4), QPointF(3, 4)},
        {"coincident_points",
         {QPointF(2, 2), QPointF(2, 2), QPointF(2, 2)},
         QPointF(9, 9),
         QPointF(2, 2)},
        {"projection_on_side", rect(0, 0, 10, 10), QPointF(4, -3), QPointF(4, 0)},
        {"closing_side", rect(0, 0, 10, 10), QPointF(-2, 6), QPointF(0, 6)},
        {"corner", rect(0, 0, 10, 10), QPointF(12, 13), QPointF(10, 10)},
        // Equidistant from the bottom and left sides: the first side wins.
        {"tie_first_wins", rect(0, 0, 10, 10), QPointF(1, 1), QPointF(1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(
            near(LotCentralCallout::nearestBoundaryPoint(c.ring, c.point), c.expected, 1e-12));
    }
}

TEST_F(CalloutPlan, MakeInlineCentresTheBox)
{
    const Plan p = LotCentralCallout::makeInline(
        QPointF(100, 200), {row(QStringLiteral("A\nB"), 1.0)}, 90.0, Style::Leader);
    ASSERT_EQ(p.box.size(), 4);
    // bw = 3.4, bh = 4.0, turned by 90°: local (x, y) -> (100 - y, 200 + x).
    EXPECT_TRUE(pointsNear(
        p.box, {QPointF(102, 198.3), QPointF(102, 201.7), QPointF(98, 201.7), QPointF(98, 198.3)},
        1e-9));
    ASSERT_EQ(p.rows.size(), 2);
    EXPECT_TRUE(near(p.rows[0].position, QPointF(99.35, 200), 1e-9));
    EXPECT_TRUE(near(p.rows[1].position, QPointF(100.65, 200), 1e-9));
    EXPECT_TRUE(p.leader.isEmpty());
    EXPECT_EQ(p.style, Style::Leader);

    const Plan bad = LotCentralCallout::makeInline(QPointF(kNaN, 0), oneRow(), 0.0, Style::Frame);
    EXPECT_TRUE(bad.box.isEmpty());
    EXPECT_TRUE(bad.rows.isEmpty());
}

TEST_F(CalloutPlan, RerouteFrameLeader)
{
    Plan p = plan(rect(0, 0, 10, 10), oneRow(), Style::Frame, 3.0, 1.0);
    // Box (13, 13)-(16.4, 15.7), k = 0.7.
    struct Case {
        const char* name;
        QPointF anchor;
        std::optional<QPointF> elbow;
        QList<QPointF> expected;
    };
    const Case cases[] = {
        // Reference left of the box at mid height: left side at y 14, elbow k outwards.
        {"left_side",
         QPointF(5, 14),
         std::nullopt,
         {QPointF(5, 14), QPointF(12.3, 14), QPointF(13, 14)}},
        // Below the box: bottom side at the clamped x.
        {"bottom_side",
         QPointF(15, 0),
         std::nullopt,
         {QPointF(15, 0), QPointF(15, 12.3), QPointF(15, 13)}},
        // A given elbow is the reference and is kept.
        {"given_elbow",
         QPointF(0, 0),
         QPointF(20, 14),
         {QPointF(0, 0), QPointF(20, 14), QPointF(16.4, 14)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QPointF> v = LotCentralCallout::rerouteLeader(p, c.anchor, c.elbow);
        EXPECT_TRUE(pointsNear(v, c.expected, 1e-9));
        EXPECT_TRUE(pointsNear(leaderPoints(p), c.expected, 1e-9));
        EXPECT_NEAR(p.leader.value(QLatin1String("arrow_size")).toDouble(), 1.0, 1e-12);
    }

    // A plan with nothing to draw keeps its leader and returns its vertices.
    Plan empty = p;
    empty.box.clear();
    const QJsonObject before = empty.leader;
    const QList<QPointF> kept =
        LotCentralCallout::rerouteLeader(empty, QPointF(99, 99), std::nullopt);
    EXPECT_EQ(empty.leader, before);
    EXPECT_TRUE(pointsNear(kept, leaderPoints(p), 0.0));
}
