#pragma once

// The collected geometry of the topology check and the grid and union-find that keep
// its neighbour searches near linear. Shared by the analysis and its tests only.

#include "lots/tools/TopologyAnalyzer.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace Velmo
{

class Project;
struct CadLineData;
class Lot;

namespace TopologyDetail
{

struct VertexRef {
    QString kind;
    int entityIndex = -1;
    int vertexIndex = -1;
    QPointF point;
    bool isEndpoint = false;
    bool closed = false;
};

struct SegmentRef {
    QString kind;
    int entityIndex = -1;
    int segmentIndex = -1;
    QPointF a;
    QPointF b;
    bool closed = false;
};

struct PolygonRef {
    QString kind;
    int entityIndex = -1;
    QList<QPointF> points;
    double area = 0.0;
    QRectF bounds;
    QPointF centroid;
};

void collectGeometry(const Project& project, const TopologySettings& settings,
                     QList<VertexRef>& vertices, QList<VertexRef>& endpoints,
                     QList<SegmentRef>& segments, QList<PolygonRef>& polygons);
bool layerAllowed(const Project& project, const QString& layer, const TopologySettings& settings);
bool isClosedBaseGeometry(const CadLineData& line);
double signedArea(const QList<QPointF>& points);
QRectF boundsOf(const QList<QPointF>& points);
QPointF centroidOf(const QList<QPointF>& points);

// "%1:%2" of the two cell numbers of a point.
QString cellKey(const QPointF& p, double cell);

// A uniform hash grid over the boxes of segments: which segments can lie near a
// rectangle. Answers are ascending and hold each segment once.
class SegmentGrid
{
public:
    struct Box {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        bool finite = false;
    };

    SegmentGrid(const QList<SegmentRef>& segments, double tolerance);

    void candidates(double minX, double minY, double maxX, double maxY, double pad, int start,
                    QList<int>* out);

    double cellSize() const { return m_cellSize; }
    const QList<int>& overflow() const { return m_overflow; }

private:
    bool take(int index);

    QList<Box> m_boxes;
    QHash<QPair<qint64, qint64>, QList<int>> m_cells;
    QList<int> m_overflow;
    QList<int> m_stamps;
    int m_queryStamp = 0;
    double m_cellSize = 1.0;
};

class Dsu
{
public:
    explicit Dsu(int n);
    int find(int x);
    void unite(int a, int b);

private:
    QList<int> m_parent;
    QList<int> m_rank;
};

} // namespace TopologyDetail
} // namespace Velmo
