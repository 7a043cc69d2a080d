#include "cad/PolylineGeometry.h"

#include "cad/geometry/BulgeArc.h"
#include "geodesy/InjectedMeasure.h"

#include <cmath>

namespace Velmo::PolylineGeometry
{

bool hasUsableBulges(const PolylineData& polyline)
{
    const qsizetype n = polyline.points.size();
    if (polyline.bulges.size() != n)
        return false;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (std::abs(polyline.bulges.at(i)) > kStraightBulge)
            return true;
    }
    return false;
}

QList<QPointF> sampledChain(const PolylineData& polyline)
{
    if (hasUsableBulges(polyline))
        return sampledBulgeChainPoints(polyline.vertexChain(), false);
    QList<QPointF> out;
    out.reserve(polyline.points.size());
    for (const Vec3& p : polyline.points)
        out.append(QPointF(p.x, p.y));
    return out;
}

QList<Vec3> sampledChain3D(const PolylineData& polyline)
{
    if (!hasUsableBulges(polyline))
        return polyline.points;
    const QList<Vec3>& points = polyline.points;
    const qsizetype n = points.size();
    QList<Vec3> out;
    out.reserve(6 * n);
    out.append(points.first());
    QList<QPointF> samples;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const Vec3& a = points.at(i);
        const Vec3& b = points.at(i + 1);
        samples.clear();
        samples.append(QPointF(a.x, a.y));
        appendBulgeSegmentSamples(samples, a, b, polyline.bulges.at(i));
        const qsizetype m = samples.size();
        for (qsizetype j = 1; j < m; ++j) {
            const double f = double(j) / double(m - 1);
            out.append(Vec3{samples.at(j).x(), samples.at(j).y(), a.z + f * (b.z - a.z)});
        }
        // The last sample stands for the end vertex: take the vertex itself.
        out.last() = b;
    }
    return out;
}

double reportedSegmentLength(const Vec3& a, const Vec3& b, double bulge)
{
    // Looked up for every side, and held while measuring it, so that a measuring
    // context published meanwhile cannot leave us with a destroyed function.
    const InjectedMeasure::SegmentLengthFn measure = InjectedMeasure::segmentLengthFn();
    if (measure) {
        Vertex from;
        from.pos = Vec3{a.x, a.y, 0.0};
        from.bulge = bulge;
        Vertex to;
        to.pos = Vec3{b.x, b.y, 0.0};
        return measure(from, to);
    }
    if (std::abs(bulge) >= kStraightBulge) {
        const ArcParams arc = bulgeToArcParams(a, b, bulge);
        if (arc.valid)
            return arc.length;
    }
    return std::hypot(b.x - a.x, b.y - a.y);
}

double reportedLength(const PolylineData& polyline)
{
    const qsizetype n = polyline.points.size();
    if (n < 2)
        return 0.0;
    const bool withBulges = polyline.bulges.size() == n;
    double total = 0.0;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        total += reportedSegmentLength(polyline.points.at(i), polyline.points.at(i + 1),
                                       withBulges ? polyline.bulges.at(i) : 0.0);
    }
    return total;
}

} // namespace Velmo::PolylineGeometry
