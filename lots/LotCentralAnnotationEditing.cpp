#include "lots/LotCentralAnnotationEditing.h"

#include "lots/CalloutLeaderRecord.h"
#include "lots/LotAnnotationEditing.h"
#include "lots/LotLabelFontFamily.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Velmo::LotCentralAnnotationEditing
{

namespace
{

constexpr qsizetype kMaxHits = 100000;

thread_local Context* t_current = nullptr;

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

QPointF rotated(const QPointF& v, double degrees)
{
    const double a = radians(degrees);
    const double c = std::cos(a);
    const double s = std::sin(a);
    return {v.x() * c - v.y() * s, v.x() * s + v.y() * c};
}

bool finite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

void record(AnnotationEditKind kind, const QPointF& modelPosition, double angle,
            const QString& text, double viewTextHeight, const QColor& color,
            const QPainterPath& modelOutline, QPainter* painter, const QList<QPointF>& leader,
            const QString& fontFamily)
{
    Context* context = t_current;
    if (context == nullptr || context->hits == nullptr || context->hits->size() >= kMaxHits)
        return;
    const auto document = LotAnnotationEditing::current(*context->lot);
    if (!document)
        return;
    const auto target = document->state.target(kind, 0);
    if (!target)
        return;
    LotAnnotationHit hit;
    hit.lotId = context->lot->uuid;
    hit.scope = context->scope;
    hit.transform = context->transform;
    hit.handle.target = *target;
    hit.handle.position = modelPosition;
    hit.handle.rotation = angle;
    hit.handle.leader = leader;
    hit.shape = context->transform.map(modelOutline);
    hit.text = text;
    hit.textHeight = viewTextHeight;
    hit.color = color;
    hit.fontFamily = fontFamily.isEmpty() ? currentLotLabelFontFamily() : fontFamily;
    if (hit.fontFamily.isEmpty())
        hit.fontFamily = QStringLiteral("Arial");
    hit.hidden = false;
    if (painter != nullptr && painter->hasClipping())
        hit.clip = painter->clipPath();
    if (!hit.clip.isEmpty() && !hit.clip.intersects(hit.shape))
        return;
    context->hits->append(hit);
}

// Nothing to apply: an export over a lot without committed edits.
bool nothingToApply(const Context& context)
{
    return context.hits == nullptr && !context.lot->annotationDocument;
}

double scaleOf(const QTransform& t)
{
    return std::sqrt(std::abs(t.determinant()));
}

} // namespace

Context::Context(const Lot& l, AnnotationEditScope s, QTransform t, QList<LotAnnotationHit>* h)
    : lot(&l), scope(std::move(s)), transform(t), hits(h), previous(t_current)
{
    t_current = this;
}

Context::~Context()
{
    t_current = previous;
}

Context* Context::current()
{
    return t_current;
}

bool isKind(int kind)
{
    return kind >= 2 && kind <= 5;
}

BlockPlacement block(int kind, QPointF viewPosition, double angleDegrees, const QString& text,
                     double viewTextHeight, const QColor& color, QPainter* painter)
{
    const BlockPlacement unchanged{viewPosition, angleDegrees};
    Context* context = t_current;
    if (context == nullptr || !isKind(kind) || nothingToApply(*context))
        return unchanged;
    bool invertible = false;
    const QTransform inverse = context->transform.inverted(&invertible);
    const double s = scaleOf(context->transform);
    if (!invertible || !(s > 0.0))
        return unchanged;

    const Lot& lot = *context->lot;
    const auto k = AnnotationEditKind(kind);
    const QPointF m = inverse.map(viewPosition);
    const auto p = LotAnnotationEditing::placement(lot, k, 0, context->scope);
    const QPointF position = LotAnnotationEditing::adjustedPosition(lot, k, 0, context->scope, m);
    const double angle =
        LotAnnotationEditing::adjustedAngle(lot, k, 0, context->scope).value_or(angleDegrees);

    if (context->hits != nullptr) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        const double h = viewTextHeight / s;
        const double theta = radians(angle);
        const QPointF up(-std::sin(theta), std::cos(theta));
        const qsizetype n = lines.size();
        QPainterPath outline;
        for (qsizetype i = 0; i < n; ++i) {
            LotCentralCallout::Row row;
            row.text = lines.at(i);
            row.height = h;
            row.color = color;
            row.position = position + up * (((double(n) - 1.0) / 2.0 - double(i)) * 1.3 * h);
            outline = outline.united(LotCentralCallout::centeredTextPath(row, angle));
        }
        record(k, position, angle, text, viewTextHeight, color, outline, painter, {}, {});
    }
    if (p && p->position)
        return {context->transform.map(position), angle};
    return {viewPosition, angle};
}

