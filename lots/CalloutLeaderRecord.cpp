#include "lots/CalloutLeaderRecord.h"

#include "model/JsonValues.h"

#include <QJsonArray>
#include <QPainter>

#include <cmath>

namespace Velmo::CalloutLeaderRecord
{

namespace
{

const QLatin1String kBranches("branches");
const QLatin1String kPoints("points");
const QLatin1String kTransform("transform");

QTransform matrixOf(const QJsonObject& leader)
{
    const QJsonArray m = leader.value(kTransform).toArray();
    if (m.size() != 6)
        return QTransform();
    return QTransform(m.at(0).toDouble(0.0), m.at(1).toDouble(0.0), m.at(2).toDouble(0.0),
                      m.at(3).toDouble(0.0), m.at(4).toDouble(0.0), m.at(5).toDouble(0.0));
}

// Local points of each branch.
QList<QList<QPointF>> localBranches(const QJsonObject& leader)
{
    QList<QList<QPointF>> out;
    const QJsonArray branches = leader.value(kBranches).toArray();
    for (const QJsonValue& b : branches) {
        QList<QPointF> pts;
        const QJsonArray points = b.toObject().value(kPoints).toArray();
        for (const QJsonValue& p : points)
            pts.append(pointFromArray(p));
        out.append(pts);
    }
    return out;
}

} // namespace

QJsonObject fromPoints(const QList<QPointF>& points, double arrowSize)
{
    if (points.size() < 2)
        return QJsonObject();
    QJsonObject branch;
    branch.insert(kPoints, pointListArray(points));
    branch.insert(QLatin1String("dogleg"), false);

    QJsonObject o;
    o.insert(QLatin1String("version"), 1);
    o.insert(QLatin1String("source_type"), QStringLiteral("MULTILEADER"));
    o.insert(QLatin1String("arrow_size"), arrowSize);
    o.insert(QLatin1String("arrow"), true);
    o.insert(QLatin1String("text_height"), 2.5 * arrowSize);
    o.insert(QLatin1String("text_pos"), pointArray(points.last()));
    o.insert(QLatin1String("text"), QString());
    o.insert(QLatin1String("font_family"), QStringLiteral("Arial"));
    o.insert(kBranches, QJsonArray{branch});
    return o;
}

QList<QPointF> vertices(const QJsonObject& leader)
{
    QList<QPointF> out;
    if (leader.isEmpty())
        return out;
    const QTransform m = matrixOf(leader);
    for (const QList<QPointF>& branch : localBranches(leader))
        for (const QPointF& p : branch)
            out.append(m.map(p));
    return out;
}

QJsonObject transformed(QJsonObject leader, const QTransform& t)
{
    if (leader.isEmpty())
        return leader;
    const QTransform m = matrixOf(leader) * t;
    leader.insert(kTransform, QJsonArray{m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()});
    return leader;
}

QPainterPath path(const QJsonObject& leader)
{
    QPainterPath out;
    for (const QList<QPointF>& branch : localBranches(leader)) {
        if (branch.isEmpty())
            continue;
        out.moveTo(branch.first());
        for (qsizetype i = 1; i < branch.size(); ++i)
            out.lineTo(branch.at(i));
    }
    return matrixOf(leader).map(out);
}

QPainterPath arrows(const QJsonObject& leader)
{
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    if (!leader.value(QLatin1String("arrow")).toBool(false))
        return out;
    const double size = leader.value(QLatin1String("arrow_size")).toDouble(0.0);
    if (!std::isfinite(size) || size <= 0.0)
        return out;
    for (const QList<QPointF>& branch : localBranches(leader)) {
        if (branch.size() < 2)
            continue;
        const QPointF tip = branch.first();
        // The direction comes from the first point that differs from the tip.
        QPointF dir;
        for (qsizetype i = 1; i < branch.size(); ++i) {
            const QPointF d = tip - branch.at(i);
            const double len = std::hypot(d.x(), d.y());
            if (len > 1e-12) {
                dir = d / len;
                break;
            }
        }
        if (dir.isNull())
            continue;
        const QPointF base = tip - dir * size;
        const QPointF side(-dir.y() * size / 6.0, dir.x() * size / 6.0);
        out.moveTo(tip);
        out.lineTo(base + side);
        out.lineTo(base - side);
        out.closeSubpath();
    }
    return matrixOf(leader).map(out);
}

void paint(QPainter* painter, const QJsonObject& leader, QPen pen, double width)
{
    if (painter == nullptr || leader.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (leader.value(QLatin1String("line_weight")).toDouble(0.0) == 0.0)
        pen.setWidthF(width);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path(leader));
    const QPainterPath heads = arrows(leader);
    if (!heads.isEmpty()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(pen.color());
        painter->drawPath(heads);
    }
    painter->restore();
}

} // namespace Velmo::CalloutLeaderRecord
