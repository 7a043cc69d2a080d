#include "model/Rasters.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace Velmo
{

namespace
{

// A value that is not a number counts as 0 (fully transparent) rather than leaking
// NaN into the file, where it would turn into null.
double clampedOpacity(double value)
{
    if (std::isnan(value))
        return 0.0;
    return std::clamp(value, 0.0, 1.0);
}

bool finitePoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

double cross(const QPointF& u, const QPointF& v)
{
    return u.x() * v.y() - u.y() * v.x();
}

QString stringMember(const QJsonObject& o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : QString();
}

bool boolMember(const QJsonObject& o, QLatin1String key, bool fallback)
{
    const QJsonValue v = o.value(key);
    return v.isBool() ? v.toBool() : fallback;
}

double numberMember(const QJsonObject& o, QLatin1String key, double fallback)
{
    const QJsonValue v = o.value(key);
    return v.isDouble() ? v.toDouble() : fallback;
}

// A whole number that fits an int, else the fallback.
int intMember(const QJsonObject& o, QLatin1String key, int fallback)
{
    return o.value(key).toInt(fallback);
}

} // namespace

bool OrthomosaicLayer::hasManualWorldQuad() const
{
    if (!manual_placement || manual_world_quad.size() != 4)
        return false;
    for (const QPointF& p : manual_world_quad)
        if (!finitePoint(p))
            return false;
    const QPointF& p0 = manual_world_quad.at(0);
    const QPointF d1 = manual_world_quad.at(1) - p0;
    const QPointF d2 = manual_world_quad.at(2) - p0;
    const QPointF d3 = manual_world_quad.at(3) - p0;
    // Twice the signed area of the quad p0 p1 p2 p3.
    if (std::abs(cross(d1, d2) + cross(d2, d3)) <= 1e-12)
        return false;
    double minX = p0.x(), maxX = p0.x(), minY = p0.y(), maxY = p0.y();
    for (const QPointF& p : manual_world_quad) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    return maxX > minX && maxY > minY;
}

QJsonObject OrthomosaicLayer::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("name"), name);
    o.insert(QLatin1String("source_path"), source_path);
    o.insert(QLatin1String("is_visible"), is_visible);
    o.insert(QLatin1String("opacity"), clampedOpacity(opacity));
    o.insert(QLatin1String("draw_order"), draw_order);
    if (pdf_page > 0) {
        o.insert(QLatin1String("pdf_page"), pdf_page);
        if (pdf_vectors_only)
            o.insert(QLatin1String("pdf_vectors_only"), true);
    }
    if (raster_width > 0)
        o.insert(QLatin1String("raster_width"), raster_width);
    if (raster_height > 0)
        o.insert(QLatin1String("raster_height"), raster_height);
    if (min_x < max_x && min_y < max_y) {
        o.insert(QLatin1String("min_x"), min_x);
        o.insert(QLatin1String("min_y"), min_y);
        o.insert(QLatin1String("max_x"), max_x);
        o.insert(QLatin1String("max_y"), max_y);
    }
    if (manual_placement) {
        o.insert(QLatin1String("manual_placement"), true);
        if (hasManualWorldQuad()) {
            QJsonArray quad;
            for (const QPointF& p : manual_world_quad)
                quad.append(QJsonArray{p.x(), p.y()});
            o.insert(QLatin1String("manual_world_quad"), quad);
        }
        QJsonArray controls;
        const qsizetype pairs = std::min(control_image_points.size(), control_world_points.size());
        for (qsizetype i = 0; i < pairs; ++i) {
            const QPointF& image = control_image_points.at(i);
            const QPointF& world = control_world_points.at(i);
            if (!finitePoint(image) || !finitePoint(world))
                continue;
            QJsonObject cp;
            cp.insert(QLatin1String("image_x"), image.x());
            cp.insert(QLatin1String("image_y"), image.y());
            cp.insert(QLatin1String("world_x"), world.x());
            cp.insert(QLatin1String("world_y"), world.y());
            controls.append(cp);
        }
        if (!controls.isEmpty())
            o.insert(QLatin1String("control_points"), controls);
    }
    return o;
}

