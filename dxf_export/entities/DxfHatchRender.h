#pragma once

// Turning hatch objects into what a painter draws quickly: a Source is one hatch
// object parsed once (its boundary and pattern line families), a Pattern is a Source
// mapped through a transform with its strokes generated over the boundary's bounds or
// over a visible rectangle. Both are cached per thread by content, so paint workers,
// export threads and the GUI thread share nothing and take no lock; the same hatch
// painted on two threads is prepared twice. Stroke generation stops with Dense when a
// hatch would need too many lines or dashes, and with Invalid when a coordinate is
// not a finite, representable number; the painter then draws nothing of it.

#include "dxf_export/entities/DxfHatch.h"

#include <QCache>
#include <QHashFunctions>
#include <QJsonObject>
#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <memory>

namespace Velmo
{

struct DxfHatch::renderDetail {
    // One pattern line family: unit direction of its angle, a point on one line, the
    // step to the next line and the dash pattern (empty: continuous).
    struct Family {
        QPointF direction;
        QPointF base;
        QPointF offset;
        QList<double> dashes;
    };

    // One hatch object without its transform, immutable once built.
    struct Source {
        QPainterPath path; // boundary in local coordinates
        QList<Family> families;
        bool solid = false;
        QString pattern;
        std::uint64_t hash = 0; // identity of the object without "transform"
        int cost = 0;           // estimated size in KiB
    };

    struct Stroke {
        QLineF line;
        bool dot = false; // a zero-length dash, drawn as a point
    };

    enum class Status { Ok = 0, Dense = 1, Invalid = 2 };

    struct Pattern {
        std::shared_ptr<const Source> source;
        QPainterPath path; // the source's path mapped by the transform
        QList<Stroke> strokes;
        Status status = Status::Ok;
    };

    struct PatternKey {
        const Source* source = nullptr;
        QTransform transform;
        QRectF rect;
        bool limitToRect = false;

        friend bool operator==(const PatternKey& a, const PatternKey& b)
        {
            return a.source == b.source && a.transform == b.transform && a.rect == b.rect &&
                   a.limitToRect == b.limitToRect;
        }
        friend size_t qHash(const PatternKey& k, size_t seed = 0)
        {
            const QTransform& t = k.transform;
            return qHashMulti(seed, k.source, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy(),
                              k.rect.x(), k.rect.y(), k.rect.width(), k.rect.height(),
                              k.limitToRect);
        }
    };

    using SourcePtr = std::shared_ptr<const Source>;
    using PatternPtr = std::shared_ptr<const Pattern>;

    // Total costs (KiB) the two caches of a thread hold, and the largest single entry
    // either caches; a bigger one is handed out but never cached, so that one huge
    // hatch cannot evict everything else.
    static constexpr int kSourceCacheCost = 4096;
    static constexpr int kPatternCacheCost = 12288;
    static constexpr int kMaxEntryCost = 4096;
    // Bounds of one stroke generation: line spacings per family across the bounds, and
    // continuous lines or visited dash elements in all.
    static constexpr double kMaxSpacings = 100000.0;
    static constexpr int kMaxPieces = 500000;

    // The calling thread's caches, created on its first use and gone with the thread.
    static QCache<QJsonObject, SourcePtr>& sourceCache();
    static QCache<PatternKey, PatternPtr>& patternCache();

    // The parsed hatch object; objects differing only in "transform" share one Source.
    static SourcePtr prepareSource(QJsonObject hatch);
    // The source mapped by transform (hatch-local to target coordinates) with its
    // strokes over the mapped boundary's bounds, cut to rect (target coordinates) when
    // limitToRect is set.
    static PatternPtr preparePattern(const SourcePtr& source, const QTransform& transform,
                                     const QRectF& rect, bool limitToRect);
};

} // namespace Velmo
