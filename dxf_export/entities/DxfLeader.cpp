#include "dxf_export/entities/DxfLeader.h"

#include "dxf_export/entities/DxfHatch.h"

#include "model/JsonValues.h"

#include <QJsonArray>

namespace Velmo
{

namespace
{

const QLatin1String kBranches("branches");
const QLatin1String kPoints("points");

} // namespace

// The hatch and multileader objects store their placement alike.
QTransform DxfLeader::matrix(const QJsonObject& leader)
{
    return DxfHatch::matrix(leader);
}

QJsonObject DxfLeader::withVertices(QJsonObject leader, const QList<QPointF>& points)
{
    if (leader.isEmpty())
        return leader;
    bool invertible = false;
    const QTransform toLocal = matrix(leader).inverted(&invertible);
    if (!invertible)
        return leader;

    QJsonArray branches = leader.value(kBranches).toArray();
    const bool single = branches.size() == 1;
    qsizetype total = 0;
    for (const QJsonValue& b : std::as_const(branches))
        total += b.toObject().value(kPoints).toArray().size();
    if (!single && total != points.size())
        return leader;
    // A single branch takes every point; with fewer than two the leader line would
    // be gone, so the stored one is kept instead.
    if (single && points.size() < 2)
        return leader;

    qsizetype cursor = 0;
    for (qsizetype i = 0; i < branches.size(); ++i) {
        QJsonObject branch = branches.at(i).toObject();
        const QJsonArray oldPoints = branch.value(kPoints).toArray();
        const qsizetype n = single ? points.size() : oldPoints.size();
        QJsonArray newPoints;
        QPointF lastNew;
        for (qsizetype k = 0; k < n && cursor < points.size(); ++k, ++cursor) {
            lastNew = toLocal.map(points.at(cursor));
            newPoints.append(pointArray(lastNew));
        }
        if (i == 0 && !oldPoints.isEmpty() && !newPoints.isEmpty()) {
            // The text sits at the landing: it follows the first branch's last point.
            const QPointF shift = lastNew - pointFromArray(oldPoints.last());
            const QPointF textPos = pointFromArray(leader.value(QLatin1String("text_pos")));
            leader.insert(QLatin1String("text_pos"), pointArray(textPos + shift));
        }
        if (newPoints.size() <= 2)
            branch.insert(QLatin1String("dogleg"), false);
        branch.insert(kPoints, newPoints);
        branches[i] = branch;
    }
    leader.insert(kBranches, branches);
    return leader;
}

} // namespace Velmo
