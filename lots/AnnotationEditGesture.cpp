#include "lots/AnnotationEditGesture.h"

#include "model/LotCentralCallout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Velmo
{

namespace
{

bool finite(double v)
{
    return std::abs(v) <= std::numeric_limits<double>::max();
}

bool finite(const QPointF& p)
{
    return finite(p.x()) && finite(p.y());
}

// The toolkit's fuzzy point comparison (relative per coordinate, absolute near zero).
bool fuzzySamePoint(const QPointF& a, const QPointF& b)
{
    const auto same = [](double u, double v) {
        return (u == 0.0 || v == 0.0) ? qFuzzyIsNull(u - v) : qFuzzyCompare(u, v);
    };
    return same(a.x(), b.x()) && same(a.y(), b.y());
}

QPointF vertexPoint(const Vertex& v)
{
    return QPointF(v.pos.x, v.pos.y);
}

// Id of the first vertex of the ring side nearest to `p` (chords; bulges ignored).
QString nearestSideAnchor(const QList<Vertex>& vertices, const QPointF& p)
{
    const qsizetype n = vertices.size();
    double best = std::numeric_limits<double>::infinity();
    QString id;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = vertexPoint(vertices.at(i));
        const QPointF b = vertexPoint(vertices.at((i + 1) % n));
        const QPointF ab = b - a;
        const double len2 = QPointF::dotProduct(ab, ab);
        QPointF nearest = a;
        if (len2 > 1e-18) {
            const double t = std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0);
            nearest = a + t * ab;
        }
        const QPointF d = p - nearest;
        const double dist = std::hypot(d.x(), d.y());
        if (dist < best) {
            best = dist;
            id = vertices.at(i).id;
        }
    }
    return id;
}

// Id of the first vertex whose side carries the segment-distance label `target`.
QString segmentAnchor(const LotAnnotationEditState& state, const QList<Vertex>& vertices,
                      const AnnotationEditTarget& target)
{
    for (qsizetype i = 0; i < vertices.size(); ++i) {
        const auto side = state.target(AnnotationEditKind::SegmentDistance, int(i));
        if (side && *side == target)
            return vertices.at(i).id;
    }
    return {};
}

bool sameToken(const LotAnnotationEditState& a, const LotAnnotationEditState& b)
{
    return a.revision.get() == b.revision.get();
}

} // namespace

std::optional<AnnotationEditGesture>
AnnotationEditGesture::begin(const LotAnnotationEditState& state, const QList<Vertex>& vertices,
                             const AnnotationEditScope& scope, const AnnotationEditHandle& handle,
                             AnnotationGrip grip, const QTransform& modelToWidget,
                             const QPointF& pressWidget)
{
    const int g = int(grip);
    if (!state.matches(state.lot, vertices) || !editScopeValid(scope) || !finite(handle.position) ||
        !finite(handle.rotation) || !finite(pressWidget) ||
        modelToWidget.type() >= QTransform::TxProject || g < 0 || g > 3 ||
        !modelToWidget.isInvertible())
        return std::nullopt;
    bool invertible = false;
    const QTransform viewToModel = modelToWidget.inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    const QPointF m = viewToModel.map(pressWidget);
    if (!finite(m))
        return std::nullopt;

    const qsizetype n = handle.leader.size();
    const int kind = int(handle.target.kind);
    if (n != 0 && n != 3)
        return std::nullopt;
    for (const QPointF& p : handle.leader)
        if (!finite(p))
            return std::nullopt;
    bool allowed = false;
    switch (grip) {
    case AnnotationGrip::Body:
        allowed = n == 3 || kind != 7;
        break;
    case AnnotationGrip::Rotation:
        allowed = !fuzzySamePoint(m, handle.position) && kind != 6 && kind != 7 &&
                  !handle.rotationLocked && !(kind == 1 && n == 3);
        break;
    case AnnotationGrip::Elbow:
        allowed = n == 3;
        break;
    case AnnotationGrip::ArcRadius:
        allowed = kind == 8 && handle.radiusHandle && finite(*handle.radiusHandle) &&
                  finite(handle.arcCentre) &&
                  !fuzzySamePoint(*handle.radiusHandle, handle.arcCentre);
        break;
    }
    if (!allowed)
        return std::nullopt;

    AnnotationManualPlacement p =
        state.effectivePlacement(handle.target, scope).value_or(AnnotationManualPlacement{});
    p.target = handle.target;
    p.scope = scope;

    QList<QPointF> boundary;
    switch (grip) {
    case AnnotationGrip::ArcRadius: {
        const QPointF r = *handle.radiusHandle - handle.arcCentre;
        p.arcRadius = std::hypot(r.x(), r.y());
        break;
    }
    case AnnotationGrip::Rotation:
        p.rotation = handle.rotation;
        break;
    case AnnotationGrip::Body:
    case AnnotationGrip::Elbow:
        if (n == 3) {
            QString anchor;
            if (kind == 7) {
                anchor = nearestSideAnchor(vertices, handle.position);
                boundary = LotCentralCallout::sampleBoundary(vertices);
            } else {
                anchor = segmentAnchor(state, vertices, handle.target);
            }
            if (anchor.isEmpty())
                anchor = handle.target.start;
            p.directrix = AnnotationDirectrix{anchor, handle.leader.at(1), handle.position, true};
            // A leader placement carries its text point in the directrix; a stored
            // position beside it would make the placement invalid and block the drag.
            p.position.reset();
        } else {
            p.directrix.reset();
            p.mode = AnnotationPlacementMode::Absolute;
            p.position = handle.position;
        }
        break;
    }

    LotAnnotationEditState trial = state;
    if (!trial.setPlacement(p))
        return std::nullopt;

    AnnotationEditGesture gesture;
    gesture.base = state;
    gesture.placement = p;
    gesture.handle = handle;
    gesture.grip = grip;
    gesture.viewToModel = viewToModel;
    gesture.pressPoint = m;
    gesture.boundary = boundary;
    return gesture;
}

