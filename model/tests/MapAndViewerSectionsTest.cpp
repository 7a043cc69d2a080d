// The coordinate-system, map and viewer sections of the project document, the map
// records they carry, and the placement of the GNSS and lotizacion records.

#include "model/Project.h"
#include "model/document/DocumentSections.h"

#include "testing/model/RecordPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

#include <functional>

using namespace Velmo;

namespace
{

QJsonObject parseObject(const char* json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return doc.object();
}

// The sections of this file read into a freshly cleared project.
Project readSections(const QJsonObject& doc)
{
    Project p;
    readCoordinateSystemAndMapSections(p, doc, DocumentContext{});
    readLotizacionSection(p, doc, DocumentContext{});
    return p;
}

Project readSections(const char* json)
{
    return readSections(parseObject(json));
}

QJsonObject writeSections(const Project& p)
{
    QJsonObject doc;
    writeCoordinateSystemAndMapSections(p, doc, DocumentContext{});
    writeLotizacionSection(p, doc, DocumentContext{});
    return doc;
}

// A pivot that passes DatumPivot::isValid: WGS 84 zone 18 south to PSAD 56.
DatumPivot validPivot()
{
    DatumPivot pivot;
    pivot.lotUuid = QStringLiteral("8c0f3a52-6b1e-4f7d-9a3c-2e5b7d9f1a40");
    pivot.vertexId = QStringLiteral("P1");
    pivot.lotDisplayName = QStringLiteral("Lote 1");
    pivot.refE = 280000.0;
    pivot.refN = 8660000.0;
    pivot.targetE = 280224.5;
    pivot.targetN = 8660367.25;
    pivot.fromDatum = QStringLiteral("WGS84");
    pivot.toDatum = QStringLiteral("PSAD56");
    pivot.zone = 18;
    pivot.hemisphere = QLatin1Char('S');
    return pivot;
}

class DocumentFiles : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Saves, loads into a fresh project, saves again; returns both documents without
    // the save time.
    void saveLoadSave(const Project& p, QJsonObject& first, QJsonObject& second, Project& loaded)
    {
        const QString file = path(QStringLiteral("proyecto.vrk"));
        ASSERT_TRUE(p.saveToJson(file));
        ASSERT_TRUE(loaded.loadFromJson(file));
        first = p.serializeToJsonObject(file);
        second = loaded.serializeToJsonObject(file);
        first.remove(QLatin1String("fecha_modificacion_proyecto"));
        second.remove(QLatin1String("fecha_modificacion_proyecto"));
    }