OrthomosaicLayer OrthomosaicLayer::fromJson(const QJsonObject& record)
{
    OrthomosaicLayer layer;
    layer.id = stringMember(record, QLatin1String("id"));
    layer.name = stringMember(record, QLatin1String("name"));
    if (const QJsonValue path = record.value(QLatin1String("source_path")); path.isString())
        layer.source_path = path.toString();
    else
        layer.source_path = stringMember(record, QLatin1String("path"));
    layer.is_visible = boolMember(record, QLatin1String("is_visible"), true);
    layer.opacity = clampedOpacity(numberMember(record, QLatin1String("opacity"), 1.0));
    layer.draw_order = intMember(record, QLatin1String("draw_order"), 0);
    layer.raster_width = intMember(record, QLatin1String("raster_width"), 0);
    layer.raster_height = intMember(record, QLatin1String("raster_height"), 0);
    layer.min_x = numberMember(record, QLatin1String("min_x"), 0.0);
    layer.min_y = numberMember(record, QLatin1String("min_y"), 0.0);
    layer.max_x = numberMember(record, QLatin1String("max_x"), 0.0);
    layer.max_y = numberMember(record, QLatin1String("max_y"), 0.0);
    layer.pdf_page = std::max(0, intMember(record, QLatin1String("pdf_page"), 0));
    if (layer.pdf_page > 0)
        layer.pdf_vectors_only = boolMember(record, QLatin1String("pdf_vectors_only"), false);
    layer.manual_placement = boolMember(record, QLatin1String("manual_placement"), false);

    QList<QPointF> corners;
    for (const QJsonValue& element : record.value(QLatin1String("manual_world_quad")).toArray()) {
        const QJsonArray xy = element.toArray();
        if (xy.size() >= 2)
            corners.append(QPointF(xy.at(0).toDouble(0.0), xy.at(1).toDouble(0.0)));
    }
    if (corners.size() == 4)
        layer.manual_world_quad = corners;

    for (const QJsonValue& element : record.value(QLatin1String("control_points")).toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject cp = element.toObject();
        const QPointF image(cp.value(QLatin1String("image_x")).toDouble(0.0),
                            cp.value(QLatin1String("image_y")).toDouble(0.0));
        const QPointF world(cp.value(QLatin1String("world_x")).toDouble(0.0),
                            cp.value(QLatin1String("world_y")).toDouble(0.0));
        if (!finitePoint(image) || !finitePoint(world))
            continue;
        layer.control_image_points.append(image);
        layer.control_world_points.append(world);
    }
    return layer;
}

PointCloudColorMode pointCloudColorModeFromKey(const QString& key, PointCloudColorMode fallback)
{
    const QString k = key.trimmed().toLower();
    if (k == QLatin1String("rgb") || k == QLatin1String("color"))
        return PointCloudColorMode::Rgb;
    if (k == QLatin1String("solid") || k == QLatin1String("solido"))
        return PointCloudColorMode::Solid;
    if (k == QLatin1String("elevation") || k == QLatin1String("z") || k == QLatin1String("cota"))
        return PointCloudColorMode::Elevation;
    return fallback;
}

TerrainRasterRenderMode terrainRasterRenderModeFromKey(const QString& key,
                                                       TerrainRasterRenderMode fallback)
{
    const QString k = key.trimmed().toLower();
    if (k == QLatin1String("elevation_continuous"))
        return TerrainRasterRenderMode::ElevationContinuous;
    if (k == QLatin1String("elevation_classified"))
        return TerrainRasterRenderMode::ElevationClassified;
    if (k == QLatin1String("hillshade"))
        return TerrainRasterRenderMode::Hillshade;
    if (k == QLatin1String("colored_hillshade") || k == QLatin1String("colour_hillshade"))
        return TerrainRasterRenderMode::ColoredHillshade;
    if (k == QLatin1String("slope_continuous"))
        return TerrainRasterRenderMode::SlopeContinuous;
    if (k == QLatin1String("slope_classified"))
        return TerrainRasterRenderMode::SlopeClassified;
    return fallback;
}

} // namespace Velmo
