#pragma once

// The dimension arrowhead catalogue and the one JSON form of the dimension settings
// records (lines and arrows, text and units). The keys of both records go flat into
// the JSON object of their owner (a dimension or a dimension style), beside the
// owner's own keys.

#include "model/Dimensions.h"

#include <QJsonObject>
#include <QString>

#include <array>
#include <optional>

namespace Velmo
{

// One arrowhead kind: its stable JSON id, the DXF arrow block name without the
// leading underscore (empty for the closed filled kind, which needs no block), the
// Spanish label shown to the user and the English label the name parser accepts.
// All texts are UTF-8.
struct DimArrowInfo {
    DimArrowKind kind;
    const char* id;
    const char* dxfArrowName;
    const char* spanishLabel;
    const char* englishLabel;
};

// The 20 arrowhead kinds in value order.
const std::array<DimArrowInfo, 20>& dimArrowCatalog();

// The kind named by an id (blanks and hyphens read as underscores, any letter case),
// a DXF arrow name (any letter case, with or without one leading underscore), a
// Spanish or English label (any letter case), or one of the aliases "CLOSEDFILLED",
// ".", "tick" and "trazo"; no value for anything else, the empty text included.
std::optional<DimArrowKind> dimArrowFromName(const QString& name);

// The catalogue id of a kind; "oblique" for a value outside the catalogue.
QString dimArrowId(DimArrowKind kind);

// Adds "arrow_size", "tick_size" (the arrow size, 0 when not positive, times the
// square root of 2), "arrow_1" and "arrow_2" (catalogue ids) always; the colour,
// lineweight, linetype, extension and fixed-length keys always when includeDefaults
// is true, else only where they differ from the defaults of a new record. Other
// keys of the target stay.
void writeDimensionLinesArrowsJson(QJsonObject& target, const DimensionLinesArrows& settings,
                                   bool includeDefaults);

// The settings read over `defaults` and normalised (normalizeDimensionLinesArrows).
// Without "arrow_size", a "tick_size" gives the arrow size (divided by the square root
// of 2) and makes both arrowheads oblique ticks; "arrow" sets both arrowheads,
// "arrow_1" and "arrow_2" one each, only when they name a known kind. Unusable
// members keep the default. Never fails.
DimensionLinesArrows readDimensionLinesArrowsJson(const QJsonObject& object,
                                                  const DimensionLinesArrows& defaults);

// Adds "text_font", "text_color", "text_vertical" ("above", "outside", "below",
// "centered"), "unit_decimals", "decimal_separator", "prefix", "suffix", "round_off",
// "measurement_scale", "suppress_leading_zeros" and "suppress_trailing_zeros": all
// when includeDefaults is true, else each only where it differs from the default of
// a new record. Other keys of the target stay.
void writeDimensionTextUnitsJson(QJsonObject& target, const DimensionTextUnits& settings,
                                 bool includeDefaults);

// The settings read over `defaults` and normalised (normalizeDimensionTextUnits).
// "text_vertical" accepts the English and Spanish words and the codes 0, 1, 2, 4, as
// text or number. Unusable members keep the default. Never fails.
DimensionTextUnits readDimensionTextUnitsJson(const QJsonObject& object,
                                              const DimensionTextUnits& defaults);

} // namespace Velmo