    // Loads a hand-written document (given the header keys that make it a project
    // document) into a fresh project.
    Project loadDocument(QJsonObject doc)
    {
        doc.insert(QLatin1String("version_guardado"), QStringLiteral("1.10"));
        doc.insert(QLatin1String("modo_operacion"), QStringLiteral("Perimétrico"));
        const QString file = path(QStringLiteral("escrito_a_mano.vrk"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(doc).toJson());
        f.close();
        Project p;
        EXPECT_TRUE(p.loadFromJson(file));
        return p;
    }

    QTemporaryDir m_dir;
};

// ---- coordinate system

TEST(CoordinateSystemSection, SystemIsWrittenOnlyWhenSet)
{
    struct Row {
        const char* name;
        int zone;
        bool local;
        bool expectWritten;
    };
    const Row rows[] = {
        {"zone_zero_not_local", 0, false, false},
        {"zone_61_not_local", 61, false, false},
        {"zone_zero_local", 0, true, true},
        {"zone_1", 1, false, true},
        {"zone_60", 60, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project p;
        p.coordSystem.zone = row.zone;
        p.coordSystem.setLocal(row.local);
        const QJsonObject doc = writeSections(p);
        EXPECT_EQ(doc.contains(QLatin1String("coordinate_system_params")), row.expectWritten);
        EXPECT_EQ(doc.contains(QLatin1String("project_crs")), row.expectWritten);
        EXPECT_EQ(p.serializeToJsonObject(QString())
                      .value(QLatin1String("resumen_proyecto"))
                      .toObject()
                      .value(QLatin1String("tiene_sistema_coordenadas"))
                      .toBool(),
                  row.expectWritten);
    }
}

TEST_F(DocumentFiles, UnsetSystemLoadsWithTheClearedDefaults)
{
    Project p;
    p.coordSystem.zone = 0;
    p.coordSystem.hemisphere = QLatin1Char('N');
    p.coordSystem.datum_label = QStringLiteral("PSAD 56");
    p.lots.append(Lot());
    const QString file = path(QStringLiteral("sin_sistema.vrk"));
    ASSERT_TRUE(p.saveToJson(file));
    Project loaded;
    loaded.coordSystem.zone = 5; // replaced by the load
    ASSERT_TRUE(loaded.loadFromJson(file));
    EXPECT_EQ(loaded.coordSystem, CoordSystemParams());
    EXPECT_EQ(loaded.coordSystem.zone, 18);
    EXPECT_EQ(loaded.coordSystem.hemisphere, QLatin1Char('S'));
    EXPECT_EQ(loaded.coordSystem.resolvedDatumLabel(), QStringLiteral("WGS 84"));
}

TEST(CoordinateSystemSection, WritesBothObjectsForAUtmSystem)
{
    Project p;
    p.coordSystem.zone = 17;
    p.coordSystem.hemisphere = QLatin1Char('S');
    p.coordSystem.datum = Datum::PSAD56; // label blank: the datum decides
    p.coordSystem.measure_mode = MeasureMode::Geodesic;
    const QJsonObject doc = writeSections(p);
    EXPECT_EQ(doc.value(QLatin1String("coordinate_system_params")).toObject(), parseObject(R"({
        "zone": 17, "hemisphere": "S", "datum": "PSAD 56", "datum_label": "PSAD 56",
        "coordinate_mode": "utm"})"));
    EXPECT_EQ(doc.value(QLatin1String("project_crs")).toObject(), parseObject(R"({
        "utm_zone": 17, "hemisphere": "S", "datum_id": "PSAD56", "datum_label": "PSAD 56",
        "is_projected": true, "projection_family": "UTM", "coordinate_mode": "utm",
        "measurement": {"mode": "geodesic"}})"));
}

TEST(CoordinateSystemSection, LocalAndProjectedSystemsWriteTheirFamily)
{
    Project local;
    local.coordSystem.projected_system_id = QStringLiteral("PERU_LIMA_TM");
    local.coordSystem.coordinate_mode = QStringLiteral(" LOCAL "); // held without setLocal
    const QJsonObject localDoc = writeSections(local);
    const QJsonObject crs = localDoc.value(QLatin1String("project_crs")).toObject();
    EXPECT_EQ(crs.value(QLatin1String("coordinate_mode")).toString(), QStringLiteral("local"));
    EXPECT_EQ(crs.value(QLatin1String("projection_family")).toString(), QStringLiteral("LOCAL"));
    EXPECT_FALSE(crs.contains(QLatin1String("projected_system_id")));
    EXPECT_FALSE(localDoc.value(QLatin1String("coordinate_system_params"))
                     .toObject()
                     .contains(QLatin1String("projected_system_id")));

    Project tm;
    tm.coordSystem.projected_system_id = QStringLiteral("PERU_LIMA_TM");
    tm.coordSystem.datum_label = QStringLiteral("MAGNA-SIRGAS 2018");
    const QJsonObject tmDoc = writeSections(tm);
    const QJsonObject tmCrs = tmDoc.value(QLatin1String("project_crs")).toObject();
    EXPECT_EQ(tmCrs.value(QLatin1String("projection_family")).toString(), QStringLiteral("TM"));
    EXPECT_EQ(tmCrs.value(QLatin1String("projected_system_id")).toString(),
              QStringLiteral("PERU_LIMA_TM"));
    EXPECT_EQ(tmCrs.value(QLatin1String("datum_id")).toString(), QStringLiteral("MAGNASIRGAS2018"));
    EXPECT_EQ(tmDoc.value(QLatin1String("coordinate_system_params"))
                  .toObject()
                  .value(QLatin1String("projected_system_id"))
                  .toString(),
              QStringLiteral("PERU_LIMA_TM"));

    const Project back = readSections(tmDoc);
    EXPECT_EQ(back.coordSystem.projected_system_id, QStringLiteral("PERU_LIMA_TM"));
    EXPECT_EQ(back.coordSystem.datum_label, QStringLiteral("MAGNA-SIRGAS 2018"));
    EXPECT_FALSE(back.coordSystem.isLocal());
}

TEST(CoordinateSystemSection, ProjectCrsReaderTakesDefaultsAndFallbacks)
{
    struct Row {
        const char* name;
        const char* json;
        int zone;
        char hemisphere;
        const char* label;
        Datum datum;
        bool local;
        MeasureMode mode;
    };
    const Row rows[] = {
        {"fractional_zone_reads_18", R"({"project_crs": {"utm_zone": 17.5, "hemisphere": "S"}})",
         18, 'S', "WGS84", Datum::WGS84, false, MeasureMode::Planar},
        {"lower_case_hemisphere", R"({"project_crs": {"utm_zone": 17, "hemisphere": "n"}})", 17,
         'N', "WGS84", Datum::WGS84, false, MeasureMode::Planar},
        {"empty_hemisphere_reads_s", R"({"project_crs": {"utm_zone": 19, "hemisphere": ""}})", 19,
         'S', "WGS84", Datum::WGS84, false, MeasureMode::Planar},
        {"hemisphere_not_a_string", R"({"project_crs": {"hemisphere": 1}})", 18, 'S', "WGS84",
         Datum::WGS84, false, MeasureMode::Planar},
        {"datum_id_when_label_missing", R"({"project_crs": {"datum_id": "PSAD56"}})", 18, 'S',
         "PSAD56", Datum::PSAD56, false, MeasureMode::Planar},
        {"label_trimmed_and_psad_ignoring_case",
         R"({"project_crs": {"datum_label": "  psad 56 "}})", 18, 'S', "psad 56", Datum::PSAD56,
         false, MeasureMode::Planar},
        {"geodesic_with_blanks_any_case",
         R"({"project_crs": {"measurement": {"mode": " Geodesic "}}})", 18, 'S', "WGS84",
         Datum::WGS84, false, MeasureMode::Geodesic},
        {"unknown_measurement_mode", R"({"project_crs": {"measurement": {"mode": "ellipsoid"}}})",
         18, 'S', "WGS84", Datum::WGS84, false, MeasureMode::Planar},
        {"family_local_when_mode_missing", R"({"project_crs": {"projection_family": "LOCAL"}})", 18,
         'S', "WGS84", Datum::WGS84, true, MeasureMode::Planar},
        {"mode_wins_over_family",
         R"({"project_crs": {"coordinate_mode": "utm", "projection_family": "LOCAL"}})", 18, 'S',
         "WGS84", Datum::WGS84, false, MeasureMode::Planar},
        {"project_crs_not_an_object", R"({"project_crs": 7})", 18, 'S', "WGS84", Datum::WGS84,
         false, MeasureMode::Planar},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Project p = readSections(row.json);
        EXPECT_EQ(p.coordSystem.zone, row.zone);
        EXPECT_EQ(p.coordSystem.hemisphere, QLatin1Char(row.hemisphere));
        EXPECT_EQ(p.coordSystem.datum_label, QString::fromUtf8(row.label));
        EXPECT_EQ(p.coordSystem.datum, row.datum);
        EXPECT_EQ(p.coordSystem.isLocal(), row.local);
        EXPECT_EQ(p.coordSystem.measure_mode, row.mode);
    }
}

TEST(CoordinateSystemSection, LegacyParamsAreReadWhenProjectCrsIsMissing)
{
    struct Row {
        const char* name;
        const char* json;
        int zone;
        char hemisphere;
        const char* label;
        Datum datum;
        bool local;
    };
    const Row rows[] = {
        {"hemisferio_and_system_type",
         R"({"coordinate_system_params": {"hemisferio": "n", "system_type": "LOCAL"}})", 18, 'N',
         "WGS 84", Datum::WGS84, true},
        {"hemisphere_wins_over_hemisferio",
         R"({"coordinate_system_params": {"hemisphere": "S", "hemisferio": "N", "zone": 17}})", 17,
         'S', "WGS 84", Datum::WGS84, false},
        {"datum_when_label_missing",
         R"({"coordinate_system_params": {"datum": "PSAD 56", "zone": 19}})", 19, 'S', "PSAD 56",
         Datum::PSAD56, false},
        {"empty_object_gives_defaults", R"({"coordinate_system_params": {}})", 18, 'S', "WGS 84",
         Datum::WGS84, false},
        {"neither_key", R"({})", 18, 'S', "", Datum::WGS84, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Project p = readSections(row.json);
        EXPECT_EQ(p.coordSystem.zone, row.zone);
        EXPECT_EQ(p.coordSystem.hemisphere, QLatin1Char(row.hemisphere));
        EXPECT_EQ(p.coordSystem.datum_label, QString::fromUtf8(row.label));
        EXPECT_EQ(p.coordSystem.datum, row.datum);
        EXPECT_EQ(p.coordSystem.isLocal(), row.local);
        EXPECT_EQ(p.coordSystem.measure_mode, MeasureMode::Planar);
    }
}

TEST(CoordinateSystemSection, ProjectCrsWinsAndLegacyKeepsShiftPivotAndProjectedId)
{
    const Project p = readSections(R"({
        "project_crs": {"utm_zone": 17, "hemisphere": "S", "datum_label": "WGS 84"},
        "coordinate_system_params": {"zone": 19, "hemisferio": "N", "datum": "PSAD 56",
                                     "datum_delta_e": 12.5, "datum_delta_n": "3",
                                     "projected_system_id": "PERU_CENTRAL_TM"}})");
    EXPECT_EQ(p.coordSystem.zone, 17);
    EXPECT_EQ(p.coordSystem.datum, Datum::WGS84);
    EXPECT_EQ(p.datum_delta_e, 12.5);
    EXPECT_EQ(p.datum_delta_n, 0.0); // a text is not a number
    EXPECT_EQ(p.coordSystem.projected_system_id, QStringLiteral("PERU_CENTRAL_TM"));

    // A local system never takes the fallback id.
    const Project local = readSections(R"({
        "project_crs": {"coordinate_mode": "local"},
        "coordinate_system_params": {"projected_system_id": "PERU_CENTRAL_TM"}})");
    EXPECT_TRUE(local.coordSystem.isLocal());
    EXPECT_TRUE(local.coordSystem.projected_system_id.isEmpty());

    // An id in "project_crs" is not replaced.
    const Project own = readSections(R"({
        "project_crs": {"projected_system_id": "A"},
        "coordinate_system_params": {"projected_system_id": "B"}})");
    EXPECT_EQ(own.coordSystem.projected_system_id, QStringLiteral("A"));
}

