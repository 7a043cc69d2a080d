#include "dxf_export/entities/ModelLeader.h"

#include "dxf_export/entities/DxfLeader.h"

#include <QList>
#include <QPointF>

namespace Velmo
{

QJsonObject ModelLeader::data(const CadLineData& line)
{
    if (line.leader.isEmpty())
        return QJsonObject();
    QList<QPointF> points;
    points.reserve(line.vertices.size());
    for (const Vertex& v : line.vertices)
        points.append(QPointF(v.pos.x, v.pos.y));
    return DxfLeader::withVertices(line.leader, points);
}

} // namespace Velmo
