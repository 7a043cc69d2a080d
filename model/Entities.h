#pragma once

// CAD-side entities of the project besides lots: polylines, texts, dimensions and
// survey points, with the defaults of a freshly drawn entity.

#include "model/Vec3.h"
#include "model/Vertex.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace Velmo {

// A project polyline. `bulges` is empty (all sides straight) or holds one bulge per
// point: bulge i belongs to the side from point i to point i + 1.
struct PolylineData {
    QString id;
    QString display_name;
    QString type;
    QString source_type;
    QString layer;
    bool is_visible = true;
    bool solid_fill = false;
    int fill_r = 200;
    int fill_g = 200;
    int fill_b = 200;
    int fill_a = 255;
    int color_r = -1; // -1: no own colour
    int color_g = -1;
    int color_b = -1;
    QList<Vec3> points;
    double stroke_width = 0.0;           // mm, 0 = by layer
    int linetype_override = -1;          // CadLinetype code, -1 = by layer
    double linetype_scale_override = 0.0;
    QString projection_category;
    QString projection_street_text;
    QJsonObject label_offsets;           // "v%1"/"d%1" -> [dx, dy]
    QList<double> bulges;

    bool isStreetProjection() const
    {
        return source_type == QLatin1String("street_projection") ||
               type == QLatin1String("street_projection") ||
               type == QLatin1String("street_projection_first");
    }
};

// A project text (single or multi-line). Position and sizes in drawing units.
struct TextData {
    QString id;
    QString content;
    Vec3 pos;
    double height = 2.5;
    double width = 0.0;
    double line_spacing_factor = 1.0;
    double rotation = 0.0;      // degrees counter-clockwise
    double width_factor = 1.0;
    QString font_family = QStringLiteral("Arial");
    QString alignment = QStringLiteral("left");
    bool bold = false;
    bool italic = false;
    QString color;              // "#rrggbb", empty = by layer
    QString source_type = QStringLiteral("manual");
    QString layer = QStringLiteral("Textos");
    bool is_visible = true;
    int attachment_point = 7;   // DXF MTEXT numbering 1..9, 7 = bottom left
    QJsonObject cad_text_data;  // "cad_*" styling keys
};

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

// One survey point (a row of an imported CSV, a GNSS result...).
struct SurveyPoint {
    SurveyPoint();

    QString uuid;         // lower-case, without braces
    QString name;
    QString description;
    double x = 0.0;       // easting, m
    double y = 0.0;       // northing, m
    double z = 0.0;       // height, m
    QString layer = QStringLiteral("Puntos CSV");
    bool is_visible = true;
    bool has_geographic = false;
    double latitude = 0.0;  // degrees
    double longitude = 0.0; // degrees
    int color_r = -1;
    int color_g = -1;
    int color_b = -1;
    QString point_shape;
    double point_radius = 0.0;
    double label_text_height = 0.0;
    int label_color_r = -1;
    int label_color_g = -1;
    int label_color_b = -1;
    int label_slot = -1;
    int label_group_slot = -1;
    bool has_label_offset = false;
    double label_offset_x = 0.0;
    double label_offset_y = 0.0;
    QMap<QString, QString> extra_fields;
    QString origin_type;
    QString origin_session_id;
    QString origin_point_id;
    QString latitude_header;
    QString longitude_header;
};

// Column layout of a survey point CSV file.
struct SurveyCsvSchema {
    QStringList column_order;
    QString id_header;
    QString east_header;
    QString north_header;
    QString z_header;
    QString descr_header;
    QString lat_header;
    QString lon_header;
    QChar delimiter = QLatin1Char(',');

    friend bool operator==(const SurveyCsvSchema&, const SurveyCsvSchema&) = default;
};

} // namespace Velmo