LotCentralCallout::Plan callout(LotCentralCallout::Plan plan, QPainter* painter)
{
    Context* context = t_current;
    if (context == nullptr || plan.rows.isEmpty() || plan.box.size() != 4 ||
        nothingToApply(*context))
        return plan;
    const Lot& lot = *context->lot;
    const AnnotationEditScope& scope = context->scope;
    double maxHeight = 0.0;
    for (const auto& row : std::as_const(plan.rows))
        if (row.height > maxHeight)
            maxHeight = row.height;
    const double s = scaleOf(context->transform);

    // Box move.
    bool boxMoved = false;
    {
        QPointF c;
        for (const QPointF& q : std::as_const(plan.box))
            c += q / 4.0;
        const auto p =
            LotAnnotationEditing::placement(lot, AnnotationEditKind::CentralCallout, 0, scope);
        if (p && p->position) {
            const QPointF d = LotAnnotationEditing::adjustedPosition(
                                  lot, AnnotationEditKind::CentralCallout, 0, scope, c) -
                              c;
            if (finite(d) && !d.isNull()) {
                for (QPointF& q : plan.box)
                    q += d;
                for (auto& row : plan.rows)
                    row.position += d;
                boxMoved = true;
            }
        }
    }

    // Block edits.
    bool blockPlaced = false;
    for (int kind = 2; kind <= 5; ++kind) {
        QList<qsizetype> members;
        QPointF c;
        for (qsizetype i = 0; i < plan.rows.size(); ++i) {
            if (plan.rows.at(i).editKind == kind) {
                members.append(i);
                c += plan.rows.at(i).position;
            }
        }
        if (members.isEmpty())
            continue;
        c /= double(members.size());
        const auto k = AnnotationEditKind(kind);
        const QPointF position = LotAnnotationEditing::adjustedPosition(lot, k, 0, scope, c);
        const double angle =
            LotAnnotationEditing::adjustedAngle(lot, k, 0, scope).value_or(plan.angle);
        if (LotAnnotationEditing::placement(lot, k, 0, scope)) {
            blockPlaced = true;
            for (const qsizetype i : std::as_const(members)) {
                auto& row = plan.rows[i];
                row.position = position + rotated(row.position - c, angle - plan.angle);
                row.rotation = angle;
            }
        }
        QStringList texts;
        QPainterPath outline;
        for (const qsizetype i : std::as_const(members)) {
            const auto& row = plan.rows.at(i);
            texts.append(row.text);
            outline = outline.united(
                LotCentralCallout::centeredTextPath(row, row.rotation.value_or(plan.angle)));
        }
        const auto& last = plan.rows.at(members.last());
        record(k, position, angle, texts.join(QLatin1Char('\n')), last.height * s, last.color,
               outline, painter, {}, last.fontFamily);
    }

    // Frame refit: the box only grows to enclose the moved blocks.
    if (blockPlaced) {
        const QPointF origin = plan.box.first();
        const auto toLocal = [&](const QPointF& q) { return rotated(q - origin, -plan.angle); };
        const auto toDrawing = [&](const QPointF& q) { return origin + rotated(q, plan.angle); };
        QPolygonF local;
        for (const QPointF& q : std::as_const(plan.box))
            local.append(toLocal(q));
        QRectF rect = local.boundingRect();
        for (const auto& row : std::as_const(plan.rows)) {
            const QPainterPath path =
                LotCentralCallout::centeredTextPath(row, row.rotation.value_or(plan.angle));
            QPolygonF rowLocal;
            for (const QPolygonF& poly : path.toSubpathPolygons())
                for (const QPointF& q : poly)
                    rowLocal.append(toLocal(q));
            if (rowLocal.isEmpty())
                continue;
            const double g = 0.7 * row.height;
            rect = rect.united(rowLocal.boundingRect().adjusted(-g, -g, g, g));
        }
        plan.box = {toDrawing(rect.topLeft()), toDrawing(rect.topRight()),
                    toDrawing(rect.bottomRight()), toDrawing(rect.bottomLeft())};
    }

    // Leader.
    QList<QPointF> leader = CalloutLeaderRecord::vertices(plan.leader);
    const auto leaderPlacement =
        LotAnnotationEditing::placement(lot, AnnotationEditKind::CentralCalloutLeader, 0, scope);
    const bool pinned =
        leaderPlacement && leaderPlacement->directrix && leaderPlacement->directrix->pinned;
    if (leader.size() >= 2 && (boxMoved || blockPlaced || pinned)) {
        QPointF start = leader.first();
        std::optional<QPointF> elbow;
        if (pinned) {
            start = LotCentralCallout::nearestBoundaryPoint(
                LotCentralCallout::sampleBoundary(lot.vertices), leaderPlacement->directrix->text);
            elbow = leaderPlacement->directrix->elbow;
        }
        leader = LotCentralCallout::rerouteLeader(plan, start, elbow);
    }

    // Hits of the box and the leader.
    if (context->hits != nullptr && maxHeight > 0.0) {
        QStringList texts;
        for (const auto& row : std::as_const(plan.rows))
            texts.append(row.text);
        const QString text = texts.join(QLatin1Char('\n'));
        const QColor color = plan.rows.first().color;
        if (plan.style == LotCentralCallout::Style::Frame) {
            QPainterPath frame;
            frame.addPolygon(QPolygonF(plan.box));
            frame.closeSubpath();
            QPainterPathStroker stroker;
            stroker.setWidth(std::max(1e-9, 0.35 * maxHeight));
            QPointF c;
            for (const QPointF& q : std::as_const(plan.box))
                c += q / 4.0;
            record(AnnotationEditKind::CentralCallout, c, plan.angle, text, maxHeight * s, color,
                   stroker.createStroke(frame), painter, {}, {});
        }
        if (leader.size() > 2) {
            QPainterPath line;
            line.addPolygon(QPolygonF(leader));
            QPainterPathStroker stroker;
            const double arrow = plan.leader.value(QLatin1String("arrow_size")).toDouble(0.0);
            stroker.setWidth(std::max(0.6 * arrow, 0.35 * maxHeight));
            record(AnnotationEditKind::CentralCalloutLeader, leader.first(), 0.0, text,
                   maxHeight * s, color, stroker.createStroke(line), painter, leader.mid(0, 3), {});
        }
    }
    return plan;
}

} // namespace Velmo::LotCentralAnnotationEditing
