// The project data store section ("project_data"): the store, attachment and geodetic
// support point records, and the geographic coordinate texts of the points.
//
// Expected geographic coordinates of projected points come from GeographicLib:
//   echo "-223456.79 -1336543.22" | TransverseMercatorProj -r -l -75 -k 0.9996 -p 10
// (WGS 84) and the same with "-e 6378388 1/297" (International 1924, PSAD 56), i.e.
// UTM zone 18 south, E 276543.21 N 8663456.78.

#include "model/Project.h"
#include "model/ProjectData.h"
#include "model/document/DocumentSections.h"

#include "testing/model/RecordPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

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

GeodeticSupportPointData readPoint(const char* json)
{
    return GeodeticSupportPointData::fromJson(parseObject(json));
}

double dms(int degrees, int minutes, double seconds)
{
    return degrees + minutes / 60.0 + seconds / 3600.0;
}

// A degrees-minutes-seconds text with five-decimal seconds, compared with expected
// parts; the seconds within `secondsTolerance` (the projection series used by the
// program agrees with GeographicLib to about a millimetre, 3e-5").
::testing::AssertionResult dmsTextNear(const QString& text, int degrees, int minutes,
                                       double seconds, QChar hemisphere,
                                       double secondsTolerance = 5e-5)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d+)\u00B0 (\\d{2})' (\\d+\\.\\d{5})\" ([NSEW])$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return ::testing::AssertionFailure()
               << "not in the D° MM' S.SSSSS\" H form: " << text.toStdString();
    const double gotSeconds = m.captured(3).toDouble();
    if (m.captured(1).toInt() != degrees || m.captured(2).toInt() != minutes ||
        m.captured(4) != QString(hemisphere) || std::fabs(gotSeconds - seconds) > secondsTolerance)
        return ::testing::AssertionFailure()
               << text.toStdString() << " differs from " << degrees << "° " << minutes << "' "
               << seconds << "\" " << QString(hemisphere).toStdString();
    return ::testing::AssertionSuccess();
}

// ---- attachments

TEST(ProjectDataAttachmentRecord, WritesAllTextsAndMetadataOnlyWhenSet)
{
    ProjectDataAttachment a;
    a.id = QStringLiteral("adj-1");
    a.title = QStringLiteral("Certificado IGN");
    a.path = QStringLiteral("docs/certificado.pdf");
    EXPECT_EQ(a.toJson(), parseObject(R"({"id": "adj-1", "title": "Certificado IGN",
        "path": "docs/certificado.pdf", "media_type": "", "description": "", "source_type": "manual"})"));
    a.metadata.insert(QLatin1String("placeholder"), QStringLiteral("foto_hito"));
    EXPECT_EQ(a.toJson().value(QLatin1String("metadata")).toObject(), a.metadata);
    EXPECT_EQ(ProjectDataAttachment::fromJson(a.toJson()), a);

    const ProjectDataAttachment mistyped = ProjectDataAttachment::fromJson(
        parseObject(R"({"title": 5, "source_type": 1, "metadata": []})"));
    EXPECT_TRUE(mistyped.title.isEmpty());
    EXPECT_EQ(mistyped.source_type, QStringLiteral("manual"));
    EXPECT_TRUE(mistyped.metadata.isEmpty());
    EXPECT_EQ(ProjectDataAttachment::fromJson(parseObject(R"({"source_type": ""})")).source_type,
              QString());
}

TEST(ProjectDataAttachmentRecord, EmptinessIgnoresIdAndSourceType)
{
    struct Row {
        const char* name;
        const char* json;
        bool expectedEmpty;
    };
    const Row rows[] = {
        {"nothing", "{}", true},
        {"id_and_source_only", R"({"id": "x", "source_type": "pdf"})", true},
        {"blank_texts", R"({"title": "  ", "path": "\t", "media_type": " ", "description": ""})",
         true},
        {"title", R"({"title": "Foto"})", false},
        {"path", R"({"path": "a.jpg"})", false},
        {"media_type", R"({"media_type": "image/jpeg"})", false},
        {"description", R"({"description": "Hito"})", false},
        {"metadata", R"({"metadata": {"slot": 1}})", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ProjectDataAttachment::fromJson(parseObject(row.json)).isEmpty(),
                  row.expectedEmpty);
    }
}

