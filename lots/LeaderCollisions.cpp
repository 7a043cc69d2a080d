#include "lots/LeaderCollisions.h"

#include <algorithm>

namespace Velmo::leadershapes
{

namespace
{

bool exactlySame(const QPointF& a, const QPointF& b)
{
    return a.x() == b.x() && a.y() == b.y();
}

bool exactlySame(const ScreenLeaderCandidate& a, const ScreenLeaderCandidate& b)
{
    // QPointF's and QRectF's == are fuzzy; the cached shape must be for these very values.
    return a.valid == b.valid && exactlySame(a.anchor, b.anchor) && exactlySame(a.elbow, b.elbow) &&
           exactlySame(a.shelfEnd, b.shelfEnd) && a.textRect.x() == b.textRect.x() &&
           a.textRect.y() == b.textRect.y() && a.textRect.width() == b.textRect.width() &&
           a.textRect.height() == b.textRect.height();
}

} // namespace

bool PathLeaderCollisions::meetsLot(const ScreenLeaderCandidate& candidate)
{
    return m_lot.intersects(candidate.shape);
}

bool PathLeaderCollisions::lotContains(const QPointF& point)
{
    return m_lot.contains(point);
}

int PathLeaderCollisions::obstaclesMet(const ScreenLeaderCandidate& candidate, bool firstOnly)
{
    const QRectF bounds = candidate.shape.boundingRect();
    if (firstOnly)
        return anyPathMeets(m_working, candidate.shape, bounds) ? 1 : 0;
    return countPathsMeeting(m_working, candidate.shape, bounds);
}

void PathLeaderCollisions::reserve(const ScreenLeaderCandidate& candidate)
{
    m_working << candidate.shape;
}

void ObstacleView::query(const QRectF& rect, std::vector<qsizetype>* out) const
{
    const bool inside = rect.left() >= m_area.left() && rect.right() <= m_area.right() &&
                        rect.top() >= m_area.top() && rect.bottom() <= m_area.bottom();
    if (m_areaIndexSize != index->size() || !inside) {
        // A grid cell around: the lanes next to this one fall inside.
        const double grow =
            index->cellSize() > 0.0 ? index->cellSize() : std::max(rect.width(), rect.height());
        m_area = rect.adjusted(-grow, -grow, grow, grow);
        m_areaIndexSize = index->size();
        index->query(m_area, &m_inArea);
        const qsizetype last = m_end < 0 ? index->size() : m_end;
        m_inArea.erase(std::remove_if(m_inArea.begin(), m_inArea.end(),
                                      [&](qsizetype i) {
                                          return i >= last ||
                                                 (i < m_callStart &&
                                                  !boundsMeet(index->bounds(i), m_region));
                                      }),
                       m_inArea.end());
        m_inAreaBounds.clear();
        for (const qsizetype i : m_inArea)
            m_inAreaBounds.push_back(index->bounds(i));
    }
    out->clear();
    for (size_t k = 0; k < m_inArea.size(); ++k)
        if (boundsMeet(m_inAreaBounds[k], rect))
            out->push_back(m_inArea[k]);
}

ShapeLeaderCollisions::ShapeLeaderCollisions(const PathRegion& lot, ObstacleView obstacles,
                                             double textHeight, double margin)
    : m_lot(lot), m_obstacles(obstacles), m_textHeight(textHeight),
      m_radius(leaderStrokeWidth(textHeight) / 2), m_margin(margin)
{
    m_reserved.reserve(16);
    m_hits.reserve(64);
}

const BandShape& ShapeLeaderCollisions::bandOf(const ScreenLeaderCandidate& c)
{
    if (!m_bandOwner || !exactlySame(*m_bandOwner, c)) {
        const double hh = c.textRect.height();
        m_band = leaderBand(c.anchor, c.elbow, c.shelfEnd,
                            c.textRect.adjusted(-hh / 2, -hh / 2, hh / 2, hh / 2), m_radius);
        m_bandOwner = c;
        m_bandOwner->shape = QPainterPath();
    }
    return m_band;
}

const QPainterPath& ShapeLeaderCollisions::shapeOf(const ScreenLeaderCandidate& c)
{
    if (!m_shapeOwner || !exactlySame(*m_shapeOwner, c)) {
        m_shape = orthogonalLeaderShape(c, m_textHeight);
        m_shapeOwner = c;
        m_shapeOwner->shape = QPainterPath();
    }
    return m_shape;
}

bool ShapeLeaderCollisions::meetsLot(const ScreenLeaderCandidate& c)
{
    if (!c.valid)
        return false;
    // The disc around the anchor is part of every candidate's stroke: when it alone
    // surely meets the lot, so does the whole shape.
    if (!m_anchor || !exactlySame(*m_anchor, c.anchor)) {
        BandShape disc;
        disc.addStroke(c.anchor, c.anchor, m_radius);
        m_anchorMeetsLot = m_lot.overlap(disc, m_margin);
        m_anchor = c.anchor;
    }
    if (m_anchorMeetsLot == Overlap::Yes)
        return true;
    switch (m_lot.overlap(bandOf(c), m_margin)) {
    case Overlap::No:
        return false;
    case Overlap::Yes:
        return true;
    case Overlap::Unsure:
        break;
    }
    return m_lot.path().intersects(shapeOf(c));
}

bool regionContains(const PathRegion& region, const QPointF& point, double margin)
{
    switch (region.contains(point, margin)) {
    case Overlap::No:
        return false;
    case Overlap::Yes:
        return true;
    case Overlap::Unsure:
        break;
    }
    return region.path().contains(point);
}

bool ShapeLeaderCollisions::lotContains(const QPointF& point)
{
    return regionContains(m_lot, point, m_margin);
}

int ShapeLeaderCollisions::obstaclesMet(const ScreenLeaderCandidate& c, bool firstOnly)
{
    if (!c.valid)
        return 0;
    const BandShape& band = bandOf(c);
    const QRectF reach = band.outerBounds().adjusted(-m_margin, -m_margin, m_margin, m_margin);
    int count = 0;
    m_obstacles.query(reach, &m_hits);
    for (const qsizetype i : m_hits) {
        Overlap o = m_obstacles.index->overlap(i, band, m_margin);
        if (o == Overlap::Unsure)
            o = m_obstacles.index->path(i).intersects(shapeOf(c)) ? Overlap::Yes : Overlap::No;
        if (o == Overlap::Yes && (++count, firstOnly))
            return count;
    }
    for (Reserved& r : m_reserved) {
        Overlap o = overlap(band, r.band, m_margin);
        if (o == Overlap::Unsure) {
            if (!r.shape)
                r.shape = orthogonalLeaderShape(r.candidate, m_textHeight);
            o = r.shape->intersects(shapeOf(c)) ? Overlap::Yes : Overlap::No;
        }
        if (o == Overlap::Yes && (++count, firstOnly))
            return count;
    }
    return count;
}

void ShapeLeaderCollisions::reserve(const ScreenLeaderCandidate& c)
{
    if (!c.valid)
        return; // an invalid candidate has an empty shape, which meets nothing
    Reserved r;
    r.candidate = c;
    r.candidate.shape = QPainterPath();
    r.band = bandOf(c);
    m_reserved.push_back(std::move(r));
}

int PathDoglegQuestions::strokeHits(const std::array<QPointF, 4>& polyline, double textHeight)
{
    const QPainterPath stroke = strokedLeaderPolyline(
        QPolygonF{polyline[0], polyline[1], polyline[2], polyline[3]}, textHeight);
    return countPathsMeeting(m_obstacles, stroke, stroke.boundingRect());
}

int PathDoglegQuestions::boxHits(const QRectF& box)
{
    QPainterPath boxPath;
    boxPath.addRect(box);
    return countPathsMeeting(m_obstacles, boxPath, box);
}

bool ShapeDoglegQuestions::lotContains(const QPointF& point)
{
    return regionContains(m_lot, point, m_margin);
}

int ShapeDoglegQuestions::strokeHits(const std::array<QPointF, 4>& polyline, double textHeight)
{
    const double radius = leaderStrokeWidth(textHeight) / 2;
    BandShape band;
    for (size_t i = 0; i + 1 < polyline.size(); ++i)
        band.addStroke(polyline[i], polyline[i + 1], radius);
    const QRectF reach = band.outerBounds().adjusted(-m_margin, -m_margin, m_margin, m_margin);
    std::optional<QPainterPath> stroke;
    int count = 0;
    m_obstacles.query(reach, &m_hits);
    for (const qsizetype i : m_hits) {
        Overlap o = m_obstacles.index->overlap(i, band, m_margin);
        if (o == Overlap::Unsure) {
            if (!stroke)
                stroke = strokedLeaderPolyline(
                    QPolygonF{polyline[0], polyline[1], polyline[2], polyline[3]}, textHeight);
            o = m_obstacles.index->path(i).intersects(*stroke) ? Overlap::Yes : Overlap::No;
        }
        count += o == Overlap::Yes ? 1 : 0;
    }
    return count;
}

int ShapeDoglegQuestions::boxHits(const QRectF& box)
{
    const BandShape band = rectBand(box);
    const QRectF reach = box.adjusted(-m_margin, -m_margin, m_margin, m_margin);
    int count = 0;
    m_obstacles.query(reach, &m_hits);
    for (const qsizetype i : m_hits) {
        Overlap o = m_obstacles.index->overlap(i, band, m_margin);
        if (o == Overlap::Unsure) {
            QPainterPath boxPath;
            boxPath.addRect(box);
            o = m_obstacles.index->path(i).intersects(boxPath) ? Overlap::Yes : Overlap::No;
        }
        count += o == Overlap::Yes ? 1 : 0;
    }
    return count;
}

} // namespace Velmo::leadershapes
