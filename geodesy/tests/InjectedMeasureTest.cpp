#include "geodesy/InjectedMeasure.h"
#include "geodesy/ActiveMeasureContext.h"
#include "geodesy/ReportedMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <thread>

namespace Velmo
{
namespace
{

constexpr double kPi = std::numbers::pi;

QList<Vertex> ring(std::initializer_list<std::pair<Vec3, double>> points)
{
    QList<Vertex> out;
    for (const auto& [pos, bulge] : points) {
        Vertex v;
        v.pos = pos;
        v.bulge = bulge;
        out.append(v);
    }
    return out;
}

Vertex vertex(double x, double y, double bulge = 0.0)
{
    Vertex v;
    v.pos = Vec3{x, y, 0.0};
    v.bulge = bulge;
    return v;
}

CoordSystemParams utmSystem(int zone, char hemisphere, const QString& mode = QStringLiteral("utm"))
{
    CoordSystemParams p;
    p.zone = zone;
    p.hemisphere = QLatin1Char(hemisphere);
    p.coordinate_mode = mode;
    return p;
}

// Test-only: puts arbitrary functions into the process-wide slot.
void inject(InjectedMeasure::SegmentLengthFn segment, InjectedMeasure::RingAreaFn area = {})
{
    InjectedMeasure::detail::slot().store(std::make_shared<const InjectedMeasure::State>(
        InjectedMeasure::State{std::move(segment), std::move(area)}));
}

InjectedMeasure::SegmentLengthFn constantLength(double value)
{
    return [value](const Vertex&, const Vertex&) { return value; };
}

InjectedMeasure::SegmentLengthFn scaledLength(double factor)
{
    return [factor](const Vertex& a, const Vertex& b) {
        return factor * std::hypot(b.pos.x - a.pos.x, b.pos.y - a.pos.y);
    };
}

// Every test leaves both process-wide slots as a fresh process has them.
class MeasureSlots : public ::testing::Test
{
protected:
    void TearDown() override { ActiveMeasure::publish(MeasureContext{}); }
};

// The Lima lot of the geodetic tests (zone 18 S, WGS 84), and a 2.65 km two-vertex
// ring whose segment is 2650.210304911 m on the ellipsoid (GeodSolve -i of the two
// points after TransverseMercatorProj -r -l -75 -k 0.9996).
const QList<Vertex>& limaLot()
{
    static const QList<Vertex> lot = ring({{{279000.000, 8665000.000, 0}, 0.0},
                                           {{279180.250, 8665020.500, 0}, 0.0},
                                           {{279205.750, 8665160.125, 0}, 0.0},
                                           {{279010.500, 8665145.000, 0}, 0.0}});
    return lot;
}
constexpr double kLimaLotGeodesicArea = 26387.7925;         // Planimeter, ShapePreserving
constexpr double kLimaLotGeodesicPerimeter = 664.425703073; // Planimeter
constexpr double kLimaLotPlanarArea = 26398.546875;         // shoelace by hand
constexpr double kLimaLotPlanarPerimeter = 664.5610820452526;
constexpr double kLongSegment = 2650.210304911;

const QList<Vertex>& longPair()
{
    static const QList<Vertex> pair =
        ring({{{280000.0, 8670000.0, 0}, 0.0}, {{281234.567, 8672345.678, 0}, 0.0}});
    return pair;
}

// ---------------------------------------------------------------- planar fallbacks

TEST_F(MeasureSlots, PlanarSegmentLengths)
{
    const double quarterBulge = std::tan(kPi / 8.0);
    const struct {
        const char* name;
        Vertex a, b;
        double expected;
    } rows[] = {
        {"straight_3_4_5", vertex(0, 0), vertex(3, 4), 5.0},
        {"half_circle_chord_20", vertex(0, 0, 1.0), vertex(20, 0), 10.0 * kPi},
        {"clockwise_half_circle", vertex(0, 0, -1.0), vertex(20, 0), 10.0 * kPi},
        {"quarter_circle_r10", vertex(10, 0, quarterBulge), vertex(0, 10), 5.0 * kPi},
        {"bulge_below_threshold_is_chord", vertex(0, 0, 0.5e-10), vertex(20, 0), 20.0},
        {"height_ignored", Vertex{}, vertex(3, 4), 5.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(InjectedMeasure::segmentLength(row.a, row.b), row.expected, 1e-12);
        EXPECT_NEAR(ActiveMeasure::segmentLength(row.a, row.b), row.expected, 1e-12);
        EXPECT_NEAR(ReportedMeasure::segmentLength(MeasureContext{}, row.a, row.b), row.expected,
                    1e-12);
    }
}

TEST_F(MeasureSlots, PlanarRingAreasAndRoundedPerimeters)
{
    const struct {
        const char* name;
        QList<Vertex> ring;
        double area;
        double roundedPerimeter2; // at 2 decimals
    } rows[] = {
        {"one_vertex", ring({{{5, 5, 0}, 0.0}}), 0.0, 0.0},
        {"two_vertices_straight", ring({{{0, 0, 0}, 0.0}, {{3, 4, 0}, 0.0}}), 0.0, 10.0},
        {"circle_ring_r10", InjectedMeasure::detail::circleRing(0.0, 0.0, 10.0), 100.0 * kPi,
         2.0 * 31.42},
        {"square_with_outward_half_circle",
         ring({{{0, 0, 0}, 0.0}, {{10, 0, 0}, 1.0}, {{10, 10, 0}, 0.0}, {{0, 10, 0}, 0.0}}),
         100.0 + 12.5 * kPi, 30.0 + 15.71},
        {"square_with_inward_half_circle",
         ring({{{0, 0, 0}, 0.0}, {{10, 0, 0}, -1.0}, {{10, 10, 0}, 0.0}, {{0, 10, 0}, 0.0}}),
         100.0 - 12.5 * kPi, 30.0 + 15.71},
        {"clockwise_square_with_outward_half_circle",
         ring({{{0, 0, 0}, 0.0}, {{0, 10, 0}, 0.0}, {{10, 10, 0}, -1.0}, {{10, 0, 0}, 0.0}}),
         100.0 + 12.5 * kPi, 30.0 + 15.71},
        // Sides 0.125 and 0.375 round half to even: 0.12 + 0.38 + 0.12 + 0.38.
        {"ties_to_even",
         ring({{{0, 0, 0}, 0.0},
               {{0.125, 0, 0}, 0.0},
               {{0.125, 0.375, 0}, 0.0},
               {{0, 0.375, 0}, 0.0}}),
         0.125 * 0.375, 1.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(InjectedMeasure::ringArea(row.ring), row.area, 1e-9);
        EXPECT_NEAR(InjectedMeasure::roundedPerimeter(row.ring, 2), row.roundedPerimeter2, 1e-9);
        EXPECT_NEAR(ReportedMeasure::roundedPerimeter(MeasureContext{}, row.ring, 2),
                    row.roundedPerimeter2, 1e-9);
    }
}

TEST_F(MeasureSlots, CircleRingShape)
{
    const QList<Vertex> c = InjectedMeasure::detail::circleRing(3.0, -2.0, 10.0);
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[0].pos, (Vec3{13.0, -2.0, 0.0}));
    EXPECT_EQ(c[1].pos, (Vec3{-7.0, -2.0, 0.0}));
    EXPECT_EQ(c[0].bulge, 1.0);
    EXPECT_EQ(c[1].bulge, 1.0);
    EXPECT_NE(c[0].qa_vertex_id, c[1].qa_vertex_id);
    EXPECT_EQ(ReportedMeasure::perimeter(MeasureContext{}, c), 0.0); // fewer than 3 vertices
    EXPECT_NEAR(InjectedMeasure::segmentLength(c[0], c[1]) +
                    InjectedMeasure::segmentLength(c[1], c[0]),
                20.0 * kPi, 1e-12);
}

// --------------------------------------------------------------- injected functions

TEST_F(MeasureSlots, NothingInjectedMeansPlanarEverywhere)
{
    EXPECT_FALSE(InjectedMeasure::segmentLengthFn());
    EXPECT_FALSE(ActiveMeasure::segmentLengthFn());
    EXPECT_FALSE(ActiveMeasure::ringAreaFn());
    EXPECT_EQ(InjectedMeasure::lengthScale(0, 0, 100, 0), 1.0);
    EXPECT_NEAR(InjectedMeasure::ringArea(limaLot()), kLimaLotPlanarArea, 1e-6);
}

TEST_F(MeasureSlots, LengthScale)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        InjectedMeasure::SegmentLengthFn fn;
        double x2;
        double expected;
    } rows[] = {
        {"nothing_injected", {}, 100.0, 1.0},
        {"utm_like_scale_kept", scaledLength(0.9996), 100.0, 0.9996},
        {"ratio_1_2_is_implausible", scaledLength(1.2), 100.0, 1.0},
        {"ratio_0_9_is_implausible", scaledLength(0.9), 100.0, 1.0},
        {"zero_length_segment", scaledLength(0.9996), 0.0, 1.0},
        {"not_a_number", constantLength(nan), 100.0, 1.0},
        {"zero_result", constantLength(0.0), 100.0, 1.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        inject(row.fn);
        EXPECT_NEAR(InjectedMeasure::lengthScale(5.0, 5.0, 5.0 + row.x2, 5.0), row.expected, 1e-15);
    }
}

TEST_F(MeasureSlots, InjectedFunctionsWinOverPlanarRules)
{
    inject(constantLength(7.0), [](const QList<Vertex>&) { return 42.0; });
    EXPECT_EQ(InjectedMeasure::segmentLength(vertex(0, 0), vertex(3, 4)), 7.0);
    EXPECT_EQ(InjectedMeasure::ringArea(ring({{{0, 0, 0}, 0.0}})), 42.0); // even for 1 vertex
    EXPECT_EQ(InjectedMeasure::roundedPerimeter(limaLot(), 2), 28.0);
    ASSERT_TRUE(InjectedMeasure::segmentLengthFn());
    EXPECT_EQ(InjectedMeasure::segmentLengthFn()(vertex(0, 0), vertex(1, 1)), 7.0);
    ASSERT_TRUE(ActiveMeasure::ringAreaFn());
    EXPECT_EQ(ActiveMeasure::ringAreaFn()(limaLot()), 42.0);
}

TEST_F(MeasureSlots, LotAreaRefreshesStaleMetricsOnlyWhenPlanar)
{
    Lot lot;
    lot.vertices =
        ring({{{0, 0, 0}, 0.0}, {{10, 0, 0}, 0.0}, {{10, 10, 0}, 0.0}, {{0, 10, 0}, 0.0}});
    lot.metricsDirty = true;
    lot.area = -1.0;
    EXPECT_NEAR(InjectedMeasure::lotArea(lot), 100.0, 1e-9);
    EXPECT_FALSE(lot.metricsDirty);

    inject({}, [](const QList<Vertex>& r) { return 10.0 * r.size(); });
    lot.metricsDirty = true;
    lot.area = -1.0;
    EXPECT_EQ(ActiveMeasure::lotArea(lot), 40.0);
    EXPECT_TRUE(lot.metricsDirty);
    EXPECT_EQ(lot.area, -1.0);
}

// ------------------------------------------------------------------------- pinning

TEST_F(MeasureSlots, PinnedThreadKeepsItsStateAcrossPublish)
{
    inject(constantLength(1.0));
    std::promise<void> pinned;
    std::promise<void> republished;
    std::shared_future<void> republishedFuture = republished.get_future().share();
    std::promise<std::pair<double, double>> results;

    std::thread worker([&] {
        double whilePinned = 0.0;
        {
            InjectedMeasure::ScopedPin pin;
            pinned.set_value();
            republishedFuture.wait();
            whilePinned = InjectedMeasure::segmentLength(vertex(0, 0), vertex(1, 0));
        }
        const double afterPin = InjectedMeasure::segmentLength(vertex(0, 0), vertex(1, 0));
        results.set_value({whilePinned, afterPin});
    });
    pinned.get_future().wait();
    inject(constantLength(2.0));
    republished.set_value();
    EXPECT_EQ(InjectedMeasure::segmentLength(vertex(0, 0), vertex(1, 0)), 2.0);
    const auto [whilePinned, afterPin] = results.get_future().get();
    worker.join();
    EXPECT_EQ(whilePinned, 1.0);
    EXPECT_EQ(afterPin, 2.0);
}

TEST_F(MeasureSlots, NestedPinsRestoreTheOuterOne)
{
    const auto measure = [] { return InjectedMeasure::segmentLength(vertex(0, 0), vertex(1, 0)); };
    inject(constantLength(1.0));
    {
        InjectedMeasure::ScopedPin outer;
        inject(constantLength(2.0));
        EXPECT_EQ(measure(), 1.0);
        {
            // The inner pin takes the outer pinned state, not the slot's.
            InjectedMeasure::ScopedPin inner;
            EXPECT_EQ(measure(), 1.0);
            EXPECT_EQ(inner.state().segmentLength(vertex(0, 0), vertex(1, 0)), 1.0);
        }
        EXPECT_EQ(measure(), 1.0);
        EXPECT_NE(InjectedMeasure::detail::pinned(), nullptr);
    }
    EXPECT_EQ(InjectedMeasure::detail::pinned(), nullptr);
    EXPECT_EQ(measure(), 2.0);
}

TEST_F(MeasureSlots, PinIsReleasedWhenAnExceptionLeavesTheScope)
{
    inject(constantLength(1.0));
    try {
        InjectedMeasure::ScopedPin pin;
        throw std::runtime_error("export failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(InjectedMeasure::detail::pinned(), nullptr);
    inject(constantLength(3.0));
    EXPECT_EQ(InjectedMeasure::segmentLength(vertex(0, 0), vertex(1, 0)), 3.0);
}

// ----------------------------------------------------------------- reported measure

TEST_F(MeasureSlots, ReportedGeodesicUsesTheEllipsoid)
{
    const MeasureContext ctx =
        MeasureContext::forCoordSystem(utmSystem(18, 'S'), MeasureMode::Geodesic);
    ASSERT_TRUE(ctx.isGeodesic());
    const QList<Vertex>& pair = longPair();
    EXPECT_NEAR(ReportedMeasure::segmentLength(ctx, pair[0], pair[1]), kLongSegment, 1e-6);
    EXPECT_DOUBLE_EQ(ReportedMeasure::roundedSegmentLength(ctx, pair[0], pair[1], 2), 2650.21);
    // Two-vertex rings: geodesic measuring counts both segments in both perimeters.
    EXPECT_NEAR(ReportedMeasure::perimeter(ctx, pair), 2.0 * kLongSegment, 2e-6);
    EXPECT_DOUBLE_EQ(ReportedMeasure::roundedPerimeter(ctx, pair, 2), 2.0 * 2650.21);
    EXPECT_NEAR(ReportedMeasure::perimeter(ctx, limaLot()), kLimaLotGeodesicPerimeter, 1e-6);
    EXPECT_NEAR(ReportedMeasure::area(ctx, limaLot()), kLimaLotGeodesicArea, 1e-3);

    const InjectedMeasure::SegmentLengthFn segment = ReportedMeasure::segmentLengthFunction(ctx);
    const InjectedMeasure::RingAreaFn area = ReportedMeasure::ringAreaFunction(ctx);
    ASSERT_TRUE(segment);
    ASSERT_TRUE(area);
    EXPECT_NEAR(segment(pair[0], pair[1]), kLongSegment, 1e-6);
    EXPECT_NEAR(area(limaLot()), kLimaLotGeodesicArea, 1e-3);
}

TEST_F(MeasureSlots, ReportedPlanarRules)
{
    const MeasureContext local = MeasureContext::forCoordSystem(
        utmSystem(18, 'S', QStringLiteral("local")), MeasureMode::Geodesic);
    const MeasureContext planarUtm =
        MeasureContext::forCoordSystem(utmSystem(18, 'S'), MeasureMode::Planar);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    for (const MeasureContext& ctx : {local, planarUtm, MeasureContext{}}) {
        SCOPED_TRACE(ctx.toJson().value("mode").toString().toStdString() +
                     (ctx.usable ? " usable" : " unusable"));
        EXPECT_FALSE(ReportedMeasure::segmentLengthFunction(ctx));
        EXPECT_FALSE(ReportedMeasure::ringAreaFunction(ctx));
        const QList<Vertex>& pair = longPair();
        const double chord = std::hypot(1234.567, 2345.678);
        EXPECT_NEAR(ReportedMeasure::segmentLength(ctx, pair[0], pair[1]), chord, 1e-9);
        // Fewer than 3 vertices: no perimeter, but the rounded perimeter has both sides.
        EXPECT_EQ(ReportedMeasure::perimeter(ctx, pair), 0.0);
        EXPECT_DOUBLE_EQ(ReportedMeasure::roundedPerimeter(ctx, pair, 2),
                         2.0 * std::nearbyint(chord * 100.0) / 100.0);
        EXPECT_NEAR(ReportedMeasure::perimeter(ctx, limaLot()), kLimaLotPlanarPerimeter, 1e-6);
        EXPECT_NEAR(ReportedMeasure::area(ctx, limaLot()), kLimaLotPlanarArea, 1e-6);
        // Two half circles: a planar area needs 3 vertices.
        EXPECT_EQ(ReportedMeasure::area(ctx, InjectedMeasure::detail::circleRing(0, 0, 10)), 0.0);
        // Non-finite sums are reported as 0.
        EXPECT_EQ(ReportedMeasure::perimeter(
                      ctx, ring({{{0, 0, 0}, 0.0}, {{inf, 0, 0}, 0.0}, {{0, 1, 0}, 0.0}})),
                  0.0);
        EXPECT_EQ(ReportedMeasure::area(
                      ctx, ring({{{0, 0, 0}, 0.0}, {{nan, 0, 0}, 0.0}, {{0, 1, 0}, 0.0}})),
                  0.0);
    }
    EXPECT_EQ(local.mode, MeasureMode::Geodesic);
    EXPECT_FALSE(local.unusableReason.isEmpty());
}

// ------------------------------------------------------------------- active measure

TEST_F(MeasureSlots, PublishingAGeodesicContextInjectsItsFunctions)
{
    const MeasureContext ctx =
        MeasureContext::forCoordSystem(utmSystem(18, 'S'), MeasureMode::Geodesic);
    ActiveMeasure::publish(ctx);

    EXPECT_EQ(ActiveMeasure::context().toJson(), ctx.toJson());
    ASSERT_TRUE(ActiveMeasure::segmentLengthFn());
    ASSERT_TRUE(ActiveMeasure::ringAreaFn());

    Lot lot;
    lot.vertices = limaLot();
    lot.metricsDirty = true;
    EXPECT_NEAR(ActiveMeasure::lotArea(lot), kLimaLotGeodesicArea, 1e-3);
    EXPECT_TRUE(lot.metricsDirty); // the lot's own planar cache is not consulted
    EXPECT_NEAR(ActiveMeasure::ringArea(limaLot()), kLimaLotGeodesicArea, 1e-3);
    const QList<Vertex>& pair = longPair();
    EXPECT_NEAR(ActiveMeasure::segmentLength(pair[0], pair[1]), kLongSegment, 1e-6);
    EXPECT_DOUBLE_EQ(ActiveMeasure::roundedPerimeter(pair, 2), 2.0 * 2650.21);
    // A full circle of two half circles has an area when measured through the seam.
    const QList<Vertex> circle = InjectedMeasure::detail::circleRing(300000.0, 8670000.0, 100.0);
    // πr²/k² with k = 1.0000948997647374 at the centre (TransverseMercatorProj -r).
    EXPECT_NEAR(ActiveMeasure::ringArea(circle),
                kPi * 1e4 / (1.0000948997647374 * 1.0000948997647374), 1e-3);
    // Grid-to-ellipsoid scale of a 100 m east-west segment near Lima: 1/k ≈ 0.9998.
    const double scale = InjectedMeasure::lengthScale(279000.0, 8665000.0, 279100.0, 8665000.0);
    EXPECT_GT(scale, 0.9997);
    EXPECT_LT(scale, 0.9999);
}

TEST_F(MeasureSlots, PublishingAnUnusableGeodesicContextMeasuresPlanar)
{
    ActiveMeasure::publish(
        MeasureContext::forCoordSystem(utmSystem(18, 'S'), MeasureMode::Geodesic));
    ASSERT_TRUE(ActiveMeasure::ringAreaFn());

    const MeasureContext local = MeasureContext::forCoordSystem(
        utmSystem(18, 'S', QStringLiteral("local")), MeasureMode::Geodesic);
    ActiveMeasure::publish(local);
    EXPECT_EQ(ActiveMeasure::context().unusableReason, local.unusableReason);
    EXPECT_EQ(ActiveMeasure::context().mode, MeasureMode::Geodesic);
    EXPECT_FALSE(ActiveMeasure::segmentLengthFn());
    EXPECT_FALSE(ActiveMeasure::ringAreaFn());
    EXPECT_NEAR(ActiveMeasure::ringArea(limaLot()), kLimaLotPlanarArea, 1e-6);
    EXPECT_NEAR(InjectedMeasure::ringArea(InjectedMeasure::detail::circleRing(0, 0, 10)),
                100.0 * kPi, 1e-9);
    EXPECT_EQ(InjectedMeasure::lengthScale(0, 0, 100, 0), 1.0);
}

// Runs in a fresh process (threadsafe death-test style re-executes this test alone), so
// that nothing has been published yet.
bool defaultsHold()
{
    bool ok = true;
    const auto check = [&ok](bool condition, const char* what) {
        if (!condition) {
            std::fprintf(stderr, "failed: %s\n", what);
            ok = false;
        }
    };
    const MeasureContext ctx = ActiveMeasure::context();
    check(ctx.mode == MeasureMode::Planar, "planar mode");
    check(!ctx.usable, "not usable");
    check(ctx.edgeModel == GeodeticMeasure::EdgeModel::ShapePreserving, "shape preserving");
    check(ctx.projection.k0 == 1.0, "scale factor 1");
    check(ctx.unusableReason.isEmpty(), "no reason");
    check(!ActiveMeasure::segmentLengthFn(), "no segment function");
    check(!ActiveMeasure::ringAreaFn(), "no area function");
    check(InjectedMeasure::lengthScale(0, 0, 100, 0) == 1.0, "length scale 1");
    check(std::abs(ActiveMeasure::ringArea(limaLot()) - kLimaLotPlanarArea) < 1e-6, "planar area");
    Lot lot;
    lot.vertices = ring({{{0, 0, 0}, 0.0}, {{10, 0, 0}, 0.0}, {{10, 10, 0}, 0.0}});
    check(std::abs(ActiveMeasure::lotArea(lot) - 50.0) < 1e-9, "lot's own area");
    return ok;
}

TEST(ActiveMeasureFreshProcess, BeforeAnyPublishEverythingIsPlanar)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(defaultsHold() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace Velmo
