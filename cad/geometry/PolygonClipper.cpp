#include "cad/geometry/PolygonClipper.h"

#include <clipper.hpp>

#include <cmath>

namespace Velmo
{

namespace
{

// The library's largest coordinate magnitude for full-range arithmetic
// (0x3FFFFFFFFFFFFFFF), slightly rounded down so that the test is safe in doubles.
constexpr double kLargestScaledCoordinate = 4.6e18;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool scaledValue(double metres, ClipperLib::cInt& out, double scale = kPolygonClipScale)
{
    const double v = metres * scale;
    if (!std::isfinite(v) || std::abs(v) > kLargestScaledCoordinate)
        return false;
    out = static_cast<ClipperLib::cInt>(std::llround(v));
    return true;
}

// Converts rings to integer paths; drops a repeated closing point of closed rings.
bool toPaths(const QList<QPolygonF>& rings, bool closed, ClipperLib::Paths& out, QString* error,
             double scale = kPolygonClipScale)
{
    out.clear();
    out.reserve(rings.size());
    for (const QPolygonF& ring : rings) {
        ClipperLib::Path path;
        path.reserve(ring.size());
        for (const QPointF& p : ring) {
            ClipperLib::IntPoint ip;
            if (!scaledValue(p.x(), ip.X, scale) || !scaledValue(p.y(), ip.Y, scale)) {
                setError(
                    error,
                    QStringLiteral(
                        "Coordenada no válida para el recorte de polígonos: (%1, %2); se admiten "
                        "valores finitos de magnitud hasta %3 m.")
                        .arg(p.x())
                        .arg(p.y())
                        .arg(kLargestScaledCoordinate / scale));
                return false;
            }
            path.push_back(ip);
        }
        if (closed && path.size() > 1 && path.front() == path.back())
            path.pop_back();
        if (!path.empty())
            out.push_back(std::move(path));
    }
    return true;
}

QList<QPolygonF> fromPaths(const ClipperLib::Paths& paths, double scale = kPolygonClipScale)
{
    QList<QPolygonF> rings;
    rings.reserve(static_cast<qsizetype>(paths.size()));
    for (const ClipperLib::Path& path : paths) {
        QPolygonF ring;
        ring.reserve(static_cast<qsizetype>(path.size()));
        for (const ClipperLib::IntPoint& ip : path)
            ring.append(
                QPointF(static_cast<double>(ip.X) / scale, static_cast<double>(ip.Y) / scale));
        rings.append(std::move(ring));
    }
    return rings;
}

ClipperLib::PolyFillType fillType(PolygonFillRule fill)
{
    return fill == PolygonFillRule::EvenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero;
}

ClipperLib::ClipType clipType(PolygonBooleanOp op)
{
    switch (op) {
    case PolygonBooleanOp::Intersection:
        return ClipperLib::ctIntersection;
    case PolygonBooleanOp::Union:
        return ClipperLib::ctUnion;
    case PolygonBooleanOp::Difference:
        return ClipperLib::ctDifference;
    case PolygonBooleanOp::Xor:
        return ClipperLib::ctXor;
    }
    return ClipperLib::ctIntersection;
}

ClipperLib::JoinType joinType(PolygonJoinType join)
{
    switch (join) {
    case PolygonJoinType::Square:
        return ClipperLib::jtSquare;
    case PolygonJoinType::Round:
        return ClipperLib::jtRound;
    case PolygonJoinType::Miter:
        return ClipperLib::jtMiter;
    }
    return ClipperLib::jtMiter;
}

ClipperLib::EndType endType(PolygonEndType end)
{
    switch (end) {
    case PolygonEndType::ClosedPolygon:
        return ClipperLib::etClosedPolygon;
    case PolygonEndType::ClosedLine:
        return ClipperLib::etClosedLine;
    case PolygonEndType::OpenButt:
        return ClipperLib::etOpenButt;
    case PolygonEndType::OpenSquare:
        return ClipperLib::etOpenSquare;
    case PolygonEndType::OpenRound:
        return ClipperLib::etOpenRound;
    }
    return ClipperLib::etClosedPolygon;
}

QString libraryFailure(const char* what)
{
    return QStringLiteral("El recorte de polígonos falló: %1.").arg(QString::fromUtf8(what));
}

ClipperLib::Path rectanglePath(const QRectF& rect, QString* error, bool& ok)
{
    const QRectF r = rect.normalized();
    ClipperLib::Paths paths;
    ok = toPaths({QPolygonF({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()})}, true,
                 paths, error);
    return ok && !paths.empty() ? paths.front() : ClipperLib::Path();
}

} // namespace

bool PolygonClipper::boolean(PolygonBooleanOp op, const QList<QPolygonF>& subject,
                             const QList<QPolygonF>& clip, PolygonFillRule fill,
                             QList<QPolygonF>& result, QString* error, double scale)
{
    if (!std::isfinite(scale) || scale <= 0.0) {
        setError(error, QStringLiteral("Escala de recorte no válida: %1.").arg(scale));
        return false;
    }
    ClipperLib::Paths s;
    ClipperLib::Paths c;
    if (!toPaths(subject, true, s, error, scale) || !toPaths(clip, true, c, error, scale))
        return false;
    ClipperLib::Paths solution;
    try {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(s, ClipperLib::ptSubject, true);
        clipper.AddPaths(c, ClipperLib::ptClip, true);
        if (!clipper.Execute(clipType(op), solution, fillType(fill), fillType(fill))) {
            setError(error, QStringLiteral("El recorte de polígonos no pudo completarse."));
            return false;
        }
    } catch (const std::exception& e) {
        setError(error, libraryFailure(e.what()));
        return false;
    }
    result = fromPaths(solution, scale);
    return true;
}

bool PolygonClipper::offset(const QList<QPolygonF>& paths, double delta,
                            const PolygonOffsetOptions& options, QList<QPolygonF>& result,
                            QString* error)
{
    const bool closed =
        options.end == PolygonEndType::ClosedPolygon || options.end == PolygonEndType::ClosedLine;
    ClipperLib::Paths in;
    if (!toPaths(paths, closed, in, error))
        return false;
    const double scaledDelta = delta * kPolygonClipScale;
    const double scaledTolerance = options.arcTolerance * kPolygonClipScale;
    if (!std::isfinite(scaledDelta) || std::abs(scaledDelta) > kLargestScaledCoordinate ||
        !std::isfinite(options.miterLimit) || !std::isfinite(scaledTolerance)) {
        setError(
            error,
            QStringLiteral(
                "Parámetros de desplazamiento no válidos: distancia %1 m, límite de inglete %2, "
                "tolerancia de arco %3 m.")
                .arg(delta)
                .arg(options.miterLimit)
                .arg(options.arcTolerance));
        return false;
    }
    ClipperLib::Paths solution;
    try {
        ClipperLib::ClipperOffset offsetter(std::max(options.miterLimit, 2.0),
                                            std::max(scaledTolerance, 1.0));
        offsetter.AddPaths(in, joinType(options.join), endType(options.end));
        offsetter.Execute(solution, scaledDelta);
    } catch (const std::exception& e) {
        setError(error, libraryFailure(e.what()));
        return false;
    }
    result = fromPaths(solution);
    return true;
}

bool PolygonClipper::rectClip(const QRectF& rect, const QList<QPolygonF>& polygons,
                              QList<QPolygonF>& result, QString* error)
{
    // Clipper 6.4 has no dedicated rectangle clip; an intersection with the rectangle
    // gives the same region.
    bool ok = false;
    const ClipperLib::Path box = rectanglePath(rect, error, ok);
    if (!ok)
        return false;
    ClipperLib::Paths s;
    if (!toPaths(polygons, true, s, error))
        return false;
    ClipperLib::Paths solution;
    try {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(s, ClipperLib::ptSubject, true);
        clipper.AddPath(box, ClipperLib::ptClip, true);
        clipper.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftNonZero,
                        ClipperLib::pftNonZero);
    } catch (const std::exception& e) {
        setError(error, libraryFailure(e.what()));
        return false;
    }
    result = fromPaths(solution);
    return true;
}

