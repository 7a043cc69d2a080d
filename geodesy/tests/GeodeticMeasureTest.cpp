#include "geodesy/GeodeticMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace Velmo
{
namespace
{

using GeodeticMeasure::EdgeModel;
using GeodeticMeasure::Projection;

Projection utm(int zone, char hemisphere, const Ellipsoid& e = CoordinateSystem::wgs84Ellipsoid())
{
    return GeodeticMeasure::utmProjection(e, zone, hemisphere);
}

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

QList<Vertex> reversedRing(const QList<Vertex>& r)
{
    // Reversing a ring moves each bulge to the other end of its segment and flips it.
    QList<Vertex> out;
    const qsizetype n = r.size();
    for (qsizetype i = n - 1; i >= 0; --i) {
        Vertex v = r.at(i);
        v.bulge = -r.at((i - 1 + n) % n).bulge;
        out.append(v);
    }
    return out;
}

TEST(GeodeticMeasureProjection, UtmProjectionFields)
{
    const struct {
        const char* name;
        int zone;
        char hemisphere;
        double lon0, falseNorthing;
    } rows[] = {
        {"zone18_upper_S", 18, 'S', -75.0, 10000000.0},
        {"zone18_lower_s_is_south_here", 18, 's', -75.0, 10000000.0},
        {"zone17_north", 17, 'N', -81.0, 0.0},
        {"zone19_south", 19, 'S', -69.0, 10000000.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Projection p = utm(row.zone, row.hemisphere, CoordinateSystem::intl1924Ellipsoid());
        EXPECT_EQ(p.a, 6378388.0);
        EXPECT_EQ(p.f, 1.0 / 297.0);
        EXPECT_EQ(p.lat0, 0.0);
        EXPECT_EQ(p.lon0, row.lon0);
        EXPECT_EQ(p.k0, 0.9996);
        EXPECT_EQ(p.falseEasting, 500000.0);
        EXPECT_EQ(p.falseNorthing, row.falseNorthing);
        EXPECT_TRUE(p.isValid());
    }
}

TEST(GeodeticMeasureProjection, Validity)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Projection base = utm(18, 'S');
    const struct {
        const char* name;
        Projection p;
        bool valid;
    } rows[] = {
        {"utm18S", base, true},
        {"default_is_invalid", Projection{}, false},
        {"sphere_is_valid", Projection{6371000.0, 0.0, 0.0, -75.0, 1.0, 0.0, 0.0}, true},
        {"negative_flattening", Projection{6378137.0, -0.001, 0.0, -75.0, 1.0, 0.0, 0.0}, false},
        {"flattening_one", Projection{6378137.0, 1.0, 0.0, -75.0, 1.0, 0.0, 0.0}, false},
        {"zero_scale", Projection{6378137.0, 0.003, 0.0, -75.0, 0.0, 0.0, 0.0}, false},
        {"lat0_90", Projection{6378137.0, 0.003, 90.0, -75.0, 1.0, 0.0, 0.0}, true},
        {"lat0_90_1", Projection{6378137.0, 0.003, 90.1, -75.0, 1.0, 0.0, 0.0}, false},
        {"nan_axis", Projection{nan, 0.003, 0.0, -75.0, 1.0, 0.0, 0.0}, false},
        {"infinite_false_easting", Projection{6378137.0, 0.003, 0.0, -75.0, 1.0, inf, 0.0}, false},
        {"nan_central_meridian", Projection{6378137.0, 0.003, 0.0, nan, 1.0, 0.0, 0.0}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.p.isValid(), row.valid);
    }
}

TEST(GeodeticMeasureConversion, GridToGeographicMatchesGeographicLib)
{
    // Reference: TransverseMercatorProj -r (GeographicLib's sixth-order Krüger series,
    // good to nanometres), e.g. for the first row:
    //   echo "-220000 -1330000" | TransverseMercatorProj -r -l -75 -k 0.9996 -p 12
    // POSGAR row: cs2cs +proj=longlat +ellps=GRS80 +to +proj=tmerc +lat_0=-90 +lon_0=-66
    //   +k=1 +x_0=3500000 +y_0=0 +ellps=GRS80 of (-66.3, -34.6).
    // CTM12 row: cs2cs ... +proj=tmerc +lat_0=4 +lon_0=-73 +k=0.9992 +x_0=5000000
    //   +y_0=2000000 of (-75.5812, 6.2442).
    const Projection posgar3{6378137.0, 1.0 / 298.257222101, -90.0, -66.0, 1.0, 3500000.0, 0.0};
    const Projection ctm12{6378137.0, 1.0 / 298.257222101, 4.0,      -73.0,
                           0.9992,    5000000.0,           2000000.0};
    const struct {
        const char* name;
        Projection p;
        double e, n, lat, lon, tolDeg;
    } rows[] = {
        {"lima_18S", utm(18, 'S'), 280000.0, 8670000.0, -12.023855789660381, -77.020753868813898,
         1e-11},
        {"on_central_meridian_18S", utm(18, 'S'), 500000.0, 9000000.0, -9.046562463768952, -75.0,
         1e-11},
        {"far_west_in_18S", utm(18, 'S'), 166021.443, 8000000.0, -18.062923333382841,
         -78.154654258350931, 1e-11},
        {"one_thousand_km_west", utm(18, 'S'), -500000.0, 8670000.0, -11.881612068808568,
         -84.146213509088099, 1e-10},
        {"bogota_18N", utm(18, 'N'), 602910.007, 520787.259, 4.711000002087466, -74.072099995706083,
         1e-11},
        {"psad56_lima_18S", utm(18, 'S', CoordinateSystem::intl1924Ellipsoid()), 277608.563,
         8667472.561, -12.046400000191259, -77.042800003829356, 1e-11},
        // PROJ's tmerc is good to a fraction of a millimetre here: 1e-9° ≈ 0.1 mm.
        {"posgar07_zone3_origin_at_south_pole", posgar3, 3472480.901462, 6171706.684690, -34.6,
         -66.3, 1e-9},
        {"ctm12_origin_latitude_4", ctm12, 4714489.067170, 2248672.284321, 6.2442, -75.5812, 1e-9},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        double lat = 0.0, lon = 0.0;
        ASSERT_TRUE(GeodeticMeasure::gridToGeographic(row.p, row.e, row.n, lat, lon));
        EXPECT_NEAR(lat, row.lat, row.tolDeg);
        EXPECT_NEAR(lon, row.lon, row.tolDeg);
    }
}

TEST(GeodeticMeasureConversion, FailuresLeaveOutputsUntouched)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    double lat = 7.0, lon = 8.0;
    EXPECT_FALSE(GeodeticMeasure::gridToGeographic(Projection{}, 500000.0, 0.0, lat, lon));
    EXPECT_FALSE(GeodeticMeasure::gridToGeographic(utm(18, 'S'), nan, 8670000.0, lat, lon));
    EXPECT_FALSE(GeodeticMeasure::gridToGeographic(utm(18, 'S'), 280000.0, inf, lat, lon));
    EXPECT_EQ(lat, 7.0);
    EXPECT_EQ(lon, 8.0);
    EXPECT_EQ(GeodeticMeasure::geodesicDistance(Projection{}, Vec3{0, 0, 0}, Vec3{10, 0, 0}), 0.0);
    EXPECT_EQ(GeodeticMeasure::geodesicDistance(utm(18, 'S'), Vec3{nan, 0, 0}, Vec3{10, 0, 0}),
              0.0);
}

TEST(GeodeticMeasureConversion, OriginLatitudeAtThePoleMapsTheFalseOriginToThePole)
{
    // With lat0 = 90 the false origin is the north pole itself.
    const Projection polar{6378137.0, 1.0 / 298.257223563, 90.0, 0.0, 1.0, 0.0, 0.0};
    double lat = 0.0, lon = 0.0;
    ASSERT_TRUE(GeodeticMeasure::gridToGeographic(polar, 0.0, 0.0, lat, lon));
    EXPECT_NEAR(lat, 90.0, 1e-9);
}

TEST(GeodeticMeasureDistance, MatchesGeodSolve)
{
    // Grid points converted as in GridToGeographicMatchesGeographicLib, then
    //   GeodSolve -i -p 9 (with -e 6378388 1/297 for PSAD 56).
    const struct {
        const char* name;
        Projection p;
        Vec3 a, b;
        double metres;
    } rows[] = {
        {"lima_2_6_km",
         utm(18, 'S'),
         {280000.0, 8670000.0, 0},
         {281234.567, 8672345.678, 0},
         2650.210304911},
        {"lima_to_far_west_679_km",
         utm(18, 'S'),
         {280000.0, 8670000.0, 0},
         {166021.443, 8000000.0, 0},
         679243.165050577},
        {"psad56_2_km",
         utm(18, 'S', CoordinateSystem::intl1924Ellipsoid()),
         {277608.563, 8667472.561, 0},
         {279000.0, 8669000.0, 0},
         2065.766383725},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(GeodeticMeasure::geodesicDistance(row.p, row.a, row.b), row.metres, 1e-6);
        // Straight, without densification, a segment is the same geodesic.
        EXPECT_NEAR(GeodeticMeasure::segmentLength(row.p, row.a, row.b, 0.0,
                                                   EdgeModel::GeodesicBetweenVertices),
                    row.metres, 1e-6);
    }
}

TEST(GeodeticMeasureDensify, PieceCounts)
{
    const struct {
        const char* name;
        Vec3 a, b;
        double bulge;
        EdgeModel model;
        int points; // points after p0, end point included
    } rows[] = {
        {"straight_50_not_split", {0, 0, 5}, {50, 0, 5}, 0.0, EdgeModel::ShapePreserving, 1},
        {"straight_100_one_midpoint", {0, 0, 0}, {100, 0, 0}, 0.0, EdgeModel::ShapePreserving, 2},
        {"straight_120_three_pieces", {0, 0, 0}, {0, 120, 0}, 0.0, EdgeModel::ShapePreserving, 3},
        {"straight_120_between_vertices",
         {0, 0, 0},
         {0, 120, 0},
         0.0,
         EdgeModel::GeodesicBetweenVertices,
         1},
        {"bulge_below_threshold_is_straight",
         {0, 0, 0},
         {20, 0, 0},
         0.9e-10,
         EdgeModel::GeodesicBetweenVertices,
         1},
        {"chord_below_threshold_is_straight",
         {0, 0, 0},
         {0.5e-10, 0, 0},
         1.0,
         EdgeModel::GeodesicBetweenVertices,
         1},
        // r = 10: piece angle 2·acos(0.999) ≈ 0.08945 rad, ceil(π / 0.08945) = 36.
        {"half_circle_chord_20",
         {0, 0, 0},
         {20, 0, 0},
         1.0,
         EdgeModel::GeodesicBetweenVertices,
         36},
        // r ≤ 0.01: piece angle π, so two pieces.
        {"tiny_arc_two_pieces", {0, 0, 0}, {0.01, 0, 0}, 1.0, EdgeModel::ShapePreserving, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QList<Vec3> pts =
            GeodeticMeasure::densifiedSegment(row.a, row.b, row.bulge, row.model);
        ASSERT_EQ(pts.size(), row.points);
        EXPECT_EQ(pts.last(), (Vec3{row.b.x, row.b.y, 0.0})); // end point, height 0
    }
}

TEST(GeodeticMeasureDensify, InteriorPointsLieOnTheSegmentOrArc)
{
    const QList<Vec3> straight =
        GeodeticMeasure::densifiedSegment({0, 0, 0}, {0, 120, 0}, 0.0, EdgeModel::ShapePreserving);
    ASSERT_EQ(straight.size(), 3);
    EXPECT_DOUBLE_EQ(straight[0].y, 40.0);
    EXPECT_DOUBLE_EQ(straight[1].y, 80.0);
    const QList<Vec3> hundred =
        GeodeticMeasure::densifiedSegment({0, 0, 0}, {100, 0, 0}, 0.0, EdgeModel::ShapePreserving);
    EXPECT_DOUBLE_EQ(hundred[0].x, 50.0);

    // Bulge +1 from (0,0) to (20,0): a counter-clockwise half circle about (10,0) that
    // passes below the chord; its middle point is (10, -10).
    const QList<Vec3> arc =
        GeodeticMeasure::densifiedSegment({0, 0, 0}, {20, 0, 0}, 1.0, EdgeModel::ShapePreserving);
    ASSERT_EQ(arc.size(), 36);
    for (const Vec3& p : arc)
        EXPECT_NEAR(std::hypot(p.x - 10.0, p.y), 10.0, 1e-12);
    EXPECT_NEAR(arc[17].x, 10.0, 1e-12);
    EXPECT_NEAR(arc[17].y, -10.0, 1e-12);
}

TEST(GeodeticMeasureLength, HalfCircleIsChordSumTimesArcRatio)
{
    // Half circle, chord 20, from (279000, 8665000) in zone 18 S: the 36 pieces converted
    // with TransverseMercatorProj -r and measured with GeodSolve -i sum to
    // 31.399545887500; times π/(72·sin(π/72)) that is 31.409511484991.
    const Projection p = utm(18, 'S');
    const double length = GeodeticMeasure::segmentLength(
        p, {279000.0, 8665000.0, 0}, {279020.0, 8665000.0, 0}, 1.0, EdgeModel::ShapePreserving);
    EXPECT_NEAR(length, 31.409511484991, 1e-8);
    // Planar it would be 10π; the grid scale here is about 1.0002.
    EXPECT_LT(length, 10.0 * std::numbers::pi);
}

TEST(GeodeticMeasureLength, RoundingRule)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        double value;
        int decimals;
        double expected;
    } rows[] = {
        {"tie_rounds_to_even_down", 0.125, 2, 0.12},
        {"tie_rounds_to_even_up", 0.375, 2, 0.38},
        {"negative_decimals_count_as_zero", 2.5, -3, 2.0},
        {"three_decimals", 12.34567, 3, 12.346},
        {"scale_overflows_value_unchanged", 1.23456789, 400, 1.23456789},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(GeodeticMeasure::roundMeasure(row.value, row.decimals), row.expected);
    }
    EXPECT_TRUE(std::isnan(GeodeticMeasure::roundMeasure(nan, 2)));
}

