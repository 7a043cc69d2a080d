#pragma once

// Writing a hatch object as the body of a DXF HATCH entity, the one template every DXF
// writer uses with its own pair writer. The stored transform is baked into what is
// written: the entity always has the plain extrusion (0, 0, 1) and coordinates of the
// caller's space. Polyline paths stay polylines under similarities (bulges negated by
// a mirror) and become edge paths otherwise, their bulged segments elliptic arcs.
// Nothing is validated: callers decide beforehand which hatches to write.

#include "dxf_export/entities/DxfHatch.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLatin1String>
#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Velmo
{

template <typename Writer> void DxfHatch::write(const QJsonObject& hatch, Writer writer)
{
    constexpr double kDeg = 180.0 / std::numbers::pi;
    const QTransform t = matrix(hatch);
    const bool similar = similarity(t);
    const bool mirrored = t.determinant() < 0.0;
    const double areaScale = std::sqrt(std::abs(t.determinant()));
    const auto linear = [&t](QPointF v) {
        return QPointF(t.m11() * v.x() + t.m21() * v.y(), t.m12() * v.x() + t.m22() * v.y());
    };
    const auto pointPair = [&writer](int code, QPointF p) {
        writer(code, p.x());
        writer(code + 10, p.y());
    };
    // DXF states elliptic arc ends as true angles, the hatch object as parametric ones.
    const auto dxfAngle = [](double parametric, double ratio) {
        const double r = parametric / kDeg;
        return std::atan2(ratio * std::sin(r), std::cos(r)) * kDeg;
    };
    const auto direction = [&](double degrees) {
        const QPointF d = linear(unit(degrees));
        return std::atan2(d.y(), d.x()) * kDeg;
    };

    writer(100, QStringLiteral("AcDbHatch"));
    writer(10, 0.0);
    writer(20, 0.0);
    writer(30, 0.0);
    writer(210, 0.0);
    writer(220, 0.0);
    writer(230, 1.0);
    writer(2, hatch.value(QLatin1String("pattern")).toString());
    const bool solid = hatch.value(QLatin1String("solid")).toBool(false);
    writer(70, solid ? 1 : 0);
    writer(71, 0);

    const QJsonArray paths = hatch.value(QLatin1String("paths")).toArray();
    writer(91, int(paths.size()));
    bool pixelSized = false;
    for (const QJsonValue& pv : paths) {
        const QJsonObject path = pv.toObject();
        const int flags = path.value(QLatin1String("flags")).toInt(0);
        pixelSized = pixelSized || (flags & 4) != 0;
        const QJsonArray vertices = path.value(QLatin1String("vertices")).toArray();
        if (isPolyline(path) && similar) {
            writer(92, flags | 2);
            writer(72, 1);
            writer(73, closed(path) ? 1 : 0);
            writer(93, int(vertices.size()));
            for (const QJsonValue& vv : vertices) {
                const QJsonArray v = vv.toArray();
                pointPair(10, t.map(point(v)));
                const double bulge = v.size() > 2 ? v.at(2).toDouble(0.0) : 0.0;
                writer(42, mirrored ? 0.0 - bulge : bulge); // no "-0" for straight sides
            }
        } else {
            QList<QJsonObject> edges;
            if (isPolyline(path)) {
                edges = segmentEdges(path);
            } else {
                for (const QJsonValue& ev : path.value(QLatin1String("edges")).toArray())
                    edges.append(ev.toObject());
            }
            writer(92, flags & ~2);
            writer(93, int(edges.size()));
            for (const QJsonObject& original : std::as_const(edges)) {
                const QJsonObject edge = affineEdge(original, t);
                const int type = edge.value(QLatin1String("type")).toInt(0);
                writer(72, type);
                if (type == 1) {
                    pointPair(10, point(edge.value(QLatin1String("start"))));
                    pointPair(11, point(edge.value(QLatin1String("end"))));
                    continue;
                }
                pointPair(10, point(edge.value(QLatin1String("center"))));
                const double ratio = edge.value(QLatin1String("ratio")).toDouble(0.0);
                if (type == 3)
                    pointPair(11, point(edge.value(QLatin1String("major"))));
                writer(40, type == 2 ? edge.value(QLatin1String("radius")).toDouble(0.0) : ratio);
                double g = edge.value(QLatin1String("start_angle")).toDouble(0.0);
                double f = edge.value(QLatin1String("end_angle")).toDouble(0.0);
                const bool ccw = edge.value(QLatin1String("ccw")).toBool(false);
                const bool full = std::abs(f - g) > 359.999999;
                if (type == 3) {
                    g = dxfAngle(g, ratio);
                    f = dxfAngle(f, ratio);
                }
                if (full) {
                    writer(50, ccw ? 0.0 : -0.0);
                    writer(51, 360.0);
                } else {
                    // DXF states a clockwise edge with mirrored angles.
                    writer(50, ccw ? g : 0.0 - g);
                    writer(51, ccw ? f : 0.0 - f);
                }
                writer(73, ccw ? 1 : 0);
            }
        }
        writer(97, 0);
    }

    writer(75, hatch.value(QLatin1String("style")).toInt(0));
    writer(76, hatch.value(QLatin1String("pattern_type")).toInt(1));
    if (!solid) {
        writer(52, direction(hatch.value(QLatin1String("angle")).toDouble(0.0)));
        writer(41, hatch.value(QLatin1String("scale")).toDouble(1.0) * areaScale);
        writer(77, hatch.value(QLatin1String("double")).toInt(0));
        const QJsonArray lines = hatch.value(QLatin1String("lines")).toArray();
        writer(78, int(lines.size()));
        for (const QJsonValue& lv : lines) {
            const QJsonObject line = lv.toObject();
            const double angle = line.value(QLatin1String("angle")).toDouble(0.0);
            writer(53, direction(angle));
            const QPointF base = t.map(point(line.value(QLatin1String("base"))));
            writer(43, base.x());
            writer(44, base.y());
            const QPointF offset = linear(point(line.value(QLatin1String("offset"))));
            writer(45, offset.x());
            writer(46, offset.y());
            const QJsonArray dashes = line.value(QLatin1String("dashes")).toArray();
            writer(79, int(dashes.size()));
            const QPointF along = linear(unit(angle));
            const double stretch = std::hypot(along.x(), along.y());
            for (const QJsonValue& d : dashes)
                writer(49, d.toDouble(0.0) * stretch);
        }
    }
    if (pixelSized) {
        const double stored = hatch.value(QLatin1String("pixel_size")).toDouble(0.01);
        const double pixel = std::isfinite(stored) && stored > 0.0 ? std::max(stored, 1e-9) : 0.01;
        writer(47, std::max(areaScale, 1e-9) * pixel);
    }
    writer(98, 0);
}

} // namespace Velmo
