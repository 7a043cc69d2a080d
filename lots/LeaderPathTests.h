#pragma once

// Area tests between leader shapes and obstacle paths, with a bounding-rectangle
// rejection first: two filled paths can share area only where their bounding
// rectangles meet, so the answer is QPainterPath::intersects's, only cheaper when the
// obstacle lists are long (labels reserved by hundreds of neighbouring lots).

#include <QList>
#include <QPainterPath>
#include <QRectF>

namespace Velmo::leaderpaths
{

inline bool boundsMeet(const QRectF& a, const QRectF& b)
{
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
           b.top() <= a.bottom();
}

// True when `shape` (with bounding rectangle `shapeBounds`) shares area with any path.
inline bool anyMeets(const QList<QPainterPath>& paths, const QPainterPath& shape,
                     const QRectF& shapeBounds)
{
    for (const QPainterPath& path : paths)
        if (boundsMeet(path.boundingRect(), shapeBounds) && path.intersects(shape))
            return true;
    return false;
}

// How many of the paths share area with `shape`.
inline int countMeeting(const QList<QPainterPath>& paths, const QPainterPath& shape,
                        const QRectF& shapeBounds)
{
    int count = 0;
    for (const QPainterPath& path : paths)
        if (boundsMeet(path.boundingRect(), shapeBounds) && path.intersects(shape))
            ++count;
    return count;
}

} // namespace Velmo::leaderpaths
