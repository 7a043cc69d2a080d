#include "model/Terrain.h"

namespace Velmo
{

TerrainContourLabelMode terrainContourLabelModeFromKey(const QString& key,
                                                       TerrainContourLabelMode fallback)
{
    const QString k = key.trimmed().toLower();
    for (const char* name :
         {"major_only", "major", "principal", "principales", "maestra", "maestras"})
        if (k == QLatin1String(name))
            return TerrainContourLabelMode::MajorOnly;
    for (const char* name : {"minor_only", "minor", "menores"})
        if (k == QLatin1String(name))
            return TerrainContourLabelMode::MinorOnly;
    for (const char* name : {"all_visible", "all", "todas"})
        if (k == QLatin1String(name))
            return TerrainContourLabelMode::AllVisible;
    for (const char* name : {"none", "hidden", "sin_etiquetas"})
        if (k == QLatin1String(name))
            return TerrainContourLabelMode::None;
    return fallback;
}

} // namespace Velmo
