#pragma once

// Survey points and their CSV schemas, support-point callouts and road cross-section
// records. Positions are project coordinates in metres (x easting, y northing, z
// height) unless a member says otherwise.

#include "model/Vec3.h"
#include "model/Vertex.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

namespace Velmo
{

// One survey point (a row of an imported CSV, a GNSS result...).
struct SurveyPoint {
    SurveyPoint();

    QString uuid; // lower-case, without braces
    QString name;
    QString description;
    double x = 0.0; // easting, m
    double y = 0.0; // northing, m
    double z = 0.0; // height, m
    QString layer = QStringLiteral("Puntos CSV");
    bool is_visible = true;
    bool has_geographic = false;
    double latitude = 0.0;  // degrees
    double longitude = 0.0; // degrees
    int color_r = -1;       // symbol colour 0..255; any channel < 0 = none
    int color_g = -1;
    int color_b = -1;
    QString point_shape; // symbol shape id, empty = the default symbol
    double point_radius = 0.0;
    double label_text_height = 0.0;
    int label_color_r = -1;
    int label_color_g = -1;
    int label_color_b = -1;
    int label_slot = -1;       // 0..7 around the point, -1 = automatic
    int label_group_slot = -1; // slot of the shared label of coincident points
    bool has_label_offset = false;
    double label_offset_x = 0.0;
    double label_offset_y = 0.0;
    QMap<QString, QString> extra_fields; // further columns of the source row
    QString origin_type;
    QString origin_session_id;
    QString origin_point_id;
    QString latitude_header;
    QString longitude_header;

    friend bool operator==(const SurveyPoint&, const SurveyPoint&) = default;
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

// A support-point callout ("punto de apoyo"): a symbol at a geodetic control point or
// benchmark and, on a leader, a box with its name, coordinates and elevation.
struct SupportPointCallout {
    QString id;
    QString name;
    Vec3 point;                                         // the support point
    Vec3 label_pos;                                     // position of the text box
    QString symbol_style = QStringLiteral("geodesico"); // "geodesico", "bm" or "ninguno"
    QString box_style = QStringLiteral("biselada");     // "biselada" or "rectangular"
    QString font_family = QStringLiteral("Arial");
    double text_height = 0.7; // m, at least 0.05 once read
    double symbol_size = 0.0; // m, 0 = automatic
    double scale = 1.0;       // drawing scale factor of the whole callout
    QString text_color_hex = QStringLiteral("#000000");
    QString leader_color_hex = QStringLiteral("#000000");
    QString box_color_hex = QStringLiteral("#000000");
    QString symbol_color_hex = QStringLiteral("#C00000");
    int coord_decimals = 4; // 0..8
    int elev_decimals = 3;  // 0..8
    bool show_coordinates = true;
    bool show_elevation = true;
    // Which height the box shows: "manual" (the point's z), "ellipsoidal" or
    // "orthometric".
    QString elevation_mode = QStringLiteral("manual");
    bool has_orthometric_height = false;
    double orthometric_height = 0.0; // m
    bool has_ellipsoidal_height = false;
    double ellipsoidal_height = 0.0; // m
    QString layer = QStringLiteral("Puntos de apoyo");
    bool is_visible = true;

    friend bool operator==(const SupportPointCallout&, const SupportPointCallout&) = default;
};

// A road cross section ("sección vial"): a section line across a road, its code
// (A-A, B-B ...), the widths it spans, the CAD entities of its marker and the
// profile designed for it.
struct RoadCrossSectionRecord {
    QString id;
    QString code;  // upper case, such as "A-A"
    QPointF start; // section line, project coordinates (m)
    QPointF end;
    double width = 0.0;          // road width (m), >= 0
    double measured_width = 0.0; // width measured at the section (m), 0 = none
    QString source_type = QStringLiteral("manual");
    QString line_entity_id; // CAD line of the marker
    QString start_tick_line_entity_id;
    QString end_tick_line_entity_id;
    QString start_label_text_id; // project texts of the marker
    QString end_label_text_id;
    QString width_label_text_id;
    QString created_at;                                    // creation time text, kept unchanged
    QString profile_type = QStringLiteral("simple_basic"); // or "advanced"
    QJsonObject profile_config;                            // profile parameters, kept verbatim
    QString marker_style;
    bool marker_halo = false;
    bool marker_flip = false;
    QStringList marker_part_line_ids; // further CAD lines of the marker
    QStringList marker_part_text_ids; // further project texts of the marker

    friend bool operator==(const RoadCrossSectionRecord&, const RoadCrossSectionRecord&) = default;
};

} // namespace Velmo
