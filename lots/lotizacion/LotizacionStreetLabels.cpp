#include "lots/lotizacion/LotizacionRoadAxis.h"
#include "lots/lotizacion/LotizacionStreetNaming.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace Velmo
{

namespace
{

// Labels of one street stand at least this far apart (m, plan).
constexpr double kLabelSpacing = 250.0;

// One labelled axis, sampled.
struct AxisLine {
    QList<Vec3> points;
    QList<double> cumulative; // plan length at each point, from 0
    double width = 0.0;       // m, widest of the axis's widths
    QString key;
    QString name; // trimmed
};

double planDistance(const Vec3& a, const Vec3& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// The point at `station` along the line, and through `angleDeg` the direction of the
// segment holding it; a station exactly at a vertex belongs to the segment ending there,
// and stations beyond the ends land on the end points.
Vec3 pointAlong(const AxisLine& line, double station, double* angleDeg)
{
    const qsizetype n = line.points.size();
    if (n < 2)
        return n == 1 ? line.points.first() : Vec3{};
    qsizetype i = 1;
    while (station > line.cumulative[i] && i + 1 < n)
        ++i;
    const Vec3& a = line.points[i - 1];
    const Vec3& b = line.points[i];
    if (angleDeg)
        *angleDeg = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / std::numbers::pi;
    const double span = std::max(line.cumulative[i] - line.cumulative[i - 1], 1e-9);
    const double t = std::clamp((station - line.cumulative[i - 1]) / span, 0.0, 1.0);
    return Vec3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0.0};
}

// The direction folded into (−90, 90] so that the text never reads upside down.
double uprightAngle(double deg)
{
    while (deg > 90.0)
        deg -= 180.0;
    while (deg <= -90.0)
        deg += 180.0;
    return deg;
}

QList<AxisLine> labelledLines(const LotizacionSession& session)
{
    QList<AxisLine> lines;
    for (const LotizacionRoadAxis& axis : session.road_axes) {
        const QString name = axis.name.trimmed();
        if (!axis.active || axis.points.size() < 2 || name.isEmpty())
            continue;
        QList<Vec3> points = lotizacionSampledAxisPoints(axis);
        if (axis.auto_key == QLatin1String("P") && points.size() > 2 &&
            planDistance(points.first(), points.last()) > 0.000001)
            points.append(points.first());
        if (points.size() < 2)
            continue;
        QList<double> cumulative;
        cumulative.reserve(points.size());
        cumulative.append(0.0);
        for (qsizetype i = 1; i < points.size(); ++i)
            cumulative.append(cumulative.last() + planDistance(points[i - 1], points[i]));
        if (!(cumulative.last() > 1.0))
            continue;
        AxisLine line;
        line.points = std::move(points);
        line.cumulative = std::move(cumulative);
        line.width = axis.width;
        for (double w : axis.vertex_widths)
            line.width = std::max(line.width, w);
        line.key = lotizacionStreetKey(axis);
        line.name = name;
        lines.append(std::move(line));
    }
    return lines;
}

struct Candidate {
    qsizetype line = 0;
    double start = 0.0; // station, m
    double end = 0.0;   // station, m
};

// (station on `line`, clearance) of every crossing with a line of another street.
QList<std::pair<double, double>> crossings(const QList<AxisLine>& lines, qsizetype k)
{
    const AxisLine& line = lines[k];
    QList<std::pair<double, double>> out;
    for (qsizetype o = 0; o < lines.size(); ++o) {
        const AxisLine& other = lines[o];
        if (o == k || other.key == line.key)
            continue;
        const double clearance = other.width * 0.5 + 0.5;
        for (qsizetype i = 0; i + 1 < line.points.size(); ++i) {
            const Vec3& a2 = line.points[i];
            const double d2x = line.points[i + 1].x - a2.x;
            const double d2y = line.points[i + 1].y - a2.y;
            for (qsizetype j = 0; j + 1 < other.points.size(); ++j) {
                const Vec3& a1 = other.points[j];
                const double d1x = other.points[j + 1].x - a1.x;
                const double d1y = other.points[j + 1].y - a1.y;
                const double denominator = d2x * d1y - d2y * d1x;
                if (std::abs(denominator) <= 1e-12)
                    continue;
                const double wx = a1.x - a2.x;
                const double wy = a1.y - a2.y;
                const double t = (wx * d1y - wy * d1x) / denominator;
                const double u = (wx * d2y - wy * d2x) / denominator;
                if (t < -0.000001 || t > 1.000001 || u < -0.000001 || u > 1.000001)
                    continue;
                const double station =
                    line.cumulative[i] +
                    std::clamp(t, 0.0, 1.0) * (line.cumulative[i + 1] - line.cumulative[i]);
                out.append({station, clearance});
            }
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

QList<LotizacionStreetLabel> lotizacionStreetNameLabels(const LotizacionSession& session)
{
    const LotizacionNombresVias& settings = session.auto_layout.nombres_vias;
    if (!settings.rotular)
        return {};

    const QList<AxisLine> lines = labelledLines(session);
    QHash<QString, QList<Candidate>> candidates;
    QStringList keys;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const AxisLine& line = lines[k];
        QList<Candidate>& own = candidates[line.key];
        double cursor = 0.0;
        for (const auto& [station, clearance] : crossings(lines, k)) {
            if (station - clearance > cursor)
                own.append(Candidate{k, cursor, station - clearance});
            cursor = std::max(cursor, station + clearance);
        }
        const double total = line.cumulative.last();
        if (total > cursor)
            own.append(Candidate{k, cursor, total});
        if (!keys.contains(line.key))
            keys.append(line.key);
    }

    QList<LotizacionStreetLabel> labels;
    for (const QString& key : std::as_const(keys)) {
        QList<Candidate> stretches = candidates.value(key);
        if (stretches.isEmpty())
            continue;
        std::stable_sort(stretches.begin(), stretches.end(),
                         [](const Candidate& a, const Candidate& b) {
                             return a.end - a.start > b.end - b.start;
                         });
        const AxisLine& reference = lines[stretches.first().line];
        const double h = settings.altura_texto > 0.0 ? settings.altura_texto
                                                     : std::clamp(0.3 * reference.width, 1.2, 3.0);
        const double characters = static_cast<double>(reference.name.size());
        const double needed = characters * h * 0.62 + h;

        const auto place = [&](const Candidate& c, double height) {
            double direction = 0.0;
            const Vec3 p = pointAlong(lines[c.line], (c.start + c.end) * 0.5, &direction);
            labels.append(
                LotizacionStreetLabel{lines[c.line].name, p, uprightAngle(direction), height, key});
            return p;
        };

        QList<Vec3> placed;
        for (const Candidate& c : std::as_const(stretches)) {
            if (c.end - c.start < needed)
                continue;
            const Vec3 p = pointAlong(lines[c.line], (c.start + c.end) * 0.5, nullptr);
            const bool crowded = std::any_of(placed.cbegin(), placed.cend(), [&p](const Vec3& q) {
                return planDistance(p, q) < kLabelSpacing;
            });
            if (crowded)
                continue;
            placed.append(place(c, h));
        }
        if (placed.isEmpty()) {
            const Candidate& longest = stretches.first();
            const double fit = (longest.end - longest.start) / (characters * 0.62 + 1.0);
            if (fit >= 0.5 * h)
                place(longest, std::min(fit, h));
        }
    }
    return labels;
}

} // namespace Velmo
