#include "lots/LeaderShapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo::leadershapes
{

namespace
{

double cross(const QPointF& a, const QPointF& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

double pointSegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    if (!(len2 > 0.0))
        return std::hypot(p.x() - a.x(), p.y() - a.y());
    const double t = std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0);
    const QPointF q = a + ab * t;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// Proper crossing (each segment strictly on both sides of the other); touching and
// collinear cases are left to the end-point distances, which are 0 there.
bool segmentsCross(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d)
{
    const double d1 = cross(b - a, c - a);
    const double d2 = cross(b - a, d - a);
    const double d3 = cross(d - c, a - c);
    const double d4 = cross(d - c, b - c);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

double segmentDistance(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d)
{
    if (segmentsCross(a, b, c, d))
        return 0.0;
    return std::min({pointSegmentDistance(a, c, d), pointSegmentDistance(b, c, d),
                     pointSegmentDistance(c, a, b), pointSegmentDistance(d, a, b)});
}

// Liang–Barsky against the closed rectangle.
bool segmentMeetsRect(const QPointF& a, const QPointF& b, const QRectF& r)
{
    double t0 = 0.0;
    double t1 = 1.0;
    const auto clip = [&](double p, double q) {
        if (p == 0.0)
            return q >= 0.0;
        const double t = q / p;
        if (p < 0.0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    return clip(-dx, a.x() - r.left()) && clip(dx, r.right() - a.x()) &&
           clip(-dy, a.y() - r.top()) && clip(dy, r.bottom() - a.y());
}

double pointRectDistance(const QPointF& p, const QRectF& r)
{
    const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
    const double dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
    return std::hypot(dx, dy);
}

// Two disjoint convex sets are nearest at a vertex of one of them.
double segmentRectDistance(const QPointF& a, const QPointF& b, const QRectF& r)
{
    if (segmentMeetsRect(a, b, r))
        return 0.0;
    return std::min(
        {pointRectDistance(a, r), pointRectDistance(b, r), pointSegmentDistance(r.topLeft(), a, b),
         pointSegmentDistance(r.topRight(), a, b), pointSegmentDistance(r.bottomLeft(), a, b),
         pointSegmentDistance(r.bottomRight(), a, b)});
}

// Signed extent of the common part of two closed intervals: negative for a gap.
double commonExtent(double a0, double a1, double b0, double b1)
{
    return std::min(a1, b1) - std::max(a0, b0);
}

bool rectValid(const QRectF& r)
{
    return r.width() >= 0.0 && r.height() >= 0.0;
}

// The shape comes within `margin` of the rectangle `zone`.
bool shapeNear(const BandShape& s, const QRectF& zone, double margin)
{
    for (int i = 0; i < s.capsuleCount; ++i) {
        const Capsule& c = s.capsules[size_t(i)];
        if (segmentRectDistance(c.a, c.b, zone) <= c.outer + margin)
            return true;
    }
    return s.hasBox &&
           commonExtent(s.box.left(), s.box.right(), zone.left(), zone.right()) >= -margin &&
           commonExtent(s.box.top(), s.box.bottom(), zone.top(), zone.bottom()) >= -margin;
}

} // namespace

bool anyPathMeets(const QList<QPainterPath>& paths, const QPainterPath& shape,
                  const QRectF& shapeBounds)
{
    for (const QPainterPath& path : paths)
        if (boundsMeet(path.boundingRect(), shapeBounds) && path.intersects(shape))
            return true;
    return false;
}

int countPathsMeeting(const QList<QPainterPath>& paths, const QPainterPath& shape,
                      const QRectF& shapeBounds)
{
    int count = 0;
    for (const QPainterPath& path : paths)
        if (boundsMeet(path.boundingRect(), shapeBounds) && path.intersects(shape))
            ++count;
    return count;
}

void BandShape::addStroke(const QPointF& a, const QPointF& b, double strokeRadius)
{
    Capsule& c = capsules[size_t(capsuleCount++)];
    c.a = a;
    c.b = b;
    c.inner = kInnerStrokeFactor * strokeRadius;
    c.outer = kOuterStrokeFactor * strokeRadius;
}

void BandShape::setBox(const QRectF& rect)
{
    box = rect;
    hasBox = true;
}

QRectF BandShape::outerBounds() const
{
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (int i = 0; i < capsuleCount; ++i) {
        const Capsule& c = capsules[size_t(i)];
        minX = std::min({minX, c.a.x() - c.outer, c.b.x() - c.outer});
        minY = std::min({minY, c.a.y() - c.outer, c.b.y() - c.outer});
        maxX = std::max({maxX, c.a.x() + c.outer, c.b.x() + c.outer});
        maxY = std::max({maxY, c.a.y() + c.outer, c.b.y() + c.outer});
    }
    if (hasBox) {
        minX = std::min(minX, box.left());
        minY = std::min(minY, box.top());
        maxX = std::max(maxX, box.right());
        maxY = std::max(maxY, box.bottom());
    }
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

BandShape leaderBand(const QPointF& anchor, const QPointF& elbow, const QPointF& shelfEnd,
                     const QRectF& grownTextBox, double strokeRadius)
{
    BandShape s;
    s.addStroke(anchor, elbow, strokeRadius);
    s.addStroke(elbow, shelfEnd, strokeRadius);
    s.setBox(grownTextBox);
    return s;
}

BandShape rectBand(const QRectF& rect)
{
    BandShape s;
    s.setBox(rect);
    return s;
}

Overlap overlap(const BandShape& a, const BandShape& b, double margin)
{
    const QRectF reach = a.outerBounds().adjusted(-margin, -margin, margin, margin);
    if (!boundsMeet(reach, b.outerBounds()))
        return Overlap::No;
    bool near = false;
    for (int i = 0; i < a.capsuleCount; ++i) {
        const Capsule& ca = a.capsules[size_t(i)];
        for (int j = 0; j < b.capsuleCount; ++j) {
            const Capsule& cb = b.capsules[size_t(j)];
            const double d = segmentDistance(ca.a, ca.b, cb.a, cb.b);
            if (d < ca.inner + cb.inner - margin)
                return Overlap::Yes;
            near = near || d <= ca.outer + cb.outer + margin;
        }
        if (b.hasBox) {
            const double d = segmentRectDistance(ca.a, ca.b, b.box);
            if (d < ca.inner - margin)
                return Overlap::Yes;
            near = near || d <= ca.outer + margin;
        }
    }
    if (a.hasBox) {
        for (int j = 0; j < b.capsuleCount; ++j) {
            const Capsule& cb = b.capsules[size_t(j)];
            const double d = segmentRectDistance(cb.a, cb.b, a.box);
            if (d < cb.inner - margin)
                return Overlap::Yes;
            near = near || d <= cb.outer + margin;
        }
        if (b.hasBox) {
            const double w = commonExtent(a.box.left(), a.box.right(), b.box.left(), b.box.right());
            const double h = commonExtent(a.box.top(), a.box.bottom(), b.box.top(), b.box.bottom());
            if (w > margin && h > margin)
                return Overlap::Yes;
            near = near || (w >= -margin && h >= -margin);
        }
    }
    return near ? Overlap::Unsure : Overlap::No;
}

PathRegion::PathRegion(const QPainterPath& path)
    : m_path(path), m_bounds(path.boundingRect()), m_empty(path.isEmpty()),
      m_oddEven(path.fillRule() == Qt::OddEvenFill)
{
    if (m_empty)
        return;
    QPointF start;
    QPointF current;
    bool open = false;     // a subpath has started
    bool drawn = false;    // ... and has a segment
    bool hasCurve = false; // ... and has a curve
    const auto closeSubpath = [&]() {
        if (!open)
            return;
        if (!drawn) {
            addEdge(start, start); // a lone point still counts where it lies
        } else if (current != start) {
            // Qt's tests close a subpath implicitly, but not all of them in the same
            // way: leave the closing edge to Qt.
            addEdge(current, start);
            m_unsure.push_back(QRectF(current, start).normalized());
        }
        Q_UNUSED(hasCurve);
        open = drawn = hasCurve = false;
    };
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p(e.x, e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            closeSubpath();
            start = current = p;
            open = true;
            break;
        case QPainterPath::LineToElement:
            addEdge(current, p);
            current = p;
            drawn = true;
            break;
        case QPainterPath::CurveToElement: {
            if (i + 2 >= count)
                return;
            const QPointF c2 = path.elementAt(i + 1);
            const QPointF end = path.elementAt(i + 2);
            i += 2;
            const double minX = std::min({current.x(), p.x(), c2.x(), end.x()});
            const double minY = std::min({current.y(), p.y(), c2.y(), end.y()});
            const double maxX = std::max({current.x(), p.x(), c2.x(), end.x()});
            const double maxY = std::max({current.y(), p.y(), c2.y(), end.y()});
            m_unsure.push_back(QRectF(QPointF(minX, minY), QPointF(maxX, maxY)));
            addEdge(current, end);
            current = end;
            drawn = hasCurve = true;
            break;
        }
        default:
            break;
        }
    }
    closeSubpath();
}

void PathRegion::addEdge(const QPointF& a, const QPointF& b)
{
    m_edges.push_back(Edge{a, b, std::min(a.x(), b.x()), std::min(a.y(), b.y()),
                           std::max(a.x(), b.x()), std::max(a.y(), b.y())});
}

bool PathRegion::windingContains(const QPointF& p) const
{
    int winding = 0;
    for (const Edge& e : m_edges) {
        if (e.a.y() <= p.y()) {
            if (e.b.y() > p.y() && cross(e.b - e.a, p - e.a) > 0)
                ++winding;
        } else if (e.b.y() <= p.y() && cross(e.b - e.a, p - e.a) < 0) {
            --winding;
        }
    }
    return m_oddEven ? (winding % 2) != 0 : winding != 0;
}

Overlap PathRegion::overlap(const BandShape& s, double margin) const
{
    if (m_empty)
        return Overlap::No;
    const QRectF reach = s.outerBounds().adjusted(-margin, -margin, margin, margin);
    if (!boundsMeet(reach, m_bounds))
        return Overlap::No;
    for (const QRectF& zone : m_unsure)
        if (boundsMeet(zone, reach) && shapeNear(s, zone, margin))
            return Overlap::Unsure;

    bool near = false;
    for (int i = 0; i < s.capsuleCount; ++i) {
        const Capsule& c = s.capsules[size_t(i)];
        const double pad = c.outer + margin;
        const double minX = std::min(c.a.x(), c.b.x()) - pad;
        const double maxX = std::max(c.a.x(), c.b.x()) + pad;
        const double minY = std::min(c.a.y(), c.b.y()) - pad;
        const double maxY = std::max(c.a.y(), c.b.y()) + pad;
        for (const Edge& e : m_edges) {
            if (e.maxX < minX || e.minX > maxX || e.maxY < minY || e.minY > maxY)
                continue;
            const double d = segmentDistance(c.a, c.b, e.a, e.b);
            if (d < c.inner - margin)
                return Overlap::Yes;
            near = near || d <= pad;
        }
    }
    if (s.hasBox) {
        const QRectF inner = s.box.adjusted(margin, margin, -margin, -margin);
        const bool innerValid = rectValid(inner);
        const QRectF outer = s.box.adjusted(-margin, -margin, margin, margin);
        for (const Edge& e : m_edges) {
            if (e.maxX < outer.left() || e.minX > outer.right() || e.maxY < outer.top() ||
                e.minY > outer.bottom())
                continue;
            if (innerValid && segmentMeetsRect(e.a, e.b, inner))
                return Overlap::Yes;
            near = near || segmentRectDistance(e.a, e.b, s.box) <= margin;
        }
    }
    if (near)
        return Overlap::Unsure;
    // No edge comes near any part: each part lies wholly inside or wholly outside, and
    // no subpath lies inside a part.
    for (int i = 0; i < s.capsuleCount; ++i)
        if (windingContains(s.capsules[size_t(i)].a))
            return Overlap::Yes;
    if (s.hasBox && windingContains(s.box.center()))
        return Overlap::Yes;
    return Overlap::No;
}

const PathRegion& PathRegionIndex::region(qsizetype i) const
{
    const Entry& e = m_entries[size_t(i)];
    if (!e.region)
        e.region = std::make_shared<const PathRegion>(e.path);
    return *e.region;
}

std::uint64_t PathRegionIndex::key(std::int64_t x, std::int64_t y)
{
    return (std::uint64_t(std::uint32_t(x)) << 32) | std::uint64_t(std::uint32_t(y));
}

bool PathRegionIndex::cellRange(const QRectF& rect, std::int64_t* x0, std::int64_t* y0,
                                std::int64_t* x1, std::int64_t* y1) const
{
    if (!(m_cell > 0.0))
        return false;
    const double fx0 = std::floor(rect.left() / m_cell);
    const double fy0 = std::floor(rect.top() / m_cell);
    const double fx1 = std::floor(rect.right() / m_cell);
    const double fy1 = std::floor(rect.bottom() / m_cell);
    constexpr double limit = 1e15;
    for (const double f : {fx0, fy0, fx1, fy1})
        if (!(std::abs(f) < limit))
            return false;
    *x0 = std::int64_t(fx0);
    *y0 = std::int64_t(fy0);
    *x1 = std::int64_t(fx1);
    *y1 = std::int64_t(fy1);
    return *x1 >= *x0 && *y1 >= *y0;
}

void PathRegionIndex::append(const QPainterPath& path)
{
    const qsizetype index = size();
    m_entries.push_back(Entry{path, path.boundingRect(), nullptr});
    const QRectF& b = m_entries.back().bounds;
    if (!(m_cell > 0.0)) {
        const double extent = std::max(b.width(), b.height());
        if (std::isfinite(extent) && extent > 0.0)
            m_cell = 2.0 * extent;
    }
    bin(index);
}

void PathRegionIndex::suggestCellSize(double size)
{
    if (!std::isfinite(size) || !(size > 0.0))
        return;
    if (m_cell > 0.0 && size <= 4.0 * m_cell && m_cell <= 4.0 * size)
        return;
    m_cell = size;
    m_cells.clear();
    m_unbinned.clear();
    for (qsizetype i = 0; i < this->size(); ++i)
        bin(i);
}

void PathRegionIndex::bin(qsizetype index)
{
    const QRectF& b = m_entries[size_t(index)].bounds;
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    constexpr std::int64_t kMostCells = 64;
    if (!cellRange(b, &x0, &y0, &x1, &y1) || (x1 - x0 + 1) * (y1 - y0 + 1) > kMostCells) {
        m_unbinned.push_back(index);
        return;
    }
    for (std::int64_t x = x0; x <= x1; ++x)
        for (std::int64_t y = y0; y <= y1; ++y)
            m_cells[key(x, y)].push_back(index);
}

void PathRegionIndex::query(const QRectF& rect, std::vector<qsizetype>* out) const
{
    out->clear();
    const auto consider = [&](qsizetype i) {
        if (boundsMeet(m_entries[size_t(i)].bounds, rect))
            out->push_back(i);
    };
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    constexpr std::int64_t kMostQueriedCells = 4096;
    if (!cellRange(rect, &x0, &y0, &x1, &y1) || (x1 - x0 + 1) * (y1 - y0 + 1) > kMostQueriedCells) {
        for (qsizetype i = 0; i < size(); ++i)
            consider(i);
        return;
    }
    for (std::int64_t x = x0; x <= x1; ++x) {
        for (std::int64_t y = y0; y <= y1; ++y) {
            const auto cell = m_cells.find(key(x, y));
            if (cell == m_cells.end())
                continue;
            for (const qsizetype i : cell->second)
                consider(i);
        }
    }
    for (const qsizetype i : m_unbinned)
        consider(i);
    std::sort(out->begin(), out->end());
    out->erase(std::unique(out->begin(), out->end()), out->end());
}

} // namespace Velmo::leadershapes
