#include "geodesy/GeodeticMeasure.h"

#include "cad/geometry/BulgeArc.h"

#include <geodesic.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace Velmo::GeodeticMeasure
{

namespace
{

constexpr double kRadToDeg = 180.0 / std::numbers::pi;
constexpr double kDegToRad = std::numbers::pi / 180.0;
// Longest straight piece, in grid units, of a ShapePreserving segment.
constexpr double kMaxStraightPiece = 50.0;
// Largest distance, in grid units, between an arc and the chords that replace it.
constexpr double kArcSagitta = 0.01;
constexpr int kMaxPieces = 200000;
// One tenth of the square root of the double-precision machine epsilon.
constexpr double kNewtonTolerance = 1.4901161193847657e-9;

// Tangent of the conformal latitude to tangent of the geodetic latitude (Newton).
double geodeticTangent(double tauPrime, double e)
{
    const double m = 1.0 - e * e;
    double tau = tauPrime / m;
    if (!std::isfinite(tau))
        return tauPrime;
    for (int i = 0; i < 8; ++i) {
        const double tau1 = std::sqrt(1.0 + tau * tau);
        const double sigma = std::sinh(e * std::atanh(e * tau / tau1));
        const double tauA = std::sqrt(1.0 + sigma * sigma) * tau - sigma * tau1;
        const double dTau = (tauPrime - tauA) / std::sqrt(1.0 + tauA * tauA) *
                            (1.0 + m * tau * tau) / (m * std::sqrt(1.0 + tau * tau));
        tau += dTau;
        if (std::isnan(dTau) || std::abs(dTau) < kNewtonTolerance * std::max(1.0, std::abs(tau)))
            break;
    }
    return tau;
}

// What one public call precomputes from its projection and reuses for every point.
class Converter
{
public:
    explicit Converter(const Projection& projection) : m_projection(projection)
    {
        m_valid = projection.isValid();
        if (!m_valid)
            return;
        const double f = projection.f;
        const double n = f / (2.0 - f);
        const double n2 = n * n;
        m_e = std::sqrt(f * (2.0 - f));
        const double rectifyingRadius =
            projection.a / (1.0 + n) * (1.0 + n2 / 4.0 + n2 * n2 / 64.0 + n2 * n2 * n2 / 256.0);

        // Sixth-order Krüger series coefficients, as polynomials in n (Horner form).
        m_alpha[0] =
            n * (1.0 / 2 +
                 n * (-2.0 / 3 + n * (5.0 / 16 + n * (41.0 / 180 +
                                                      n * (-127.0 / 288 + n * (7891.0 / 37800))))));
        m_alpha[1] =
            n2 *
            (13.0 / 48 +
             n * (-3.0 / 5 + n * (557.0 / 1440 + n * (281.0 / 630 + n * (-1983433.0 / 1935360)))));
        m_alpha[2] =
            n2 * n *
            (61.0 / 240 + n * (-103.0 / 140 + n * (15061.0 / 26880 + n * (167603.0 / 181440))));
        m_alpha[3] = n2 * n2 * (49561.0 / 161280 + n * (-179.0 / 168 + n * (6601661.0 / 7257600)));
        m_alpha[4] = n2 * n2 * n * (34729.0 / 80640 + n * (-3418889.0 / 1995840));
        m_alpha[5] = n2 * n2 * n2 * (212378941.0 / 319334400);

        m_beta[0] =
            n *
            (1.0 / 2 +
             n * (-2.0 / 3 +
                  n * (37.0 / 96 + n * (-1.0 / 360 + n * (-81.0 / 512 + n * (96199.0 / 604800))))));
        m_beta[1] =
            n2 * (1.0 / 48 + n * (1.0 / 15 + n * (-437.0 / 1440 +
                                                  n * (46.0 / 105 + n * (-1118711.0 / 3870720)))));
        m_beta[2] =
            n2 * n * (17.0 / 480 + n * (-37.0 / 840 + n * (-209.0 / 4480 + n * (5569.0 / 90720))));
        m_beta[3] = n2 * n2 * (4397.0 / 161280 + n * (-11.0 / 504 + n * (-830251.0 / 7257600)));
        m_beta[4] = n2 * n2 * n * (4583.0 / 161280 + n * (-108847.0 / 3991680));
        m_beta[5] = n2 * n2 * n2 * (20648693.0 / 638668800);

        const double lat0 = projection.lat0;
        if (lat0 == 0.0) {
            m_xi0 = 0.0;
        } else if (std::abs(lat0) >= 90.0) {
            m_xi0 = std::copysign(std::numbers::pi / 2.0, lat0);
        } else {
            const double tau = std::tan(lat0 * kDegToRad);
            const double sigma =
                std::sinh(m_e * std::atanh(m_e * tau / std::sqrt(1.0 + tau * tau)));
            const double chi = std::atan(tau * std::sqrt(1.0 + sigma * sigma) -
                                         sigma * std::sqrt(1.0 + tau * tau));
            double xi = chi;
            for (int j = 1; j <= 6; ++j)
                xi += m_alpha[j - 1] * std::sin(2.0 * j * chi);
            m_xi0 = xi;
        }
        m_k0A = projection.k0 * rectifyingRadius;
        geod_init(&m_geodesic, projection.a, projection.f);
    }

    bool isValid() const { return m_valid; }

    bool toGeographic(double easting, double northing, double& lat, double& lon) const
    {
        if (!m_valid || !std::isfinite(easting) || !std::isfinite(northing))
            return false;
        const double xi = (northing - m_projection.falseNorthing) / m_k0A + m_xi0;
        const double eta = (easting - m_projection.falseEasting) / m_k0A;
        double xiP = xi;
        double etaP = eta;
        for (int j = 1; j <= 6; ++j) {
            const double b = m_beta[j - 1];
            xiP -= b * std::sin(2.0 * j * xi) * std::cosh(2.0 * j * eta);
            etaP -= b * std::cos(2.0 * j * xi) * std::sinh(2.0 * j * eta);
        }
        const double sinhEta = std::sinh(etaP);
        const double cosXi = std::cos(xiP);
        const double sinXi = std::sin(xiP);
        const double outLon = m_projection.lon0 + std::atan2(sinhEta, cosXi) * kRadToDeg;
        const double r = std::hypot(sinhEta, cosXi);
        double outLat = 0.0;
        if (r > 0.0)
            outLat = std::atan(geodeticTangent(sinXi / r, m_e)) * kRadToDeg;
        else
            outLat = sinXi >= 0.0 ? 90.0 : -90.0;
        if (!std::isfinite(outLat) || !std::isfinite(outLon))
            return false;
        lat = outLat;
        lon = outLon;
        return true;
    }

    double distance(double lat1, double lon1, double lat2, double lon2) const
    {
        double s12 = 0.0;
        geod_inverse(&m_geodesic, lat1, lon1, lat2, lon2, &s12, nullptr, nullptr);
        return s12;
    }

    const geod_geodesic& geodesic() const { return m_geodesic; }

private:
    Projection m_projection;
    bool m_valid = false;
    double m_e = 0.0;
    std::array<double, 6> m_alpha{};
    std::array<double, 6> m_beta{};
    double m_xi0 = 0.0;
    double m_k0A = 0.0;
    geod_geodesic m_geodesic{};
};

struct ArcSplit {
    int count = 0;
    double radius = 0.0;
    double absSweep = 0.0;
    double sweep = 0.0;
    double startAngle = 0.0; // radians, from the centre to the segment's first point
    double cx = 0.0;
    double cy = 0.0;
};

bool splitArc(const Vec3& p0, const Vec3& p1, double bulge, ArcSplit& out)
{
    const ArcParams arc = bulgeToArcParams(p0, p1, bulge);
    if (!arc.valid)
        return false;
    if (!std::isfinite(arc.radius) || !(arc.radius > 0.0) || !(std::abs(arc.sweep) > 0.0))
        return false;
    ArcSplit split;
    split.radius = arc.radius;
    split.sweep = arc.sweep;
    split.absSweep = std::abs(arc.sweep);
    split.startAngle = arc.startAngle;
    split.cx = arc.center.x;
    split.cy = arc.center.y;
    // The angle whose chord leaves the arc by at most the sagitta.
    const double pieceAngle = 2.0 * std::acos(1.0 - std::min(kArcSagitta / arc.radius, 1.0));
    if (!std::isfinite(pieceAngle) || !(pieceAngle > 0.0)) {
        split.count = 2;
    } else {
        const double pieces = std::ceil(split.absSweep / pieceAngle);
        split.count = static_cast<int>(std::clamp(pieces, 2.0, static_cast<double>(kMaxPieces)));
    }
    out = split;
    return true;
}

// Appends the points that follow p0 (p0 itself excluded). Returns the arc split when
// the segment is an arc, so that callers can correct for the chords.
bool appendSegmentPoints(QList<Vec3>& points, const Vec3& p0, const Vec3& p1, double bulge,
                         EdgeModel model, ArcSplit* arcOut)
{
    ArcSplit split;
    if (splitArc(p0, p1, bulge, split)) {
        points.reserve(points.size() + split.count);
        for (int i = 1; i < split.count; ++i) {
            const double angle = split.startAngle + split.sweep * i / split.count;
            points.append(Vec3{split.cx + split.radius * std::cos(angle),
                               split.cy + split.radius * std::sin(angle), 0.0});
        }
        points.append(Vec3{p1.x, p1.y, 0.0});
        if (arcOut)
            *arcOut = split;
        return true;
    }
    if (model == EdgeModel::ShapePreserving) {
        const double dx = p1.x - p0.x;
        const double dy = p1.y - p0.y;
        const double length = std::sqrt(dx * dx + dy * dy);
        if (std::isfinite(length) && length > kMaxStraightPiece) {
            const double k =
                std::min(std::ceil(length / kMaxStraightPiece), static_cast<double>(kMaxPieces));
            if (k >= 2.0) {
                const int pieces = static_cast<int>(k);
                points.reserve(points.size() + pieces);
                for (int i = 1; i < pieces; ++i) {
                    const double t = static_cast<double>(i) / pieces;
                    points.append(Vec3{p0.x + dx * t, p0.y + dy * t, 0.0});
                }
            }
        }
    }
    points.append(Vec3{p1.x, p1.y, 0.0});
    return false;
}

double segmentLengthWith(const Converter& converter, const Vec3& p0, const Vec3& p1, double bulge,
                         EdgeModel model)
{
    QList<Vec3> points;
    ArcSplit split;
    const bool isArc = appendSegmentPoints(points, p0, p1, bulge, model, &split);

    double sum = 0.0;
    double prevLat = 0.0;
    double prevLon = 0.0;
    bool prevOk = converter.toGeographic(p0.x, p0.y, prevLat, prevLon);
    for (const Vec3& q : points) {
        double lat = 0.0;
        double lon = 0.0;
        const bool ok = converter.toGeographic(q.x, q.y, lat, lon);
        if (ok && prevOk)
            sum += converter.distance(prevLat, prevLon, lat, lon);
        prevOk = ok;
        prevLat = lat;
        prevLon = lon;
    }
    if (isArc) {
        // Each piece was measured along its chord: scale chord to arc.
        const double half = split.absSweep / (2.0 * split.count);
        const double denominator = 2.0 * split.count * std::sin(half);
        if (denominator > 0.0)
            sum *= split.absSweep / denominator;
    }
    return sum;
}

} // namespace

bool Projection::isValid() const
{
    return std::isfinite(a) && a > 0.0 && std::isfinite(f) && f >= 0.0 && f < 1.0 &&
           std::isfinite(k0) && k0 > 0.0 && std::isfinite(lat0) && std::abs(lat0) <= 90.0 &&
           std::isfinite(lon0) && std::isfinite(falseEasting) && std::isfinite(falseNorthing);
}

Projection utmProjection(const Ellipsoid& ellipsoid, int zone, char hemisphere)
{
    Projection p;
    p.a = ellipsoid.a;
    p.f = ellipsoid.f;
    p.lat0 = 0.0;
    p.lon0 = 6.0 * zone - 183.0;
    p.k0 = 0.9996;
    p.falseEasting = 500000.0;
    p.falseNorthing = (hemisphere == 'S' || hemisphere == 's') ? 10000000.0 : 0.0;
    return p;
}

bool gridToGeographic(const Projection& projection, double easting, double northing, double& lat,
                      double& lon)
{
    const Converter converter(projection);
    return converter.toGeographic(easting, northing, lat, lon);
}

double geodesicDistance(const Projection& projection, const Vec3& p0, const Vec3& p1)
{
    const Converter converter(projection);
    double lat0 = 0.0;
    double lon0 = 0.0;
    double lat1 = 0.0;
    double lon1 = 0.0;
    if (!converter.toGeographic(p0.x, p0.y, lat0, lon0) ||
        !converter.toGeographic(p1.x, p1.y, lat1, lon1))
        return 0.0;
    return converter.distance(lat0, lon0, lat1, lon1);
}

QList<Vec3> densifiedSegment(const Vec3& p0, const Vec3& p1, double bulge, EdgeModel model)
{
    QList<Vec3> points;
    appendSegmentPoints(points, p0, p1, bulge, model, nullptr);
    return points;
}

double segmentLength(const Projection& projection, const Vec3& p0, const Vec3& p1, double bulge,
                     EdgeModel model)
{
    const Converter converter(projection);
    if (!converter.isValid())
        return 0.0;
    return segmentLengthWith(converter, p0, p1, bulge, model);
}

double roundedSegmentLength(const Projection& projection, const Vec3& p0, const Vec3& p1,
                            double bulge, int decimals, EdgeModel model)
{
    return roundMeasure(segmentLength(projection, p0, p1, bulge, model), decimals);
}

double ringPerimeter(const Projection& projection, const QList<Vertex>& ring, EdgeModel model)
{
    const Converter converter(projection);
    if (!converter.isValid() || ring.size() < 2)
        return 0.0;
    double sum = 0.0;
    const qsizetype n = ring.size();
    for (qsizetype i = 0; i < n; ++i) {
        const Vertex& v = ring.at(i);
        sum += segmentLengthWith(converter, v.pos, ring.at((i + 1) % n).pos, v.bulge, model);
    }
    return sum;
}

double roundedRingPerimeter(const Projection& projection, const QList<Vertex>& ring, int decimals,
                            EdgeModel model)
{
    const Converter converter(projection);
    if (!converter.isValid() || ring.size() < 2)
        return 0.0;
    double sum = 0.0;
    const qsizetype n = ring.size();
    for (qsizetype i = 0; i < n; ++i) {
        const Vertex& v = ring.at(i);
        sum += roundMeasure(
            segmentLengthWith(converter, v.pos, ring.at((i + 1) % n).pos, v.bulge, model),
            decimals);
    }
    return sum;
}

double ringArea(const Projection& projection, const QList<Vertex>& ring, EdgeModel model)
{
    const Converter converter(projection);
    if (!converter.isValid() || ring.size() < 2)
        return 0.0;

    const qsizetype n = ring.size();
    QList<Vec3> points;
    points.append(Vec3{ring.first().pos.x, ring.first().pos.y, 0.0});
    // Signed area between the arcs and the chords that stand in for them.
    double arcCorrection = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        const Vertex& v = ring.at(i);
        ArcSplit split;
        if (appendSegmentPoints(points, v.pos, ring.at((i + 1) % n).pos, v.bulge, model, &split)) {
            const double phi = split.absSweep / split.count;
            // φ − sin φ, by its series where the subtraction would cancel.
            const double s =
                std::abs(phi) < 0.01
                    ? (1.0 - (1.0 - phi * phi / 42.0) * (phi * phi / 20.0)) * phi * phi * phi / 6.0
                    : phi - std::sin(phi);
            const double piece = split.count * split.radius * split.radius * s / 2.0;
            arcCorrection += v.bulge > 0.0 ? piece : -piece;
        }
    }
    points.removeLast(); // the closing point repeats the first
    if (points.size() <= 2)
        return 0.0;

    geod_polygon polygon;
    geod_polygon_init(&polygon, 0);
    for (const Vec3& p : points) {
        double lat = 0.0;
        double lon = 0.0;
        if (!converter.toGeographic(p.x, p.y, lat, lon))
            return 0.0;
        geod_polygon_addpoint(&converter.geodesic(), &polygon, lat, lon);
    }
    double signedArea = 0.0;
    double polygonPerimeter = 0.0;
    geod_polygon_compute(&converter.geodesic(), &polygon, 0, 1, &signedArea, &polygonPerimeter);
    double area = std::abs(signedArea);
    if (!std::isfinite(area))
        return 0.0;

    if (arcCorrection != 0.0) {
        // Scale by the planar ratio of the ring with true arcs to the densified ring.
        const Vec3& o = points.first();
        const qsizetype m = points.size();
        double shoelace = 0.0;
        for (qsizetype i = 0; i < m; ++i) {
            const Vec3& a = points.at(i);
            const Vec3& b = points.at((i + 1) % m);
            shoelace += (a.x - o.x) * (b.y - o.y) - (b.x - o.x) * (a.y - o.y);
        }
        const double half = shoelace / 2.0;
        if (std::abs(half) > 0.0)
            area *= std::abs(half + arcCorrection) / std::abs(half);
    }
    return area;
}

double roundMeasure(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double scale = std::pow(10.0, std::max(decimals, 0));
    if (!std::isfinite(scale) || scale == 0.0)
        return value;
    const double product = value * scale;
    // A value this large has no digits left to round; dividing an infinity back would
    // turn a finite value into an infinite one.
    if (!std::isfinite(product))
        return value;
    // Half to even (the default rounding mode); adding +0.0 turns a negative zero
    // (-0.001 to 2 places) into +0.0, so that no "-0.00" is ever printed.
    return std::nearbyint(product) / scale + 0.0;
}

} // namespace Velmo::GeodeticMeasure
