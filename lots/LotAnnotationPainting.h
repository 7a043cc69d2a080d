#pragma once

#include "lots/AnnotationEditGesture.h"
#include "lots/DistanceDirectrices.h"
#include "lots/LotAnnotationDocument.h"
#include "model/Lot.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QTransform>

class QPainter;

namespace Velmo
{

// One painted lot label as recorded for the on-view label editor.
struct LotAnnotationHit {
    QString lotId;               // the lot's uuid text, as its edit document knows it
    AnnotationEditScope scope;   // the scope the label was painted in
    AnnotationEditHandle handle; // target and model-space geometry (y up, degrees CCW)
    QTransform transform;        // model (world) to view, as used for the paint
    QPainterPath shape;          // pick shape, view coordinates
    QPainterPath clip;           // painter's clip path (painter coordinates); empty: no clip
    QString text;
    double textHeight = 0.0; // view units
    QColor color;
    QString fontFamily;  // lot label family current at paint time
    bool hidden = false; // hidden in its scope: recorded, not painted
};

// Paints `text` as a filled glyph outline in the thread's lot label font: its cap height
// is `height` (painter units), it is aligned on `position` by `alignment` and turned by
// `angleDegrees` in painter coordinates (QTransform::rotate). Nothing is painted for a
// blank text, a non-finite or non-positive height, or text wholly outside the clip.
void drawLotAnnotationText(QPainter* painter, const QPointF& position, const QString& text,
                           double height, const QColor& color, double angleDegrees,
                           Qt::Alignment alignment);

// The per-thread glyph cache shared by the label painters: the outline (font pixel units,
// y down, winding fill) of a one-line text in the lot label glyph font (pixel size 100,
// no hinting, outlines) and that font's cap height. At most 2048 entries per thread;
// emptied on first use after the font manager's generation changed.
struct LotLabelGlyphs {
    QPainterPath path;
    double capHeight = 0.0;
};
LotLabelGlyphs lotLabelGlyphs(const QString& text);
// Entries held by the calling thread's glyph cache (diagnostics).
qsizetype lotLabelGlyphCacheSize();

} // namespace Velmo

namespace Velmo::LotAnnotationEditing
{

// Label painters that apply the lot's manual edits and record one hit per label into
// `hits` (may be null: nothing is recorded; a list of 100000 hits takes no more).
// Positions are view (painter) coordinates, `modelToView` maps model to view; manual
// edits are looked up in `scope` with the usual scope fallback.

// Paints one label text. `textHeight` is the cap height in view units, `viewAngle` the
// automatic angle in view degrees; `rotatable` lets a manual rotation apply. A hidden label
// is recorded (hidden = true) and not painted; with a non-invertible transform the label is
// painted where given and nothing is recorded.
void drawText(QList<LotAnnotationHit>* hits, QPainter* painter, const Lot& lot,
              AnnotationEditKind kind, int index, const AnnotationEditScope& scope,
              const QTransform& modelToView, const QPointF& viewPosition, const QString& text,
              double textHeight, const QColor& color, double viewAngle, Qt::Alignment alignment,
              bool rotatable);

// Handles one segment-distance label planned on a leader (`plan` in model coordinates,
// `textHeight` in model units). Returns true when the caller must not paint the automatic
// leader (label hidden, or the manual leader was painted here with the painter's pen),
// false when the caller paints it (nothing was painted here). A plan whose multileader is
// invalid returns false and records nothing.
bool drawLeader(QList<LotAnnotationHit>* hits, QPainter* painter, const Lot& lot,
                const AnnotationEditScope& scope, const QTransform& modelToView,
                const DirectrixPlan& plan, double textHeight, const QColor& color);

// Completes the last hit of an angle label (kind VertexAngle) recorded after `firstIndex`
// with its arc centre and radius handle (model coordinates); a locked label gets rotation 0.
void setAngleHandle(QList<LotAnnotationHit>* hits, qint64 firstIndex, const QPointF& arcCentre,
                    const QPointF& radiusHandle, bool rotationLocked);

// The direction at `degrees` (counter-clockwise in the source frame) after `t`, in degrees
// (-180..180): atan2 of the mapped unit vector.
double mappedAngle(const QTransform& t, double degrees);

// Internal to the label painters (also used by the central label editing): appends the hit
// of one label when its outline meets the painter's clip. `modelPosition`/`modelAngle` are
// model values, `textHeight`/`viewAngle` view values, `leader` empty or 3 model points.
void record(QList<LotAnnotationHit>* hits, QPainter* painter, const Lot& lot, int index,
            AnnotationEditKind kind, const AnnotationEditScope& scope,
            const QTransform& modelToView, const QPointF& modelPosition, double modelAngle,
            const QString& text, double textHeight, const QColor& color, double viewAngle,
            Qt::Alignment alignment, const QList<QPointF>& leader);

} // namespace Velmo::LotAnnotationEditing
