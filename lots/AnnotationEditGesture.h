#pragma once

#include "lots/LotAnnotationDocument.h"
#include "model/Vertex.h"

#include <QList>
#include <QPointF>
#include <QTransform>

#include <optional>

namespace Velmo
{

// What a drag holds of a lot label. Stored as an integer; values outside 0..3 are refused.
enum class AnnotationGrip : int {
    Body = 0,      // the label's absolute position (the leader's text point when it has one)
    Rotation = 1,  // the label's rotation, degrees, turned about its position
    Elbow = 2,     // the middle point of the label's leader
    ArcRadius = 3, // the arc radius of an angle label
};

// One painted label as the painter records it for editing. All points are model (world)
// coordinates, y up; angles are degrees, counter-clockwise.
struct AnnotationEditHandle {
    AnnotationEditTarget target;
    QPointF position;                    // where the label's text is anchored
    double rotation = 0.0;               // current rotation, degrees
    QList<QPointF> leader;               // empty, or exactly three points (middle = elbow)
    std::optional<QPointF> radiusHandle; // angle labels: distance to arcCentre = arc radius
    QPointF arcCentre;                   // angle labels: the vertex of the angle
    bool rotationLocked = false;         // angle fixed by the drawing (rotation is then 0)
};

// One drag of a lot label from press to release, held as a copyable value. It never
// changes a lot or a stored state: `preview` and `commit` only compute the state the drag
// would give. Pointer positions are widget pixels; everything stored is model coordinates,
// converted only through the inverse of the transform given to `begin`.
struct AnnotationEditGesture {
    LotAnnotationEditState base;         // the state at the press (shares its revision)
    AnnotationManualPlacement placement; // the working placement prepared by begin
    AnnotationEditHandle handle;
    AnnotationGrip grip = AnnotationGrip::Body;
    QTransform viewToModel;
    QPointF pressPoint;      // model coordinates
    QList<QPointF> boundary; // sampled lot ring; central callout leader only

    // Starts a drag, or nothing when the state is not bound to `vertices`, the scope, the
    // handle, the press point or the (affine, invertible) model-to-widget transform is
    // unusable, the label does not allow the grip, or the state cannot take the placement.
    static std::optional<AnnotationEditGesture>
    begin(const LotAnnotationEditState& state, const QList<Vertex>& vertices,
          const AnnotationEditScope& scope, const AnnotationEditHandle& handle, AnnotationGrip grip,
          const QTransform& modelToWidget, const QPointF& pressWidget);

    // The state the drag gives with the pointer at `pointerWidget`; `base` itself (same
    // revision) when the pointer is back at the press point; nothing when it gives none.
    std::optional<LotAnnotationEditState> preview(const QPointF& pointerWidget) const;

    // The state to apply at the release: nothing when `current` is no longer the state the
    // drag started from (another edit came in), or when the drag changes nothing.
    std::optional<LotAnnotationEditState> commit(const LotAnnotationEditState& current,
                                                 const QPointF& releaseWidget) const;
};

} // namespace Velmo
