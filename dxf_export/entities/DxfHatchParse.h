#pragma once

// Reading one DXF HATCH entity into a hatch object. Strict inside boundary paths and
// pattern lines: every expected group code must stand at its place, every number there
// must be finite and every count whole, not negative and no larger than the entity, or
// the whole entity is refused with an empty object; that also bounds the work a
// hostile count can ask for. Top-level values are read leniently (text that is not a
// number counts as 0). One forward pass, nothing searched ahead.

#include "dxf_export/entities/DxfHatch.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLatin1String>
#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Velmo
{

namespace DxfHatchReading
{

// A 32-bit integer of a value, or 0 when it is not one.
inline int lenientInt(const QString& value)
{
    bool ok = false;
    const int v = value.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

// A finite double of a value, or 0 when it is not a number or not finite.
inline double lenientDouble(const QString& value)
{
    bool ok = false;
    const double v = value.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// Truncation to int of a finite number inside the 32-bit range; false outside it.
inline bool truncated(double v, int& out)
{
    if (!(v > double(INT_MIN) - 1.0 && v < double(INT_MAX) + 1.0))
        return false;
    out = int(v);
    return true;
}

// The parametric angle of an elliptic edge at the true angle a (degrees), kept in the
// same turn as a.
inline double parametricAngle(double a, double ratio)
{
    constexpr double kDeg = 180.0 / std::numbers::pi;
    const double r = a / kDeg;
    const double t = std::atan2(std::sin(r) / ratio, std::cos(r)) * kDeg;
    return t + 360.0 * std::round((a - t) / 360.0);
}

} // namespace DxfHatchReading

template <typename Pairs> QJsonObject DxfHatch::parse(const Pairs& pairs, int first, int end)
{
    using namespace DxfHatchReading;
    const int size = int(pairs.size());
    first = std::max(first, 0);
    end = std::min(end, size);
    if (first >= end)
        return QJsonObject();
    const int span = end - first;

    int cursor = first;
    bool valid = true;
    const auto codeHere = [&](int code) { return cursor < end && pairs.at(cursor).code == code; };
    const auto number = [&](int code) -> double {
        if (!codeHere(code)) {
            valid = false;
            return 0.0;
        }
        bool ok = false;
        const double v = pairs.at(cursor++).value.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            valid = false;
            return 0.0;
        }
        return v;
    };
    const auto count = [&](int code) -> int {
        const double v = number(code);
        if (!valid || v != std::floor(v) || v < 0.0 || v > double(span)) {
            valid = false;
            return 0;
        }
        return int(v);
    };
    const auto pointOf = [&](int xCode, int yCode) {
        const double x = number(xCode);
        const double y = number(yCode);
        return QJsonArray{x, y};
    };

    double ex = 0.0, ey = 0.0, ez = 1.0;
    QJsonArray paths;
    QJsonArray lines;
    QJsonObject result{{QLatin1String("pattern"), QLatin1String("SOLID")},
                       {QLatin1String("solid"), true},
                       {QLatin1String("style"), 0},
                       {QLatin1String("pattern_type"), 1},
                       {QLatin1String("angle"), 0.0},
                       {QLatin1String("scale"), 1.0},
                       {QLatin1String("double"), 0}};

    const auto readEdge = [&]() -> QJsonObject {
        QJsonObject edge;
        int type = 0;
        if (!truncated(number(72), type) || !valid) {
            valid = false;
            return edge;
        }
        edge.insert(QLatin1String("type"), type);
        if (type == 1) {
            edge.insert(QLatin1String("start"), pointOf(10, 20));
            edge.insert(QLatin1String("end"), pointOf(11, 21));
            return edge;
        }
        if (type != 2 && type != 3) {
            valid = false; // splines and anything unknown
            return edge;
        }
        edge.insert(QLatin1String("center"), pointOf(10, 20));
        if (type == 3)
            edge.insert(QLatin1String("major"), pointOf(11, 21));
        const double radiusOrRatio = number(40);
        double a0 = number(50);
        double a1 = number(51);
        const bool ccw = number(73) != 0.0;
        if (!valid)
            return edge;
        // A clockwise edge states its angles mirrored; stored as true angles.
        if (!ccw) {
            a0 = -a0;
            a1 = -a1;
        }
        if (type == 3) {
            if (!(radiusOrRatio > 0.0)) {
                valid = false;
                return edge;
            }
            a0 = parametricAngle(a0, radiusOrRatio);
            a1 = parametricAngle(a1, radiusOrRatio);
        }
        edge.insert(QLatin1String(type == 2 ? "radius" : "ratio"), radiusOrRatio);
        edge.insert(QLatin1String("start_angle"), a0);
        edge.insert(QLatin1String("end_angle"), a1);
        edge.insert(QLatin1String("ccw"), ccw);
        return edge;
    };

    const auto readPath = [&]() -> QJsonObject {
        QJsonObject path;
        int flags = 0;
        if (!truncated(number(92), flags) || !valid) {
            valid = false;
            return path;
        }
        path.insert(QLatin1String("flags"), flags);
        if (flags & 2) {
            number(72); // has-bulge flag: the 42 pairs say it themselves
            path.insert(QLatin1String("closed"), number(73) != 0.0);
            const int m = count(93);
            QJsonArray vertices;
            for (int i = 0; i < m && valid; ++i) {
                const double x = number(10);
                const double y = number(20);
                const double bulge = codeHere(42) ? number(42) : 0.0;
                vertices.append(QJsonArray{x, y, bulge});
            }
            path.insert(QLatin1String("vertices"), vertices);
        } else {
            const int m = count(93);
            QJsonArray edges;
            for (int i = 0; i < m && valid; ++i)
                edges.append(readEdge());
            path.insert(QLatin1String("edges"), edges);
        }
        if (valid && codeHere(97)) {
            const int k = count(97);
            for (int i = 0; i < k && valid; ++i) {
                if (codeHere(330))
                    ++cursor;
                else
                    valid = false;
            }
        }
        return path;
    };

    const auto readLine = [&]() -> QJsonObject {
        QJsonObject line;
        line.insert(QLatin1String("angle"), number(53));
        line.insert(QLatin1String("base"), pointOf(43, 44));
        line.insert(QLatin1String("offset"), pointOf(45, 46));
        const int d = count(79);
        QJsonArray dashes;
        for (int i = 0; i < d && valid; ++i)
            dashes.append(number(49));
        line.insert(QLatin1String("dashes"), dashes);
        return line;
    };

    while (cursor < end) {
        const int code = pairs.at(cursor).code;
        if (code == 91) {
            const int n = count(91);
            for (int i = 0; i < n && valid; ++i) {
                const QJsonObject path = readPath();
                if (valid)
                    paths.append(path);
            }
        } else if (code == 78) {
            const int n = count(78);
            for (int i = 0; i < n && valid; ++i) {
                const QJsonObject line = readLine();
                if (valid)
                    lines.append(line);
            }
        } else {
            const QString& value = pairs.at(cursor++).value;
            switch (code) {
            case 2:
                result.insert(QLatin1String("pattern"), value.trimmed());
                break;
            case 41:
                result.insert(QLatin1String("scale"), lenientDouble(value));
                break;
            case 47:
                result.insert(QLatin1String("pixel_size"), lenientDouble(value));
                break;
            case 52:
                result.insert(QLatin1String("angle"), lenientDouble(value));
                break;
            case 70:
                result.insert(QLatin1String("solid"), lenientInt(value) == 1);
                break;
            case 75:
                result.insert(QLatin1String("style"), lenientInt(value));
                break;
            case 76:
                result.insert(QLatin1String("pattern_type"), lenientInt(value));
                break;
            case 77:
                result.insert(QLatin1String("double"), lenientInt(value));
                break;
            case 210:
                ex = lenientDouble(value);
                break;
            case 220:
                ey = lenientDouble(value);
                break;
            case 230:
                ez = lenientDouble(value);
                break;
            case 450:
                if (lenientInt(value) != 0)
                    valid = false; // a gradient fill
                break;
            default:
                break;
            }
        }
        if (!valid)
            return QJsonObject();
    }

    if (paths.isEmpty())
        return QJsonObject();
    if (!result.value(QLatin1String("solid")).toBool() && lines.isEmpty())
        return QJsonObject();
    if (std::abs(ex) > 1e-9 || std::abs(ey) > 1e-9 || std::abs(std::abs(ez) - 1.0) > 1e-9)
        return QJsonObject();
    result.insert(QLatin1String("paths"), paths);
    result.insert(QLatin1String("lines"), lines);
    // Seen from below: the file's coordinates stay, the mirror of x goes in the
    // transform.
    if (ez < 0.0)
        result = transformed(result, QTransform(-1.0, 0.0, 0.0, 1.0, 0.0, 0.0));
    return result;
}

} // namespace Velmo
