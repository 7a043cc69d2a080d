#pragma once

#include "model/LotCentralCallout.h"

#include <QCache>
#include <QString>

namespace Velmo
{

// The outlines of callout texts already shaped on one thread. Keyed by the matched
// font's family, U+001F, its style name, U+001F and the text, so a font substitution
// gives new entries. Cost unit KiB, limit 131072 (128 MiB per thread); emptied when
// the font manager's generation differs from `fontGeneration`.
struct LotCentralCallout::TextOutlineCache {
    static constexpr qsizetype kCostLimitKiB = 131072;

    QCache<QString, CenteredTextOutline> cache{kCostLimitKiB};
    quint64 fontGeneration = 0; // 0: never filled
};

} // namespace Velmo