bool PolygonClipper::rectClipLines(const QRectF& rect, const QList<QPolygonF>& lines,
                                   QList<QPolygonF>& result, QString* error)
{
    bool ok = false;
    const ClipperLib::Path box = rectanglePath(rect, error, ok);
    if (!ok)
        return false;
    ClipperLib::Paths s;
    if (!toPaths(lines, false, s, error))
        return false;
    ClipperLib::Paths solution;
    try {
        ClipperLib::Clipper clipper;
        for (const ClipperLib::Path& line : s) {
            if (line.size() >= 2)
                clipper.AddPath(line, ClipperLib::ptSubject, false);
        }
        clipper.AddPath(box, ClipperLib::ptClip, true);
        ClipperLib::PolyTree tree;
        clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero,
                        ClipperLib::pftNonZero);
        ClipperLib::OpenPathsFromPolyTree(tree, solution);
    } catch (const std::exception& e) {
        setError(error, libraryFailure(e.what()));
        return false;
    }
    result = fromPaths(solution);
    return true;
}

QList<QPolygonF> PolygonClipper::ringsOfPath(const QPainterPath& path)
{
    QList<QPolygonF> rings;
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    for (QPolygonF polygon : polygons) {
        if (polygon.size() > 1 && polygon.first() == polygon.last())
            polygon.removeLast();
        if (polygon.size() >= 3)
            rings.append(std::move(polygon));
    }
    return rings;
}

