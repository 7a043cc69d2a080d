#include "cad/text/FontManager.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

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

FontManager::Resolution FontManager::resolve(const QString& family) const
{
    Resolution resolution;
    resolution.requested = family.trimmed();
    const QString name =
        resolution.requested.isEmpty() ? QStringLiteral("Arial") : resolution.requested;
    const QString key = name.toCaseFolded();
    const QStringList installed = QFontDatabase::families();
    for (const QString& candidate : installed) {
        if (candidate.trimmed().toCaseFolded() == key) {
            resolution.family = candidate;
            resolution.status = Available;
            return resolution;
        }
    }
    // Not installed: the family that Qt actually draws a font of that name with.
    QFont font(name);
    resolution.family = QFontInfo(font).family();
    resolution.status = AutomaticSubstitution;
    return resolution;
}

} // namespace Velmo