TEST(CoordinateSystemSection, StoredShiftIsWrittenOnlyBeyondANanometre)
{
    struct Row {
        const char* name;
        double e, n;
        bool expectWritten;
    };
    const Row rows[] = {
        {"no_shift", 0.0, 0.0, false},
        {"half_a_nanometre_north", 0.0, 5e-10, false},
        {"two_nanometres_north", 0.0, 2e-9, true},
        {"negative_east", -224.31, 0.0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project p;
        p.datum_delta_e = row.e;
        p.datum_delta_n = row.n;
        const QJsonObject params =
            writeSections(p).value(QLatin1String("coordinate_system_params")).toObject();
        EXPECT_EQ(params.contains(QLatin1String("datum_delta_e")), row.expectWritten);
        EXPECT_EQ(params.contains(QLatin1String("datum_delta_n")), row.expectWritten);
        if (row.expectWritten) {
            const Project back = readSections(writeSections(p));
            EXPECT_EQ(back.datum_delta_e, row.e);
            EXPECT_EQ(back.datum_delta_n, row.n);
        }
    }
}

TEST(CoordinateSystemSection, OnlyValidPivotsTravel)
{
    Project p;
    p.datum_pivot = validPivot();
    const QJsonObject doc = writeSections(p);
    ASSERT_TRUE(doc.value(QLatin1String("coordinate_system_params"))
                    .toObject()
                    .contains(QLatin1String("datum_pivot")));
    const Project back = readSections(doc);
    ASSERT_TRUE(back.datum_pivot.has_value());
    EXPECT_EQ(*back.datum_pivot, validPivot());

    Project invalid;
    DatumPivot wrongZone = validPivot();
    wrongZone.zone = 20;
    invalid.datum_pivot = wrongZone;
    EXPECT_FALSE(writeSections(invalid)
                     .value(QLatin1String("coordinate_system_params"))
                     .toObject()
                     .contains(QLatin1String("datum_pivot")));

    QJsonObject params;
    params.insert(QLatin1String("datum_pivot"), wrongZone.toJson());
    QJsonObject stored;
    stored.insert(QLatin1String("coordinate_system_params"), params);
    EXPECT_FALSE(readSections(stored).datum_pivot.has_value());
    EXPECT_FALSE(readSections(R"({"coordinate_system_params": {"datum_pivot": "P1"}})")
                     .datum_pivot.has_value());
}

// ---- local site calibration

TEST(CalibrationSection, WrittenWithPairsAndReadOnlyFromAnObject)
{
    Project p;
    EXPECT_FALSE(writeSections(p).contains(QLatin1String("local_site_calibration")));
    p.local_site_calibration.name = QStringLiteral("Obra Chilca");
    LocalCalibrationPointPair pair;
    pair.id = QStringLiteral("GPS1");
    pair.utm = {312456.789, 8623456.123, 45.6};
    pair.local = {1000.0, 5000.0, 100.0};
    pair.hasHeight = true;
    p.local_site_calibration.pairs.append(pair);
    const QJsonObject doc = writeSections(p);
    ASSERT_TRUE(doc.contains(QLatin1String("local_site_calibration")));
    // The pair's vertical use comes back explicit, so the records are compared as JSON.
    EXPECT_EQ(readSections(doc).local_site_calibration.toJson(), p.local_site_calibration.toJson());
    EXPECT_EQ(readSections(doc).local_site_calibration.name, QStringLiteral("Obra Chilca"));

    const Project notObject = readSections(R"({"local_site_calibration": [1, 2]})");
    EXPECT_EQ(notObject.local_site_calibration, LocalSiteCalibration());
}

// ---- basemap and external map layers

TEST(BasemapSettingsRecord, ReaderClampsAndDefaults)
{
    struct Row {
        const char* name;
        const char* json;
        bool enabled;
        const char* provider;
        double opacity;
        int timeout;
        bool warn;
        bool tintValid;
    };
    const Row rows[] = {
        {"empty_object", "{}", false, "bing_aerial", 1.0, 5000, true, false},
        {"blank_provider_keeps_default", R"({"provider": "   ", "opacity": 1.7})", false,
         "bing_aerial", 1.0, 5000, true, false},
        {"provider_trimmed_negative_opacity", R"({"provider": " esri_world ", "opacity": -0.2})",
         false, "esri_world", 0.0, 5000, true, false},
        {"short_timeout_raised", R"({"pdf_prefetch_timeout_ms": 200, "enabled": true})", true,
         "bing_aerial", 1.0, 1000, true, false},
        {"fractional_timeout_default", R"({"pdf_prefetch_timeout_ms": 2500.5})", false,
         "bing_aerial", 1.0, 5000, true, false},
        {"mistyped_values",
         R"({"enabled": "si", "opacity": "0.5", "warn_on_approximate_datum": 0})", false,
         "bing_aerial", 1.0, 5000, true, false},
        {"invalid_tint", R"({"tint_enabled": true, "tint_color": "rojizo"})", false, "bing_aerial",
         1.0, 5000, true, false},
        {"valid_tint", R"({"tint_color": "#1a2b3c", "warn_on_approximate_datum": false})", false,
         "bing_aerial", 1.0, 5000, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Project::BasemapSettings s =
            Project::BasemapSettings::fromJson(parseObject(row.json));
        EXPECT_EQ(s.enabled, row.enabled);
        EXPECT_EQ(s.provider, QString::fromUtf8(row.provider));
        EXPECT_EQ(s.opacity, row.opacity);
        EXPECT_EQ(s.pdf_prefetch_timeout_ms, row.timeout);
        EXPECT_EQ(s.warn_on_approximate_datum, row.warn);
        EXPECT_EQ(s.tint_color.isValid(), row.tintValid);
    }
}

TEST(BasemapSettingsRecord, SectionAlwaysWrittenAndReadOverDefaults)
{
    Project p;
    EXPECT_EQ(writeSections(p).value(QLatin1String("basemap_settings")).toObject(), parseObject(R"({
        "enabled": false, "provider": "bing_aerial", "opacity": 1, "pdf_prefetch_timeout_ms": 5000,
        "warn_on_approximate_datum": true, "tint_enabled": false})"));

    p.basemapSettings.enabled = true;
    p.basemapSettings.opacity = 0.35;
    p.basemapSettings.tint_enabled = true;
    p.basemapSettings.tint_color = QColor(26, 43, 60);
    const QJsonObject written =
        writeSections(p).value(QLatin1String("basemap_settings")).toObject();
    EXPECT_EQ(written.value(QLatin1String("tint_color")).toString(), QStringLiteral("#1a2b3c"));
    EXPECT_EQ(readSections(writeSections(p)).basemapSettings, p.basemapSettings);

    // A value that is not an object reads as an empty object: every default.
    Project changed;
    changed.basemapSettings.enabled = true;
    readCoordinateSystemAndMapSections(changed, parseObject(R"({"basemap_settings": true})"), {});
    EXPECT_EQ(changed.basemapSettings, Project::BasemapSettings());
}

TEST(ExternalMapLayerRecord, ReaderNormalisesEachMember)
{
    struct Row {
        const char* name;
        const char* json;
        const char* serviceType;
        const char* crs;
        const char* version;
        double opacity;
        int maxZoom;
        const char* quality;
        QColor highlight;
    };
    const QColor defaultHighlight(0, 190, 255);
    const Row rows[] = {
        {"empty_object", "{}", "wms", "CRS:84", "1.3.0", 1.0, 20, "balanced", defaultHighlight},
        {"blank_crs_and_version", R"({"wms_crs": "  ", "wms_version": ""})", "wms", "CRS:84",
         "1.3.0", 1.0, 20, "balanced", defaultHighlight},
        {"own_crs_and_version", R"({"wms_crs": "EPSG:32718", "wms_version": "1.1.1"})", "wms",
         "EPSG:32718", "1.1.1", 1.0, 20, "balanced", defaultHighlight},
        {"zoom_above_range", R"({"max_zoom": 30, "opacity": 3})", "wms", "CRS:84", "1.3.0", 1.0, 22,
         "balanced", defaultHighlight},
        {"zoom_below_range", R"({"max_zoom": 0, "opacity": -1})", "wms", "CRS:84", "1.3.0", 0.0, 1,
         "balanced", defaultHighlight},
        {"quality_high_with_blanks", R"({"render_quality": " HIGH "})", "wms", "CRS:84", "1.3.0",
         1.0, 20, "high", defaultHighlight},
        {"quality_unknown", R"({"render_quality": "ultra"})", "wms", "CRS:84", "1.3.0", 1.0, 20,
         "balanced", defaultHighlight},
        {"arcgis_and_highlight",
         R"({"service_type": "arcgis_mapserver", "highlight_color": "#ff8000"})",
         "arcgis_mapserver", "CRS:84", "1.3.0", 1.0, 20, "balanced", QColor(255, 128, 0)},
        {"invalid_highlight_keeps_default", R"({"highlight_color": "celeste"})", "wms", "CRS:84",
         "1.3.0", 1.0, 20, "balanced", defaultHighlight},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Project::ExternalMapLayer l =
            Project::ExternalMapLayer::fromJson(parseObject(row.json));
        EXPECT_EQ(l.service_type, QString::fromUtf8(row.serviceType));
        EXPECT_EQ(l.wms_crs, QString::fromUtf8(row.crs));
        EXPECT_EQ(l.wms_version, QString::fromUtf8(row.version));
        EXPECT_EQ(l.opacity, row.opacity);
        EXPECT_EQ(l.max_zoom, row.maxZoom);
        EXPECT_EQ(l.render_quality, QString::fromUtf8(row.quality));
        EXPECT_EQ(l.highlight_color, row.highlight);
        EXPECT_TRUE(l.is_visible);
        EXPECT_TRUE(l.transparent);
        EXPECT_TRUE(l.query_enabled);
        EXPECT_FALSE(l.tint_color.isValid());
    }
}

TEST(ExternalMapLayerRecord, SectionRepairsIdsAndDrawOrder)
{
    const Project p = readSections(R"({"external_map_layers": [
        {"id": "capa-a", "name": "Catastro", "draw_order": 5},
        "not a layer",
        {"id": "  ", "name": "Sin id"},
        {"id": "capa-c", "draw_order": -3}]})");
    ASSERT_EQ(p.externalMapLayers.size(), 3);
    EXPECT_EQ(p.externalMapLayers.at(0).id, QStringLiteral("capa-a"));
    EXPECT_EQ(p.externalMapLayers.at(0).draw_order, 5);
    const QString freshId = p.externalMapLayers.at(1).id;
    EXPECT_EQ(freshId.size(), 36);
    EXPECT_EQ(freshId, freshId.toLower());
    EXPECT_FALSE(QUuid::fromString(freshId).isNull());
    EXPECT_EQ(p.externalMapLayers.at(2).draw_order, 2); // third layer read
    EXPECT_EQ(p.externalMapLayers.at(1).providerKey(), QStringLiteral("external_layer_") + freshId);

    EXPECT_FALSE(writeSections(Project()).contains(QLatin1String("external_map_layers")));
}

