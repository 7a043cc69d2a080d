#include "model/MapLayers.h"

#include "model/JsonValues.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace Velmo
{

namespace
{

double opacityFrom(const QJsonObject& o, QLatin1String key)
{
    const double d = numberOr(o, key, 1.0);
    return std::isfinite(d) ? std::clamp(d, 0.0, 1.0) : 1.0;
}

// The colour named by the key's text; invalid when absent or not a colour.
QColor colorFrom(const QJsonObject& o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    return v.isString() ? QColor::fromString(v.toString().trimmed()) : QColor();
}

} // namespace

// ---- basemap

QJsonObject ProjectBasemapSettings::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("enabled"), enabled);
    o.insert(QLatin1String("provider"), provider);
    o.insert(QLatin1String("opacity"), opacity);
    o.insert(QLatin1String("pdf_prefetch_timeout_ms"), pdf_prefetch_timeout_ms);
    o.insert(QLatin1String("warn_on_approximate_datum"), warn_on_approximate_datum);
    o.insert(QLatin1String("tint_enabled"), tint_enabled);
    if (tint_color.isValid())
        o.insert(QLatin1String("tint_color"), tint_color.name(QColor::HexRgb));
    return o;
}

ProjectBasemapSettings ProjectBasemapSettings::fromJson(const QJsonObject& o)
{
    ProjectBasemapSettings s;
    s.enabled = boolOr(o, QLatin1String("enabled"), s.enabled);
    const QString provider = stringOr(o, QLatin1String("provider")).trimmed();
    if (!provider.isEmpty())
        s.provider = provider;
    s.opacity = opacityFrom(o, QLatin1String("opacity"));
    s.pdf_prefetch_timeout_ms = std::max(
        1000, intOr(o, QLatin1String("pdf_prefetch_timeout_ms"), s.pdf_prefetch_timeout_ms));
    s.warn_on_approximate_datum =
        boolOr(o, QLatin1String("warn_on_approximate_datum"), s.warn_on_approximate_datum);
    s.tint_enabled = boolOr(o, QLatin1String("tint_enabled"), s.tint_enabled);
    s.tint_color = colorFrom(o, QLatin1String("tint_color"));
    return s;
}

// ---- external map layer

QString ProjectExternalMapLayer::providerKey() const
{
    const QString trimmedId = id.trimmed();
    return QStringLiteral("external_layer_") + (trimmedId.isEmpty() ? name.trimmed() : trimmedId);
}

QString ProjectExternalMapLayer::normalizedRenderQuality() const
{
    const QString q = render_quality.trimmed().toLower();
    if (q == QLatin1String("fast") || q == QLatin1String("high"))
        return q;
    return QStringLiteral("balanced");
}

QJsonObject ProjectExternalMapLayer::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("name"), name);
    o.insert(QLatin1String("service_type"), service_type);
    o.insert(QLatin1String("url"), url);
    o.insert(QLatin1String("layers"), layers);
    o.insert(QLatin1String("attribution"), attribution);
    o.insert(QLatin1String("wms_crs"), wms_crs);
    o.insert(QLatin1String("wms_version"), wms_version);
    o.insert(QLatin1String("is_visible"), is_visible);
    o.insert(QLatin1String("opacity"), opacity);
    o.insert(QLatin1String("draw_order"), draw_order);
    o.insert(QLatin1String("max_zoom"), max_zoom);
    o.insert(QLatin1String("transparent"), transparent);
    o.insert(QLatin1String("render_quality"), render_quality);
    o.insert(QLatin1String("query_enabled"), query_enabled);
    o.insert(QLatin1String("highlight_color"), highlight_color.name(QColor::HexRgb));
    o.insert(QLatin1String("tint_enabled"), tint_enabled);
    if (tint_color.isValid())
        o.insert(QLatin1String("tint_color"), tint_color.name(QColor::HexRgb));
    return o;
}

ProjectExternalMapLayer ProjectExternalMapLayer::fromJson(const QJsonObject& o)
{
    ProjectExternalMapLayer l;
    l.id = stringOr(o, QLatin1String("id"));
    l.name = stringOr(o, QLatin1String("name"));
    l.service_type = stringOr(o, QLatin1String("service_type"), l.service_type);
    l.url = stringOr(o, QLatin1String("url"));
    l.layers = stringOr(o, QLatin1String("layers"));
    l.attribution = stringOr(o, QLatin1String("attribution"));
    const QString crs = stringOr(o, QLatin1String("wms_crs"));
    if (!crs.trimmed().isEmpty())
        l.wms_crs = crs;
    const QString version = stringOr(o, QLatin1String("wms_version"));
    if (!version.trimmed().isEmpty())
        l.wms_version = version;
    l.is_visible = boolOr(o, QLatin1String("is_visible"), l.is_visible);
    l.opacity = opacityFrom(o, QLatin1String("opacity"));
    l.draw_order = intOr(o, QLatin1String("draw_order"), 0);
    l.max_zoom = std::clamp(intOr(o, QLatin1String("max_zoom"), l.max_zoom), 1, 22);
    l.transparent = boolOr(o, QLatin1String("transparent"), l.transparent);
    l.render_quality = stringOr(o, QLatin1String("render_quality"), l.render_quality);
    l.render_quality = l.normalizedRenderQuality();
    l.query_enabled = boolOr(o, QLatin1String("query_enabled"), l.query_enabled);
    const QColor highlight = colorFrom(o, QLatin1String("highlight_color"));
    if (highlight.isValid())
        l.highlight_color = highlight;
    l.tint_enabled = boolOr(o, QLatin1String("tint_enabled"), l.tint_enabled);
    l.tint_color = colorFrom(o, QLatin1String("tint_color"));
    return l;
}

} // namespace Velmo