struct LotRow {
    const char* name;
    Projection projection;
    QList<Vertex> ring;
    double shapePerimeter, shapeArea;   // ShapePreserving
    double vertexPerimeter, vertexArea; // GeodesicBetweenVertices
};

// Reference pipeline (per ring): densify straight sides into ceil(L/50) pieces, convert
// every point with TransverseMercatorProj -r -l <lon0> -k 0.9996 [-e 6378388 1/297],
// then Planimeter -p 9 (perimeter, area) on the densified points and on the vertices.
// Planar values (hand shoelace) are in the comments for comparison.
QList<LotRow> lotRows()
{
    const QList<Vertex> limaLot = ring({{{279000.000, 8665000.000, 0}, 0.0},
                                        {{279180.250, 8665020.500, 0}, 0.0},
                                        {{279205.750, 8665160.125, 0}, 0.0},
                                        {{279010.500, 8665145.000, 0}, 0.0}});
    return {
        // planar 26398.546875 m², 664.561082045 m
        {"lima_lot_18S", utm(18, 'S'), limaLot, 664.425703073, 26387.7925, 664.425703075,
         26387.7926},
        // planar 5126250 m², 9067.386706978 m
        {"piura_field_17S", utm(17, 'S'),
         ring({{{542000.0, 9425000.0, 0}, 0.0},
               {{544350.0, 9425400.0, 0}, 0.0},
               {{543900.0, 9427650.0, 0}, 0.0},
               {{541700.0, 9427100.0, 0}, 0.0}}),
         9070.807227471, 5130118.4482, 9070.807227471, 5130118.6636},
        // planar 4320000 m², 8357.235734313 m
        {"cusco_field_19S", utm(19, 'S'),
         ring({{{178000.0, 8503000.0, 0}, 0.0},
               {{179800.0, 8502600.0, 0}, 0.0},
               {{180300.0, 8504900.0, 0}, 0.0},
               {{178400.0, 8505200.0, 0}, 0.0}}),
         8349.940012412, 4312460.3636, 8349.940012346, 4312459.4246},
        // planar 51750 m², 914.540033840 m
        {"bogota_lot_18N", utm(18, 'N'),
         ring({{{602900.0, 520700.0, 0}, 0.0},
               {{603150.0, 520720.0, 0}, 0.0},
               {{603130.0, 520930.0, 0}, 0.0},
               {{602880.0, 520900.0, 0}, 0.0}}),
         914.785783751, 51777.8158, 914.78578375, 51777.8159},
        {"lima_lot_psad56_18S", utm(18, 'S', CoordinateSystem::intl1924Ellipsoid()), limaLot,
         664.425724204, 26387.7942, 664.425724204, 26387.7942},
    };
}