// ---- web viewer

TEST(ViewerSection, DefaultStateWritesNothing)
{
    const QJsonObject doc = writeSections(Project());
    EXPECT_FALSE(doc.contains(QLatin1String("velmovisor")));
    EXPECT_FALSE(doc.contains(QLatin1String("geovisor_mostrar_estados")));
    EXPECT_FALSE(doc.contains(QLatin1String("proyecto_uuid")));

    struct Row {
        const char* name;
        std::function<void(Project&)> change;
    };
    const Row rows[] = {
        {"token_set", [](Project& p) { p.token_publico = QStringLiteral("tk-91"); }},
        {"not_exposing_all", [](Project& p) { p.exponer_todo = false; }},
        {"lot_excluded", [](Project& p) { p.lotes_excluidos = {QStringLiteral("UUID:x")}; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project p;
        row.change(p);
        const QJsonObject written = writeSections(p);
        ASSERT_TRUE(written.contains(QLatin1String("velmovisor")));
        const Project back = readSections(written);
        EXPECT_EQ(back.token_publico, p.token_publico);
        EXPECT_EQ(back.exponer_todo, p.exponer_todo);
        EXPECT_EQ(back.lotes_excluidos, p.lotes_excluidos);
    }
}

TEST(ViewerSection, ReaderDefaultsAndCleansExcludedLots)
{
    const Project p = readSections(R"({"geovisor_mostrar_estados": true, "proyecto_uuid": "p-77",
        "velmovisor": {"token_publico": "abc", "lotes_excluidos": [" UUID:x ", "", 5, "UUID:x"]}})");
    EXPECT_TRUE(p.geovisor_mostrar_estados);
    EXPECT_EQ(p.proyecto_uuid, QStringLiteral("p-77"));
    EXPECT_EQ(p.token_publico, QStringLiteral("abc"));
    EXPECT_TRUE(p.exponer_todo);
    EXPECT_EQ(p.lotes_excluidos, (QStringList{QStringLiteral("UUID:x"), QStringLiteral("UUID:x")}));

    const Project mistyped =
        readSections(R"({"geovisor_mostrar_estados": "true", "proyecto_uuid": 12,
        "velmovisor": {"exponer_todo": "no", "token_publico": 1}})");
    EXPECT_FALSE(mistyped.geovisor_mostrar_estados);
    EXPECT_TRUE(mistyped.proyecto_uuid.isEmpty());
    EXPECT_TRUE(mistyped.exponer_todo);
    EXPECT_TRUE(mistyped.token_publico.isEmpty());
}