// ---- store

TEST(ProjectDataStoreRecord, OnlyBlankAttachmentWritesEmptyArrayAndReadsEmpty)
{
    ProjectDataStore store;
    ProjectDataAttachment blank;
    blank.id = QStringLiteral("a1");
    blank.title = QStringLiteral("   ");
    store.attachments = {blank};
    EXPECT_FALSE(store.isEmpty());
    const QJsonObject written = store.toJson();
    EXPECT_EQ(written, parseObject(R"({"attachments": []})"));
    const ProjectDataStore back = ProjectDataStore::fromJson(written);
    EXPECT_TRUE(back.attachments.isEmpty());
    EXPECT_TRUE(back.isEmpty());

    Project p;
    p.project_data = back;
    QJsonObject doc;
    writeCoordinateSystemAndMapSections(p, doc, DocumentContext{});
    EXPECT_FALSE(doc.contains(QLatin1String("project_data")));
}

TEST(ProjectDataStoreRecord, TemplatePathIsWrittenUntrimmedUnlessBlank)
{
    ProjectDataStore blank;
    blank.expediente_template_path = QStringLiteral("   ");
    EXPECT_TRUE(blank.isEmpty());
    EXPECT_TRUE(blank.toJson().isEmpty());

    ProjectDataStore padded;
    padded.expediente_template_path = QStringLiteral(" plantillas/expediente.docx ");
    EXPECT_EQ(padded.toJson().value(QLatin1String("expediente_template_path")).toString(),
              QStringLiteral(" plantillas/expediente.docx "));
    EXPECT_EQ(ProjectDataStore::fromJson(padded.toJson()).expediente_template_path,
              QStringLiteral(" plantillas/expediente.docx "));
}

TEST(ProjectDataStoreRecord, ReaderSkipsNonObjectsAndKeepsRepeatedPoints)
{
    const ProjectDataStore s = ProjectDataStore::fromJson(parseObject(R"({
        "general_fields": {"distrito": "Chilca", "propietario": "Comunidad"},
        "geodetic_support_points": [{"id": "GP", "code": "A"}, 3, {"id": "GP", "code": "B"}, {"id": "GP"}],
        "attachments": ["x", {"title": "Memoria"}, {"title": " "}]})"));
    EXPECT_EQ(s.general_fields.value(QLatin1String("distrito")).toString(),
              QStringLiteral("Chilca"));
    ASSERT_EQ(s.geodetic_support_points.size(), 3);
    EXPECT_EQ(s.geodetic_support_points.at(0).code, QStringLiteral("A"));
    EXPECT_EQ(s.geodetic_support_points.at(1).code, QStringLiteral("B"));
    EXPECT_EQ(s.geodetic_support_points.at(2).id, QStringLiteral("GP"));
    ASSERT_EQ(s.attachments.size(), 1);
    EXPECT_EQ(s.attachments.at(0).title, QStringLiteral("Memoria"));

    const ProjectDataStore wrongTypes = ProjectDataStore::fromJson(parseObject(R"({
        "general_fields": [1], "expediente_template_path": 4, "geodetic_support_points": {}})"));
    EXPECT_TRUE(wrongTypes.isEmpty());
}

// ---- support point reader

