#include "dxf_export/entities/DxfHatchRender.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Velmo
{

namespace
{

using Render = DxfHatch::renderDetail;

bool finite(double v)
{
    return std::isfinite(v);
}

bool finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// The rectangle's four edges, not only its corner and size: x + width overflows for
// a boundary reaching 1e308.
bool finite(const QRectF& r)
{
    return finite(r.x()) && finite(r.y()) && finite(r.x() + r.width()) &&
           finite(r.y() + r.height());
}

double dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

QPointF linear(const QTransform& t, QPointF v)
{
    return QPointF(t.m11() * v.x() + t.m21() * v.y(), t.m12() * v.x() + t.m22() * v.y());
}

int cappedCost(double bytes)
{
    const double kib = std::ceil(bytes / 1024.0);
    return kib >= double(INT_MAX) ? INT_MAX : int(kib);
}

// The strokes of every family over the bounds b. One counter of emitted lines and
// visited dash elements is shared by all families.
Render::Status generate(const Render::Source& source, const QTransform& transform, const QRectF& b,
                        QList<Render::Stroke>& strokes)
{
    const QPointF corners[4] = {b.topLeft(), QPointF(b.x() + b.width(), b.y()),
                                QPointF(b.x() + b.width(), b.y() + b.height()),
                                QPointF(b.x(), b.y() + b.height())};
    long long pieces = 0;
    for (const Render::Family& family : source.families) {
        const QPointF v = linear(transform, family.direction);
        const double s = std::hypot(v.x(), v.y());
        if (!finite(s))
            return Render::Status::Invalid;
        if (s < 1e-12)
            continue;
        const QPointF o = transform.map(family.base);
        const QPointF t = linear(transform, family.offset);
        if (!finite(o) || !finite(t))
            return Render::Status::Invalid;
        const QPointF u = v / s;
        const QPointF n(-u.y(), u.x());
        const double g = dot(t, n);
        if (!finite(g))
            return Render::Status::Invalid;
        if (std::abs(g) < 1e-10)
            continue;

        double kmin = 1e100;
        double kmax = -1e100;
        for (const QPointF& c : corners) {
            const double k = dot(c - o, n) / g;
            if (!finite(k))
                return Render::Status::Invalid;
            kmin = std::min(kmin, k);
            kmax = std::max(kmax, k);
        }
        if (kmax - kmin > Render::kMaxSpacings)
            return Render::Status::Dense;
        if (std::abs(kmin) > 9e15 || std::abs(kmax) > 9e15)
            return Render::Status::Invalid;

        double period = 0.0;
        for (const double d : family.dashes)
            period += std::abs(d) * s;
        if (!finite(period))
            return Render::Status::Invalid;

        const long long jEnd = (long long)std::ceil(kmax) + 1;
        for (long long j = (long long)std::floor(kmin) - 1; j <= jEnd; ++j) {
            const QPointF q = o + double(j) * t;
            double amin = 1e300;
            double amax = -1e300;
            for (const QPointF& c : corners) {
                const double a = dot(c - q, u);
                if (!finite(a))
                    return Render::Status::Invalid;
                amin = std::min(amin, a);
                amax = std::max(amax, a);
            }
            if (period < 1e-12) {
                if (++pieces > Render::kMaxPieces)
                    return Render::Status::Dense;
                strokes.append({QLineF(q + amin * u, q + amax * u), false});
                continue;
            }
            // Dash periods are anchored at the line's origin q, so neighbouring views
            // of one hatch draw the same dashes.
            for (double a0 = std::floor(amin / period) * period; a0 < amax; a0 += period) {
                if (!finite(a0) || !(a0 + period > a0))
                    return Render::Status::Invalid;
                double p = a0;
                for (const double d : family.dashes) {
                    if (++pieces > Render::kMaxPieces)
                        return Render::Status::Dense;
                    const double ds = d * s;
                    const double e = p + std::abs(ds);
                    if (ds > 0.0 && e >= amin && p <= amax)
                        strokes.append(
                            {QLineF(q + std::max(p, amin) * u, q + std::min(amax, e) * u), false});
                    else if (ds == 0.0 && amin <= p && p <= amax)
                        strokes.append({QLineF(q + p * u, q + p * u), true});
                    p = e;
                }
            }
        }
    }
    return Render::Status::Ok;
}

} // namespace

QCache<QJsonObject, Render::SourcePtr>& Render::sourceCache()
{
    thread_local QCache<QJsonObject, SourcePtr> cache(kSourceCacheCost);
    return cache;
}

QCache<Render::PatternKey, Render::PatternPtr>& Render::patternCache()
{
    thread_local QCache<PatternKey, PatternPtr> cache(kPatternCacheCost);
    return cache;
}

Render::SourcePtr Render::prepareSource(QJsonObject hatch)
{
    hatch.remove(QLatin1String("transform"));
    QCache<QJsonObject, SourcePtr>& cache = sourceCache();
    if (const SourcePtr* hit = cache.object(hatch))
        return *hit;

    auto source = std::make_shared<Source>();
    source->path = DxfHatch::boundaryUncached(hatch, false);
    source->solid = hatch.value(QLatin1String("solid")).toBool(false);
    source->pattern = hatch.value(QLatin1String("pattern")).toString();
    source->hash = qHash(hatch, 0);
    qsizetype dashCount = 0;
    for (const QJsonValue& lv : hatch.value(QLatin1String("lines")).toArray()) {
        const QJsonObject line = lv.toObject();
        Family family;
        family.direction = DxfHatch::unit(line.value(QLatin1String("angle")).toDouble(0.0));
        family.base = DxfHatch::point(line.value(QLatin1String("base")));
        family.offset = DxfHatch::point(line.value(QLatin1String("offset")));
        for (const QJsonValue& d : line.value(QLatin1String("dashes")).toArray())
            family.dashes.append(d.toDouble(0.0));
        dashCount += family.dashes.size();
        source->families.append(family);
    }
    const qsizetype jsonBytes = QJsonDocument(hatch).toJson(QJsonDocument::Compact).size();
    source->cost =
        cappedCost(8.0 * double(dashCount) + 96.0 * double(source->families.size()) +
                   32.0 * double(source->path.elementCount()) + 2.0 * double(jsonBytes) + 512.0);
    if (source->cost <= kMaxEntryCost)
        cache.insert(hatch, new SourcePtr(source), source->cost);
    return source;
}

Render::PatternPtr Render::preparePattern(const SourcePtr& source, const QTransform& transform,
                                          const QRectF& rect, bool limitToRect)
{
    const PatternKey key{source.get(), transform, rect, limitToRect};
    QCache<PatternKey, PatternPtr>& cache = patternCache();
    if (const PatternPtr* hit = cache.object(key))
        return *hit;

    auto pattern = std::make_shared<Pattern>();
    pattern->source = source;
    pattern->path = transform.map(source->path);
    const QRectF mapped = pattern->path.boundingRect();
    const QRectF bounds = limitToRect ? mapped.intersected(rect) : mapped;
    if (!finite(mapped) || !finite(bounds))
        pattern->status = Status::Invalid;
    else if (source->solid || pattern->path.isEmpty() || bounds.width() <= 0.0 ||
             bounds.height() <= 0.0)
        pattern->status = Status::Ok;
    else
        pattern->status = generate(*source, transform, bounds, pattern->strokes);
    if (pattern->status != Status::Ok)
        pattern->strokes = QList<Stroke>();

    const int cost =
        cappedCost(32.0 * double(pattern->path.elementCount() + 16) +
                   40.0 * double(pattern->strokes.capacity()) + 1024.0 * double(source->cost));
    if (cost <= kMaxEntryCost)
        cache.insert(key, new PatternPtr(pattern), cost);
    return pattern;
}

QPainterPath DxfHatch::boundary(const QJsonObject& hatch, bool applyTransform)
{
    const QPainterPath path = renderDetail::prepareSource(hatch)->path;
    return applyTransform ? matrix(hatch).map(path) : path;
}

} // namespace Velmo
