#pragma once

// Text caches that depend on the installed fonts remember the font manager's generation they
// were filled under and empty themselves at their next use once it has moved on.

#include "cad/text/FontManager.h"

#include <QtGlobal>

namespace Velmo
{

// Empties `cache` and records the current generation when `fontGeneration` differs from the
// font manager's. The generation is read without a lock.
template <typename Cache> void refreshFontCache(Cache& cache, quint64& fontGeneration)
{
    const quint64 current = FontManager::instance().generation();
    if (fontGeneration == current)
        return;
    cache.clear();
    fontGeneration = current;
}

} // namespace Velmo
