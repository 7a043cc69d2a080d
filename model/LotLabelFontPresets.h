#pragma once

#include "model/LotLabelFonts.h"

#include <QColor>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace Velmo
{

// Lot label colours by role, and font presets that bundle fonts and colours under an
// id so a user can switch all lot labels of a project at once.

// Role key -> colour. A map may hold any subset of the role keys; an absent key means
// "not set" and takes the factory colour.
using LotLabelColors = QHash<QString, QColor>;

// The ten role keys in their fixed order: "vertices", "distancias", "nombre_lote",
// "area", "perimetro", "propietario", "etiquetas", "angulos", "rumbos", "manzana".
// Built once; any thread.
const QList<QString>& lotLabelColorKeyList();
// All ten roles with their factory colours; a fresh map on each call.
LotLabelColors defaultLotLabelColors();
// Each role key whose value is a string that QColor::fromString reads as a valid
// colour; other keys and values are ignored. No defaults are filled in.
LotLabelColors lotLabelColorsFromJson(const QJsonObject& object);
// The role keys holding a valid colour, as "#rrggbb" (lower case, alpha dropped).
QJsonObject lotLabelColorsToJson(const LotLabelColors& colors);

struct LotLabelFontPreset {
    QString id;   // trimmed, non-empty and unique within a list read from JSON
    QString name; // trimmed and non-empty once read from JSON
    LotLabelFonts fonts;
    LotLabelColors colors; // only the roles the preset sets
    bool builtIn = false;  // only the built-in factory preset

    // Arial fonts everywhere and every stored colour equal to its factory colour.
    bool isFactory() const;
    // All ten roles: the stored valid colour, else the factory colour.
    LotLabelColors effectiveColors() const;
};

// The reserved id of the built-in preset.
inline constexpr char kBuiltInLotLabelFontPresetId[] = "velmaroscan-arial";

// id "velmaroscan-arial", name "Arial Velmaroscan", Arial everywhere, no colours.
LotLabelFontPreset builtInLotLabelFontPreset();
// The nine starter presets in their fixed order, none built-in.
QList<LotLabelFontPreset> starterLotLabelFontPresets();
// Stored form: one object per preset ("id", "name", "fonts", "colors" when any);
// built-in presets and the reserved id are skipped.
QJsonArray lotLabelFontPresetsToJson(const QList<LotLabelFontPreset>& presets);
// The built-in preset first, then each stored preset with a trimmed non-empty id and
// name whose id was not seen before (the reserved id never passes).
QList<LotLabelFontPreset> lotLabelFontPresetsFromJson(const QJsonArray& array);
// The stored array with every missing starter added in front (in starter order) and
// the starter colours given to a stored starter that has none. A user preset whose
// fonts equal a starter's stands in for it. Seeding twice changes nothing more.
QJsonArray seedStarterLotLabelFontPresets(const QJsonArray& stored);

} // namespace Velmo