// ---- GNSS sessions and lotizacion

TEST(GnssAndLotizacionSections, WrittenOnlyWithContentAndSkipNonObjects)
{
    Project p;
    EXPECT_FALSE(writeSections(p).contains(QLatin1String("gnss_sessions")));
    EXPECT_FALSE(writeSections(p).contains(QLatin1String("lotizacion_dinamica")));

    const Project read =
        readSections(R"({"gnss_sessions": [1, {"id": "GNSS_1", "name": "Base"}, "x", []],
        "lotizacion_dinamica": {"id": "lz", "base_ring": [[0, 0], [10, 0], [10, 10]]}})");
    ASSERT_EQ(read.gnss_sessions.size(), 1);
    EXPECT_EQ(read.gnss_sessions.at(0).id, QStringLiteral("GNSS_1"));
    EXPECT_EQ(read.gnss_sessions.at(0).rtklib, GnssRtklibSettings());
    EXPECT_FALSE(read.lotizacion_session.isEmpty());

    const QJsonObject doc = writeSections(read);
    EXPECT_EQ(doc.value(QLatin1String("gnss_sessions")).toArray().size(), 1);
    EXPECT_EQ(doc.value(QLatin1String("lotizacion_dinamica")).toObject(),
              read.lotizacion_session.toJson());

    // A session with only flags and texts is empty and is not written.
    Project flagsOnly;
    flagsOnly.lotizacion_session.id = QStringLiteral("lz");
    flagsOnly.lotizacion_session.active = true;
    EXPECT_FALSE(writeSections(flagsOnly).contains(QLatin1String("lotizacion_dinamica")));
}

