#include "testing/Rings.h"

namespace VelmoTest
{

QList<Velmo::Vertex> ring(const std::vector<RingPoint>& points)
{
    QList<Velmo::Vertex> out;
    for (const RingPoint& p : points)
        out.append(vertexAt(p.x, p.y, 0.0, p.bulge));
    return out;
}

QList<Velmo::Vertex> namedRing(const std::vector<NamedRingPoint>& points)
{
    QList<Velmo::Vertex> out;
    for (const NamedRingPoint& p : points)
        out.append(vertexAt(p.x, p.y, 0.0, p.bulge, QString::fromUtf8(p.id)));
    return out;
}

Velmo::Vertex vertexAt(double x, double y, double z, double bulge, const QString& id)
{
    Velmo::Vertex v;
    v.pos = Velmo::Vec3{x, y, z};
    v.bulge = bulge;
    v.id = id;
    return v;
}

QList<QPointF> rectanglePoints(double x0, double y0, double x1, double y1)
{
    return {QPointF(x0, y0), QPointF(x1, y0), QPointF(x1, y1), QPointF(x0, y1)};
}

QPolygonF rectanglePolygon(double x0, double y0, double x1, double y1)
{
    return QPolygonF(rectanglePoints(x0, y0, x1, y1));
}

QList<Velmo::Vec3> rectangle(double x0, double y0, double x1, double y1)
{
    QList<Velmo::Vec3> out;
    for (const QPointF& p : rectanglePoints(x0, y0, x1, y1))
        out.append(Velmo::Vec3{p.x(), p.y(), 0.0});
    return out;
}

QList<Velmo::Vertex> namedRectangle(double x0, double y0, double x1, double y1)
{
    QList<Velmo::Vertex> out;
    for (const QPointF& p : rectanglePoints(x0, y0, x1, y1))
        out.append(vertexAt(p.x(), p.y(), 0.0, 0.0, QStringLiteral("P%1").arg(out.size() + 1)));
    return out;
}

QList<Velmo::Vertex> withoutQaIds(QList<Velmo::Vertex> ring)
{
    for (Velmo::Vertex& v : ring)
        v.qa_vertex_id = QUuid();
    return ring;
}

} // namespace VelmoTest
