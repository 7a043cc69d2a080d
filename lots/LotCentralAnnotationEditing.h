#pragma once

#include "lots/LotAnnotationPainting.h"
#include "model/Lot.h"
#include "model/LotCentralCallout.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTransform>

class QPainter;

namespace Velmo::LotCentralAnnotationEditing
{

// Applies a lot's manual edits to its central label (the stack blocks, edit kinds 2..5,
// and the callout box 6 with its leader 7, all at index 0) while it is painted or
// exported, and records their hits. Works under a per-thread context installed for one
// lot: painters install it with a hit list, DXF writers without one.
//
// Block and row angles are model angles (degrees, counter-clockwise); positions handed
// in and returned by block() are view coordinates; plans are model coordinates.

// Makes itself the calling thread's current context for its lifetime; contexts nest.
class Context
{
public:
    Context(const Lot& lot, AnnotationEditScope scope, QTransform transform,
            QList<LotAnnotationHit>* hits);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The calling thread's current context, or null.
    static Context* current();

    const Lot* lot = nullptr;
    AnnotationEditScope scope;
    QTransform transform;                    // model to view
    QList<LotAnnotationHit>* hits = nullptr; // may be null (exports)
    Context* previous = nullptr;
};

// True for the stack block kinds 2..5.
bool isKind(int kind);

// Where and at which angle the caller paints a stack block.
struct BlockPlacement {
    QPointF position;    // view coordinates
    double angleDegrees; // model degrees
};

// The block of `kind` with the lot's manual edits applied (its position when the block has
// a manual position, its angle when it has a manual angle), recorded as a hit when the
// context has a hit list. `viewTextHeight` is the cap height in view units. Unchanged
// outside a context, for another kind, or when there is nothing to apply.
BlockPlacement block(int kind, QPointF viewPosition, double angleDegrees, const QString& text,
                     double viewTextHeight, const QColor& color, QPainter* painter);

// The callout plan with the lot's manual edits applied: the box moved, blocks moved and
// turned (the box grown to enclose them), the leader re-routed (from its pinned point on
// the lot boundary when pinned); hits of blocks, box and leader recorded when the context
// has a hit list. Unchanged outside a context, without rows, without a 4-point box, or
// for an export context over a lot without committed edits.
LotCentralCallout::Plan callout(LotCentralCallout::Plan plan, QPainter* painter);

} // namespace Velmo::LotCentralAnnotationEditing
