#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace Velmo
{

// Settings records held by the configuration store (AppConfig). Their JSON readers and
// writers live on AppConfig (formatConfigFromJson, basemapConfigFromJson...) or on the
// record itself (ExportNamingConfig); all of them read leniently: a missing key or a
// value of another JSON type takes the fallback, numbers are clamped and enumerated
// strings normalised.

// Basemap choices carried over to new projects ("last_basemap" in config.json). The
// stored record is always off: `enabled` is written false and cleared on every read.
struct BasemapConfig {
    bool enabled = false;
    QString provider = QStringLiteral("bing_aerial"); // tile service id, never empty once read
    double opacity = 1.0;                             // 0..1
    int pdf_prefetch_timeout_ms = 5000;               // ms, at least 1000
    bool warn_on_approximate_datum = true;

    friend bool operator==(const BasemapConfig&, const BasemapConfig&) = default;
};

// How exported plan (DXF, PDF) and report (Word) files are named. The numbers are the
// stored order of the patterns.
enum class ExportNamePattern : int {
    CodeTypeLot = 0, // "code_type_lot": code, type and lot name
    CodeLot = 1,     // "code_lot"
    TypeLot = 2,     // "type_lot"
    LotOnly = 3,     // "lot_only"
};

// Exactly "code_lot", "type_lot" or "lot_only" give their pattern; any other text
// (letter case counts, nothing is trimmed) gives CodeTypeLot.
ExportNamePattern exportPatternFromKey(const QString& key);
// The key of a pattern; a value outside the enumeration gives "code_type_lot".
QString exportPatternKey(ExportNamePattern pattern);

struct ExportNamingConfig {
    ExportNamePattern plans = ExportNamePattern::CodeTypeLot;    // JSON "plans"
    ExportNamePattern memories = ExportNamePattern::CodeTypeLot; // JSON "memories"

    QJsonObject toJson() const;
    static ExportNamingConfig fromJson(const QJsonObject& object);

    friend bool operator==(const ExportNamingConfig&, const ExportNamingConfig&) = default;
};

// One country's administrative naming. Built-in entries always have four labels, from
// the largest unit down (level 1, 2, 3 and a finer fourth label, usually "Sector").
struct AdminSystem {
    QStringList labels;
    QString exportFormat; // template of the one-line location ("{Nivel3}, {Nivel2}...")
    bool requireN3 = false;

    friend bool operator==(const AdminSystem&, const AdminSystem&) = default;
};

// One user-defined web map service. After AppConfig accepted it: key, name and url
// are non-empty and trimmed, a "wms" entry has layers, maxZoom lies in 1..22.
struct CustomMapProviderConfig {
    QString key;                                 // unique within the list (case-sensitive)
    QString name;                                // shown to the user
    QString serviceType = QStringLiteral("wms"); // "wms" or "arcgis_mapserver"
    QString url;
    QString layers; // WMS layer list, comma-separated; may be empty for ArcGIS
    QString attribution;
    QString wmsCrs = QStringLiteral("CRS:84");
    QString wmsVersion = QStringLiteral("1.3.0");
    int maxZoom = 20; // 1..22
    bool transparent = true;

    friend bool operator==(const CustomMapProviderConfig&,
                           const CustomMapProviderConfig&) = default;
};

// Object snap settings of the drawing canvas or of the layout designer.
struct SnapPreferences {
    bool show_grid = false;
    bool snap_grid = false;
    bool enabled = true;
    bool vertices = true;
    bool segments = false;
    bool midpoints = false;
    bool intersections = false;
    bool perpendicular = false;
    bool extension = false;

    friend bool operator==(const SnapPreferences&, const SnapPreferences&) = default;
};

enum class UiScaleMode : int { Automatic = 0, Manual = 1 };

} // namespace Velmo