TEST(GeodeticMeasureRing, LotsMatchPlanimeter)
{
    for (const LotRow& row : lotRows()) {
        SCOPED_TRACE(row.name);
        // Planimeter prints areas to 1e-4 m².
        EXPECT_NEAR(
            GeodeticMeasure::ringPerimeter(row.projection, row.ring, EdgeModel::ShapePreserving),
            row.shapePerimeter, 1e-6);
        EXPECT_NEAR(GeodeticMeasure::ringArea(row.projection, row.ring, EdgeModel::ShapePreserving),
                    row.shapeArea, 1e-3);
        EXPECT_NEAR(GeodeticMeasure::ringPerimeter(row.projection, row.ring,
                                                   EdgeModel::GeodesicBetweenVertices),
                    row.vertexPerimeter, 1e-6);
        EXPECT_NEAR(
            GeodeticMeasure::ringArea(row.projection, row.ring, EdgeModel::GeodesicBetweenVertices),
            row.vertexArea, 1e-3);
        // Orientation does not matter.
        EXPECT_NEAR(GeodeticMeasure::ringArea(row.projection, reversedRing(row.ring),
                                              EdgeModel::ShapePreserving),
                    row.shapeArea, 1e-3);
    }
}

TEST(GeodeticMeasureRing, CircleAgreesWithPointScaleFactor)
{
    // A grid circle of r = 100 m about (300000, 8670000), zone 18 S. The projection is
    // conformal, so on the ellipsoid its perimeter is 2πr/k and its area πr²/k² with k
    // the point scale at the centre (curvature of k adds ~1e-9 relative):
    //   echo "-200000 -1330000" | TransverseMercatorProj -r -l -75 -k 0.9996 -p 12
    //   -> k = 1.0000948997647374
    const double k = 1.0000948997647374;
    const double r = 100.0;
    const QList<Vertex> circle =
        ring({{{300000.0 + r, 8670000.0, 0}, 1.0}, {{300000.0 - r, 8670000.0, 0}, 1.0}});
    const Projection p = utm(18, 'S');
    for (const EdgeModel model : {EdgeModel::ShapePreserving, EdgeModel::GeodesicBetweenVertices}) {
        SCOPED_TRACE(static_cast<int>(model));
        EXPECT_NEAR(GeodeticMeasure::ringPerimeter(p, circle, model),
                    2.0 * std::numbers::pi * r / k, 1e-6);
        EXPECT_NEAR(GeodeticMeasure::ringArea(p, circle, model), std::numbers::pi * r * r / (k * k),
                    1e-3);
        EXPECT_NEAR(GeodeticMeasure::ringArea(p, reversedRing(circle), model),
                    std::numbers::pi * r * r / (k * k), 1e-3);
    }
}