TEST(GeodeticSupportPointRecord, ProjectedAndHeightFlags)
{
    struct Row {
        const char* name;
        const char* json;
        bool hasProjected;
        double x, y, z;
        bool hasOrthometric;
        double orthometric;
        bool hasEllipsoidal;
    };
    const Row rows[] = {
        {"two_numbers_set_flag", R"({"projected": [500000, 8500000]})", true, 500000, 8500000, 0,
         false, 0, false},
        {"flag_and_one_number", R"({"has_projected": true, "projected": [1]})", true, 0, 0, 0,
         false, 0, false},
        {"array_wins_over_false_flag", R"({"has_projected": false, "projected": [1, 2, 3, 4]})",
         true, 1, 2, 3, false, 0, false},
        {"flag_without_array", R"({"has_projected": true})", true, 0, 0, 0, false, 0, false},
        {"non_numbers_read_zero", R"({"projected": ["a", 5, null]})", true, 0, 5, 0, false, 0,
         false},
        {"orthometric_key_alone_sets_flag", R"({"orthometric_height": 0})", false, 0, 0, 0, true, 0,
         false},
        {"no_height_keys", R"({})", false, 0, 0, 0, false, 0, false},
        {"explicit_false_flag_keeps_height",
         R"({"has_orthometric_height": false, "orthometric_height": 5.25})", false, 0, 0, 0, false,
         5.25, false},
        {"ellipsoidal_key_alone", R"({"ellipsoidal_height": 31.7})", false, 0, 0, 0, false, 0,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const GeodeticSupportPointData p = readPoint(row.json);
        EXPECT_EQ(p.has_projected, row.hasProjected);
        EXPECT_EQ(p.projected, (Vec3{row.x, row.y, row.z}));
        EXPECT_EQ(p.has_orthometric_height, row.hasOrthometric);
        EXPECT_EQ(p.orthometric_height, row.orthometric);
        EXPECT_EQ(p.has_ellipsoidal_height, row.hasEllipsoidal);
    }
}

TEST(GeodeticSupportPointRecord, GeographicFlagNeedsEvidence)
{
    struct Row {
        const char* name;
        const char* json;
        bool expectedGeographic;
        const char* latitudeText;
        const char* longitudeText;
    };
    const Row rows[] = {
        {"numbers_without_flag", R"({"latitude": -12.5, "longitude": -77.0})", true, "-12.50000000",
         "-77.00000000"},
        {"numbers_with_false_flag",
         R"({"has_geographic": false, "latitude": -12.5, "longitude": -77.0,
            "latitude_text": "12°30'00\"S", "longitude_text": "77°00'00\"W"})",
         false, "", ""},
        {"numbers_as_strings", R"({"latitude": "-12.5", "longitude": "-77"})", false, "", ""},
        {"strings_with_both_texts",
         R"({"latitude": "-12.5", "longitude": "-77", "latitude_text": "12°30'00\"S", "longitude_text": "77°00'00\"W"})",
         true, "12° 30' 00\" S", "77° 00' 00\" W"},
        {"one_text_only", R"({"latitude_text": "12°30'00\"S"})", false, "", ""},
        {"non_bool_flag_with_both_keys",
         R"({"has_geographic": "si", "latitude": -12.5, "longitude": -77.0})", true, "-12.50000000",
         "-77.00000000"},
        {"non_bool_flag_missing_longitude_key",
         R"({"has_geographic": 1, "latitude": -12.5, "latitude_text": "12°30'00\"S", "longitude_text": "77°00'00\"W"})",
         false, "", ""},
        {"true_flag_without_evidence", R"({"has_geographic": true})", false, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const GeodeticSupportPointData p = readPoint(row.json);
        EXPECT_EQ(p.has_geographic, row.expectedGeographic);
        EXPECT_EQ(p.latitude_text, QString::fromUtf8(row.latitudeText));
        EXPECT_EQ(p.longitude_text, QString::fromUtf8(row.longitudeText));
    }
    const GeodeticSupportPointData numbers =
        readPoint(R"({"latitude": -12.5, "longitude": -77.0})");
    EXPECT_EQ(numbers.latitude, -12.5);
    EXPECT_EQ(numbers.longitude, -77.0);
}

