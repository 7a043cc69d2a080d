#pragma once

// Names of the elevation colour palettes, as shown to the user and stored in the
// project document ("Terrain", "Turbo", "Viridis", "Magma", "Plasma", "Grayscale",
// "Custom").

#include "model/Terrain.h"

#include <QString>

namespace Velmo
{

// The palette's name; "Terrain" for Terrain and for any value outside the enumeration.
QString presetName(ColormapPreset preset);

// The palette whose name equals `name` trimmed, ignoring letter case; `fallback` for
// any other text (the empty text included).
ColormapPreset presetFromName(const QString& name, ColormapPreset fallback);

} // namespace Velmo
