#include "gnss/session/GnssSession.h"
#include "gnss/session/GnssSessionSettings.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace
{

using namespace Velmo;

QJsonObject parseObject(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// ---- enumerations

TEST(GnssSessionSettings, EnumerationTextsReadWithAliasesAndFallbacks)
{
    struct Row {
        const char* name;
        QString text;
        int expectedWorkflow;
        int expectedRole;
        int expectedExtraction;
        int expectedProfile;
    };
    // Columns: workflow mode, observation role, extraction mode, RTKLIB profile.
    const Row rows[] = {
        {"empty_text_gives_fallbacks", QString(), 0, 1, 0, 0},
        {"base_any_case_with_blanks", QStringLiteral("  BaSe "), 0, 0, 0, 0},
        {"ppp_in_capitals", QStringLiteral("PPP"), 1, 2, 0, 0},
        {"ppp_kinematic_capitals_blanks", QStringLiteral(" PPP_KINEMATIC "), 2, 1, 0, 0},
        {"ppp_kine_alias", QStringLiteral("ppp_kine"), 2, 1, 0, 0},
        {"static_alias", QStringLiteral("Static"), 0, 1, 1, 0},
        {"static_average_id", QStringLiteral("STATIC_AVERAGE"), 0, 1, 1, 0},
        {"zarevudaza_alias_capitals", QStringLiteral("ZAREVUDAZA_CINEMATIC"), 0, 1, 0, 1},
        {"ppp_standard_alias", QStringLiteral("ppp_standard"), 0, 1, 0, 2},
        {"custom_any_case", QStringLiteral("CuStOm"), 0, 1, 0, 3},
        {"longer_text_starting_with_custom", QStringLiteral("custom2"), 0, 1, 0, 0},
        {"unknown_text", QStringLiteral("tractor"), 0, 1, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(static_cast<int>(gnssWorkflowModeFromString(row.text)), row.expectedWorkflow);
        EXPECT_EQ(static_cast<int>(gnssObservationRoleFromString(row.text)), row.expectedRole);
        EXPECT_EQ(static_cast<int>(gnssExtractionModeFromString(row.text)), row.expectedExtraction);
        EXPECT_EQ(static_cast<int>(gnssRtklibProfileFromString(row.text)), row.expectedProfile);
    }
}

TEST(GnssSessionSettings, ValuesOutsideTheTablesWriteTheFallbackId)
{
    EXPECT_EQ(gnssWorkflowModeToString(static_cast<GnssWorkflowMode>(9)),
              QStringLiteral("ppk_stop_go"));
    EXPECT_EQ(gnssObservationRoleToString(static_cast<GnssObservationRole>(-1)),
              QStringLiteral("rover"));
    EXPECT_EQ(gnssExtractionModeToString(static_cast<GnssExtractionMode>(7)),
              QStringLiteral("nearest_epoch"));
    EXPECT_EQ(gnssRtklibProfileToString(static_cast<GnssRtklibProfile>(4)),
              QStringLiteral("velmo_ppk_general"));
    EXPECT_EQ(gnssRtklibProfileToString(GnssRtklibProfile::VelmoPpkZarevudazaCinematic),
              QStringLiteral("velmo_ppk_zarevudaza_cinematic"));
}

// ---- settings records

TEST(GnssSessionSettings, EmptyObjectsReadAsTheDefaults)
{
    const GnssRtklibSettings s = GnssRtklibSettings::fromJson({});
    EXPECT_EQ(s.profile, GnssRtklibProfile::VelmoPpkGeneral);
    EXPECT_EQ(s.position_mode, QStringLiteral("kinematic"));
    EXPECT_EQ(s.solution_type, QStringLiteral("combined"));
    EXPECT_EQ(s.frequency, QStringLiteral("l1+l2+l5+l6"));
    EXPECT_EQ(s.elevation_mask_deg, 15.0);
    EXPECT_EQ(s.navsys, 63);
    EXPECT_EQ(s.ionosphere, QStringLiteral("brdc"));
    EXPECT_EQ(s.troposphere, QStringLiteral("saas"));
    EXPECT_EQ(s.glo_ar_mode, QStringLiteral("fix-and-hold"));
    EXPECT_TRUE(s.use_defaults);
    EXPECT_TRUE(s.advanced.isEmpty());

    const GnssExtractionSettings e = GnssExtractionSettings::fromJson({});
    EXPECT_EQ(e.mode, GnssExtractionMode::NearestEpoch);
    EXPECT_EQ(e.tolerance_seconds, 1.0);
    EXPECT_EQ(e.leap_seconds, 18.0);
    EXPECT_EQ(e.window_seconds, 3.0);
    EXPECT_EQ(e.quality_priority, (QList<int>{1, 2, 5, 4}));
    EXPECT_TRUE(e.allowed_qualities.isEmpty());
    EXPECT_EQ(e.max_sigma_3d, 0.1);
    EXPECT_EQ(e.robust_max_iterations, 3);
    EXPECT_EQ(e.weight_floor, 1e-8);

    const GnssObservation o = GnssObservation::fromJson({});
    EXPECT_EQ(o, GnssObservation());
    EXPECT_EQ(o.role, GnssObservationRole::Rover);
    EXPECT_FALSE(o.has_approx);
    EXPECT_EQ(o.antenna_height, 0.0);
}

TEST(GnssSessionSettings, MistypedValuesKeepTheirDefaults)
{
    const GnssRtklibSettings numberWord =
        GnssRtklibSettings::fromJson(parseObject(R"({"position_mode": 3, "navsys": 7.5,
            "elevation_mask_deg": "10", "use_defaults": 0, "advanced": [1]})"));
    EXPECT_EQ(numberWord.position_mode, QStringLiteral("kinematic"));
    EXPECT_EQ(numberWord.navsys, 63);
    EXPECT_EQ(numberWord.elevation_mask_deg, 15.0);
    EXPECT_TRUE(numberWord.use_defaults);
    EXPECT_TRUE(numberWord.advanced.isEmpty());

    const GnssRtklibSettings emptyWord =
        GnssRtklibSettings::fromJson(parseObject(R"({"position_mode": "", "navsys": "7"})"));
    EXPECT_EQ(emptyWord.position_mode, QString());
    EXPECT_EQ(emptyWord.navsys, 63);

    const GnssRtklibSettings bigNavsys =
        GnssRtklibSettings::fromJson(parseObject(R"({"navsys": 3e10})"));
    EXPECT_EQ(bigNavsys.navsys, 63);
}

TEST(GnssSessionSettings, QualityListsReadPerElement)
{
    struct Row {
        const char* name;
        const char* json;
        QList<int> expectedPriority;
        QList<int> expectedAllowed;
    };
    const Row rows[] = {
        {"missing_keeps_default", "{}", {1, 2, 5, 4}, {}},
        {"empty_array_empties", R"({"quality_priority": []})", {}, {}},
        {"non_whole_elements_give_zero", R"({"quality_priority": [1.5, "2", 4]})", {0, 0, 4}, {}},
        {"non_array_gives_empty",
         R"({"quality_priority": 5, "allowed_qualities": [1, 2]})",
         {},
         {1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const GnssExtractionSettings e = GnssExtractionSettings::fromJson(parseObject(row.json));
        EXPECT_EQ(e.quality_priority, row.expectedPriority);
        EXPECT_EQ(e.allowed_qualities, row.expectedAllowed);
    }
}

// ---- session and results

TEST(GnssSession, EmptyObjectReadsAsTheDefaultSession)
{
    const GnssSession s = GnssSession::fromJson({});
    EXPECT_EQ(s, GnssSession());
    EXPECT_EQ(s.mode, GnssWorkflowMode::PpkStopGo);
    EXPECT_TRUE(s.observations.isEmpty());
    EXPECT_TRUE(s.results.isEmpty());
    EXPECT_EQ(s.rtklib.glo_ar_mode, QStringLiteral("fix-and-hold"));
    EXPECT_EQ(s.extraction.leap_seconds, 18.0);
}

TEST(GnssSession, DefaultSessionWritesEveryKey)
{
    const QJsonObject o = GnssSession().toJson();
    const char* keys[] = {"id",
                          "name",
                          "mode",
                          "rtklib",
                          "observations",
                          "work_dir",
                          "pos_file_path",
                          "stat_file_path",
                          "log_file_path",
                          "events_csv_path",
                          "events_csv_sha256",
                          "corrected_csv_path",
                          "events",
                          "extraction",
                          "results",
                          "trajectory",
                          "corrected_support_point_ids",
                          "corrected_callout_ids",
                          "base_support_point_id",
                          "base_callout_id",
                          "trajectory_polyline_id"};
    EXPECT_EQ(o.size(), static_cast<qsizetype>(std::size(keys)));
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(o.contains(QLatin1String(key)));
    }
    EXPECT_EQ(o.value(QLatin1String("results")), QJsonValue(QJsonArray()));
    EXPECT_EQ(o.value(QLatin1String("mode")).toString(), QStringLiteral("ppk_stop_go"));
    EXPECT_EQ(o.value(QLatin1String("rtklib")).toObject().size(), 18);
    EXPECT_EQ(o.value(QLatin1String("extraction")).toObject().size(), 9);
}

TEST(GnssSession, TimesAreWrittenInUtcWithMilliseconds)
{
    struct Row {
        const char* name;
        QString stored;
        QString expectedWritten;
    };
    const Row rows[] = {
        {"offset_minus_five_hours", QStringLiteral("2024-01-01T05:00:00-05:00"),
         QStringLiteral("2024-01-01T10:00:00.000Z")},
        {"milliseconds_kept", QStringLiteral("2024-03-05T14:07:09.250Z"),
         QStringLiteral("2024-03-05T14:07:09.250Z")},
        {"leading_space_unreadable", QStringLiteral(" 2024-01-01T05:00:00Z"), QString()},
        {"not_a_time", QStringLiteral("ayer"), QString()},
        {"blanks_only", QStringLiteral("   "), QString()},
        {"empty", QString(), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QJsonObject record;
        record.insert(QLatin1String("utc"), row.stored);
        const GnssEvent e = GnssEvent::fromJson(record);
        EXPECT_EQ(e.toJson().value(QLatin1String("utc")).toString(), row.expectedWritten);
    }
}

TEST(GnssSession, TimeWithoutDesignatorIsLocalTime)
{
    QJsonObject record;
    record.insert(QLatin1String("utc"), QStringLiteral("2024-06-01T12:30:00"));
    const GnssEvent e = GnssEvent::fromJson(record);
    const QDateTime local(QDate(2024, 6, 1), QTime(12, 30), Qt::LocalTime);
    EXPECT_EQ(e.utc, local);
    EXPECT_EQ(e.utc.timeSpec(), Qt::UTC);
}

TEST(GnssSession, PointFieldsReadWithTheirOwnDefaults)
{
    EXPECT_EQ(GnssCorrectedPoint::fromJson({}).n_avg, 1);
    EXPECT_EQ(GnssCorrectedPoint::fromJson(parseObject(R"({"n_avg": 2.5, "ns": "7"})")).n_avg, 1);
    EXPECT_EQ(GnssCorrectedPoint::fromJson(parseObject(R"({"n_avg": 2.5, "ns": "7"})")).ns, 0);
    EXPECT_EQ(GnssCorrectedPoint::fromJson(parseObject(R"({"n_avg": 12})")).n_avg, 12);

    struct Row {
        const char* name;
        const char* json;
        double x, y, z;
    };
    const Row rows[] = {
        {"two_numbers_z_zero", R"({"point": [500100.5, 8600200.25]})", 500100.5, 8600200.25, 0.0},
        {"one_number_stays_zero", R"({"point": [7]})", 0.0, 0.0, 0.0},
        {"extra_elements_ignored", R"({"point": [1, 2, 3, 4]})", 1.0, 2.0, 3.0},
        {"non_number_element_zero", R"({"point": ["a", 2, null]})", 0.0, 2.0, 0.0},
        {"not_an_array", R"({"point": {"x": 1}})", 0.0, 0.0, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const GnssTrajectoryPoint t = GnssTrajectoryPoint::fromJson(parseObject(row.json));
        EXPECT_EQ(t.point.x, row.x);
        EXPECT_EQ(t.point.y, row.y);
        EXPECT_EQ(t.point.z, row.z);
    }
}

TEST(GnssSession, ListsSkipNonObjectsAndIdListsKeepEveryElement)
{
    const GnssSession s = GnssSession::fromJson(parseObject(R"({
        "observations": [3, {"id": "obs1", "role": "BASE"}, "x"],
        "corrected_callout_ids": ["c1", 5, ""],
        "events": {"name": "not an array"},
        "rtklib": "fast",
        "mode": "PPP"})"));
    ASSERT_EQ(s.observations.size(), 1);
    EXPECT_EQ(s.observations.at(0).id, QStringLiteral("obs1"));
    EXPECT_EQ(s.observations.at(0).role, GnssObservationRole::Base);
    EXPECT_EQ(s.corrected_callout_ids, (QStringList{QStringLiteral("c1"), QString(), QString()}));
    EXPECT_TRUE(s.events.isEmpty());
    EXPECT_EQ(s.rtklib, GnssRtklibSettings());
    EXPECT_EQ(s.mode, GnssWorkflowMode::PppPoint);
}

TEST(GnssSession, FilledSessionRoundTripsFieldByField)
{
    GnssSession s;
    s.id = QStringLiteral("GNSS_5d1e0c3a-2f7b-4d4e-9a51-0b7d3c2e8f10");
    s.name = QStringLiteral("Levantamiento Pachacamac");
    s.mode = GnssWorkflowMode::PppRover;
    s.rtklib.profile = GnssRtklibProfile::Custom;
    s.rtklib.position_mode = QStringLiteral("static");
    s.rtklib.navsys = 13;
    s.rtklib.use_defaults = false;
    s.rtklib.advanced.insert(QLatin1String("pos2-armode"), QStringLiteral("continuous"));
    s.rtklib.sp3_path = QStringLiteral("C:/gnss/igs22345.sp3");
    GnssObservation obs;
    obs.id = QStringLiteral("o1");
    obs.role = GnssObservationRole::PppPoint;
    obs.has_control = true;
    obs.control_lat = -12.0463731;
    obs.control_lon = -77.0427540;
    obs.control_h_ellip = 176.315;
    obs.antenna_height = 1.524;
    s.observations = {obs, GnssObservation()};
    s.work_dir = QStringLiteral("/tmp/run");
    s.events_csv_sha256 = QStringLiteral("ab12");
    GnssEvent ev;
    ev.name = QStringLiteral("P1");
    ev.utc = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250), QTimeZone::utc());
    ev.source_fields.insert(QLatin1String("Hora"), QStringLiteral("14:07:09.25"));
    s.events = {ev};
    s.extraction.mode = GnssExtractionMode::StaticAverage;
    s.extraction.allowed_qualities = {1, 2};
    GnssCorrectedPoint cp;
    cp.id = QStringLiteral("P1");
    cp.utc = ev.utc;
    cp.gpst = ev.utc.addSecs(18);
    cp.lat = -12.1;
    cp.quality = 1;
    cp.n_avg = 30;
    cp.std_error_3d = 0.012;
    cp.raw.insert(QLatin1String("q"), 1);
    s.results = {cp};
    GnssTrajectoryPoint tp;
    tp.point = {300000.125, 8650000.5, 12.75};
    tp.quality = 2;
    s.trajectory = {tp};
    s.corrected_support_point_ids = {QStringLiteral("sp1"), QString()};
    s.base_callout_id = QStringLiteral("cb");
    s.trajectory_polyline_id = QStringLiteral("pl");

    const GnssSession back = GnssSession::fromJson(s.toJson());
    EXPECT_EQ(back, s);
    EXPECT_EQ(back.toJson(), s.toJson());
}

} // namespace