std::optional<LotAnnotationEditState>
AnnotationEditGesture::preview(const QPointF& pointerWidget) const
{
    if (!finite(pointerWidget))
        return std::nullopt;
    const QPointF m = viewToModel.map(pointerWidget);
    const QPointF d = m - pressPoint;
    if (!finite(m) || !finite(d))
        return std::nullopt;
    if (d.x() == 0.0 && d.y() == 0.0)
        return base;

    AnnotationManualPlacement p = placement;
    switch (grip) {
    case AnnotationGrip::ArcRadius: {
        if (!handle.radiusHandle)
            return std::nullopt;
        const QPointF r = *handle.radiusHandle + d - handle.arcCentre;
        const double radius = std::hypot(r.x(), r.y());
        if (!finite(radius) || radius <= 1e-9)
            return std::nullopt;
        p.arcRadius = radius;
        break;
    }
    case AnnotationGrip::Rotation: {
        const QPointF s = pressPoint - handle.position;
        const QPointF c = m - handle.position;
        if (!finite(s) || !finite(c) || (s.x() == 0.0 && s.y() == 0.0) ||
            (c.x() == 0.0 && c.y() == 0.0))
            return std::nullopt;
        const double turn =
            (std::atan2(c.y(), c.x()) - std::atan2(s.y(), s.x())) * 180.0 / std::numbers::pi;
        p.rotation = std::remainder(turn + handle.rotation, 360.0);
        break;
    }
    case AnnotationGrip::Body:
    case AnnotationGrip::Elbow:
        if (!p.directrix) {
            p.position = handle.position + d;
        } else if (grip == AnnotationGrip::Elbow) {
            if (handle.leader.size() != 3)
                return std::nullopt;
            p.directrix->elbow = handle.leader.at(1) + d;
        } else {
            QPointF t = handle.position + d;
            if (!boundary.isEmpty())
                t = LotCentralCallout::nearestBoundaryPoint(boundary, t);
            p.directrix->text = t;
        }
        break;
    }

    LotAnnotationEditState result = base;
    if (!result.setPlacement(p))
        return std::nullopt;
    return result;
}

std::optional<LotAnnotationEditState>
AnnotationEditGesture::commit(const LotAnnotationEditState& current,
                              const QPointF& releaseWidget) const
{
    if (!sameToken(current, base))
        return std::nullopt;
    std::optional<LotAnnotationEditState> result = preview(releaseWidget);
    if (!result || sameToken(*result, base))
        return std::nullopt;
    return result;
}

} // namespace Velmo
