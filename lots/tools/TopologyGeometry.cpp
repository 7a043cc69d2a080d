#include "lots/tools/TopologyGeometry.h"

#include "cad/TrimExtendEngine.h"
#include "model/Layers.h"
#include "model/Project.h"

#include <algorithm>
#include <cmath>

namespace Velmo
{
namespace TopologyDetail
{

namespace
{

const QString kLot = QStringLiteral("lot");
const QString kBase = QStringLiteral("base");
const QString kPolyline = QStringLiteral("polyline");

QList<QPointF> vertexPoints(const QList<Vertex>& vertices)
{
    QList<QPointF> points;
    points.reserve(vertices.size());
    for (const Vertex& v : vertices)
        points.append(QPointF(v.pos.x, v.pos.y));
    return points;
}

PolygonRef polygonOf(const QString& kind, int index, const QList<QPointF>& points)
{
    PolygonRef polygon;
    polygon.kind = kind;
    polygon.entityIndex = index;
    polygon.points = points;
    polygon.area = std::fabs(signedArea(points));
    polygon.bounds = boundsOf(points);
    polygon.centroid = centroidOf(points);
    return polygon;
}

void appendRing(const QString& kind, int index, const QList<QPointF>& points,
                QList<SegmentRef>& segments)
{
    const int n = points.size();
    for (int k = 0; k < n; ++k)
        segments.append(SegmentRef{kind, index, k, points[k], points[(k + 1) % n], true});
}

// Floors of a coordinate range in cells, or false when the range is unusable for the
// grid (too far out, or more than 4096 cells).
struct CellRange {
    double x0, y0, x1, y1;
};

bool cellRange(double minX, double minY, double maxX, double maxY, double cell, CellRange* range)
{
    range->x0 = std::floor(minX / cell);
    range->x1 = std::floor(maxX / cell);
    range->y0 = std::floor(minY / cell);
    range->y1 = std::floor(maxY / cell);
    for (double v : {range->x0, range->x1, range->y0, range->y1}) {
        if (!(std::fabs(v) < 4e18))
            return false;
    }
    return (range->x1 - range->x0 + 1.0) * (range->y1 - range->y0 + 1.0) <= 4096.0;
}

} // namespace

bool layerAllowed(const Project& project, const QString& layer, const TopologySettings& settings)
{
    const QString name = layer.trimmed();
    if (name.isEmpty())
        return true;
    const LayerDef* def = project.layerByName(name);
    if (!def)
        return true;
    if (!def->visible && !settings.includeHidden)
        return false;
    if (def->locked && !settings.includeLocked)
        return false;
    return true;
}

bool isClosedBaseGeometry(const CadLineData& line)
{
    if (line.geometry_type.compare(QLatin1String("polygon"), Qt::CaseInsensitive) == 0)
        return true;
    return line.has_fill;
}

double signedArea(const QList<QPointF>& points)
{
    const int n = points.size();
    if (n < 3)
        return 0.0;
    // Summed relative to the first point: the same value, but survey coordinates of
    // hundreds of kilometres would otherwise cancel away the area of a sliver.
    const QPointF origin = points[0];
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const QPointF p = points[i] - origin;
        const QPointF q = points[(i + 1) % n] - origin;
        sum += p.x() * q.y() - q.x() * p.y();
    }
    return sum / 2.0;
}

QRectF boundsOf(const QList<QPointF>& points)
{
    if (points.isEmpty())
        return QRectF();
    double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (const QPointF& p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY)).normalized();
}

QPointF centroidOf(const QList<QPointF>& points)
{
    const int n = points.size();
    if (n == 0)
        return QPointF(0, 0);
    const double area = signedArea(points);
    if (n >= 3 && std::fabs(area) >= 1e-12) {
        const QPointF origin = points[0];
        double cx = 0.0, cy = 0.0;
        for (int i = 0; i < n; ++i) {
            const QPointF p = points[i] - origin;
            const QPointF q = points[(i + 1) % n] - origin;
            const double cross = p.x() * q.y() - q.x() * p.y();
            cx += (p.x() + q.x()) * cross;
            cy += (p.y() + q.y()) * cross;
        }
        return origin + QPointF(cx / (6.0 * area), cy / (6.0 * area));
    }
    double sx = 0.0, sy = 0.0;
    for (const QPointF& p : points) {
        sx += p.x();
        sy += p.y();
    }
    return QPointF(sx / n, sy / n);
}