// ---- whole document

TEST_F(DocumentFiles, FilledSectionsSaveLoadSaveUnchanged)
{
    Project p;
    p.coordSystem.zone = 17;
    p.coordSystem.hemisphere = QLatin1Char('S');
    p.coordSystem.datum = Datum::PSAD56;
    p.coordSystem.datum_label = QStringLiteral("PSAD 56");
    p.coordSystem.measure_mode = MeasureMode::Geodesic;
    p.datum_delta_e = -224.125;
    p.datum_delta_n = -367.5;
    DatumPivot pivot = validPivot();
    pivot.fromDatum = QStringLiteral("PSAD56");
    pivot.toDatum = QStringLiteral("WGS84");
    pivot.zone = 17;
    p.datum_pivot = pivot;
    LocalCalibrationPointPair pair;
    pair.id = QStringLiteral("C1");
    pair.utm = {300000.0, 8600000.0, 10.0};
    pair.local = {100.0, 200.0, 10.5};
    pair.hasHeight = true;
    p.local_site_calibration.pairs = {pair};
    p.basemapSettings.provider = QStringLiteral("esri_world");
    p.geovisor_mostrar_estados = true;
    p.proyecto_uuid = QStringLiteral("1c8b6f4e-3a2d-4e5f-9b7a-0d1c2e3f4a5b");
    p.token_publico = QStringLiteral("pub-1");
    p.exponer_todo = false;
    p.lotes_excluidos = {QStringLiteral("UUID:aa")};
    Project::ExternalMapLayer layer;
    layer.id = QStringLiteral("capa-1");
    layer.name = QStringLiteral("IGN");
    layer.url = QStringLiteral("https://example.org/wms");
    layer.layers = QStringLiteral("limites");
    layer.opacity = 0.5;
    layer.max_zoom = 18;
    layer.render_quality = QStringLiteral("fast");
    layer.tint_enabled = true;
    layer.tint_color = QColor(10, 20, 30);
    p.externalMapLayers = {layer};
    GeodeticSupportPointData point;
    point.id = QStringLiteral("GP-1");
    point.code = QStringLiteral("GP1");
    point.has_projected = true;
    point.projected = {287654.321, 8612345.678, 120.5};
    p.project_data.geodetic_support_points = {point};
    p.project_data.general_fields.insert(QLatin1String("distrito"), QStringLiteral("Chilca"));
    GnssSession session;
    session.id = QStringLiteral("GNSS_1");
    session.name = QStringLiteral("PPK lunes");
    p.gnss_sessions = {session};
    p.lotizacion_session = LotizacionSession::fromJson(parseObject(
        R"({"id": "lz", "active": true, "base_ring": [[0, 0, 0], [50, 0, 0], [50, 40, 0]], "blocks": [{"name": "A1"}]})"));

    QJsonObject first, second;
    Project loaded;
    saveLoadSave(p, first, second, loaded);
    EXPECT_EQ(second, first);

    EXPECT_EQ(loaded.coordSystem, p.coordSystem);
    EXPECT_EQ(loaded.datum_delta_e, p.datum_delta_e);
    EXPECT_EQ(loaded.datum_delta_n, p.datum_delta_n);
    EXPECT_EQ(loaded.datum_pivot, p.datum_pivot);
    EXPECT_EQ(loaded.local_site_calibration.toJson(), p.local_site_calibration.toJson());
    EXPECT_EQ(loaded.basemapSettings, p.basemapSettings);
    EXPECT_EQ(loaded.geovisor_mostrar_estados, true);
    EXPECT_EQ(loaded.proyecto_uuid, p.proyecto_uuid);
    EXPECT_EQ(loaded.token_publico, p.token_publico);
    EXPECT_FALSE(loaded.exponer_todo);
    EXPECT_EQ(loaded.lotes_excluidos, p.lotes_excluidos);
    EXPECT_EQ(loaded.externalMapLayers, p.externalMapLayers);
    EXPECT_EQ(loaded.project_data, p.project_data);
    EXPECT_EQ(loaded.gnss_sessions, p.gnss_sessions);
    EXPECT_EQ(loaded.lotizacion_session, p.lotizacion_session);

    const QJsonObject summary = first.value(QLatin1String("resumen_proyecto")).toObject();
    EXPECT_EQ(summary.value(QLatin1String("total_puntos_geodesicos")).toInt(), 1);
    EXPECT_EQ(summary.value(QLatin1String("total_sesiones_gnss")).toInt(), 1);
    EXPECT_EQ(summary.value(QLatin1String("total_capas_externas")).toInt(), 1);
    EXPECT_TRUE(summary.value(QLatin1String("tiene_calibracion_local")).toBool());
}

