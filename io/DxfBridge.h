#pragma once

// What the CAD readers hand back: geometries with their layer, handle, colours and,
// for hatches, the hatch object. Only the part the DXF hatch reading fills exists so
// far; the other readers add theirs.

#include "model/Vertex.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

namespace Velmo::DxfBridge
{

// One geometry read from a file.
struct DxfPolygon {
    QString layer;
    QString handle;
    int drawOrder = -1;
    QList<Vertex> vertices;
    bool closed = true;
    int color = 0; // colour index; 0 and 256 mean by layer
    int trueColor = -1;
    bool colorByLayer = false;
    int lineweight = -3;
    QString linetype = QStringLiteral("ByLayer");
    double linetypeScale = 1.0;
    int transparency = -1; // alpha 0..255, -1 none
    bool solidFill = false;
    QString hatchPattern;
    QJsonObject hatch;
    QString entityType;
};

struct ReadResult {
    bool ok = false;
    QString error;
    QMap<QString, QList<DxfPolygon>> polygonsByLayer; // closed shapes
    QList<DxfPolygon> polylines;                      // every other geometry, in read order
    // One counter for all stored entities: each takes its value and advances it.
    int nextDrawOrder = 0;
};

} // namespace Velmo::DxfBridge
