#pragma once

// The hatch object: one JSON object per hatch fill, kept close to the DXF HATCH
// form. "paths" holds the boundary paths (polyline form with "vertices" [x, y, bulge]
// and "closed", or edge form with "edges" of type 1 line, 2 circular arc, 3 elliptic
// arc), "lines" the effective pattern definition lines; the optional six-number
// "transform" [m11, m12, m21, m22, dx, dy] maps local coordinates to the space that
// holds the hatch. Hatch objects come from files and clipboards, so every reader
// here tolerates missing keys and values of the wrong type.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <cmath>
#include <numbers>

namespace Velmo
{

struct DxfHatch {
    // [p.x, p.y].
    static QJsonArray xy(QPointF p) { return QJsonArray{p.x(), p.y()}; }

    // (element 0, element 1) of an array; anything shorter, or not an array, is the
    // origin. A third element (the bulge) is ignored.
    static QPointF point(const QJsonValue& v)
    {
        if (!v.isArray())
            return QPointF();
        const QJsonArray a = v.toArray();
        if (a.size() < 2)
            return QPointF();
        return QPointF(a.at(0).toDouble(0.0), a.at(1).toDouble(0.0));
    }

    // Unit vector of an angle in degrees.
    static QPointF unit(double degrees)
    {
        const double r = degrees * (std::numbers::pi / 180.0);
        return QPointF(std::cos(r), std::sin(r));
    }

    // The stored local-to-space transform; any length other than six is identity.
    static QTransform matrix(const QJsonObject& hatch)
    {
        const QJsonValue v = hatch.value(QLatin1String("transform"));
        if (!v.isArray())
            return QTransform();
        const QJsonArray m = v.toArray();
        if (m.size() != 6)
            return QTransform();
        return QTransform(m.at(0).toDouble(0.0), m.at(1).toDouble(0.0), m.at(2).toDouble(0.0),
                          m.at(3).toDouble(0.0), m.at(4).toDouble(0.0), m.at(5).toDouble(0.0));
    }

    // Swept angle in degrees of an arc edge record: in (0, 360] counterclockwise and
    // in [-360, 0) clockwise, so equal end angles mean a full turn.
    static double sweep(const QJsonObject& edge)
    {
        const double a0 = edge.value(QLatin1String("start_angle")).toDouble(0.0);
        const double a1 = edge.value(QLatin1String("end_angle")).toDouble(0.0);
        const bool ccw = edge.value(QLatin1String("ccw")).toBool(false);
        double s = std::fmod(a1 - a0, 360.0);
        if (!std::isfinite(s))
            return 0.0;
        if (ccw && s <= 1e-10)
            s += 360.0;
        else if (!ccw && s >= -1e-10)
            s -= 360.0;
        return s;
    }

    // Polyline paths without a "closed" key are closed.
    static bool closed(const QJsonObject& path)
    {
        return path.value(QLatin1String("closed")).toBool(true);
    }

    static bool isPolyline(const QJsonObject& path)
    {
        return path.contains(QLatin1String("vertices"));
    }

    // Whether a boundary path takes part in the fill under the hatch's style: 1 keeps
    // external and outermost paths, 2 only external ones, anything else keeps all.
    static bool fills(const QJsonObject& hatch, const QJsonObject& path)
    {
        const int style = hatch.value(QLatin1String("style")).toInt(0);
        const int flags = path.value(QLatin1String("flags")).toInt(0);
        if (style == 1)
            return (flags & (1 | 16)) != 0;
        if (style == 2)
            return (flags & 1) != 0;
        return true;
    }

    // The edges of a polyline path's segments, each with the bulge of its first vertex;
    // an open path has one segment fewer than vertices.
    static QList<QJsonObject> segmentEdges(const QJsonObject& path);

    // The rules every hatch the DXF reader accepts keeps, and writers and renderers
    // rely on: boundary paths present, pattern lines for a pattern fill, elliptic edges
    // with a positive ratio, every number in paths and lines finite.
    static bool isValid(const QJsonObject& hatch);

    // The hatch with the transform t composed after its stored one; paths and
    // lines are left as they are.
    static QJsonObject transformed(QJsonObject hatch, const QTransform& t);
    // Whether the linear part of t is a rotation times a uniform scale (mirrors
    // included).
    static bool similarity(const QTransform& t);
    // One edge record mapped through t; arcs stay circular under similarities and
    // become elliptic arcs otherwise, keeping full turns full.
    static QJsonObject affineEdge(QJsonObject edge, const QTransform& t);
    // The edge record of one polyline segment with the given bulge.
    static QJsonObject bulgeEdge(QPointF from, QPointF to, double bulge);
    // The open path of one edge record, starting at the edge's start point.
    static QPainterPath edgePath(const QJsonObject& edge);
    // The boundary as one odd-even path of the paths the style fills, each closed;
    // mapped by the stored transform when applyTransform is set.
    static QPainterPath boundaryUncached(const QJsonObject& hatch, bool applyTransform);
    // The same path, built once per distinct hatch object on the calling thread (taken
    // from the render source cache).
    static QPainterPath boundary(const QJsonObject& hatch, bool applyTransform);
    // The hatch cut to rect (in the space of its transform) with straight-sided
    // polyline paths and style 0; returned unchanged when it lies wholly inside, empty
    // when nothing is left or the transform cannot be undone. unit is the drawing
    // unit the cut works to.
    static QJsonObject clipped(QJsonObject hatch, const QRectF& rect, double unit);

    // The hatch object of one DXF HATCH entity whose group pairs (elements with an int
    // `code` and a QString `value`) are pairs[first, end); an empty object when the
    // entity is malformed or one the program does not take (splines, gradients, a
    // tilted extrusion). Defined in DxfHatchParse.h.
    template <typename Pairs> static QJsonObject parse(const Pairs& pairs, int first, int end);

    // Emits the body of a DXF HATCH entity through writer(int code, value) with value
    // an int, a double or a QString, one call per group pair, the stored transform
    // baked into the coordinates. Defined in DxfHatchWrite.h.
    template <typename Writer> static void write(const QJsonObject& hatch, Writer writer);

    // Render preparation with per-thread caches; see DxfHatchRender.h.
    struct renderDetail;
};

} // namespace Velmo

// The templates' definitions, so that every user of parse and write has them.
#include "dxf_export/entities/DxfHatchParse.h"
#include "dxf_export/entities/DxfHatchWrite.h"
