// The directrix planner judges candidates as exact shapes; the path-based planner it
// replaced (kept under lots/tests/Reference*) judged them with QPainterPath booleans.
// Both plan the same few hundred lots here, one after the other with a shared list of
// reserved paths, and must choose the same leaders: the same lane, anchor, elbow,
// dogleg and leader length for every label, the same kept shapes and reserved paths.

#include "lots/DistanceDirectrices.h"

#include "lots/tests/LeaderTestSupport.h"
#include "lots/tests/ReferenceDirectrices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <random>

using namespace Velmo;

namespace
{

struct SampleLot {
    QList<QPointF> ring;
    QPainterPath path;
    QList<DirectrixSegmentInput> sides;
    QPointF interior;
};

struct Scenario {
    const char* name;
    DirectrixEngineConfig config; // interiorPoint set per lot
    QList<QPainterPath> obstacles;
    QList<SampleLot> lots;
};

QString lengthText(double length)
{
    return QString::number(length, 'f', 2);
}

// Every side of the ring shorter than `shortSide` wants a directrix, anchored half way.
SampleLot polygonLot(const QList<QPointF>& ring, const QPointF& interior, double shortSide)
{
    SampleLot lot;
    lot.ring = ring;
    lot.path = LeaderTest::polygonPath(ring);
    lot.interior = interior;
    for (qsizetype i = 0; i < ring.size(); ++i) {
        const QPointF a = ring[i];
        const QPointF b = ring[(i + 1) % ring.size()];
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (length >= shortSide)
            continue;
        DirectrixSegmentInput s;
        s.segmentIndex = int(i);
        s.start = a;
        s.end = b;
        s.anchor = (a + b) / 2;
        s.length = length;
        s.text = lengthText(length);
        lot.sides << s;
    }
    return lot;
}

DirectrixEngineConfig config(double h, double ll, int lanes)
{
    DirectrixEngineConfig c;
    c.textHeight = h;
    c.leaderLength = ll;
    c.laneCount = lanes;
    return c;
}

// Rows of lots sharing their side boundaries, with chamfered front corners and a jog in
// the back: widths, depths, chamfers and jogs vary from lot to lot.
QList<SampleLot> crowdedRows(std::mt19937& rng, int rows, int perRow, const QPointF& origin)
{
    std::uniform_real_distribution<double> width(5.0, 11.0);
    std::uniform_real_distribution<double> depth(12.0, 20.0);
    std::uniform_real_distribution<double> chamfer(0.6, 1.6);
    std::uniform_real_distribution<double> jog(0.5, 1.4);
    std::uniform_int_distribution<int> shape(0, 3);
    QList<SampleLot> lots;
    for (int row = 0; row < rows; ++row) {
        const double d = depth(rng);
        double x = origin.x();
        const double y = origin.y() + row * 26.0;
        for (int col = 0; col < perRow; ++col) {
            const double w = width(rng);
            const double c = chamfer(rng);
            QList<QPointF> ring;
            const int kind = shape(rng);
            // Front (y) side, chamfered at one or both corners.
            if (kind != 1)
                ring << QPointF(x + c, y) << QPointF(x + w - c, y) << QPointF(x + w, y + c);
            else
                ring << QPointF(x, y) << QPointF(x + w - c, y) << QPointF(x + w, y + c);
            ring << QPointF(x + w, y + d);
            if (kind >= 2) {
                // A jog in the back side.
                const double j = jog(rng);
                const double mid = x + w / 2;
                ring << QPointF(mid + 0.6, y + d) << QPointF(mid + 0.6, y + d - j)
                     << QPointF(mid - 0.6, y + d - j) << QPointF(mid - 0.6, y + d);
            }
            ring << QPointF(x, y + d);
            if (kind != 1)
                ring << QPointF(x, y + c);
            lots << polygonLot(ring, QPointF(x + w / 2, y + d / 2), 2.0);
            x += w;
        }
    }
    return lots;
}

// L-shaped and notched lots: short sides inside the concave corners.
QList<SampleLot> concaveLots(std::mt19937& rng, int count, const QPointF& origin)
{
    std::uniform_real_distribution<double> size(9.0, 16.0);
    std::uniform_real_distribution<double> notch(0.7, 1.8);
    QList<SampleLot> lots;
    for (int i = 0; i < count; ++i) {
        const double s = size(rng);
        const double n = notch(rng);
        const double x = origin.x() + (i % 8) * 20.0;
        const double y = origin.y() + (i / 8) * 20.0;
        QList<QPointF> ring;
        if (i % 2 == 0) {
            // L shape with a short step.
            ring = {{x, y},
                    {x + s, y},
                    {x + s, y + s / 2},
                    {x + s / 2 + n, y + s / 2},
                    {x + s / 2 + n, y + s / 2 + n},
                    {x + s / 2, y + s / 2 + n},
                    {x + s / 2, y + s},
                    {x, y + s}};
            lots << polygonLot(ring, QPointF(x + s / 4, y + s / 4), 2.0);
        } else {
            // A square with a narrow notch cut into its right side.
            ring = {{x, y},
                    {x + s, y},
                    {x + s, y + s / 2 - n / 2},
                    {x + s - 2 * n, y + s / 2 - n / 2},
                    {x + s - 2 * n, y + s / 2 + n / 2},
                    {x + s, y + s / 2 + n / 2},
                    {x + s, y + s},
                    {x, y + s}};
            lots << polygonLot(ring, QPointF(x + s / 4, y + s / 2), 2.0);
        }
    }
    return lots;
}

// Lots whose back is a circular arc (cubic curves in the path, a point ring for the
// dogleg chooser); their short sides are the chamfers and short pieces of the arc.
QList<SampleLot> arcBackedLots(std::mt19937& rng, int count, const QPointF& origin)
{
    std::uniform_real_distribution<double> width(8.0, 12.0);
    std::uniform_real_distribution<double> bulge(1.0, 4.0);
    QList<SampleLot> lots;
    for (int i = 0; i < count; ++i) {
        const double w = width(rng);
        const double b = bulge(rng);
        const double x = origin.x() + (i % 10) * 14.0;
        const double y = origin.y() + (i / 10) * 28.0;
        const double depth = 14.0;
        // Arc through (x, y + depth), (x + w/2, y + depth + b), (x + w, y + depth).
        const double radius = (w * w / 4 + b * b) / (2 * b);
        const QPointF centre(x + w / 2, y + depth + b - radius);
        const double half = std::asin((w / 2) / radius);
        QPainterPath path;
        QList<QPointF> ring{{x + 1.2, y}, {x + w - 1.2, y}, {x + w, y + 1.2}, {x + w, y + depth}};
        path.moveTo(ring[0]);
        path.lineTo(ring[1]);
        path.lineTo(ring[2]);
        path.lineTo(ring[3]);
        const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        // Qt's angles run counter-clockwise with y up; here y grows downwards on paper
        // but the arc is only a shape: from the right end to the left end through the
        // bulge.
        const double startDeg = -(90.0 - half * 180.0 / M_PI);
        path.arcTo(circle, startDeg, -2.0 * half * 180.0 / M_PI);
        path.lineTo(x, y + 1.2);
        path.closeSubpath();
        const int pieces = 6;
        QList<DirectrixSegmentInput> arcSides;
        for (int k = 1; k < pieces; ++k) {
            const double a = M_PI / 2 - half + 2 * half * k / pieces;
            ring << centre + QPointF(radius * std::cos(a), radius * std::sin(a));
        }
        ring << QPointF(x, y + depth) << QPointF(x, y + 1.2);
        SampleLot lot = polygonLot(ring, QPointF(x + w / 2, y + depth / 2), 2.0);
        lot.path = path;
        lots << lot;
    }
    return lots;
}

// Screen-plane lots (pixels, y down): regular polygons whose every side is short.
QList<SampleLot> polygonBlobs(int count, const QPointF& origin, double radius, int sides)
{
    QList<SampleLot> lots;
    for (int i = 0; i < count; ++i) {
        const QPointF centre = origin + QPointF((i % 6) * 3.2 * radius, (i / 6) * 3.2 * radius);
        const QList<QPointF> ring = LeaderTest::regularRing(centre, radius, sides, 0.1 * i);
        lots << polygonLot(ring, centre, 1e9);
    }
    return lots;
}

QPainterPath circlePath(const QPointF& centre, double radius)
{
    QPainterPath p;
    p.addEllipse(centre, radius, radius);
    return p;
}

QList<Scenario> scenarios()
{
    std::mt19937 rng(20240611);
    QList<Scenario> out;
    out << Scenario{
        "crowded_rows_world_units", config(0.5, 2.0, 41), {}, crowdedRows(rng, 4, 25, {0, 0})};
    out << Scenario{"crowded_rows_with_street_names",
                    config(0.5, 2.0, 41),
                    {LeaderTest::rectPath({10, -5, 30, 1.2}), circlePath({60, -3}, 1.5),
                     LeaderTest::rectPath({0, 21.5, 50, 1.0})},
                    crowdedRows(rng, 2, 20, {0, 0})};
    out << Scenario{
        "crowded_rows_few_lanes", config(0.5, 3.0, 7), {}, crowdedRows(rng, 2, 15, {0, 0})};
    out << Scenario{"crowded_rows_utm_coordinates",
                    config(0.5, 2.0, 41),
                    {},
                    crowdedRows(rng, 2, 15, {512345.25, 8654321.5})};
    out << Scenario{"concave_lots", config(0.4, 2.0, 41), {}, concaveLots(rng, 48, {0, 0})};
    out << Scenario{"arc_backed_lots", config(0.5, 2.0, 41), {}, arcBackedLots(rng, 30, {0, 0})};
    out << Scenario{"screen_blobs_in_pixels",
                    config(12.0, 2.0, 41),
                    {LeaderTest::rectPath({-40, -60, 300, 20})},
                    polygonBlobs(12, {0, 0}, 40.0, 14)};
    out << Scenario{"one_lane", config(0.5, 2.0, 1), {}, crowdedRows(rng, 1, 15, {0, 0})};
    out << Scenario{"no_lanes", config(0.5, 2.0, 0), {}, crowdedRows(rng, 1, 15, {0, 0})};
    return out;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameBits(const QPointF& a, const QPointF& b)
{
    return sameBits(a.x(), b.x()) && sameBits(a.y(), b.y());
}

bool sameBits(const QRectF& a, const QRectF& b)
{
    return sameBits(a.x(), b.x()) && sameBits(a.y(), b.y()) && sameBits(a.width(), b.width()) &&
           sameBits(a.height(), b.height());
}

::testing::AssertionResult samePath(const QPainterPath& expected, const QPainterPath& actual)
{
    if (expected.elementCount() != actual.elementCount() ||
        expected.fillRule() != actual.fillRule())
        return ::testing::AssertionFailure() << "paths of " << expected.elementCount() << " and "
                                             << actual.elementCount() << " elements";
    for (int i = 0; i < expected.elementCount(); ++i) {
        const QPainterPath::Element e = expected.elementAt(i);
        const QPainterPath::Element a = actual.elementAt(i);
        if (e.type != a.type || !sameBits(QPointF(e), QPointF(a)))
            return ::testing::AssertionFailure()
                   << "element " << i << " " << LeaderTest::str(QPointF(e)) << " became "
                   << LeaderTest::str(QPointF(a));
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult samePlan(const DirectrixPlan& e, const DirectrixPlan& a)
{
    const auto differs = [&](const char* what) {
        return ::testing::AssertionFailure()
               << "side " << e.segmentIndex << ": " << what << " differs (expected elbow "
               << LeaderTest::str(e.leader.elbow) << " shelf end "
               << LeaderTest::str(e.leader.shelfEnd) << " factor " << e.leaderLength << " dogleg "
               << LeaderTest::str(e.doglegDirection) << ", got elbow "
               << LeaderTest::str(a.leader.elbow) << " shelf end "
               << LeaderTest::str(a.leader.shelfEnd) << " factor " << a.leaderLength << " dogleg "
               << LeaderTest::str(a.doglegDirection) << ")";
    };
    if (e.segmentIndex != a.segmentIndex)
        return differs("segment index");
    if (e.text != a.text)
        return differs("text");
    const OrthogonalLeaderCandidate& el = e.leader;
    const OrthogonalLeaderCandidate& al = a.leader;
    if (!sameBits(el.anchor, al.anchor) || !sameBits(el.elbow, al.elbow) ||
        !sameBits(el.shelfEnd, al.shelfEnd) || !sameBits(el.textRect, al.textRect) ||
        el.alignment != al.alignment)
        return differs("leader");
    if (!sameBits(el.screen.anchor, al.screen.anchor) ||
        !sameBits(el.screen.elbow, al.screen.elbow) ||
        !sameBits(el.screen.shelfEnd, al.screen.shelfEnd) ||
        !sameBits(el.screen.textRect, al.screen.textRect) || el.screen.valid != al.screen.valid)
        return differs("screen leader");
    if (::testing::AssertionResult shape = samePath(el.screen.shape, al.screen.shape); !shape)
        return differs("leader shape") << ": " << shape.message();
    if (e.elbowInside != a.elbowInside || !sameBits(e.doglegDirection, a.doglegDirection))
        return differs("dogleg");
    if (!sameBits(e.leaderLength, a.leaderLength))
        return differs("leader length");
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult samePlans(const QList<DirectrixPlan>& expected,
                                     const QList<DirectrixPlan>& actual)
{
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure()
               << expected.size() << " plans expected, " << actual.size() << " planned";
    for (qsizetype i = 0; i < expected.size(); ++i)
        if (::testing::AssertionResult same = samePlan(expected[i], actual[i]); !same)
            return same;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult samePaths(const QList<QPainterPath>& expected,
                                     const QList<QPainterPath>& actual)
{
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure()
               << expected.size() << " reserved paths expected, " << actual.size() << " kept";
    for (qsizetype i = 0; i < expected.size(); ++i)
        if (::testing::AssertionResult same = samePath(expected[i], actual[i]); !same)
            return ::testing::AssertionFailure() << "reserved path " << i << ": " << same.message();
    return ::testing::AssertionSuccess();
}

class DirectrixDifferential : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LeaderTest::ensureGuiApplication(); }
};

} // namespace

TEST_F(DirectrixDifferential, ExactShapesChooseTheLeadersThePathBooleansChose)
{
    // What the scenarios exercise, so that the comparison means something: labels
    // moved off their first lane, inward elbows with a dogleg, longer leaders.
    int lots = 0;
    int plans = 0;
    int outerLanes = 0;
    int insideElbows = 0;
    int longerLeaders = 0;
    for (const Scenario& scenario : scenarios()) {
        SCOPED_TRACE(scenario.name);
        QList<QPainterPath> expectedReserved = scenario.obstacles;
        QList<QPainterPath> reserved = scenario.obstacles;
        DirectrixReservedAreas areas(scenario.obstacles);
        for (qsizetype i = 0; i < scenario.lots.size(); ++i) {
            SCOPED_TRACE(i);
            const SampleLot& lot = scenario.lots[i];
            DirectrixEngineConfig c = scenario.config;
            c.interiorPoint = lot.interior;
            const QList<DirectrixPlan> expected = reference::planDistanceDirectrices(
                lot.sides, c, lot.path, lot.ring, &expectedReserved);
            const QList<DirectrixPlan> listed =
                planDistanceDirectrices(lot.sides, c, lot.path, lot.ring, &reserved);
            const QList<DirectrixPlan> indexed =
                planDistanceDirectrices(lot.sides, c, lot.path, lot.ring, areas);
            ASSERT_TRUE(samePlans(expected, listed));
            ASSERT_TRUE(samePlans(expected, indexed));
            ++lots;
            for (const DirectrixPlan& plan : expected) {
                ++plans;
                outerLanes +=
                    std::abs(plan.leader.shelfEnd.y() - plan.leader.elbow.y()) > c.textHeight;
                insideElbows += plan.elbowInside;
                longerLeaders += plan.leaderLength > c.leaderLength;
            }
        }
        EXPECT_TRUE(samePaths(expectedReserved, reserved));
        EXPECT_TRUE(samePaths(expectedReserved, areas.paths()));
    }
    EXPECT_GE(lots, 300);
    EXPECT_GT(outerLanes, 0);
    EXPECT_GT(insideElbows, 0);
    EXPECT_GT(longerLeaders, 0);
    std::cout << "[          ] " << lots << " lots, " << plans << " plans: " << outerLanes
              << " on outer lanes, " << insideElbows << " with inside elbows, " << longerLeaders
              << " with longer leaders\n";
}

TEST_F(DirectrixDifferential, WithoutReservedPathsTheSamePlans)
{
    std::mt19937 rng(7);
    for (const SampleLot& lot : crowdedRows(rng, 1, 12, {0, 0}) + concaveLots(rng, 8, {0, 0})) {
        DirectrixEngineConfig c = config(0.5, 2.0, 41);
        c.interiorPoint = lot.interior;
        EXPECT_TRUE(
            samePlans(reference::planDistanceDirectrices(lot.sides, c, lot.path, lot.ring, nullptr),
                      planDistanceDirectrices(lot.sides, c, lot.path, lot.ring, nullptr)));
    }
}

TEST_F(DirectrixDifferential, PublicResolversChooseAsBefore)
{
    // The resolvers that take candidate shapes answer as the path-based ones did, for
    // the problems of real lots against the labels of the lots before them.
    std::mt19937 rng(31);
    const double h = 0.5;
    const double ll = 2.0;
    QList<QPainterPath> obstacles;
    for (const SampleLot& lot : crowdedRows(rng, 1, 16, {0, 0}) + concaveLots(rng, 6, {0, 40})) {
        QList<ScreenLeaderProblem> problems;
        for (const DirectrixSegmentInput& s : lot.sides) {
            const QPointF d = s.end - s.start;
            const double span = std::hypot(d.x(), d.y());
            const QPointF n(-d.y() / span, d.x() / span);
            const QPointF in = QPointF::dotProduct(lot.interior - s.anchor, n) >= 0 ? n : -n;
            const QSizeF ts = directrixTextSize(h, s.text);
            ScreenLeaderProblem p;
            p.id = s.segmentIndex;
            p.priority = s.length;
            p.outward = buildOrthogonalLeaderCandidate(s.anchor, -in, h, ll, ts, 3 * h, 0).screen;
            p.inward = buildOrthogonalLeaderCandidate(s.anchor, in, h, ll, ts, 3 * h, 0).screen;
            for (const OrthogonalLeaderCandidate& c :
                 buildOrthogonalLeaderCandidateLanes(s.anchor, -in, in, h, ll, ts, 3 * h, 9))
                p.alternatives << c.screen;
            problems << p;
        }
        const auto same = [](const QList<ScreenLeaderPlacement>& expected,
                             const QList<ScreenLeaderPlacement>& actual) {
            if (expected.size() != actual.size())
                return ::testing::AssertionFailure() << "placement counts differ";
            for (qsizetype i = 0; i < expected.size(); ++i)
                if (expected[i].id != actual[i].id ||
                    expected[i].candidateIndex != actual[i].candidateIndex ||
                    expected[i].outward != actual[i].outward)
                    return ::testing::AssertionFailure()
                           << "placement " << i << ": side " << expected[i].id << " lane "
                           << expected[i].candidateIndex << " became side " << actual[i].id
                           << " lane " << actual[i].candidateIndex;
            return ::testing::AssertionSuccess();
        };
        EXPECT_TRUE(
            same(reference::resolveScreenLeaderProblemsImproved(problems, lot.path, obstacles),
                 resolveScreenLeaderProblemsImproved(problems, lot.path, obstacles)));
        EXPECT_TRUE(same(reference::resolveScreenLeaderProblems(problems, lot.path, obstacles),
                         resolveScreenLeaderProblems(problems, lot.path, obstacles)));
        for (const ScreenLeaderPlacement& placement :
             reference::resolveScreenLeaderProblemsImproved(problems, lot.path, obstacles))
            obstacles << placement.candidate.shape;
    }
}
