#pragma once

// Dimensions and dimension styles, with the defaults of a new dimension, and the two
// settings records that both carry: lines and arrows, text and units.
//
// Lengths (text heights, offsets, arrow sizes, extensions) are drawing lengths in
// model units (m). Colours and linetypes are stored as normalised spec texts:
// "BYLAYER", "BYBLOCK", "#RRGGBB" (upper-case hex) for colours, or an upper-case
// linetype name for linetypes. Lineweights are DXF codes in hundredths of a
// millimetre, or -1 by layer, -2 by block, -3 default.

#include "model/Vec3.h"
#include "model/Vertex.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace Velmo
{

// Arrowhead kinds of the dimension arrow catalogue (ids, DXF names and labels live
// with the catalogue in lots/DimensionJson.h). A value outside 0..19 may be stored;
// writers treat it as Oblique.
enum class DimArrowKind : int {
    ClosedFilled = 0,
    ClosedBlank = 1,
    Closed = 2,
    Dot = 3,
    ArchitecturalTick = 4,
    Oblique = 5,
    Open = 6,
    OriginIndicator = 7,
    OriginIndicator2 = 8,
    RightAngle = 9,
    Open30 = 10,
    DotSmall = 11,
    DotBlank = 12,
    DotSmallBlank = 13,
    Box = 14,
    BoxFilled = 15,
    DatumTriangle = 16,
    DatumTriangleFilled = 17,
    Integral = 18,
    None = 19,
};

// Vertical position of the dimension text (the DXF DIMTAD codes; there is no 3).
// Other codes may be stored and are kept; writers name them "centered".
enum DimensionTextVertical : int {
    DimTextCentered = 0,
    DimTextAbove = 1,
    DimTextOutside = 2,
    DimTextBelow = 4,
};

// Arrowheads, dimension and extension line colours, lineweights and linetypes.
struct DimensionLinesArrows {
    DimArrowKind arrow_1 = DimArrowKind::Oblique;
    DimArrowKind arrow_2 = DimArrowKind::Oblique;
    double arrow_size = 0.75; // drawing length, >= 0 once normalised
    QString dim_line_color = QStringLiteral("BYBLOCK");
    QString ext_line_color = QStringLiteral("BYBLOCK");
    int dim_line_lineweight = -2; // DXF lineweight code, -2 = by block
    int ext_line_lineweight = -2;
    QString dim_line_linetype = QStringLiteral("BYBLOCK");
    QString ext_line_1_linetype = QStringLiteral("BYBLOCK");
    QString ext_line_2_linetype = QStringLiteral("BYBLOCK");
    double dim_line_extend = 0.0; // > 0 or 0 once normalised
    bool ext_line_fixed = false;
    double ext_line_fixed_length = 1.0; // >= 0 once normalised
};

// Font, colour and position of the dimension text, and how a length becomes text.
struct DimensionTextUnits {
    QString text_font = QStringLiteral("Arial"); // at most 128 characters
    QString text_color = QStringLiteral("BYBLOCK");
    int text_vertical = DimTextCentered;
    int unit_decimals = -1; // -1..8; -1 = the caller's number format decides
    QString decimal_separator = QStringLiteral("."); // "." or ","
    QString prefix;                                  // at most 64 characters
    QString suffix;                                  // at most 64 characters
    double round_off = 0.0;                          // rounding increment, 0 = none
    double measurement_scale = 1.0;                  // multiplies every measured length
    bool suppress_leading_zeros = false;
    bool suppress_trailing_zeros = false;
};

// Equality as the dimension tools compare settings: colours and linetypes ignoring
// letter case, lengths and factors within 1e-9, everything else exactly.
bool operator==(const DimensionLinesArrows& a, const DimensionLinesArrows& b);
bool operator==(const DimensionTextUnits& a, const DimensionTextUnits& b);

// Colour spec in normal form: "BYLAYER" (also "PORCAPA"), "BYBLOCK" (also empty,
// "PORBLOQUE" and anything that is no colour), or a colour as upper-case "#RRGGBB"
// (alpha dropped). Words compare ignoring letter case; the text is trimmed.
QString normalizedDimColorSpec(const QString& spec);
// Linetype spec in normal form: "BYLAYER", "BYBLOCK" as for colours, else the
// upper-case DXF name of the CAD linetype the name denotes; unknown names give
// "CONTINUOUS".
QString normalizedDimLinetypeSpec(const QString& spec);
// -1, -2, -3 unchanged; other negatives -2; others snapped to the nearest standard
// DXF lineweight (of two equally near, the smaller).
int normalizedDimLineweight(int code);

// Repair in place: spec texts normalised, lengths made finite and not negative
// (arrow size 0.75 and fixed length 1 when not finite), lineweights snapped.
void normalizeDimensionLinesArrows(DimensionLinesArrows& settings);
// Repair in place: font trimmed and cut to 128 characters ("Arial" when empty),
// colour spec normalised, decimals within -1..8, separator "." or ",", prefix and
// suffix cut to 64 characters, round-off > 0 else 0, measurement scale > 0 else 1.
void normalizeDimensionTextUnits(DimensionTextUnits& settings);

// A named dimension style.
struct DimensionStyleData {
    QString id;
    QString name;
    double text_height = 2.5;
    double text_offset = 0.625;      // gap between text and dimension line
    double extension_offset = 0.625; // gap between a measured point and its extension line
    double extension_extend = 1.25;  // extension line length beyond the dimension line
    DimensionLinesArrows lines_arrows;
    DimensionTextUnits text_units;
    bool text_only = false;
    bool suppress_extension_line_1 = false;
    bool suppress_extension_line_2 = false;
    bool suppress_dimension_line_1 = false;
    bool suppress_dimension_line_2 = false;
    QString color_hex = QStringLiteral("#000000");
    QString layer = QStringLiteral("COTAS");
    double overall_scale = 1.0; // applied to all sizes of the style

    // Member by member; the settings records by their own equality above.
    friend bool operator==(const DimensionStyleData&, const DimensionStyleData&) = default;
};

// A linear dimension between two measured points (model coordinates, m).
struct DimensionData {
    QString id;
    QString display_name;
    Vec3 start;
    Vec3 end;
    double offset = 0.0; // distance of the dimension line from the points
    bool has_text_position = false;
    Vec3 text_position;    // manual text position when has_text_position
    QString text_override; // shown instead of the measurement when not empty
    double text_height = 2.5;
    double text_offset = 0.625;
    double extension_offset = 0.625;
    double extension_extend = 1.25;
    DimensionLinesArrows lines_arrows;
    DimensionTextUnits text_units;
    bool text_only = false;
    bool suppress_extension_line_1 = false;
    bool suppress_extension_line_2 = false;
    bool suppress_dimension_line_1 = false;
    bool suppress_dimension_line_2 = false;
    QString color_hex = QStringLiteral("#000000");
    QString layer = QStringLiteral("COTAS");
    bool is_visible = true;
    QString style_id; // empty = no style

    // Member by member; the settings records by their own equality above.
    friend bool operator==(const DimensionData&, const DimensionData&) = default;
};

} // namespace Velmo
