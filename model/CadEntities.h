#pragma once

// CAD entities of the project besides lots: base geometry (lines, arcs, circles,
// polygons...), project polylines and project texts, with the defaults of a freshly
// drawn entity.

#include "model/BaseGeometryCallout.h"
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

// One CAD entity of the base geometry: line, polyline, polygon, arc, circle,
// ellipse, point, spline, hatch or multileader. For arcs, circles and ellipses the
// first vertex is the centre.
struct CadLineData {
    QString id;
    QList<Vertex> vertices; // multileader: the leader's points, all branches in order
    QString display_name;
    QString layer;
    QString source_type;
    QString geometry_type; // "polyline", "polygon", "circle" or "point"
    QString entity_type;   // DXF kind in upper case: "LINE", "ARC", ...
    bool is_visible = true;
    int color_aci = -1; // -1 none, 0 BYBLOCK, 256 BYLAYER
    int color_r = -1;   // own RGB colour; -1 none
    int color_g = -1;
    int color_b = -1;
    double stroke_width = 0.15;           // mm
    double polyline_width = 0.0;          // drawing units
    int linetype_override = -1;           // CadLinetype code, -1 = by layer
    double linetype_scale_override = 0.0; // 0 = by layer
    bool has_fill = false;                // solid fill
    int fill_r = 200;
    int fill_g = 200;
    int fill_b = 200;
    int fill_alpha = 255;
    QJsonObject hatch;  // DXF hatch object; empty = none
    QJsonObject leader; // DXF multileader object; empty = none
    bool fill_uses_entity_color = false;
    double radius = 0.0;      // drawing units
    double start_angle = 0.0; // degrees counter-clockwise
    double end_angle = 360.0;
    double major_axis_x = 0.0; // ellipse major semi-axis as a vector from the centre
    double major_axis_y = 0.0;
    double minor_ratio = 1.0; // minor to major semi-axis
    QString point_label;
    QString point_description;
    QString projection_category; // "first" or "normal"
    QString projection_street_text;
    QStringList attr_names; // GIS attributes, paired by position with attr_values
    QStringList attr_values;
    std::optional<QString> subtipo;
    BaseGeometryCallout::Settings name_callout; // default: no callout

    friend bool operator==(const CadLineData&, const CadLineData&) = default;

    bool isStreetProjection() const { return source_type == QLatin1String("street_projection"); }
    bool isFirstCategoryProjection() const
    {
        return isStreetProjection() && projection_category == QLatin1String("first");
    }
};

// A project polyline. `bulges` is empty (all sides straight) or holds one bulge per
// point: bulge i belongs to the side from point i to point i + 1.
struct PolylineData {
    QString id;
    QString display_name;
    QString type;
    QString source_type;
    QString layer;
    bool is_visible = true;
    bool has_fill = false;
    int fill_r = 200;
    int fill_g = 200;
    int fill_b = 200;
    int fill_alpha = 255;
    int color_r = -1; // 0..255; -1: no own colour
    int color_g = -1;
    int color_b = -1;
    QList<Vec3> points;
    double stroke_width = 0.0;  // mm, 0 = by layer
    int linetype_override = -1; // CadLinetype code, -1 = by layer
    double linetype_scale_override = 0.0;
    QString projection_category;
    QString projection_street_text;
    QJsonObject label_offsets; // "v%1"/"d%1" -> [dx, dy]
    QList<double> bulges;

    friend bool operator==(const PolylineData&, const PolylineData&) = default;

    // One new vertex per point, in order (empty name, fresh identity), carrying bulge i
    // when `bulges` holds one per point; the last vertex's bulge is always 0, so the
    // closing side of a closed polyline comes out straight. Empty for no points.
    QList<Vertex> vertexChain() const;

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
    double rotation = 0.0; // degrees counter-clockwise
    double width_factor = 1.0;
    QString font_family = QStringLiteral("Arial");
    QString alignment = QStringLiteral("left");
    bool bold = false;
    bool italic = false;
    QString color_hex; // "#rrggbb", empty = by layer
    QString source_type = QStringLiteral("manual");
    QString layer = QStringLiteral("Textos");
    bool is_visible = true;
    int attachment_point = 7;  // DXF MTEXT numbering 1..9, 7 = bottom left
    QJsonObject cad_text_data; // "cad_*" styling keys

    friend bool operator==(const TextData&, const TextData&) = default;
};

} // namespace Velmo
