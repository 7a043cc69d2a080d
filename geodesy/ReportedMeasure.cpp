#include "geodesy/ReportedMeasure.h"

#include <cmath>

namespace Velmo::ReportedMeasure
{

double segmentLength(const MeasureContext& ctx, const Vertex& a, const Vertex& b)
{
    if (ctx.isGeodesic())
        return GeodeticMeasure::segmentLength(ctx.projection, a.pos, b.pos, a.bulge, ctx.edgeModel);
    return InjectedMeasure::planarSegmentLength(a, b);
}

double roundedSegmentLength(const MeasureContext& ctx, const Vertex& a, const Vertex& b,
                            int decimals)
{
    return GeodeticMeasure::roundMeasure(segmentLength(ctx, a, b), decimals);
}

double perimeter(const MeasureContext& ctx, const QList<Vertex>& ring)
{
    if (ctx.isGeodesic())
        return GeodeticMeasure::ringPerimeter(ctx.projection, ring, ctx.edgeModel);
    const qsizetype n = ring.size();
    if (n < 3)
        return 0.0;
    double sum = 0.0;
    for (qsizetype i = 0; i < n; ++i)
        sum += InjectedMeasure::planarSegmentLength(ring.at(i), ring.at((i + 1) % n));
    return std::isfinite(sum) ? sum : 0.0;
}

double roundedPerimeter(const MeasureContext& ctx, const QList<Vertex>& ring, int decimals)
{
    if (ctx.isGeodesic())
        return GeodeticMeasure::roundedRingPerimeter(ctx.projection, ring, decimals, ctx.edgeModel);
    const qsizetype n = ring.size();
    if (n < 2)
        return 0.0;
    double sum = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        sum += GeodeticMeasure::roundMeasure(
            InjectedMeasure::planarSegmentLength(ring.at(i), ring.at((i + 1) % n)), decimals);
    }
    return sum;
}

double area(const MeasureContext& ctx, const QList<Vertex>& ring)
{
    if (ctx.isGeodesic())
        return GeodeticMeasure::ringArea(ctx.projection, ring, ctx.edgeModel);
    if (ring.size() < 3)
        return 0.0;
    const double result = InjectedMeasure::planarRingArea(ring);
    return std::isfinite(result) ? result : 0.0;
}

InjectedMeasure::SegmentLengthFn segmentLengthFunction(const MeasureContext& ctx)
{
    if (!ctx.isGeodesic())
        return {};
    return [ctx](const Vertex& a, const Vertex& b) {
        return GeodeticMeasure::segmentLength(ctx.projection, a.pos, b.pos, a.bulge, ctx.edgeModel);
    };
}

InjectedMeasure::RingAreaFn ringAreaFunction(const MeasureContext& ctx)
{
    if (!ctx.isGeodesic())
        return {};
    return [ctx](const QList<Vertex>& ring) {
        return GeodeticMeasure::ringArea(ctx.projection, ring, ctx.edgeModel);
    };
}

} // namespace Velmo::ReportedMeasure
