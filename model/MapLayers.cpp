#include "model/MapLayers.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo
{

namespace
{

QString textOr(const QJsonObject& o, QLatin1String key, const QString& fallback)
{
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : fallback;
}

bool flagOr(const QJsonObject& o, QLatin1String key, bool fallback)
{
    const QJsonValue v = o.value(key);
    return v.isBool() ? v.toBool() : fallback;
}

// A JSON number with a whole value inside the int range, else the fallback.
int integerOr(const QJsonObject& o, QLatin1String key, int fallback)
{
    const QJsonValue v = o.value(key);
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(d);
}

double opacityFrom(const QJsonObject& o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    const double d = v.isDouble() ? v.toDouble() : 1.0;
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
    s.enabled = flagOr(o, QLatin1String("enabled"), s.enabled);
    const QString provider = textOr(o, QLatin1String("provider"), QString()).trimmed();
    if (!provider.isEmpty())
        s.provider = provider;
    s.opacity = opacityFrom(o, QLatin1String("opacity"));
    s.pdf_prefetch_timeout_ms = std::max(
        1000, integerOr(o, QLatin1String("pdf_prefetch_timeout_ms"), s.pdf_prefetch_timeout_ms));
    s.warn_on_approximate_datum =
        flagOr(o, QLatin1String("warn_on_approximate_datum"), s.warn_on_approximate_datum);
    s.tint_enabled = flagOr(o, QLatin1String("tint_enabled"), s.tint_enabled);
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
    l.id = textOr(o, QLatin1String("id"), QString());
    l.name = textOr(o, QLatin1String("name"), QString());
    l.service_type = textOr(o, QLatin1String("service_type"), l.service_type);
    l.url = textOr(o, QLatin1String("url"), QString());
    l.layers = textOr(o, QLatin1String("layers"), QString());
    l.attribution = textOr(o, QLatin1String("attribution"), QString());
    const QString crs = textOr(o, QLatin1String("wms_crs"), QString());
    if (!crs.trimmed().isEmpty())
        l.wms_crs = crs;
    const QString version = textOr(o, QLatin1String("wms_version"), QString());
    if (!version.trimmed().isEmpty())
        l.wms_version = version;
    l.is_visible = flagOr(o, QLatin1String("is_visible"), l.is_visible);
    l.opacity = opacityFrom(o, QLatin1String("opacity"));
    l.draw_order = integerOr(o, QLatin1String("draw_order"), 0);
    l.max_zoom = std::clamp(integerOr(o, QLatin1String("max_zoom"), l.max_zoom), 1, 22);
    l.transparent = flagOr(o, QLatin1String("transparent"), l.transparent);
    l.render_quality = textOr(o, QLatin1String("render_quality"), l.render_quality);
    l.render_quality = l.normalizedRenderQuality();
    l.query_enabled = flagOr(o, QLatin1String("query_enabled"), l.query_enabled);
    const QColor highlight = colorFrom(o, QLatin1String("highlight_color"));
    if (highlight.isValid())
        l.highlight_color = highlight;
    l.tint_enabled = flagOr(o, QLatin1String("tint_enabled"), l.tint_enabled);
    l.tint_color = colorFrom(o, QLatin1String("tint_color"));
    return l;
}

} // namespace Velmo