void collectGeometry(const Project& project, const TopologySettings& settings,
                     QList<VertexRef>& vertices, QList<VertexRef>& endpoints,
                     QList<SegmentRef>& segments, QList<PolygonRef>& polygons)
{
    if (settings.analyzeLots) {
        for (int i = 0; i < project.lots.size(); ++i) {
            const Lot& lot = project.lots[i];
            if (lot.vertices.isEmpty() || !(settings.includeHidden || lot.is_visible) ||
                !layerAllowed(project, lot.layer, settings))
                continue;
            const QList<QPointF> points = vertexPoints(lot.vertices);
            const int n = points.size();
            for (int k = 0; k < n; ++k)
                vertices.append(VertexRef{kLot, i, k, points[k], false, n > 2});
            if (n > 2) {
                polygons.append(polygonOf(kLot, i, points));
                appendRing(kLot, i, points, segments);
            }
        }
    }
    if (settings.analyzeBaseGeometry) {
        for (int i = 0; i < project.lines.size(); ++i) {
            const CadLineData& line = project.lines[i];
            if (line.vertices.isEmpty() || !(settings.includeHidden || line.is_visible) ||
                !layerAllowed(project, line.layer, settings))
                continue;
            const QList<QPointF> points = vertexPoints(line.vertices);
            const int n = points.size();
            const bool closed = isClosedBaseGeometry(line) && n > 2;
            for (int k = 0; k < n; ++k) {
                const bool isEndpoint = !closed && (k == 0 || k == n - 1);
                const VertexRef ref{kBase, i, k, points[k], isEndpoint, closed};
                vertices.append(ref);
                if (isEndpoint)
                    endpoints.append(ref);
            }
            if (closed) {
                polygons.append(polygonOf(kBase, i, points));
                appendRing(kBase, i, points, segments);
            } else {
                for (int k = 0; k + 1 < n; ++k)
                    segments.append(SegmentRef{kBase, i, k, points[k], points[k + 1], false});
            }
        }
    }
    if (settings.analyzePolylines) {
        for (int i = 0; i < project.polylines.size(); ++i) {
            const PolylineData& polyline = project.polylines[i];
            if (polyline.points.isEmpty() || !(settings.includeHidden || polyline.is_visible) ||
                !layerAllowed(project, polyline.layer, settings))
                continue;
            const int n = polyline.points.size();
            QList<QPointF> points;
            points.reserve(n);
            for (const Vec3& p : polyline.points)
                points.append(QPointF(p.x, p.y));
            for (int k = 0; k < n; ++k) {
                const bool isEndpoint = k == 0 || k == n - 1;
                const VertexRef ref{kPolyline, i, k, points[k], isEndpoint, false};
                vertices.append(ref);
                if (isEndpoint)
                    endpoints.append(ref);
            }
            const bool hasBulges = polyline.bulges.size() == n;
            for (int k = 1; k < n; ++k) {
                if (!hasBulges || !(std::fabs(polyline.bulges[k - 1]) > 1e-10)) {
                    segments.append(
                        SegmentRef{kPolyline, i, k - 1, points[k - 1], points[k], false});
                    continue;
                }
                Vertex first;
                first.pos = polyline.points[k - 1];
                first.bulge = polyline.bulges[k - 1];
                Vertex second;
                second.pos = polyline.points[k];
                const QList<QPointF> sampled =
                    TrimExtendEngine::sampledVertexChainPoints({first, second}, false);
                for (int m = 0; m + 1 < sampled.size(); ++m)
                    segments.append(
                        SegmentRef{kPolyline, i, k - 1, sampled[m], sampled[m + 1], false});
            }
        }
    }
}

QString cellKey(const QPointF& p, double cell)
{
    const qint64 cx = static_cast<qint64>(std::floor(p.x() / cell));
    const qint64 cy = static_cast<qint64>(std::floor(p.y() / cell));
    return QStringLiteral("%1:%2").arg(cx).arg(cy);
}