TEST(GeodeticMeasureRing, LotWithBulgedSides)
{
    // The Lima lot with bulge 0.2 on side B-C (outward) and -0.1 on D-A (inward).
    // Reference: the arcs split as documented (sagitta 0.01), 74 points converted with
    // TransverseMercatorProj -r, Planimeter for the polygon, GeodSolve for the pieces;
    // area scaled by the planar ratio of true arcs to chords, arc lengths by the
    // arc/chord ratio. Planar: 27046.341189761 m², 669.283497125 m.
    const QList<Vertex> lot = ring({{{279000.000, 8665000.000, 0}, 0.0},
                                    {{279180.250, 8665020.500, 0}, 0.2},
                                    {{279205.750, 8665160.125, 0}, 0.0},
                                    {{279010.500, 8665145.000, 0}, -0.1}});
    const Projection p = utm(18, 'S');
    EXPECT_NEAR(GeodeticMeasure::ringPerimeter(p, lot, EdgeModel::ShapePreserving),
                669.1471688194058, 1e-6);
    EXPECT_NEAR(GeodeticMeasure::ringArea(p, lot, EdgeModel::ShapePreserving), 27035.32505, 1e-3);
    EXPECT_NEAR(GeodeticMeasure::ringArea(p, reversedRing(lot), EdgeModel::ShapePreserving),
                27035.32505, 1e-3);
}