QPainterPath PolygonClipper::pathOfRings(const QList<QPolygonF>& rings)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const QPolygonF& ring : rings) {
        if (ring.size() < 3)
            continue;
        path.addPolygon(ring);
        path.closeSubpath();
    }
    return path;
}

QPainterPath PolygonClipper::intersected(const QPainterPath& a, const QPainterPath& b,
                                         PolygonFillRule fill, double scale)
{
    QList<QPolygonF> rings;
    if (!boolean(PolygonBooleanOp::Intersection, ringsOfPath(a), ringsOfPath(b), fill, rings,
                 nullptr, scale))
        return QPainterPath();
    return pathOfRings(rings);
}

QPainterPath PolygonClipper::subtracted(const QPainterPath& a, const QPainterPath& b,
                                        PolygonFillRule fill, double scale)
{
    QList<QPolygonF> rings;
    if (!boolean(PolygonBooleanOp::Difference, ringsOfPath(a), ringsOfPath(b), fill, rings, nullptr,
                 scale))
        return QPainterPath();
    return pathOfRings(rings);
}

QPainterPath PolygonClipper::united(const QPainterPath& a, const QPainterPath& b,
                                    PolygonFillRule fill, double scale)
{
    QList<QPolygonF> rings;
    if (!boolean(PolygonBooleanOp::Union, ringsOfPath(a), ringsOfPath(b), fill, rings, nullptr,
                 scale))
        return QPainterPath();
    return pathOfRings(rings);
}

double PolygonClipper::signedArea(const QPolygonF& ring)
{
    const qsizetype n = ring.size();
    if (n < 3)
        return 0.0;
    // About the first point, which keeps the products small for distant coordinates.
    const QPointF o = ring.first();
    double sum = 0.0;
    for (qsizetype i = 1; i + 1 < n; ++i) {
        const QPointF a = ring[i] - o;
        const QPointF b = ring[i + 1] - o;
        sum += a.x() * b.y() - a.y() * b.x();
    }
    return 0.5 * sum;
}

} // namespace Velmo
