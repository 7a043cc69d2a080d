#include "cad/TrimExtendEngine.h"

#include "cad/BaseGeometryIds.h"
#include "cad/PolylineGeometry.h"
#include "cad/geometry/BulgeArc.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace Velmo
{
namespace
{

constexpr double kTwoPi = 6.283185307179586;
// Squared 3D distance under which a chain's last point repeats its first.
constexpr double kClosingDistanceSquared = 1e-12;
// Shortest cutting edge (plan length).
constexpr double kMinEdgeLength = 1e-12;
// Positions along a chain closer than this are one position.
constexpr double kPositionTolerance = 1e-7;
// Shortest chain worth trimming, and shortest piece kept.
constexpr double kMinChainLength = 1e-6;
// Crossings of nearly parallel segments are not looked for.
constexpr double kParallelCross = 1e-15;
// Slack on the segment and edge parameters of a crossing.
constexpr double kParamLow = -1e-9;
constexpr double kParamHigh = 1.000000001;

double cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

double planDistance(const Vec3& a, const Vec3& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

double squaredDistance3D(const Vec3& a, const Vec3& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

bool endsCoincide(const QList<Vec3>& points)
{
    return points.size() >= 4 &&
           squaredDistance3D(points.first(), points.last()) <= kClosingDistanceSquared;
}

Vec3 lerp(const Vec3& a, const Vec3& b, double t)
{
    return Vec3{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

// Plan measure of a chain: cum[i] is the distance from the first point to point i
// along the chain, cum[segments] the total (the full ring when closed).
struct ChainMeasure {
    const QList<Vec3>& chain;
    bool closed;
    qsizetype segments;
    QList<double> lengths;
    QList<double> cum;

    ChainMeasure(const QList<Vec3>& c, bool isClosed)
        : chain(c), closed(isClosed), segments(isClosed ? c.size() : c.size() - 1)
    {
        const qsizetype n = chain.size();
        lengths.reserve(segments);
        cum.reserve(segments + 1);
        cum.append(0.0);
        for (qsizetype i = 0; i < segments; ++i) {
            const double length = planDistance(chain.at(i), chain.at((i + 1) % n));
            lengths.append(length);
            cum.append(cum.last() + length);
        }
    }

    double total() const { return cum.last(); }
    const Vec3& start(qsizetype segment) const { return chain.at(segment); }
    const Vec3& end(qsizetype segment) const { return chain.at((segment + 1) % chain.size()); }

    Vec3 pointAt(double s) const
    {
        s = std::clamp(s, 0.0, total());
        for (qsizetype i = 0; i < segments; ++i) {
            if (cum.at(i + 1) < s)
                continue;
            const double length = lengths.at(i);
            const double local =
                length <= 1e-12 ? 0.0 : std::clamp((s - cum.at(i)) / length, 0.0, 1.0);
            return lerp(start(i), end(i), local);
        }
        return chain.last();
    }

    // The piece running forward from s0 to s1 (through the start of a ring when
    // s1 <= s0); empty when shorter than kMinChainLength or of fewer than 2 points.
    QList<Vec3> piece(double s0, double s1) const
    {
        const double length = total();
        if (closed && s1 <= s0 + kPositionTolerance)
            s1 += length;
        struct Interior {
            double measure;
            qsizetype index;
        };
        QList<Interior> interior;
        for (qsizetype i = 0; i < chain.size(); ++i) {
            double measure = cum.at(i);
            if (closed && measure <= s0 + kPositionTolerance)
                measure += length;
            if (s0 + kPositionTolerance < measure && measure < s1 - kPositionTolerance)
                interior.append(Interior{measure, i});
        }
        // Points of equal measure coincide in plan; the first in chain order is kept.
        std::stable_sort(
            interior.begin(), interior.end(),
            [](const Interior& a, const Interior& b) { return a.measure < b.measure; });
        double endMeasure = s1;
        while (endMeasure > length)
            endMeasure -= length;

        QList<Vec3> out;
        out.reserve(interior.size() + 2);
        const auto keep = [&out](const Vec3& p) {
            if (out.isEmpty() || planDistance(out.last(), p) > kPositionTolerance)
                out.append(p);
        };
        keep(pointAt(s0));
        for (const Interior& p : interior)
            keep(chain.at(p.index));
        keep(pointAt(endMeasure));
        if (out.size() < 2)
            return {};
        double pieceLength = 0.0;
        for (qsizetype i = 0; i + 1 < out.size(); ++i)
            pieceLength += planDistance(out.at(i), out.at(i + 1));
        if (pieceLength < kMinChainLength)
            return {};
        return out;
    }
};

// Parameters (on the first and on the second segment) of the crossing of two segments,
// when they cross within the slack.
std::optional<std::pair<double, double>> segmentCrossing(const Vec3& a, const Vec3& b,
                                                         const QPointF& e1, const QPointF& e2)
{
    const double rx = b.x - a.x;
    const double ry = b.y - a.y;
    const double sx = e2.x() - e1.x();
    const double sy = e2.y() - e1.y();
    const double denominator = cross(rx, ry, sx, sy);
    if (std::abs(denominator) < kParallelCross)
        return std::nullopt;
    const double qx = e1.x() - a.x;
    const double qy = e1.y() - a.y;
    const double t = cross(qx, qy, sx, sy) / denominator;
    const double u = cross(qx, qy, rx, ry) / denominator;
    if (t < kParamLow || t > kParamHigh || u < kParamLow || u > kParamHigh)
        return std::nullopt;
    return std::make_pair(t, u);
}

Project::LineData rebuiltLineOnPiece(const Project::LineData& original, const QList<Vec3>& piece,
                                     bool closed)
{
    Project::LineData line = original;
    line.vertices.clear();
    line.vertices.reserve(piece.size());
    for (qsizetype i = 0; i < piece.size(); ++i) {
        Vertex v;
        v.pos = piece.at(i);
        v.id = QStringLiteral("P%1").arg(i + 1);
        line.vertices.append(v);
    }
    line.geometry_type = QStringLiteral("polyline");
    if (piece.size() > 2 && line.entity_type.trimmed().toUpper() == QLatin1String("LINE"))
        line.entity_type = QStringLiteral("LWPOLYLINE");
    if (closed)
        line.has_fill = false;
    return line;
}

PolylineData rebuiltPolylineOnPiece(const PolylineData& original, const QList<Vec3>& piece,
                                    bool closed)
{
    PolylineData polyline = original;
    polyline.points = piece;
    // Sampled arcs stay as the straight runs they were cut from.
    polyline.bulges.clear();
    polyline.label_offsets = QJsonObject();
    if (closed)
        polyline.has_fill = false;
    return polyline;
}

QString trimmedPieceName(const QString& displayName, const QString& id)
{
    const QString base = displayName.trimmed().isEmpty() ? id : displayName;
    return QStringLiteral("%1 (recorte)").arg(base);
}

} // namespace

// ---- targets and cutting edges

bool TrimExtendEngine::lineDataIsCircle(const Project::LineData& line)
{
    return line.entity_type.trimmed().compare(QLatin1String("CIRCLE"), Qt::CaseInsensitive) == 0 ||
           line.geometry_type.trimmed().compare(QLatin1String("circle"), Qt::CaseInsensitive) == 0;
}

bool TrimExtendEngine::isTrimExtendableLineData(const Project::LineData& line)
{
    if (!line.is_visible || line.vertices.size() <= 1)
        return false;
    if (line.geometry_type == QLatin1String("point"))
        return false;
    if (lineDataIsCircle(line))
        return false;
    static const QStringList refused = {
        QStringLiteral("CIRCLE"), QStringLiteral("ARC"),   QStringLiteral("ELLIPSE"),
        QStringLiteral("SPLINE"), QStringLiteral("POINT"), QStringLiteral("HATCH"),
    };
    if (refused.contains(line.entity_type.trimmed().toUpper()))
        return false;
    return !hasCurvedSegments(line.vertices, line.geometry_type == QLatin1String("polygon"));
}

bool TrimExtendEngine::isTrimExtendablePolylineData(const PolylineData& polyline)
{
    return polyline.is_visible && polyline.points.size() > 1;
}

bool TrimExtendEngine::isClosedBaseLineData(const Project::LineData& line)
{
    if (line.geometry_type != QLatin1String("polyline") || line.vertices.size() < 4)
        return false;
    return squaredDistance3D(line.vertices.first().pos, line.vertices.last().pos) <=
           kClosingDistanceSquared;
}

bool TrimExtendEngine::isClosedPolylineData(const PolylineData& polyline)
{
    return endsCoincide(polyline.points);
}

bool TrimExtendEngine::hasCurvedSegments(const QList<Vertex>& vertices, bool closed)
{
    const qsizetype n = vertices.size();
    if (n < 2)
        return false;
    const qsizetype segments = closed ? n : n - 1;
    for (qsizetype i = 0; i < segments; ++i) {
        if (std::abs(vertices.at(i).bulge) > kStraightBulge)
            return true;
    }
    return false;
}

QList<Vec3> TrimExtendEngine::lineDataTargetChain(const Project::LineData& line, bool* closed)
{
    if (closed)
        *closed = false;
    QList<Vec3> chain;
    chain.reserve(line.vertices.size());
    for (const Vertex& v : line.vertices)
        chain.append(v.pos);
    bool isClosed = false;
    if (line.geometry_type == QLatin1String("polygon")) {
        isClosed = true;
    } else if (isClosedBaseLineData(line)) {
        chain.removeLast();
        isClosed = true;
    }
    if (isClosed && chain.size() <= 2)
        isClosed = false;
    if (closed)
        *closed = isClosed;
    return chain;
}

QList<Vec3> TrimExtendEngine::polylineTargetChain(const PolylineData& polyline, bool* closed)
{
    if (closed)
        *closed = false;
    QList<Vec3> chain = PolylineGeometry::hasUsableBulges(polyline)
                            ? PolylineGeometry::sampledChain3D(polyline)
                            : polyline.points;
    bool isClosed = false;
    // Decided on the polyline's own points: the sampled chain ends on the same point.
    if (endsCoincide(polyline.points)) {
        chain.removeLast();
        isClosed = true;
    }
    if (isClosed && chain.size() <= 2)
        isClosed = false;
    if (closed)
        *closed = isClosed;
    return chain;
}

QList<QPointF> TrimExtendEngine::lineDataBoundaryPoints(const Project::LineData& line, bool* closed)
{
    if (closed)
        *closed = false;
    QList<QPointF> points;
    if (line.vertices.isEmpty())
        return points;
    const Vec3& centre = line.vertices.first().pos;
    const QString kind = line.entity_type.trimmed().toUpper();
    bool isClosed = false;
    if (lineDataIsCircle(line) && line.radius > 0.0) {
        constexpr int kCircleSteps = 96;
        points.reserve(kCircleSteps);
        for (int k = 0; k < kCircleSteps; ++k) {
            const double angle = kTwoPi * k / kCircleSteps;
            points.append(QPointF(centre.x + line.radius * std::cos(angle),
                                  centre.y + line.radius * std::sin(angle)));
        }
        isClosed = true;
    } else if (kind == QLatin1String("ARC") && line.radius > 0.0) {
        const double s = line.start_angle;
        double e = line.end_angle;
        while (s > e)
            e += 360.0;
        const int steps = std::max(12, int(std::ceil(std::max(e - s, 1.0) / 360.0 * 96.0)));
        points.reserve(steps + 1);
        for (int j = 0; j <= steps; ++j) {
            const double angle = (s + (double(j) / steps) * (e - s)) * kTwoPi / 360.0;
            points.append(QPointF(centre.x + line.radius * std::cos(angle),
                                  centre.y + line.radius * std::sin(angle)));
        }
    } else if (kind == QLatin1String("ELLIPSE") &&
               std::hypot(line.major_axis_x, line.major_axis_y) > 1e-9) {
        constexpr int kEllipseSteps = 128;
        const double majorLength = std::hypot(line.major_axis_x, line.major_axis_y);
        const double minorLength = std::max(1e-9, majorLength * line.minor_ratio);
        const double minorX = -line.major_axis_y / majorLength * minorLength;
        const double minorY = line.major_axis_x / majorLength * minorLength;
        points.reserve(kEllipseSteps);
        for (int i = 0; i < kEllipseSteps; ++i) {
            const double t = kTwoPi * i / kEllipseSteps;
            points.append(
                QPointF(centre.x + std::cos(t) * line.major_axis_x + std::sin(t) * minorX,
                        centre.y + std::cos(t) * line.major_axis_y + std::sin(t) * minorY));
        }
        isClosed = true;
    } else {
        isClosed = line.geometry_type == QLatin1String("polygon") || isClosedBaseLineData(line);
        points = sampledVertexChainPoints(line.vertices, isClosed);
    }
    if (closed)
        *closed = isClosed;
    return points;
}

QList<QPointF> TrimExtendEngine::sampledVertexChainPoints(const QList<Vertex>& vertices,
                                                          bool closed)
{
    return sampledBulgeChainPoints(vertices, closed);
}

void TrimExtendEngine::appendChainEdges(QList<CutEdge>* edges, const QList<QPointF>& points,
                                        bool closed)
{
    const qsizetype n = points.size();
    if (edges == nullptr || n < 2)
        return;
    const qsizetype segments = closed ? n : n - 1;
    for (qsizetype i = 0; i < segments; ++i) {
        const QPointF& a = points.at(i);
        const QPointF& b = points.at((i + 1) % n);
        if (std::hypot(b.x() - a.x(), b.y() - a.y()) <= kMinEdgeLength)
            continue;
        edges->append(CutEdge{a, b});
    }
}

// ---- trim and extend of point chains

TrimExtendEngine::ChainPick TrimExtendEngine::pickOnChain(const QPointF& point,
                                                          const QList<Vec3>& chain, bool closed,
                                                          double tolerance)
{
    ChainPick pick;
    pick.distance = std::numeric_limits<double>::infinity();
    const qsizetype n = chain.size();
    if (n < 2)
        return pick;
    const qsizetype segments = closed ? n : n - 1;
    for (qsizetype i = 0; i < segments; ++i) {
        const Vec3& a = chain.at(i);
        const Vec3& b = chain.at((i + 1) % n);
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double lengthSquared = dx * dx + dy * dy;
        if (lengthSquared <= 1e-18)
            continue;
        const double t =
            std::clamp(((point.x() - a.x) * dx + (point.y() - a.y) * dy) / lengthSquared, 0.0, 1.0);
        const double d = std::hypot(point.x() - (a.x + t * dx), point.y() - (a.y + t * dy));
        if (d <= tolerance && d < pick.distance) {
            pick.segment = int(i);
            pick.t = t;
            pick.distance = d;
        }
    }
    return pick;
}

TrimExtendEngine::TrimResult TrimExtendEngine::trimChainAt(const QList<Vec3>& chain, bool closed,
                                                           int segment, double t,
                                                           const QList<CutEdge>& edges,
                                                           bool deleteIfUncut)
{
    TrimResult result;
    const qsizetype n = chain.size();
    const qsizetype segments = closed ? n : n - 1;
    if (n < 2 || segment < 0 || segment >= segments) {
        result.status = Status::InvalidEntity;
        return result;
    }
    const ChainMeasure measure(chain, closed);
    const double total = measure.total();
    if (total <= kMinChainLength) {
        result.status = Status::TooShort;
        return result;
    }

    QList<double> positions;
    for (qsizetype j = 0; j < segments; ++j) {
        const double lengthJ = measure.lengths.at(j);
        if (lengthJ <= kMinEdgeLength)
            continue;
        const Vec3& a = measure.start(j);
        const Vec3& b = measure.end(j);
        for (const CutEdge& edge : edges) {
            if (const auto hit = segmentCrossing(a, b, edge.a, edge.b))
                positions.append(measure.cum.at(j) + std::clamp(hit->first, 0.0, 1.0) * lengthJ);
        }
        // The chain cuts itself where it crosses itself, on both of its passes. The
        // neighbours of a segment share a point with it and are left out (for the first
        // segment of a ring that includes the closing one).
        const qsizetype lastOther = (closed && j == 0) ? segments - 2 : segments - 1;
        for (qsizetype l = j + 2; l <= lastOther; ++l) {
            const Vec3& c = measure.start(l);
            const Vec3& d = measure.end(l);
            if (const auto hit = segmentCrossing(a, b, QPointF(c.x, c.y), QPointF(d.x, d.y))) {
                positions.append(measure.cum.at(j) + std::clamp(hit->first, 0.0, 1.0) * lengthJ);
                positions.append(measure.cum.at(l) +
                                 std::clamp(hit->second, 0.0, 1.0) * measure.lengths.at(l));
            }
        }
    }
    if (closed) {
        for (double& s : positions) {
            if (s >= total - kPositionTolerance)
                s = 0.0;
        }
    }
    std::sort(positions.begin(), positions.end());
    QList<double> cuts;
    for (double s : positions) {
        if (cuts.isEmpty() || s - cuts.last() > kPositionTolerance)
            cuts.append(s);
    }

    const double pick = measure.cum.at(segment) + t * measure.lengths.at(segment);
    std::optional<double> prev;
    std::optional<double> next;
    for (double s : cuts) {
        if (s < pick - kPositionTolerance)
            prev = s;
        else if (s > pick + kPositionTolerance && !next)
            next = s;
    }

    const auto deleteWhole = [&]() {
        QList<Vec3> whole = chain;
        if (closed)
            whole.append(chain.first());
        result.keptPieces.clear();
        result.removedPieces = {whole};
        result.deletedWhole = true;
        result.status = Status::Ok;
        return result;
    };
    const Status uncut = closed ? Status::RingNeedsTwoCuts : Status::NoCut;
    if (cuts.isEmpty()) {
        if (deleteIfUncut)
            return deleteWhole();
        result.status = uncut;
        return result;
    }

    if (closed) {
        if (cuts.size() == 1) {
            if (deleteIfUncut)
                return deleteWhole();
            result.status = Status::RingNeedsTwoCuts;
            return result;
        }
        const double from = prev.value_or(cuts.last());
        const double to = next.value_or(cuts.first());
        if (std::abs(to - from) <= kPositionTolerance) {
            if (deleteIfUncut)
                return deleteWhole();
            result.status = Status::RingNeedsTwoCuts;
            return result;
        }
        const QList<Vec3> kept = measure.piece(to, from);
        if (!kept.isEmpty())
            result.keptPieces.append(kept);
        const QList<Vec3> removed = measure.piece(from, to);
        if (!removed.isEmpty())
            result.removedPieces.append(removed);
        result.status = Status::Ok;
        return result;
    }

    if (!prev && !next) {
        if (deleteIfUncut)
            return deleteWhole();
        result.status = Status::NoCut;
        return result;
    }
    if (prev) {
        const QList<Vec3> kept = measure.piece(0.0, *prev);
        if (!kept.isEmpty())
            result.keptPieces.append(kept);
    }
    if (next) {
        const QList<Vec3> kept = measure.piece(*next, total);
        if (!kept.isEmpty())
            result.keptPieces.append(kept);
    }
    const QList<Vec3> removed = measure.piece(prev.value_or(0.0), next.value_or(total));
    if (!removed.isEmpty())
        result.removedPieces.append(removed);
    result.status = Status::Ok;
    return result;
}

TrimExtendEngine::ExtendResult TrimExtendEngine::extendChainAt(const QList<Vec3>& chain,
                                                               bool closed, int segment, double t,
                                                               const QList<CutEdge>& edges)
{
    ExtendResult result;
    const qsizetype n = chain.size();
    if (n < 2 || segment < 0)
        return result;
    if (closed) {
        if (segment < n)
            result.status = Status::ClosedNoEnds;
        return result;
    }
    if (segment >= n - 1)
        return result;

    const ChainMeasure measure(chain, false);
    const double pick = measure.cum.at(segment) + t * measure.lengths.at(segment);
    const bool atLast = pick >= measure.total() / 2.0;
    const qsizetype endIndex = atLast ? n - 1 : 0;
    const Vec3& end = chain.at(endIndex);

    std::optional<qsizetype> inner;
    for (qsizetype step = 1; step < n; ++step) {
        const qsizetype i = atLast ? n - 1 - step : step;
        if (planDistance(end, chain.at(i)) > 1e-9) {
            inner = i;
            break;
        }
    }
    if (!inner) {
        result.status = Status::NoDirection;
        return result;
    }
    const Vec3& from = chain.at(*inner);
    const double run = planDistance(from, end);
    const double dx = (end.x - from.x) / run;
    const double dy = (end.y - from.y) / run;

    std::optional<double> best;
    const auto tryEdge = [&](const QPointF& e1, const QPointF& e2) {
        const double sx = e2.x() - e1.x();
        const double sy = e2.y() - e1.y();
        const double denominator = cross(dx, dy, sx, sy);
        if (std::abs(denominator) < kParallelCross)
            return;
        const double qx = e1.x() - end.x;
        const double qy = e1.y() - end.y;
        const double k = cross(qx, qy, sx, sy) / denominator;
        const double u = cross(qx, qy, dx, dy) / denominator;
        if (k >= 0.0 && k > 1e-6 && u >= kParamLow && u <= kParamHigh && (!best || k < *best))
            best = k;
    };
    for (const CutEdge& edge : edges)
        tryEdge(edge.a, edge.b);
    const qsizetype touching = atLast ? n - 2 : 0;
    for (qsizetype l = 0; l < n - 1; ++l) {
        if (l == touching)
            continue;
        const Vec3& a = chain.at(l);
        const Vec3& b = chain.at(l + 1);
        tryEdge(QPointF(a.x, a.y), QPointF(b.x, b.y));
    }
    if (!best) {
        result.status = Status::NoBoundaryHit;
        return result;
    }
    result.status = Status::Ok;
    result.endIndex = int(endIndex);
    result.distance = *best;
    result.point = QPointF(end.x + *best * dx, end.y + *best * dy);
    // The slope of the last usable segment goes on.
    result.z = end.z + (end.z - from.z) / run * *best;
    return result;
}

// ---- plans

QString TrimExtendEngine::trimMessage(const TrimResult& result, bool closed)
{
    switch (result.status) {
    case Status::Ok:
        if (result.deletedWhole)
            return QString::fromUtf8(
                "TTRIM: el objeto no cruzaba ningún borde y se borró (modo Rápido)");
        if (result.keptPieces.isEmpty())
            return QString::fromUtf8(
                "TTRIM: tramo recortado (la entidad quedó vacía y se eliminó)");
        if (result.keptPieces.size() >= 2)
            return QString::fromUtf8("TTRIM: tramo recortado (la entidad se dividió en 2)");
        if (closed)
            return QString::fromUtf8("TTRIM: tramo recortado (el anillo quedó abierto)");
        return QString::fromUtf8("TTRIM: tramo recortado");
    case Status::TooShort:
        return QString::fromUtf8("TTRIM: la entidad es demasiado corta");
    case Status::RingNeedsTwoCuts:
        return QString::fromUtf8(
            "TTRIM: el anillo necesita al menos dos intersecciones con aristas de corte");
    case Status::NoCut:
        return QString::fromUtf8("TTRIM: el tramo no cruza ninguna arista de corte");
    default:
        return QString::fromUtf8("TTRIM: la entidad ya no es válida");
    }
}

QString TrimExtendEngine::extendMessage(const ExtendResult& result)
{
    switch (result.status) {
    case Status::Ok:
        return QString::fromUtf8("TEXTEND: extremo extendido %1 m")
            .arg(QString::number(result.distance, 'f', 3));
    case Status::ClosedNoEnds:
        return QString::fromUtf8("TEXTEND: la entidad es cerrada y no tiene extremos");
    case Status::NoDirection:
        return QString::fromUtf8("TEXTEND: el extremo no define una dirección válida");
    case Status::NoBoundaryHit:
        return QString::fromUtf8("TEXTEND: no hay entidad límite en la prolongación del extremo");
    default:
        return QString::fromUtf8("TEXTEND: la entidad ya no es válida");
    }
}

TrimExtendPlan TrimExtendEngine::trimPlan(const TrimResult& result, int targetKind, int targetIndex,
                                          bool closed)
{
    TrimExtendPlan plan;
    plan.message = trimMessage(result, closed);
    if (result.status != Status::Ok)
        return plan;
    plan.valid = true;
    plan.targetKind = targetKind;
    plan.targetIndex = targetIndex;
    plan.closed = closed;
    plan.keptPieces = result.keptPieces;
    plan.removedPieces = result.removedPieces;
    plan.deletedWhole = result.deletedWhole;
    return plan;
}

TrimExtendPlan TrimExtendEngine::extendPlan(const ExtendResult& result, int targetKind,
                                            int targetIndex, const QList<Vec3>& chain)
{
    TrimExtendPlan plan;
    plan.message = extendMessage(result);
    if (result.status != Status::Ok || result.endIndex < 0 || result.endIndex >= chain.size())
        return plan;
    plan.valid = true;
    plan.extend = true;
    plan.targetKind = targetKind;
    plan.targetIndex = targetIndex;
    plan.vertexIndex = result.endIndex;
    plan.newPoint = Vec3{result.point.x(), result.point.y(), result.z};
    plan.oldPoint = chain.at(result.endIndex);
    return plan;
}

TrimExtendEngine::ApplyResult
TrimExtendEngine::applyPlanToProjectGeometry(QList<Project::LineData>& lines,
                                             QList<PolylineData>& polylines,
                                             const TrimExtendPlan& plan, const QList<Lot>* lots)
{
    const ApplyResult nothing;
    if (!plan.valid || (plan.targetKind != 0 && plan.targetKind != 1))
        return nothing;
    const qsizetype count = plan.targetKind == 0 ? lines.size() : polylines.size();
    if (plan.targetIndex < 0 || plan.targetIndex >= count)
        return nothing;
    const qsizetype index = plan.targetIndex;

    if (plan.extend) {
        if (plan.targetKind == 0) {
            if (plan.vertexIndex < 0 || plan.vertexIndex >= lines.at(index).vertices.size())
                return nothing;
            lines[index].vertices[plan.vertexIndex].pos = plan.newPoint;
            return ApplyResult{true, false};
        }
        const PolylineData& target = polylines.at(index);
        qsizetype vertex = plan.vertexIndex;
        // The chain of a polyline with arcs was sampled: its far end is the last point.
        if (PolylineGeometry::hasUsableBulges(target) && vertex >= 1)
            vertex = target.points.size() - 1;
        if (vertex < 0 || vertex >= target.points.size())
            return nothing;
        polylines[index].points[vertex] = plan.newPoint;
        return ApplyResult{true, false};
    }

    if (plan.targetKind == 0) {
        if (plan.keptPieces.isEmpty()) {
            lines.removeAt(index);
            return ApplyResult{true, true};
        }
        const Project::LineData original = lines.at(index);
        lines[index] = rebuiltLineOnPiece(original, plan.keptPieces.first(), plan.closed);
        if (plan.keptPieces.size() < 2)
            return ApplyResult{true, false};
        Project::LineData second = rebuiltLineOnPiece(original, plan.keptPieces.at(1), plan.closed);
        second.id = BaseGeometryIds::uniqueLineId(lines, lots, QStringLiteral("BG_TRIM"));
        second.display_name = trimmedPieceName(original.display_name, original.id);
        lines.append(second);
        return ApplyResult{true, true};
    }

    if (plan.keptPieces.isEmpty()) {
        polylines.removeAt(index);
        return ApplyResult{true, true};
    }
    const PolylineData original = polylines.at(index);
    polylines[index] = rebuiltPolylineOnPiece(original, plan.keptPieces.first(), plan.closed);
    if (plan.keptPieces.size() < 2)
        return ApplyResult{true, false};
    PolylineData second = rebuiltPolylineOnPiece(original, plan.keptPieces.at(1), plan.closed);
    second.id = BaseGeometryIds::uniquePolylineId(polylines, lots, QStringLiteral("PL_TRIM"));
    second.display_name = trimmedPieceName(original.display_name, original.id);
    polylines.append(second);
    return ApplyResult{true, true};
}

} // namespace Velmo