TEST(GeodeticSupportPointRecord, SourceTypeAndTexts)
{
    EXPECT_EQ(readPoint("{}").source_type, QStringLiteral("manual"));
    EXPECT_EQ(readPoint(R"({"source_type": ""})").source_type, QString());
    EXPECT_EQ(readPoint(R"({"source_type": 3})").source_type, QStringLiteral("manual"));
    const GeodeticSupportPointData p = readPoint(
        R"({"id": " GP1 ", "name": "Hito_1", "notes": 7, "raw_fields": {"duration": "01:02:03"}})");
    EXPECT_EQ(p.id, QStringLiteral(" GP1 ")); // not trimmed
    EXPECT_TRUE(p.notes.isEmpty());
    EXPECT_EQ(p.raw_fields.value(QLatin1String("duration")).toString(), QStringLiteral("01:02:03"));
}

// ---- support point writer

TEST(GeodeticSupportPointRecord, NonGeographicPointWritesNoCoordinatesAndKeepsItsTexts)
{
    GeodeticSupportPointData p;
    p.latitude = -12.5;
    p.longitude = -77.0;
    p.latitude_text = QStringLiteral("12°30'00\"S");
    p.longitude_text = QStringLiteral("77°00'00\"W");
    const QJsonObject o = p.toJson();
    EXPECT_EQ(o.value(QLatin1String("latitude_text")).toString(), QString());
    EXPECT_EQ(o.value(QLatin1String("longitude_text")).toString(), QString());
    EXPECT_FALSE(o.contains(QLatin1String("latitude")));
    EXPECT_FALSE(o.contains(QLatin1String("longitude")));
    EXPECT_FALSE(o.contains(QLatin1String("projected")));
    EXPECT_FALSE(o.contains(QLatin1String("orthometric_height")));
    EXPECT_FALSE(o.contains(QLatin1String("attachments")));
    EXPECT_FALSE(o.contains(QLatin1String("raw_fields")));
    EXPECT_EQ(p.latitude_text, QStringLiteral("12°30'00\"S"));
    EXPECT_EQ(o.size(), 18); // the always-written keys
}

TEST(GeodeticSupportPointRecord, FilledPointRoundTrips)
{
    GeodeticSupportPointData p;
    p.id = QStringLiteral("GP-7");
    p.code = QStringLiteral("CHL07");
    p.name = QStringLiteral("CHL07_hito");
    p.point_role = QStringLiteral("Base PPK");
    p.solution_type = QStringLiteral("Fija");
    p.base_station = QStringLiteral("LI01");
    p.coordinate_system_name = QStringLiteral("WGS 84 / UTM 18S");
    p.geoid_model = QStringLiteral("EGM2008");
    p.has_projected = true;
    p.projected = {312345.678, 8612345.123, 45.321};
    p.has_orthometric_height = true;
    p.orthometric_height = 45.321;
    p.has_ellipsoidal_height = true;
    p.ellipsoidal_height = 70.018;
    p.has_geographic = true;
    p.latitude_text = QStringLiteral("12°32'10.12345\"S");
    p.longitude_text = QStringLiteral("76°43'01.5\"W");
    p.source_type = QStringLiteral("pdf");
    p.source_path = QStringLiteral("/informes/gnss.pdf");
    p.report_created_at = QStringLiteral("2024-03-05 09:12");
    p.notes = QStringLiteral("Pintado en vereda");
    ProjectDataAttachment photo;
    photo.title = QStringLiteral("Foto");
    photo.path = QStringLiteral("fotos/chl07.jpg");
    ProjectDataAttachment blank;
    p.attachments = {photo, blank};
    p.raw_fields.insert(QLatin1String("acquisition_date"), QStringLiteral("2024-03-04"));

    const QJsonObject written = p.toJson();
    EXPECT_EQ(written.value(QLatin1String("attachments")).toArray().size(), 1);
    EXPECT_EQ(written.value(QLatin1String("latitude_text")).toString(),
              QStringLiteral("12° 32' 10.12345\" S"));
    EXPECT_NEAR(written.value(QLatin1String("latitude")).toDouble(), -dms(12, 32, 10.12345), 1e-12);
    EXPECT_NEAR(written.value(QLatin1String("longitude")).toDouble(), -dms(76, 43, 1.5), 1e-12);

    const GeodeticSupportPointData back = GeodeticSupportPointData::fromJson(written);
    EXPECT_EQ(back.toJson(), written);
    EXPECT_EQ(back.attachments, QList<ProjectDataAttachment>{photo});
    EXPECT_EQ(back.projected, p.projected);
    EXPECT_EQ(back.raw_fields, p.raw_fields);
}

