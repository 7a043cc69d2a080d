#pragma once

// Shared helpers of the leader tests: a GUI application for the text measure, small
// geometry builders and invariant checks with readable diagnostics.

#include "lots/OrthogonalLeader.h"
#include "testing/GuiTestApplication.h"

#include <gtest/gtest.h>

#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

#include <cmath>
#include <sstream>

namespace LeaderTest
{

using VelmoTest::ensureGuiApplication;

inline std::string str(const QPointF& p)
{
    std::ostringstream s;
    s << "(" << p.x() << ", " << p.y() << ")";
    return s.str();
}

inline std::string str(const QRectF& r)
{
    std::ostringstream s;
    s << "[x " << r.left() << ".." << r.right() << ", y " << r.top() << ".." << r.bottom() << "]";
    return s.str();
}

inline QPainterPath polygonPath(const QList<QPointF>& ring)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(ring));
    path.closeSubpath();
    return path;
}

inline QPainterPath rectPath(const QRectF& rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

inline ::testing::AssertionResult pointNear(const QPointF& actual, const QPointF& expected,
                                            double tolerance)
{
    if (std::abs(actual.x() - expected.x()) <= tolerance &&
        std::abs(actual.y() - expected.y()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "point " << str(actual) << " differs from "
                                         << str(expected) << " by more than " << tolerance;
}

inline ::testing::AssertionResult rectNear(const QRectF& actual, const QRectF& expected,
                                           double tolerance)
{
    if (std::abs(actual.left() - expected.left()) <= tolerance &&
        std::abs(actual.top() - expected.top()) <= tolerance &&
        std::abs(actual.width() - expected.width()) <= tolerance &&
        std::abs(actual.height() - expected.height()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rectangle " << str(actual) << " differs from "
                                         << str(expected) << " by more than " << tolerance;
}

// No text rectangle (grown by `pad`) overlaps another one.
inline ::testing::AssertionResult rectanglesDisjoint(const QList<QRectF>& rects, double pad)
{
    for (qsizetype a = 0; a < rects.size(); ++a) {
        for (qsizetype b = a + 1; b < rects.size(); ++b) {
            const QRectF ra = rects[a].adjusted(-pad, -pad, pad, pad);
            const QRectF rb = rects[b].adjusted(-pad, -pad, pad, pad);
            if (ra.intersects(rb))
                return ::testing::AssertionFailure()
                       << "text " << a << " " << str(rects[a]) << " overlaps text " << b << " "
                       << str(rects[b]) << " (padding " << pad << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// No text rectangle meets the lot's area.
inline ::testing::AssertionResult rectanglesOffLot(const QList<QRectF>& rects,
                                                   const QPainterPath& lot)
{
    for (qsizetype i = 0; i < rects.size(); ++i) {
        if (lot.intersects(rects[i]))
            return ::testing::AssertionFailure()
                   << "text " << i << " " << str(rects[i]) << " lies over the lot "
                   << str(lot.boundingRect());
    }
    return ::testing::AssertionSuccess();
}

} // namespace LeaderTest

namespace LeaderTest
{

// A regular polygon lot of `sides` sides (screen plane, y down), centred at `centre`:
// many short sides all wanting a label.
inline QList<QPointF> regularRing(const QPointF& centre, double radius, int sides,
                                  double phase = 0.0)
{
    QList<QPointF> ring;
    for (int i = 0; i < sides; ++i) {
        const double a = phase + 2.0 * M_PI * i / sides;
        ring << centre + QPointF(radius * std::cos(a), radius * std::sin(a));
    }
    return ring;
}

// Directions off side i of `ring`: outward (away from `inside`) and inward.
inline std::pair<QPointF, QPointF> sideDirections(const QList<QPointF>& ring, qsizetype i,
                                                  const QPointF& inside)
{
    const QPointF a = ring[i];
    const QPointF b = ring[(i + 1) % ring.size()];
    const QPointF d = b - a;
    const double len = std::hypot(d.x(), d.y());
    QPointF n(-d.y() / len, d.x() / len);
    const QPointF mid = (a + b) / 2;
    if (QPointF::dotProduct(inside - mid, n) < 0)
        n = -n;
    return {-n, n};
}

// True when no two of the shapes overlap.
inline ::testing::AssertionResult shapesDisjoint(const QList<QPainterPath>& shapes)
{
    for (qsizetype a = 0; a < shapes.size(); ++a)
        for (qsizetype b = a + 1; b < shapes.size(); ++b)
            if (shapes[a].intersects(shapes[b]))
                return ::testing::AssertionFailure()
                       << "shape " << a << " " << str(shapes[a].boundingRect())
                       << " overlaps shape " << b << " " << str(shapes[b].boundingRect());
    return ::testing::AssertionSuccess();
}

// True when no shape meets the lot.
inline ::testing::AssertionResult shapesOffLot(const QList<QPainterPath>& shapes,
                                               const QPainterPath& lot)
{
    for (qsizetype i = 0; i < shapes.size(); ++i)
        if (lot.intersects(shapes[i]))
            return ::testing::AssertionFailure()
                   << "shape " << i << " " << str(shapes[i].boundingRect()) << " lies over the lot "
                   << str(lot.boundingRect());
    return ::testing::AssertionSuccess();
}

} // namespace LeaderTest
