#pragma once

// Map settings held by the project: the web basemap drawn under the drawing and the
// user's external map services (WMS, ArcGIS MapServer). Plain copyable values; the
// project nests them as Project::BasemapSettings and Project::ExternalMapLayer.
//
// JSON readers never fail: a missing key or a value of another JSON type takes the
// default, numbers are clamped into their ranges. Colours travel as "#rrggbb" text.

#include <QColor>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

namespace Velmo
{

// The web basemap under the drawing (project document "basemap_settings").
struct ProjectBasemapSettings {
    bool enabled = false;
    QString provider = QStringLiteral("bing_aerial"); // provider key, stored trimmed
    double opacity = 1.0;                             // 0..1
    int pdf_prefetch_timeout_ms = 5000;               // ms, at least 1000 when read
    bool warn_on_approximate_datum = true;
    bool tint_enabled = false;
    QColor tint_color; // invalid = no tint colour

    // "enabled", "provider", "opacity", "pdf_prefetch_timeout_ms",
    // "warn_on_approximate_datum", "tint_enabled", and "tint_color" only when valid.
    QJsonObject toJson() const;
    // A blank provider keeps "bing_aerial"; opacity clamped to 0..1; a timeout below
    // 1000 reads 1000; a tint text that names no valid colour gives no tint colour.
    static ProjectBasemapSettings fromJson(const QJsonObject& object);

    friend bool operator==(const ProjectBasemapSettings&, const ProjectBasemapSettings&) = default;
};

// One user-defined map service drawn under the drawing (an element of the project
// document's "external_map_layers").
struct ProjectExternalMapLayer {
    QString id; // a UUID text without braces for new layers
    QString name;
    QString service_type = QStringLiteral("wms"); // "wms", "arcgis_mapserver"
    QString url;
    QString layers; // WMS layer names, or for example "show:0,1"
    QString attribution;
    QString wms_crs = QStringLiteral("CRS:84");
    QString wms_version = QStringLiteral("1.3.0");
    bool is_visible = true;
    double opacity = 1.0; // 0..1
    int draw_order = 0;   // kept equal to the list position by the callers
    int max_zoom = 20;    // 1..22
    bool transparent = true;
    QString render_quality = QStringLiteral("balanced"); // "fast", "balanced", "high"
    bool query_enabled = true;
    QColor highlight_color = QColor(0, 190, 255);
    bool tint_enabled = false;
    QColor tint_color; // invalid = no tint colour

    // "external_layer_" followed by the trimmed id, or by the trimmed name when the id
    // is blank.
    QString providerKey() const;
    // The trimmed, lower-cased quality when it is "fast" or "high", else "balanced".
    QString normalizedRenderQuality() const;

    // Every key, "tint_color" only when valid.
    QJsonObject toJson() const;
    // "service_type" defaults to "wms"; blank "wms_crs"/"wms_version" take "CRS:84" and
    // "1.3.0"; opacity clamped to 0..1, max zoom to 1..22; the render quality is
    // normalised; an invalid highlight colour keeps RGB (0, 190, 255).
    static ProjectExternalMapLayer fromJson(const QJsonObject& object);

    friend bool operator==(const ProjectExternalMapLayer&,
                           const ProjectExternalMapLayer&) = default;
};

} // namespace Velmo

Q_DECLARE_METATYPE(Velmo::ProjectBasemapSettings)
Q_DECLARE_METATYPE(Velmo::ProjectExternalMapLayer)
