#pragma once

// Rings of test geometry: vertex rings from plain corners, and rectangles as points,
// 3D points, polygons or named vertices.

#include "model/Vec3.h"
#include "model/Vertex.h"

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QString>

#include <vector>

namespace VelmoTest
{

// A corner of a ring in the plane and the bulge of the side that starts at it.
struct RingPoint {
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
};

// The same with the vertex name.
struct NamedRingPoint {
    const char* id = "";
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
};

// Vertices at height 0 with the given bulges and no names.
QList<Velmo::Vertex> ring(const std::vector<RingPoint>& points);
// Vertices at height 0 with the given names and bulges.
QList<Velmo::Vertex> namedRing(const std::vector<NamedRingPoint>& points);

// One vertex; its QA id is the fresh one every vertex gets.
Velmo::Vertex vertexAt(double x, double y, double z = 0.0, double bulge = 0.0,
                       const QString& id = QString());

// The rectangle with opposite corners (x0, y0) and (x1, y1), starting at (x0, y0) and
// going along x first: counter-clockwise when x0 < x1 and y0 < y1.
QList<QPointF> rectanglePoints(double x0, double y0, double x1, double y1);
QPolygonF rectanglePolygon(double x0, double y0, double x1, double y1);
// At height 0.
QList<Velmo::Vec3> rectangle(double x0, double y0, double x1, double y1);
// At height 0, the vertices named P1 to P4 in ring order.
QList<Velmo::Vertex> namedRectangle(double x0, double y0, double x1, double y1);

// The ring with every vertex QA id cleared: for comparing a ring with the one read
// back from a record that does not store those ids.
QList<Velmo::Vertex> withoutQaIds(QList<Velmo::Vertex> ring);

} // namespace VelmoTest
