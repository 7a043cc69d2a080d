#include "model/Rasters.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace Velmo
{

namespace
{

bool finitePoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

double cross(const QPointF& u, const QPointF& v)
{
    return u.x() * v.y() - u.y() * v.x();
}

} // namespace

double clampedLayerOpacity(double opacity)
{
    return std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0);
}

QString storedLayerSourcePath(const QJsonObject& record)
{
    const QJsonValue path = record.value(QLatin1String("source_path"));
    return path.isString() ? path.toString() : stringOr(record, QLatin1String("path"));
}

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
    writeLayerFileFields(o, *this, source_path);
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
        if (hasManualWorldQuad())
            o.insert(QLatin1String("manual_world_quad"), pointListArray(manual_world_quad));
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
    readLayerFileFields(record, 1.0, layer);
    layer.draw_order = intOr(record, QLatin1String("draw_order"), 0);
    layer.raster_width = intOr(record, QLatin1String("raster_width"), 0);
    layer.raster_height = intOr(record, QLatin1String("raster_height"), 0);
    layer.min_x = numberOr(record, QLatin1String("min_x"), 0.0);
    layer.min_y = numberOr(record, QLatin1String("min_y"), 0.0);
    layer.max_x = numberOr(record, QLatin1String("max_x"), 0.0);
    layer.max_y = numberOr(record, QLatin1String("max_y"), 0.0);
    layer.pdf_page = std::max(0, intOr(record, QLatin1String("pdf_page"), 0));
    if (layer.pdf_page > 0)
        layer.pdf_vectors_only = boolOr(record, QLatin1String("pdf_vectors_only"), false);
    layer.manual_placement = boolOr(record, QLatin1String("manual_placement"), false);

    const QList<QPointF> corners =
        pointListFromArray(record.value(QLatin1String("manual_world_quad")));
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
