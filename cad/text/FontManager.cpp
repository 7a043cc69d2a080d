#include "cad/text/FontManager.h"

namespace Velmo
{

FontManager& FontManager::instance()
{
    static FontManager manager;
    return manager;
}

void FontManager::databaseChanged()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_generation.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace Velmo
