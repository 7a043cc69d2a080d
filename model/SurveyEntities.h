#pragma once

// Survey points and their CSV schemas.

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
