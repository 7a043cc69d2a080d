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
    index->query(rect, out);
    const qsizetype last = end < 0 ? index->size() : end;
    out->erase(std::remove_if(out->begin(), out->end(),
                              [&](qsizetype i) {
                                  return i >= last ||
                                         (i < callStart && !boundsMeet(index->bounds(i), region));
                              }),
               out->end());
}

ShapeLeaderCollisions::ShapeLeaderCollisions(const PathRegion& lot, ObstacleView obstacles,
                                             double textHeight, double margin)
    : m_lot(lot), m_obstacles(obstacles), m_textHeight(textHeight),
      m_radius(leaderStrokeWidth(textHeight) / 2), m_margin(margin)
{
}

BandShape ShapeLeaderCollisions::bandOf(const ScreenLeaderCandidate& c) const
{
    const double hh = c.textRect.height();
    return leaderBand(c.anchor, c.elbow, c.shelfEnd,
                      c.textRect.adjusted(-hh / 2, -hh / 2, hh / 2, hh / 2), m_radius);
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

bool ShapeLeaderCollisions::lotContains(const QPointF& point)
{
    return m_lot.path().contains(point);
}

int ShapeLeaderCollisions::obstaclesMet(const ScreenLeaderCandidate& c, bool firstOnly)
{
    if (!c.valid)
        return 0;
    const BandShape band = bandOf(c);
    const QRectF reach = band.outerBounds().adjusted(-m_margin, -m_margin, m_margin, m_margin);
    int count = 0;
    m_obstacles.query(reach, &m_hits);
    for (const qsizetype i : m_hits) {
        Overlap o = m_obstacles.index->region(i).overlap(band, m_margin);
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

int PathDoglegObstacles::strokeHits(const std::array<QPointF, 4>& polyline, double textHeight)
{
    const QPainterPath stroke = strokedLeaderPolyline(
        QPolygonF{polyline[0], polyline[1], polyline[2], polyline[3]}, textHeight);
    return countPathsMeeting(m_obstacles, stroke, stroke.boundingRect());
}

int PathDoglegObstacles::boxHits(const QRectF& box)
{
    QPainterPath boxPath;
    boxPath.addRect(box);
    return countPathsMeeting(m_obstacles, boxPath, box);
}

int ShapeDoglegObstacles::strokeHits(const std::array<QPointF, 4>& polyline, double textHeight)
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
        Overlap o = m_obstacles.index->region(i).overlap(band, m_margin);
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

int ShapeDoglegObstacles::boxHits(const QRectF& box)
{
    const BandShape band = rectBand(box);
    const QRectF reach = box.adjusted(-m_margin, -m_margin, m_margin, m_margin);
    int count = 0;
    m_obstacles.query(reach, &m_hits);
    for (const qsizetype i : m_hits) {
        Overlap o = m_obstacles.index->region(i).overlap(band, m_margin);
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