SegmentGrid::SegmentGrid(const QList<SegmentRef>& segments, double tolerance)
{
    const int n = segments.size();
    m_stamps = QList<int>(n, -1);
    m_boxes.reserve(n);
    double sum = 0.0;
    for (const SegmentRef& s : segments) {
        Box box;
        box.minX = std::min(s.a.x(), s.b.x());
        box.minY = std::min(s.a.y(), s.b.y());
        box.maxX = std::max(s.a.x(), s.b.x());
        box.maxY = std::max(s.a.y(), s.b.y());
        box.finite = std::isfinite(box.minX) && std::isfinite(box.minY) &&
                     std::isfinite(box.maxX) && std::isfinite(box.maxY);
        if (box.finite)
            sum += std::max(box.maxX - box.minX, box.maxY - box.minY);
        m_boxes.append(box);
    }
    if (n > 0)
        m_cellSize = std::max(1e-6, std::max(4.0 * tolerance, sum / n));
    else
        m_cellSize = 4.0 * tolerance > 0.0 ? std::max(1e-6, 4.0 * tolerance) : 1e-6;

    for (int i = 0; i < n; ++i) {
        const Box& box = m_boxes[i];
        CellRange range;
        if (!box.finite || !cellRange(box.minX, box.minY, box.maxX, box.maxY, m_cellSize, &range)) {
            m_overflow.append(i);
            continue;
        }
        for (double x = range.x0; x <= range.x1; x += 1.0) {
            for (double y = range.y0; y <= range.y1; y += 1.0)
                m_cells[qMakePair(static_cast<qint64>(x), static_cast<qint64>(y))].append(i);
        }
    }
}

bool SegmentGrid::take(int index)
{
    if (m_stamps[index] == m_queryStamp)
        return false;
    m_stamps[index] = m_queryStamp;
    return true;
}

void SegmentGrid::candidates(double minX, double minY, double maxX, double maxY, double pad,
                             int start, QList<int>* out)
{
    out->clear();
    ++m_queryStamp;
    const int n = m_boxes.size();
    const int first = std::max(start, 0);
    if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) ||
        !std::isfinite(maxY)) {
        for (int i = first; i < n; ++i) {
            if (take(i))
                out->append(i);
        }
        return;
    }
    const auto passes = [&](int i) {
        const Box& box = m_boxes[i];
        if (!box.finite)
            return true;
        return !(box.minX > maxX + pad || minX - pad > box.maxX || box.minY > maxY + pad ||
                 minY - pad > box.maxY);
    };
    CellRange range;
    if (!cellRange(minX - pad, minY - pad, maxX + pad, maxY + pad, m_cellSize, &range)) {
        for (int i = first; i < n; ++i) {
            if (take(i) && passes(i))
                out->append(i);
        }
        return;
    }
    for (double x = range.x0; x <= range.x1; x += 1.0) {
        for (double y = range.y0; y <= range.y1; y += 1.0) {
            const auto it =
                m_cells.constFind(qMakePair(static_cast<qint64>(x), static_cast<qint64>(y)));
            if (it == m_cells.constEnd())
                continue;
            for (int i : it.value()) {
                if (i < first || !take(i))
                    continue;
                if (passes(i))
                    out->append(i);
            }
        }
    }
    for (int i : m_overflow) {
        if (i < first || !take(i))
            continue;
        if (passes(i))
            out->append(i);
    }
    std::sort(out->begin(), out->end());
}

Dsu::Dsu(int n) : m_parent(n, 0), m_rank(n, 0)
{
    for (int i = 0; i < n; ++i)
        m_parent[i] = i;
}

int Dsu::find(int x)
{
    if (m_parent[x] == x)
        return x;
    m_parent[x] = find(m_parent[x]);
    return m_parent[x];
}

void Dsu::unite(int a, int b)
{
    const int ra = find(a);
    const int rb = find(b);
    if (ra == rb)
        return;
    if (m_rank[ra] < m_rank[rb]) {
        m_parent[ra] = rb;
        return;
    }
    m_parent[rb] = ra;
    if (m_rank[ra] == m_rank[rb])
        ++m_rank[ra];
}

} // namespace TopologyDetail
} // namespace Velmo
