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

// Distances are compared squared: the band around touching is far wider than their
// rounding.
double squared(double v)
{
    return v * v;
}

double pointSegmentDistance2(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const double abx = b.x() - a.x();
    const double aby = b.y() - a.y();
    const double apx = p.x() - a.x();
    const double apy = p.y() - a.y();
    const double len2 = abx * abx + aby * aby;
    if (!(len2 > 0.0))
        return apx * apx + apy * apy;
    const double t = std::clamp((apx * abx + apy * aby) / len2, 0.0, 1.0);
    const double dx = apx - abx * t;
    const double dy = apy - aby * t;
    return dx * dx + dy * dy;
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

double segmentDistance2(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d)
{
    if (segmentsCross(a, b, c, d))
        return 0.0;
    return std::min({pointSegmentDistance2(a, c, d), pointSegmentDistance2(b, c, d),
                     pointSegmentDistance2(c, a, b), pointSegmentDistance2(d, a, b)});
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

double pointRectDistance2(const QPointF& p, const QRectF& r)
{
    const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
    const double dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
    return dx * dx + dy * dy;
}

// Two disjoint convex sets are nearest at a vertex of one of them.
double segmentRectDistance2(const QPointF& a, const QPointF& b, const QRectF& r)
{
    if (segmentMeetsRect(a, b, r))
        return 0.0;
    return std::min({pointRectDistance2(a, r), pointRectDistance2(b, r),
                     pointSegmentDistance2(r.topLeft(), a, b),
                     pointSegmentDistance2(r.topRight(), a, b),
                     pointSegmentDistance2(r.bottomLeft(), a, b),
                     pointSegmentDistance2(r.bottomRight(), a, b)});
}

// d < limit for a distance d whose square is d2 (never when limit <= 0).
bool closerThan(double d2, double limit)
{
    return limit > 0.0 && d2 < limit * limit;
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

// Bounding rectangle of a capsule's segment grown by `pad`.
QRectF capsuleBounds(const Capsule& c, double pad)
{
    return QRectF(QPointF(std::min(c.a.x(), c.b.x()) - pad, std::min(c.a.y(), c.b.y()) - pad),
                  QPointF(std::max(c.a.x(), c.b.x()) + pad, std::max(c.a.y(), c.b.y()) + pad));
}

// The shape comes within `margin` of the rectangle `zone`.
bool shapeNear(const BandShape& s, const QRectF& zone, double margin)
{
    for (int i = 0; i < s.capsuleCount; ++i) {
        const Capsule& c = s.capsules[size_t(i)];
        if (segmentRectDistance2(c.a, c.b, zone) <= squared(c.outer + margin))
            return true;
    }
    for (int i = 0; i < s.boxCount; ++i) {
        const QRectF& box = s.boxes[size_t(i)];
        if (commonExtent(box.left(), box.right(), zone.left(), zone.right()) >= -margin &&
            commonExtent(box.top(), box.bottom(), zone.top(), zone.bottom()) >= -margin)
            return true;
    }
    return false;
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
    minX = std::min({minX, a.x() - c.outer, b.x() - c.outer});
    minY = std::min({minY, a.y() - c.outer, b.y() - c.outer});
    maxX = std::max({maxX, a.x() + c.outer, b.x() + c.outer});
    maxY = std::max({maxY, a.y() + c.outer, b.y() + c.outer});
}

void BandShape::addBox(const QRectF& rect)
{
    boxes[size_t(boxCount++)] = rect;
    minX = std::min(minX, rect.left());
    minY = std::min(minY, rect.top());
    maxX = std::max(maxX, rect.right());
    maxY = std::max(maxY, rect.bottom());
}

BandShape leaderBand(const QPointF& anchor, const QPointF& elbow, const QPointF& shelfEnd,
                     const QRectF& grownTextBox, double strokeRadius)
{
    BandShape s;
    s.addStroke(anchor, elbow, strokeRadius);
    s.addStroke(elbow, shelfEnd, strokeRadius);
    s.addBox(grownTextBox);
    return s;
}

BandShape rectBand(const QRectF& rect)
{
    BandShape s;
    s.addBox(rect);
    return s;
}

BandShape reservedBand(const QPointF& anchor, const QPointF& elbow, const QPointF& shelfEnd,
                       const QRectF& grownTextBox, const QRectF& paddedText, double strokeRadius)
{
    BandShape s = leaderBand(anchor, elbow, shelfEnd, grownTextBox, strokeRadius);
    s.addBox(paddedText);
    return s;
}

Overlap overlap(const BandShape& a, const BandShape& b, double margin)
{
    const QRectF reach = a.outerBounds().adjusted(-margin, -margin, margin, margin);
    if (!boundsMeet(reach, b.outerBounds()))
        return Overlap::No;
    bool near = false;
    // Rectangles first: they decide most tests at once.
    for (int i = 0; i < a.boxCount; ++i) {
        const QRectF& ra = a.boxes[size_t(i)];
        for (int j = 0; j < b.boxCount; ++j) {
            const QRectF& rb = b.boxes[size_t(j)];
            const double w = commonExtent(ra.left(), ra.right(), rb.left(), rb.right());
            const double h = commonExtent(ra.top(), ra.bottom(), rb.top(), rb.bottom());
            if (w > margin && h > margin)
                return Overlap::Yes;
            near = near || (w >= -margin && h >= -margin);
        }
    }
    const auto capsuleBoxes = [&](const Capsule& c, const BandShape& other) {
        const QRectF around = capsuleBounds(c, c.outer + margin);
        for (int j = 0; j < other.boxCount; ++j) {
            if (!boundsMeet(around, other.boxes[size_t(j)]))
                continue;
            const double d2 = segmentRectDistance2(c.a, c.b, other.boxes[size_t(j)]);
            if (closerThan(d2, c.inner - margin))
                return true;
            near = near || d2 <= squared(c.outer + margin);
        }
        return false;
    };
    for (int i = 0; i < a.capsuleCount; ++i)
        if (capsuleBoxes(a.capsules[size_t(i)], b))
            return Overlap::Yes;
    for (int j = 0; j < b.capsuleCount; ++j)
        if (capsuleBoxes(b.capsules[size_t(j)], a))
            return Overlap::Yes;
    for (int i = 0; i < a.capsuleCount; ++i) {
        const Capsule& ca = a.capsules[size_t(i)];
        for (int j = 0; j < b.capsuleCount; ++j) {
            const Capsule& cb = b.capsules[size_t(j)];
            if (!boundsMeet(capsuleBounds(ca, ca.outer + cb.outer + margin), capsuleBounds(cb, 0)))
                continue;
            const double d2 = segmentDistance2(ca.a, ca.b, cb.a, cb.b);
            if (closerThan(d2, ca.inner + cb.inner - margin))
                return Overlap::Yes;
            near = near || d2 <= squared(ca.outer + cb.outer + margin);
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
    m_edges.reserve(size_t(path.elementCount()) + 1);
    QPointF start;
    QPointF current;
    bool open = false;  // a subpath has started
    bool drawn = false; // ... and has a segment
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
        open = drawn = false;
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
            drawn = true;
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

Overlap PathRegion::contains(const QPointF& p, double margin) const
{
    if (m_empty || p.x() < m_bounds.left() - margin || p.x() > m_bounds.right() + margin ||
        p.y() < m_bounds.top() - margin || p.y() > m_bounds.bottom() + margin)
        return Overlap::No;
    const double limit = margin * margin;
    for (const QRectF& zone : m_unsure)
        if (pointRectDistance2(p, zone) <= limit)
            return Overlap::Unsure;
    for (const Edge& e : m_edges) {
        if (e.maxX < p.x() - margin || e.minX > p.x() + margin || e.maxY < p.y() - margin ||
            e.minY > p.y() + margin)
            continue;
        if (pointSegmentDistance2(p, e.a, e.b) <= limit)
            return Overlap::Unsure;
    }
    return windingContains(p) ? Overlap::Yes : Overlap::No;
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

    // Parts whose reach misses the bounding rectangle lie outside the path. Rectangles
    // first: they decide most tests at once.
    std::array<bool, 5> reaches{};
    bool near = false;
    for (int i = 0; i < s.boxCount; ++i) {
        const QRectF& box = s.boxes[size_t(i)];
        const QRectF outer = box.adjusted(-margin, -margin, margin, margin);
        if (!boundsMeet(outer, m_bounds))
            continue;
        reaches[size_t(3 + i)] = true;
        const QRectF inner = box.adjusted(margin, margin, -margin, -margin);
        const bool innerValid = rectValid(inner);
        for (const Edge& e : m_edges) {
            if (e.maxX < outer.left() || e.minX > outer.right() || e.maxY < outer.top() ||
                e.minY > outer.bottom())
                continue;
            if (innerValid && segmentMeetsRect(e.a, e.b, inner))
                return Overlap::Yes;
            near = near || segmentRectDistance2(e.a, e.b, box) <= squared(margin);
        }
    }
    for (int i = 0; i < s.capsuleCount; ++i) {
        const Capsule& c = s.capsules[size_t(i)];
        const double pad = c.outer + margin;
        const double minX = std::min(c.a.x(), c.b.x()) - pad;
        const double maxX = std::max(c.a.x(), c.b.x()) + pad;
        const double minY = std::min(c.a.y(), c.b.y()) - pad;
        const double maxY = std::max(c.a.y(), c.b.y()) + pad;
        if (maxX < m_bounds.left() || minX > m_bounds.right() || maxY < m_bounds.top() ||
            minY > m_bounds.bottom())
            continue;
        reaches[size_t(i)] = true;
        for (const Edge& e : m_edges) {
            if (e.maxX < minX || e.minX > maxX || e.maxY < minY || e.minY > maxY)
                continue;
            const double d2 = segmentDistance2(c.a, c.b, e.a, e.b);
            if (closerThan(d2, c.inner - margin))
                return Overlap::Yes;
            near = near || d2 <= squared(pad);
        }
    }
    if (near)
        return Overlap::Unsure;
    // No edge comes near any part: each part lies wholly inside or wholly outside, and
    // no subpath lies inside a part.
    for (int i = 0; i < s.capsuleCount; ++i)
        if (reaches[size_t(i)] && windingContains(s.capsules[size_t(i)].a))
            return Overlap::Yes;
    for (int i = 0; i < s.boxCount; ++i)
        if (reaches[size_t(3 + i)] && windingContains(s.boxes[size_t(i)].center()))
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

Overlap PathRegionIndex::overlap(qsizetype i, const BandShape& shape, double margin) const
{
    const Entry& e = m_entries[size_t(i)];
    if (e.band >= 0)
        return leadershapes::overlap(shape, m_bands[size_t(e.band)], margin);
    return region(i).overlap(shape, margin);
}

void PathRegionIndex::load(const QList<QPainterPath>& paths, const QRectF& within)
{
    if (size() != 0)
        return;
    for (const QPainterPath& path : paths) {
        const QRectF b = path.boundingRect();
        if (!boundsMeet(b, within))
            continue;
        m_entries.push_back(Entry{path, nullptr, -1});
        m_bounds.push_back(b);
    }
    m_packedCount = size();
    if (!(m_cell > 0.0)) {
        for (const QRectF& b : m_bounds) {
            const double extent = std::max(b.width(), b.height());
            if (std::isfinite(extent) && extent > 0.0) {
                m_cell = 2.0 * extent;
                break;
            }
        }
    }
    pack();
}

void PathRegionIndex::pack()
{
    m_packedStart.clear();
    m_packedItems.clear();
    m_packedColumns = m_packedRows = 0;
    // Extent of the binnable paths, in cells.
    std::int64_t lx = 0, ly = 0, hx = -1, hy = -1;
    bool any = false;
    constexpr std::int64_t kMostCells = 64;
    std::vector<char> binnable(size_t(m_packedCount), 0);
    for (qsizetype i = 0; i < m_packedCount; ++i) {
        std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (!cellRange(m_bounds[size_t(i)], &x0, &y0, &x1, &y1) ||
            (x1 - x0 + 1) * (y1 - y0 + 1) > kMostCells) {
            m_unbinned.push_back(i);
            continue;
        }
        binnable[size_t(i)] = 1;
        lx = any ? std::min(lx, x0) : x0;
        ly = any ? std::min(ly, y0) : y0;
        hx = any ? std::max(hx, x1) : x1;
        hy = any ? std::max(hy, y1) : y1;
        any = true;
    }
    if (!any)
        return;
    constexpr std::int64_t kMostPackedCells = 1 << 22;
    if ((hx - lx + 1) > kMostPackedCells / (hy - ly + 1)) {
        // Too sparse to pack: bin one by one.
        for (qsizetype i = 0; i < m_packedCount; ++i)
            if (binnable[size_t(i)])
                bin(i);
        m_packedCount = 0;
        return;
    }
    m_packedX0 = lx;
    m_packedY0 = ly;
    m_packedColumns = hx - lx + 1;
    m_packedRows = hy - ly + 1;
    m_packedStart.assign(size_t(m_packedColumns * m_packedRows + 1), 0);
    const auto forCells = [&](qsizetype i, auto&& f) {
        std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        cellRange(m_bounds[size_t(i)], &x0, &y0, &x1, &y1);
        for (std::int64_t x = x0; x <= x1; ++x)
            for (std::int64_t y = y0; y <= y1; ++y)
                f(size_t((x - lx) * m_packedRows + (y - ly)));
    };
    for (qsizetype i = 0; i < m_packedCount; ++i)
        if (binnable[size_t(i)])
            forCells(i, [&](size_t cell) { ++m_packedStart[cell + 1]; });
    for (size_t c = 1; c < m_packedStart.size(); ++c)
        m_packedStart[c] += m_packedStart[c - 1];
    m_packedItems.resize(size_t(m_packedStart.back()));
    std::vector<qsizetype> fill(m_packedStart.begin(), m_packedStart.end() - 1);
    for (qsizetype i = 0; i < m_packedCount; ++i)
        if (binnable[size_t(i)])
            forCells(i, [&](size_t cell) { m_packedItems[size_t(fill[cell]++)] = i; });
}

void PathRegionIndex::append(const QPainterPath& path, const BandShape* band)
{
    const qsizetype index = size();
    m_entries.push_back(Entry{path, nullptr, -1});
    if (band != nullptr) {
        m_entries.back().band = qsizetype(m_bands.size());
        m_bands.push_back(*band);
    }
    m_bounds.push_back(path.boundingRect());
    const QRectF& b = m_bounds.back();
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
    pack();
    for (qsizetype i = m_packedCount; i < this->size(); ++i)
        bin(i);
}

void PathRegionIndex::bin(qsizetype index)
{
    const QRectF& b = m_bounds[size_t(index)];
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
        if (boundsMeet(m_bounds[size_t(i)], rect))
            out->push_back(i);
    };
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    constexpr std::int64_t kMostQueriedCells = 4096;
    if (!cellRange(rect, &x0, &y0, &x1, &y1) || (x1 - x0 + 1) * (y1 - y0 + 1) > kMostQueriedCells) {
        for (qsizetype i = 0; i < size(); ++i)
            consider(i);
        return;
    }
    if (m_packedColumns > 0) {
        const std::int64_t px0 = std::max(x0, m_packedX0);
        const std::int64_t px1 = std::min(x1, m_packedX0 + m_packedColumns - 1);
        const std::int64_t py0 = std::max(y0, m_packedY0);
        const std::int64_t py1 = std::min(y1, m_packedY0 + m_packedRows - 1);
        for (std::int64_t x = px0; x <= px1; ++x) {
            for (std::int64_t y = py0; y <= py1; ++y) {
                const size_t cell = size_t((x - m_packedX0) * m_packedRows + (y - m_packedY0));
                for (qsizetype k = m_packedStart[cell]; k < m_packedStart[cell + 1]; ++k)
                    consider(m_packedItems[size_t(k)]);
            }
        }
    }
    for (std::int64_t x = x0; x <= x1 && !m_cells.empty(); ++x) {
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
