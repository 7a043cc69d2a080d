#include "imagery/TerrainColormaps.h"

#include <array>

namespace Velmo
{

namespace
{

struct PresetEntry {
    ColormapPreset preset;
    const char* name;
};

constexpr std::array<PresetEntry, 7> kPresets{{
    {ColormapPreset::Terrain, "Terrain"},
    {ColormapPreset::Turbo, "Turbo"},
    {ColormapPreset::Viridis, "Viridis"},
    {ColormapPreset::Magma, "Magma"},
    {ColormapPreset::Plasma, "Plasma"},
    {ColormapPreset::Grayscale, "Grayscale"},
    {ColormapPreset::Custom, "Custom"},
}};

} // namespace

QString presetName(ColormapPreset preset)
{
    for (const PresetEntry& entry : kPresets)
        if (entry.preset == preset)
            return QString::fromLatin1(entry.name);
    return QStringLiteral("Terrain");
}

ColormapPreset presetFromName(const QString& name, ColormapPreset fallback)
{
    const QString text = name.trimmed();
    for (const PresetEntry& entry : kPresets)
        if (text.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.preset;
    return fallback;
}

} // namespace Velmo