TEST_F(DocumentFiles, EmptyProjectSummaryCountsNothing)
{
    const QJsonObject summary = Project()
                                    .serializeToJsonObject(QString())
                                    .value(QLatin1String("resumen_proyecto"))
                                    .toObject();
    EXPECT_EQ(summary.value(QLatin1String("total_puntos_geodesicos")), QJsonValue(0));
    EXPECT_EQ(summary.value(QLatin1String("total_sesiones_gnss")), QJsonValue(0));
    EXPECT_EQ(summary.value(QLatin1String("total_capas_externas")), QJsonValue(0));
    EXPECT_EQ(summary.value(QLatin1String("tiene_calibracion_local")), QJsonValue(false));
}

TEST_F(DocumentFiles, LegacyDocumentLoadsThroughTheFrame)
{
    const Project p = loadDocument(parseObject(R"({
        "coordinate_system_params": {"zone": 19, "hemisferio": "n", "datum": "PSAD 56",
                                     "system_type": "utm", "datum_delta_e": 224.5, "datum_delta_n": 367.25},
        "lotizacion_dinamica": {"lots": [{"block_name": "A1"}], "future": 1}})"));
    EXPECT_EQ(p.coordSystem.zone, 19);
    EXPECT_EQ(p.coordSystem.hemisphere, QLatin1Char('N'));
    EXPECT_EQ(p.coordSystem.datum, Datum::PSAD56);
    EXPECT_FALSE(p.coordSystem.isLocal());
    EXPECT_EQ(p.datum_delta_e, 224.5);
    EXPECT_EQ(p.datum_delta_n, 367.25);
    EXPECT_EQ(p.lotizacion_session.preserved_fields.value(QLatin1String("future")).toInt(), 1);
}

} // namespace
