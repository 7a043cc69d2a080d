#include "lots/LotAnnotationPainting.h"

#include "cad/text/CadPaperText.h"
#include "cad/text/FontManager.h"
#include "dxf_export/entities/DxfMultileaderGeometry.h"
#include "lots/LotAnnotationEditing.h"
#include "lots/LotLabelFontFamily.h"

#include <QCache>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <limits>
#include <numbers>

namespace Velmo
{

namespace
{

constexpr qsizetype kMaxHits = 100000;
constexpr qsizetype kGlyphCacheEntries = 2048;

bool finite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

struct GlyphCache {
    QCache<QString, LotLabelGlyphs> entries{kGlyphCacheEntries};
    quint64 generation = 0;
};

GlyphCache& glyphCache()
{
    thread_local GlyphCache cache;
    return cache;
}

QFont glyphFont()
{
    QString family = currentLotLabelFontFamily();
    if (family.trimmed().isEmpty())
        family = QStringLiteral("Arial");
    QFont font(family);
    font.setPixelSize(100);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::ForceOutline);
    return font;
}

// Where the alignment puts the anchor of an outline's bounding rectangle.
QPointF alignedAnchor(const QRectF& b, Qt::Alignment alignment)
{
    double x = b.center().x();
    if (alignment & Qt::AlignRight)
        x = b.right();
    else if (alignment & Qt::AlignLeft)
        x = b.left();
    double y = b.center().y();
    if (alignment & Qt::AlignBottom)
        y = b.bottom();
    else if (alignment & Qt::AlignTop)
        y = b.top();
    return {x, y};
}

// Outline placement: anchor to the origin, cap height to `height`, turned, moved to `at`.
QTransform outlineTransform(const LotLabelGlyphs& glyphs, Qt::Alignment alignment, double height,
                            double angle, const QPointF& at)
{
    const QPointF anchor = alignedAnchor(glyphs.path.boundingRect(), alignment);
    const double k = height / std::max(glyphs.capHeight, 1.0);
    QTransform t = QTransform::fromTranslate(-anchor.x(), -anchor.y());
    t *= QTransform::fromScale(k, k);
    QTransform r;
    r.rotate(angle);
    t *= r;
    t *= QTransform::fromTranslate(at.x(), at.y());
    return t;
}

void paintSegments(QPainter* painter, const QPointF& a, const QPointF& b)
{
    painter->drawLine(QLineF(a, b));
}

} // namespace

LotLabelGlyphs lotLabelGlyphs(const QString& text)
{
    GlyphCache& cache = glyphCache();
    const quint64 generation = FontManager::instance().generation();
    if (cache.generation != generation) {
        cache.entries.clear();
        cache.generation = generation;
    }
    const QFont font = glyphFont();
    const QString key = font.key() + QLatin1Char('\n') + text;
    if (const LotLabelGlyphs* hit = cache.entries.object(key))
        return *hit;
    auto* entry = new LotLabelGlyphs;
    entry->path = CadPaperText::lineGlyphs(font, text).path;
    entry->path.setFillRule(Qt::WindingFill);
    entry->capHeight = QFontMetricsF(font).capHeight();
    const LotLabelGlyphs copy = *entry;
    cache.entries.insert(key, entry, 1);
    return copy;
}

qsizetype lotLabelGlyphCacheSize()
{
    return glyphCache().entries.count();
}

void drawLotAnnotationText(QPainter* painter, const QPointF& position, const QString& text,
                           double height, const QColor& color, double angleDegrees,
                           Qt::Alignment alignment)
{
    if (painter == nullptr || text.trimmed().isEmpty() || !std::isfinite(height) ||
        !(height > 0.0) || !finite(position) || !std::isfinite(angleDegrees))
        return;
    const LotLabelGlyphs glyphs = lotLabelGlyphs(text);
    if (glyphs.path.isEmpty())
        return;
    const QPainterPath outline =
        outlineTransform(glyphs, alignment, height, angleDegrees, position).map(glyphs.path);
    if (painter->hasClipping() && !painter->clipPath().intersects(outline))
        return;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawPath(outline);
    painter->restore();
}

} // namespace Velmo