TEST(GeodeticMeasureRing, DegenerateRings)
{
    const Projection p = utm(18, 'S');
    const QList<Vertex> one = ring({{{279000.0, 8665000.0, 0}, 0.0}});
    EXPECT_EQ(GeodeticMeasure::ringPerimeter(p, one, EdgeModel::ShapePreserving), 0.0);
    EXPECT_EQ(GeodeticMeasure::ringArea(p, one, EdgeModel::ShapePreserving), 0.0);
    EXPECT_EQ(GeodeticMeasure::roundedRingPerimeter(p, one, 2, EdgeModel::ShapePreserving), 0.0);

    // Two vertices, straight: a there-and-back line has no area but two segments.
    const QList<Vertex> two =
        ring({{{280000.0, 8670000.0, 0}, 0.0}, {{281234.567, 8672345.678, 0}, 0.0}});
    EXPECT_NEAR(GeodeticMeasure::ringPerimeter(p, two, EdgeModel::GeodesicBetweenVertices),
                2.0 * 2650.210304911, 2e-6);
    EXPECT_EQ(GeodeticMeasure::ringArea(p, two, EdgeModel::GeodesicBetweenVertices), 0.0);
    EXPECT_NEAR(GeodeticMeasure::ringArea(p, two, EdgeModel::ShapePreserving), 0.0, 1e-6);

    // Invalid projection: everything 0.
    const QList<Vertex> circle =
        ring({{{300100.0, 8670000.0, 0}, 1.0}, {{299900.0, 8670000.0, 0}, 1.0}});
    EXPECT_EQ(GeodeticMeasure::ringPerimeter(Projection{}, circle, EdgeModel::ShapePreserving),
              0.0);
    EXPECT_EQ(GeodeticMeasure::ringArea(Projection{}, circle, EdgeModel::ShapePreserving), 0.0);
    EXPECT_EQ(GeodeticMeasure::segmentLength(Projection{}, {0, 0, 0}, {10, 0, 0}, 0.0,
                                             EdgeModel::ShapePreserving),
              0.0);
}

TEST(GeodeticMeasureRing, RoundedPerimeterAddsRoundedSegments)
{
    // Two segments of 2650.210304911 m each: rounded to 2 decimals 2650.21 each.
    const Projection p = utm(18, 'S');
    const QList<Vertex> two =
        ring({{{280000.0, 8670000.0, 0}, 0.0}, {{281234.567, 8672345.678, 0}, 0.0}});
    EXPECT_DOUBLE_EQ(
        GeodeticMeasure::roundedRingPerimeter(p, two, 2, EdgeModel::GeodesicBetweenVertices),
        2650.21 + 2650.21);
    EXPECT_DOUBLE_EQ(GeodeticMeasure::roundedSegmentLength(p, two[0].pos, two[1].pos, 0.0, 1,
                                                           EdgeModel::GeodesicBetweenVertices),
                     2650.2);
}

} // namespace
} // namespace Velmo
