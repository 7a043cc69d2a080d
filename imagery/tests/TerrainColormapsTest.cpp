#include "imagery/TerrainColormaps.h"

#include <gtest/gtest.h>

namespace Velmo
{
namespace
{

TEST(TerrainColormaps, PresetNamesByValue)
{
    struct Row {
        const char* name;
        int value;
        const char* expected;
    };
    const Row rows[] = {
        {"terrain", 0, "Terrain"},
        {"turbo", 1, "Turbo"},
        {"viridis", 2, "Viridis"},
        {"magma", 3, "Magma"},
        {"plasma", 4, "Plasma"},
        {"grayscale", 5, "Grayscale"},
        {"custom", 6, "Custom"},
        {"beyond_last_is_terrain", 7, "Terrain"},
        {"negative_is_terrain", -1, "Terrain"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(presetName(static_cast<ColormapPreset>(row.value)).toStdString(), row.expected);
    }
}

TEST(TerrainColormaps, PresetFromNameTrimsAndIgnoresCase)
{
    struct Row {
        const char* name;
        const char* text;
        ColormapPreset fallback;
        ColormapPreset expected;
    };
    const Row rows[] = {
        {"exact", "Viridis", ColormapPreset::Terrain, ColormapPreset::Viridis},
        {"lower_case", "magma", ColormapPreset::Terrain, ColormapPreset::Magma},
        {"upper_case_with_blanks", "  GRAYSCALE \t", ColormapPreset::Terrain,
         ColormapPreset::Grayscale},
        {"terrain_over_other_fallback", "terrain", ColormapPreset::Plasma, ColormapPreset::Terrain},
        {"custom", "Custom", ColormapPreset::Terrain, ColormapPreset::Custom},
        {"turbo", "TuRbO", ColormapPreset::Terrain, ColormapPreset::Turbo},
        {"plasma", "plasma", ColormapPreset::Terrain, ColormapPreset::Plasma},
        {"unknown_gives_fallback", "Jet", ColormapPreset::Plasma, ColormapPreset::Plasma},
        {"empty_gives_fallback", "", ColormapPreset::Magma, ColormapPreset::Magma},
        {"inner_blank_not_a_name", "Gray scale", ColormapPreset::Turbo, ColormapPreset::Turbo},
        {"grey_spelling_not_a_name", "Greyscale", ColormapPreset::Terrain, ColormapPreset::Terrain},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(presetFromName(QString::fromUtf8(row.text), row.fallback), row.expected);
    }
}

} // namespace
} // namespace Velmo