// ---- geographic coordinate texts

TEST(GeodeticCoordinateTexts, AxisTextsParse)
{
    struct Row {
        const char* name;
        bool latitudeAxis;
        const char* text;
        const char* expectedText; // empty: the axis does not resolve
        double expectedValue;
    };
    const Row rows[] = {
        {"plain_dms_latitude", true, "12°04'57.9317\"S", "12° 04' 57.9317\" S",
         -dms(12, 4, 57.9317)},
        {"typographic_marks_comma_lower_case", true, "12°4\u203257,5\u2033 s", "12° 04' 57.5\" S",
         -dms(12, 4, 57.5)},
        {"curly_quotes_north", true, "0°30\u201900\u201D N", "0° 30' 00\" N", dms(0, 30, 0)},
        {"oeste_counts_as_west", false, "77°03'10.5871\" O", "77° 03' 10.5871\" W",
         -dms(77, 3, 10.5871)},
        {"east_positive", false, "45°00'01\"e", "45° 00' 01\" E", dms(45, 0, 1)},
        {"line_break_inside", true, "Latitud:\n12°\n04' 57\" S", "12° 04' 57\" S", -dms(12, 4, 57)},
        {"last_group_used", true, "12°00'00\"S o 13°15'30\"S", "13° 15' 30\" S", -dms(13, 15, 30)},
        {"latitude_group_among_longitude", true, "12°04'57\"S 77°03'10\"W", "12° 04' 57\" S",
         -dms(12, 4, 57)},
        {"minutes_sixty_rejected", true, "12°60'00\"S", "", 0},
        {"seconds_sixty_rejected", true, "12°59'60\"S", "", 0},
        {"ninety_exact", true, "90°00'00\"N", "90° 00' 00\" N", 90.0},
        {"ninety_and_a_second", true, "90°00'01\"N", "", 0},
        {"one_hundred_eighty_west", false, "180°00'00\"W", "180° 00' 00\" W", -180.0},
        {"latitude_letter_on_longitude", false, "12°04'57\"S", "", 0},
        {"decimal_comma_kept_as_entered", true, " -12,5 ", "-12,5", -12.5},
        {"decimal_with_hemisphere", true, "12.25 S", "12.25 S", -12.25},
        {"decimal_degree_sign_oeste", false, "77.1° O", "77.1° O", -77.1},
        {"decimal_out_of_range", true, "95", "", 0},
        {"decimal_four_digits", false, "1077.5", "", 0},
        {"not_a_coordinate", true, "sin dato", "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GeodeticSupportPointData p;
        p.has_geographic = true;
        p.latitude = 99.0; // unusable, so only the texts can resolve
        p.longitude = 999.0;
        p.latitude_text =
            row.latitudeAxis ? QString::fromUtf8(row.text) : QStringLiteral("12°00'00\"S");
        p.longitude_text =
            row.latitudeAxis ? QStringLiteral("77°00'00\"W") : QString::fromUtf8(row.text);
        const bool resolved = p.normalizeGeographicCoordinates();
        const QString expected = QString::fromUtf8(row.expectedText);
        EXPECT_EQ(resolved, !expected.isEmpty());
        EXPECT_EQ(p.has_geographic, resolved);
        EXPECT_EQ(row.latitudeAxis ? p.latitude_text : p.longitude_text, expected);
        if (!expected.isEmpty()) {
            EXPECT_NEAR(row.latitudeAxis ? p.latitude : p.longitude, row.expectedValue, 1e-12);
        }
    }
}

TEST(GeodeticCoordinateTexts, ClearFlagAndBlankTextsChangeNothing)
{
    GeodeticSupportPointData p;
    p.latitude = -12.5;
    p.longitude = 400.0;
    p.latitude_text = QStringLiteral("  ");
    const GeodeticSupportPointData before = p;
    EXPECT_FALSE(p.normalizeGeographicCoordinates());
    EXPECT_EQ(p, before);
}

TEST(GeodeticCoordinateTexts, StoredNumbersGiveEightDecimalTexts)
{
    GeodeticSupportPointData p;
    p.has_geographic = true;
    p.latitude = -12.123456789;
    p.longitude = -77.5;
    ASSERT_TRUE(p.normalizeGeographicCoordinates());
    EXPECT_EQ(p.latitude_text, QStringLiteral("-12.12345679"));
    EXPECT_EQ(p.longitude_text, QStringLiteral("-77.50000000"));
    // The number is the value its text stands for, so text and number agree.
    EXPECT_EQ(p.latitude, -12.12345679);
    const GeodeticSupportPointData once = p;
    EXPECT_TRUE(p.normalizeGeographicCoordinates());
    EXPECT_EQ(p, once);

    // Numbers out of range or not finite cannot resolve an axis.
    GeodeticSupportPointData bad;
    bad.has_geographic = true;
    bad.latitude = std::numeric_limits<double>::quiet_NaN();
    bad.longitude = -77.5;
    bad.latitude_text = QStringLiteral("old");
    EXPECT_FALSE(bad.normalizeGeographicCoordinates());
    EXPECT_TRUE(bad.latitude_text.isEmpty());
    EXPECT_EQ(bad.longitude_text, QStringLiteral("-77.50000000"));
}

TEST(GeodeticCoordinateTexts, ProjectedCoordinatesReplaceContaminatedTexts)
{
    struct Row {
        const char* name;
        const char* system;
        int latDeg, latMin;
        double latSec;
        int lonDeg, lonMin;
        double lonSec;
    };
    const Row rows[] = {
        {"wgs84_zone_18_south", "WGS 84 / UTM 18S", 12, 4, 57.931663, 77, 3, 10.587101},
        {"epsg_style_name", "WGS 84 / UTM zone 18S", 12, 4, 57.931663, 77, 3, 10.587101},
        {"psad56_spanish_name", "PSAD56 / UTM Zona 18 Sur", 12, 4, 57.433217, 77, 3, 10.287962},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GeodeticSupportPointData p;
        p.has_projected = true;
        p.projected = {276543.21, 8663456.78, 95.2};
        p.coordinate_system_name = QString::fromUtf8(row.system);
        p.has_geographic = true;
        p.latitude_text = QStringLiteral("Northing 8663456.78 m");
        p.longitude_text = QStringLiteral("Easting 276543.21 (WGS84)");
        p.latitude = -12.0; // usable, but the texts say they hold projected values
        p.longitude = -77.0;
        ASSERT_TRUE(p.normalizeGeographicCoordinates());
        EXPECT_TRUE(
            dmsTextNear(p.latitude_text, row.latDeg, row.latMin, row.latSec, QLatin1Char('S')));
        EXPECT_TRUE(
            dmsTextNear(p.longitude_text, row.lonDeg, row.lonMin, row.lonSec, QLatin1Char('W')));
        EXPECT_NEAR(p.latitude, -dms(row.latDeg, row.latMin, row.latSec), 1e-8);
        EXPECT_NEAR(p.longitude, -dms(row.lonDeg, row.lonMin, row.lonSec), 1e-8);
        const GeodeticSupportPointData once = p;
        p.normalizeGeographicCoordinates();
        EXPECT_EQ(p, once);
    }
}

TEST(GeodeticCoordinateTexts, ProjectedCoordinatesOnlyFromARecognisedUtmName)
{
    struct Row {
        const char* name;
        const char* system;
        bool hasProjected;
    };
    const Row rows[] = {
        {"other_datum", "SIRGAS 2000 / UTM 18S", true},
        {"no_hemisphere", "WGS 84 / UTM 18", true},
        {"zone_out_of_range", "WGS 84 / UTM 75S", true},
        {"local_system", "Sistema local", true},
        {"projected_flag_clear", "WGS 84 / UTM 18S", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GeodeticSupportPointData p;
        p.has_projected = row.hasProjected;
        p.projected = {276543.21, 8663456.78, 0.0};
        p.coordinate_system_name = QString::fromUtf8(row.system);
        p.has_geographic = true;
        p.latitude = 95.0; // out of range
        p.longitude = 200.0;
        p.latitude_text = QStringLiteral("Northing 8663456.78");
        p.longitude_text = QStringLiteral("Easting 276543.21");
        EXPECT_FALSE(p.normalizeGeographicCoordinates());
        EXPECT_TRUE(p.latitude_text.isEmpty());
        EXPECT_TRUE(p.longitude_text.isEmpty());
    }
}

TEST(GeodeticCoordinateTexts, DisplayTexts)
{
    GeodeticSupportPointData base;
    base.has_geographic = true;
    base.has_projected = true;
    base.projected = {276543.21, 8663456.78, 0.0};
    base.coordinate_system_name = QStringLiteral("WGS 84 / UTM 18S");
    base.latitude = -12.123456789;
    base.longitude = -77.5;

    struct Row {
        const char* name;
        bool geographic;
        const char* latitudeText;
        double latitude;
        int decimals;
        const char* expected;
    };
    const Row rows[] = {
        {"not_geographic", false, "12°04'57\"S", -12.0, 8, ""},
        {"parsed_text_canonical", true, "12°4'57,25\"s", -12.0, 8, "12° 04' 57.25\" S"},
        {"decimal_text_as_entered", true, "-12.08", -12.0, 8, "-12.08"},
        {"number_three_decimals", true, "", -12.123456789, 3, "-12.123"},
        {"decimals_clamped_to_twelve", true, "", -12.123456789, 15, "-12.123456789000"},
        {"negative_decimals_give_zero", true, "", -12.6, -2, "-13"},
        {"unparsed_text_uses_number", true, "dato raro", -12.5, 2, "-12.50"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GeodeticSupportPointData p = base;
        p.has_geographic = row.geographic;
        p.latitude_text = QString::fromUtf8(row.latitudeText);
        p.latitude = row.latitude;
        EXPECT_EQ(p.normalizedLatitudeText(row.decimals), QString::fromUtf8(row.expected));
    }

    // Contaminated text, or a number out of range, take the projected coordinates.
    GeodeticSupportPointData contaminated = base;
    contaminated.latitude_text = QStringLiteral("Altura 95.2");
    EXPECT_TRUE(
        dmsTextNear(contaminated.normalizedLatitudeText(8), 12, 4, 57.931663, QLatin1Char('S')));
    GeodeticSupportPointData outOfRange = base;
    outOfRange.longitude = 270.0;
    EXPECT_TRUE(
        dmsTextNear(outOfRange.normalizedLongitudeText(8), 77, 3, 10.587101, QLatin1Char('W')));
    // ... and with no usable projection nothing is left.
    outOfRange.has_projected = false;
    EXPECT_EQ(outOfRange.normalizedLongitudeText(8), QString());
}

TEST(GeodeticSupportPointOperations, DisplayCode)
{
    struct Row {
        const char* name;
        const char* code;
        const char* pointName;
        const char* expected;
    };
    const Row rows[] = {
        {"code_trimmed", " GP-01 ", "BM12_Chilca", "GP-01"},
        {"name_cut_at_underscore", "  ", " BM12_Chilca_2 ", "BM12"},
        {"leading_underscore_keeps_name", "", "_BM12", "_BM12"},
        {"name_without_underscore", "", " Hito ", "Hito"},
        {"nothing", "", "   ", "Punto geodesico"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GeodeticSupportPointData p;
        p.code = QString::fromUtf8(row.code);
        p.name = QString::fromUtf8(row.pointName);
        EXPECT_EQ(p.displayCode(), QString::fromUtf8(row.expected));
    }
}

TEST(GeodeticSupportPointOperations, UsableForCanvasPoint)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        bool hasProjected;
        Vec3 projected;
        bool expected;
    };
    const Row rows[] = {
        {"no_projected_flag", false, {300000, 8600000, 0}, false},
        {"finite", true, {300000, 8600000, nan}, true},
        {"easting_nan", true, {nan, 8600000, 0}, false},
        {"northing_infinite", true, {300000, inf, 0}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GeodeticSupportPointData p;
        p.has_projected = row.hasProjected;
        p.projected = row.projected;
        EXPECT_EQ(p.isUsableForCanvasPoint(), row.expected);
    }
}

// ---- in the document

TEST(ProjectDataSection, AttachmentPathsTravelAsStored)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("obra/proyecto.vrk"));
    Project p;
    p.lots.append(Lot());
    ProjectDataAttachment relative;
    relative.title = QStringLiteral("Foto hito");
    relative.path = QStringLiteral("fotos/hito1.jpg");
    ProjectDataAttachment absolute;
    absolute.title = QStringLiteral("Certificado");
    absolute.path = dir.filePath(QStringLiteral("obra/docs/certificado.pdf"));
    ProjectDataAttachment outside;
    outside.title = QStringLiteral("Informe");
    outside.path = QStringLiteral("/media/usb/../informe.pdf");
    p.project_data.attachments = {relative, absolute, outside};
    GeodeticSupportPointData point;
    point.code = QStringLiteral("H1");
    point.attachments = {relative};
    p.project_data.geodetic_support_points = {point};

    ASSERT_TRUE(p.saveToJson(file));
    Project loaded;
    ASSERT_TRUE(loaded.loadFromJson(file));
    ASSERT_EQ(loaded.project_data.attachments.size(), 3);
    EXPECT_EQ(loaded.project_data.attachments.at(0).path, QStringLiteral("fotos/hito1.jpg"));
    EXPECT_EQ(loaded.project_data.attachments.at(1).path, absolute.path);
    EXPECT_EQ(loaded.project_data.attachments.at(2).path,
              QStringLiteral("/media/usb/../informe.pdf"));
    EXPECT_EQ(loaded.project_data.geodetic_support_points.at(0).attachments.at(0).path,
              QStringLiteral("fotos/hito1.jpg"));
    EXPECT_EQ(loaded.project_data, p.project_data);
}

TEST(ProjectDataSection, MissingKeyLeavesTheStoreEmptyAndNonObjectReadsEmpty)
{
    Project p;
    readCoordinateSystemAndMapSections(p, parseObject("{}"), DocumentContext{});
    EXPECT_TRUE(p.project_data.isEmpty());
    p.project_data.general_fields.insert(QLatin1String("a"), QStringLiteral("b"));
    readCoordinateSystemAndMapSections(p, parseObject(R"({"project_data": "x"})"),
                                       DocumentContext{});
    EXPECT_TRUE(p.project_data.isEmpty());
}

} // namespace