namespace Velmo::LotAnnotationEditing
{

double mappedAngle(const QTransform& t, double degrees)
{
    const double a = degrees * std::numbers::pi / 180.0;
    const QPointF d = t.map(QPointF(std::cos(a), std::sin(a))) - t.map(QPointF(0.0, 0.0));
    return std::atan2(d.y(), d.x()) * 180.0 / std::numbers::pi;
}

void record(QList<LotAnnotationHit>* hits, QPainter* painter, const Lot& lot, int index,
            AnnotationEditKind kind, const AnnotationEditScope& scope,
            const QTransform& modelToView, const QPointF& modelPosition, double modelAngle,
            const QString& text, double textHeight, const QColor& color, double viewAngle,
            Qt::Alignment alignment, const QList<QPointF>& leader)
{
    if (hits == nullptr || hits->size() >= kMaxHits)
        return;
    const std::shared_ptr<const LotAnnotationDocument> document = current(lot);
    if (!document)
        return;
    const std::optional<AnnotationEditTarget> target = document->state.target(kind, index);
    if (!target)
        return;

    LotAnnotationHit hit;
    hit.lotId = document->state.lot;
    hit.scope = scope;
    hit.handle.target = *target;
    hit.handle.position = modelPosition;
    hit.handle.rotation = modelAngle;
    hit.handle.leader = leader;
    hit.transform = modelToView;
    hit.text = text;
    hit.textHeight = textHeight;
    hit.color = color;
    hit.fontFamily = currentLotLabelFontFamily();
    hit.hidden = isHidden(lot, kind, index, scope);

    const LotLabelGlyphs glyphs = lotLabelGlyphs(text);
    hit.shape =
        outlineTransform(glyphs, alignment, textHeight, viewAngle, modelToView.map(modelPosition))
            .map(glyphs.path);
    if (painter != nullptr && painter->hasClipping())
        hit.clip = painter->clipPath();
    if (!hit.clip.isEmpty() && !hit.clip.intersects(hit.shape))
        return;
    hits->append(hit);
}

void drawText(QList<LotAnnotationHit>* hits, QPainter* painter, const Lot& lot,
              AnnotationEditKind kind, int index, const AnnotationEditScope& scope,
              const QTransform& modelToView, const QPointF& viewPosition, const QString& text,
              double textHeight, const QColor& color, double viewAngle, Qt::Alignment alignment,
              bool rotatable)
{
    const bool hidden = isHidden(lot, kind, index, scope);
    bool invertible = false;
    const QTransform inverse = modelToView.inverted(&invertible);
    if (!invertible) {
        if (!hidden)
            drawLotAnnotationText(painter, viewPosition, text, textHeight, color, viewAngle,
                                  alignment);
        return;
    }
    const QPointF m = inverse.map(viewPosition);
    const QPointF position = adjustedPosition(lot, kind, index, scope, m);
    const std::optional<AnnotationManualPlacement> p = placement(lot, kind, index, scope);

    double modelAngle = 0.0;
    double paintAngle = viewAngle;
    if (rotatable && p && p->rotation) {
        modelAngle = *p->rotation;
        paintAngle = mappedAngle(modelToView, modelAngle);
    } else {
        modelAngle = mappedAngle(inverse, viewAngle);
    }
    const bool moved = p && (p->position || (p->directrix && p->directrix->pinned));
    const QPointF paintPoint = moved ? modelToView.map(position) : viewPosition;
    if (!hidden)
        drawLotAnnotationText(painter, paintPoint, text, textHeight, color, paintAngle, alignment);
    record(hits, painter, lot, index, kind, scope, modelToView, position, modelAngle, text,
           textHeight, color, paintAngle, alignment, {});
}

bool drawLeader(QList<LotAnnotationHit>* hits, QPainter* painter, const Lot& lot,
                const AnnotationEditScope& scope, const QTransform& modelToView,
                const DirectrixPlan& plan, double textHeight, const QColor& color)
{
    const double h = textHeight;
    const QPointF unit = modelToView.map(QPointF(1.0, 0.0)) - modelToView.map(QPointF(0.0, 0.0));
    const double H = h * std::hypot(unit.x(), unit.y());
    const QPointF anchor = plan.leader.anchor;
    const QPointF elbow = plan.leader.elbow;
    const QPointF end = plan.leader.shelfEnd;
    // The planner's inside-elbow leaders keep their dogleg direction fixed.
    const bool fixedDirection = plan.elbowInside;
    const QPointF preferred = plan.doglegDirection;
    const qint64 textLength = plan.text.size();

    const double side = fixedDirection ? 0.0 : (end.x() < elbow.x() ? -1.0 : 1.0);
    const DxfMultileaderGeometry g = buildDxfMultileaderGeometry(
        anchor, elbow - anchor, anchor, h, plan.leaderLength, textLength, side, preferred);
    if (!g.valid)
        return false;

    const int index = plan.segmentIndex;
    const auto p = placement(lot, AnnotationEditKind::SegmentDistance, index, scope);
    const bool manual = p && (p->position || (p->directrix && p->directrix->pinned));
    const bool hidden = isHidden(lot, AnnotationEditKind::SegmentDistance, index, scope);
    const double viewAngle = mappedAngle(modelToView, 0.0);
    const auto alignFor = [](const QPointF& landing) {
        return Qt::AlignVCenter | (landing.x() < 0.0 ? Qt::AlignRight : Qt::AlignLeft);
    };

    if (!manual) {
        // The text starts one gap (a quarter of the text height) past the dogleg.
        QPointF textPoint = g.doglegEnd + g.landingDirection * (0.25 * h);
        QPointF bend = g.bendPoint;
        Qt::Alignment alignment = alignFor(g.landingDirection);
        bool invertible = false;
        const QTransform inverse = modelToView.inverted(&invertible);
        if (!scope.viewport.isEmpty() && invertible) {
            // A viewport lays its leaders out on the sheet; the hit follows that geometry.
            const QPointF va = modelToView.map(anchor);
            const QPointF ve = modelToView.map(elbow);
            const QPointF vend = modelToView.map(end);
            const QPointF d = modelToView.map(anchor + preferred) - va;
            const double dl = std::hypot(d.x(), d.y());
            double viewSide = 0.0;
            QPointF viewPreferred;
            if (dl <= 1e-9)
                viewSide = vend.x() < ve.x() ? -1.0 : 1.0;
            else
                viewPreferred = d / dl;
            const DxfMultileaderGeometry vg = buildDxfMultileaderGeometry(
                va, ve - va, va, H, plan.leaderLength, textLength, viewSide, viewPreferred);
            if (vg.valid) {
                textPoint = inverse.map(vg.doglegEnd + vg.landingDirection * (0.25 * H));
                bend = inverse.map(vg.bendPoint);
                alignment = alignFor(vg.landingDirection);
            }
        }
        record(hits, painter, lot, index, AnnotationEditKind::SegmentDistance, scope, modelToView,
               textPoint, 0.0, plan.text, H, color, viewAngle, alignment,
               {anchor, bend, textPoint});
        return hidden;
    }

    ManualLeaderRequest request;
    request.segmentIndex = index;
    request.anchor = anchor;
    request.elbow = elbow;
    request.end = end;
    request.textLength = textLength;
    request.fixedDirection = fixedDirection;
    request.preferredDirection = preferred;
    request.landingFactor = plan.leaderLength;
    const auto L = manualLeader(lot, scope, request, h);
    if (!L || !std::isfinite(h) || !(h > 1e-9))
        return false;
    for (const QPointF& q : *L)
        if (!finite(q))
            return false;
    const QPointF la = (*L)[0];
    const QPointF le = (*L)[1];
    const QPointF lt = (*L)[2];
    const bool rightwards = le.x() <= lt.x();
    const QPointF landingStart =
        rightwards ? QPointF(lt.x() - 1.15 * h, lt.y()) : QPointF(lt.x() + 1.15 * h, lt.y());
    const QPointF landingEnd =
        rightwards ? QPointF(lt.x() - 0.25 * h, lt.y()) : QPointF(lt.x() + 0.25 * h, lt.y());
    const Qt::Alignment alignment =
        Qt::AlignVCenter | (rightwards ? Qt::AlignLeft : Qt::AlignRight);
    const QList<QPointF> leader{la, le, lt};
    if (hidden) {
        record(hits, painter, lot, index, AnnotationEditKind::SegmentDistance, scope, modelToView,
               lt, 0.0, plan.text, H, color, viewAngle, alignment, leader);
        return true;
    }
    if (painter != nullptr) {
        const QPointF va = modelToView.map(la);
        const QPointF ve = modelToView.map(le);
        painter->save();
        painter->setBrush(Qt::NoBrush);
        paintSegments(painter, ve, va);
        paintSegments(painter, modelToView.map(landingStart), ve);
        paintSegments(painter, modelToView.map(landingEnd), modelToView.map(landingStart));
        painter->restore();
        const QPointF toElbow = ve - va;
        const double len = std::hypot(toElbow.x(), toElbow.y());
        if (std::isfinite(H) && H > 1e-12 && std::isfinite(len) && len > 1e-12) {
            const QPointF u = toElbow / len;
            const QPointF n(-u.y(), u.x());
            const QPointF base = va + u * H;
            QPainterPath arrow;
            arrow.setFillRule(Qt::OddEvenFill);
            arrow.moveTo(va);
            arrow.lineTo(base + n * (H / 6.0));
            arrow.lineTo(base - n * (H / 6.0));
            arrow.closeSubpath();
            painter->save();
            painter->setPen(Qt::NoPen);
            painter->fillPath(arrow, color);
            painter->restore();
        }
        drawLotAnnotationText(painter, modelToView.map(lt), plan.text, H, color, viewAngle,
                              alignment);
    }
    record(hits, painter, lot, index, AnnotationEditKind::SegmentDistance, scope, modelToView, lt,
           0.0, plan.text, H, color, viewAngle, alignment, leader);
    return true;
}

void setAngleHandle(QList<LotAnnotationHit>* hits, qint64 firstIndex, const QPointF& arcCentre,
                    const QPointF& radiusHandle, bool rotationLocked)
{
    if (hits == nullptr || hits->size() <= firstIndex)
        return;
    AnnotationEditHandle& handle = hits->last().handle;
    if (handle.target.kind != AnnotationEditKind::VertexAngle)
        return;
    handle.radiusHandle = radiusHandle;
    handle.arcCentre = arcCentre;
    handle.rotationLocked = rotationLocked;
    if (rotationLocked)
        handle.rotation = 0.0;
}

} // namespace Velmo::LotAnnotationEditing
