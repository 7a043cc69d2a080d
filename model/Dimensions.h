#pragma once

// Dimensions and dimension styles, with the defaults of a new dimension.

#include "model/Vec3.h"
#include "model/Vertex.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace Velmo {

// Arrow kinds of the dimension arrow catalogue; 5 is the oblique tick.
inline constexpr int kDimArrowOblique = 5;

struct DimensionLinesArrows {
    int arrow_1 = kDimArrowOblique;
    int arrow_2 = kDimArrowOblique;
    double arrow_size = 0.75;
    QString dim_line_color = QStringLiteral("BYBLOCK");
    QString ext_line_color = QStringLiteral("BYBLOCK");
    int dim_line_lineweight = -2; // DXF lineweight code, -2 = by block
    int ext_line_lineweight = -2;
    QString dim_line_linetype = QStringLiteral("BYBLOCK");
    QString ext_line_1_linetype = QStringLiteral("BYBLOCK");
    QString ext_line_2_linetype = QStringLiteral("BYBLOCK");
    double dim_line_extend = 0.0;
    bool ext_line_fixed = false;
    double ext_line_fixed_length = 1.0;
};

enum class DimensionTextVertical : int { Centered = 0, Above = 1, Outside = 2, Below = 4 };

struct DimensionTextUnits {
    QString text_font = QStringLiteral("Arial");
    QString text_color = QStringLiteral("BYBLOCK");
    DimensionTextVertical text_vertical = DimensionTextVertical::Centered;
    int unit_decimals = -1; // -1 = the project's distance decimals
    QString decimal_separator = QStringLiteral(".");
    QString prefix;
    QString suffix;
    double round_off = 0.0;
    double measurement_scale = 1.0;
    bool suppress_leading_zeros = false;
    bool suppress_trailing_zeros = false;
};

// A named dimension style.
struct DimensionStyleData {
    QString id;
    QString name;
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
    double overall_scale = 1.0;
};

// A linear dimension between two measured points.
struct DimensionData {
    QString id;
    QString display_name;
    Vec3 start;
    Vec3 end;
    double offset = 0.0;
    bool has_text_position = false;
    Vec3 text_position;
    QString text_override;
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
    QString style_id;
};


} // namespace Velmo
