#include "model/GeodesyTypes.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace Velmo
{
namespace
{

using Role = LocalCalibrationPointRole;
using VModel = LocalCalibrationVerticalModel;

TEST(CalibrationIds, RoleAliases)
{
    struct Row {
        const char* text;
        Role expected;
    } rows[] = {
        {"control", Role::Control},
        {" GCP ", Role::Control},
        {"Ajuste", Role::Control},
        {"check", Role::Check},
        {"CheckPoint", Role::Check},
        {"comprobacion", Role::Check},
        {"Comprobación", Role::Check},
        {"excluded", Role::Excluded},
        {"exclude", Role::Excluded},
        {"EXCLUIR", Role::Excluded},
        {"omitido", Role::Excluded},
        {"control point", Role::Check}, // no match: fallback
        {"", Role::Check},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(localCalibrationPointRoleFromId(QString::fromUtf8(row.text), Role::Check),
                  row.expected);
    }
    EXPECT_EQ(localCalibrationPointRoleId(Role::Check), QStringLiteral("check"));
    EXPECT_EQ(localCalibrationPointRoleId(Role::Excluded), QStringLiteral("excluded"));
    EXPECT_EQ(localCalibrationPointRoleId(static_cast<Role>(7)), QStringLiteral("control"));
}

TEST(CalibrationIds, VerticalModelAliases)
{
    struct Row {
        const char* text;
        VModel expected;
    } rows[] = {
        {"none", VModel::None},
        {"Ninguno", VModel::None},
        {"sin_ajuste", VModel::None},
        {"auto", VModel::Automatic},
        {"automatic", VModel::Automatic},
        {"automatico", VModel::Automatic},
        {"Automático", VModel::Automatic},
        {"offset", VModel::Offset},
        {"desplazamiento", VModel::Offset},
        {"inclined_plane", VModel::InclinedPlane},
        {" PLANE ", VModel::InclinedPlane},
        {"plano_inclinado", VModel::InclinedPlane},
        {"plano inclinado", VModel::Automatic}, // no match: fallback
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(
            localCalibrationVerticalModelFromId(QString::fromUtf8(row.text), VModel::Automatic),
            row.expected);
    }
    const struct {
        VModel model;
        const char* id;
    } ids[] = {{VModel::None, "none"},
               {VModel::Automatic, "automatic"},
               {VModel::Offset, "offset"},
               {VModel::InclinedPlane, "inclined_plane"},
               {static_cast<VModel>(9), "offset"}};
    for (const auto& row : ids)
        EXPECT_EQ(localCalibrationVerticalModelId(row.model).toStdString(), row.id);
}

LocalSiteCalibration sampleCalibration()
{
    LocalSiteCalibration c;
    c.name = QStringLiteral("Obra Chancay");
    c.utmZone = 17;
    c.hemisphere = QLatin1Char('N');
    c.datumLabel = QStringLiteral("PSAD 56");
    c.fixHorizontalScale = true;
    c.fixedHorizontalScale = 0.99985;
    c.fixHorizontalRotation = true;
    c.fixedHorizontalRotationDegrees = -3.25;
    c.verticalModel = VModel::InclinedPlane;
    c.useProjectHeight = true;
    c.projectHeightM = 125.5;
    c.horizontalResidualToleranceM = 0.02;
    c.verticalResidualToleranceM = 0.0;
    LocalCalibrationPointPair p1;
    p1.id = QStringLiteral(" BM-1 ");
    p1.utm = {268000.125, 8720000.5, 35.25};
    p1.local = {1000.0, 5000.0, 36.0};
    p1.hasHeight = true;
    LocalCalibrationPointPair p2;
    p2.id = QStringLiteral("BM-2");
    p2.utm = {268100.0, 8720050.0, 0.0};
    p2.local = {1100.0, 5050.0, 0.0};
    p2.role = Role::Check;
    p2.verticalRole = Role::Excluded;
    c.pairs = {p1, p2};
    return c;
}

TEST(CalibrationJson, RoundTrip)
{
    const LocalSiteCalibration defaults;
    EXPECT_EQ(LocalSiteCalibration::fromJson(defaults.toJson()), defaults);

    const LocalSiteCalibration c = sampleCalibration();
    const QJsonObject json = c.toJson();
    EXPECT_EQ(json.value(QStringLiteral("vertical_model")).toString(),
              QStringLiteral("inclined_plane"));
    EXPECT_EQ(json.value(QStringLiteral("hemisphere")).toString(), QStringLiteral("N"));
    // The pair without its own vertical use comes back with it set to its role, so
    // compare what a second write gives.
    const LocalSiteCalibration back = LocalSiteCalibration::fromJson(json);
    EXPECT_EQ(back.toJson(), json);
    EXPECT_EQ(back.pairs.at(0).id, QStringLiteral(" BM-1 ")); // ids are not trimmed
    EXPECT_EQ(back.pairs.at(1).verticalRole, Role::Excluded);
}

TEST(CalibrationJson, PairWithoutVerticalRole)
{
    const QJsonObject pairJson{
        {QStringLiteral("id"), QStringLiteral("P1")},
        {QStringLiteral("utm"), QJsonArray{1.0, 2.0, 3.0}},
        {QStringLiteral("local"), QJsonArray{4.0, 5.0, 6.0}},
        {QStringLiteral("role"), QStringLiteral("check")},
    };
    const LocalCalibrationPointPair p = LocalCalibrationPointPair::fromJson(pairJson);
    EXPECT_FALSE(p.verticalRole.has_value());
    EXPECT_EQ(p.effectiveVerticalRole(), Role::Check);
    EXPECT_TRUE(p.hasHeight); // both arrays hold three numbers
    EXPECT_EQ(p.toJson().value(QStringLiteral("vertical_role")).toString(),
              QStringLiteral("check"));
}

TEST(CalibrationJson, PairReadingRepairs)
{
    struct Row {
        const char* name;
        QJsonObject json;
        Vec3 utm;
        Vec3 local;
        bool hasHeight;
        Role role;
        std::optional<Role> verticalRole;
    } rows[] = {
        {"two_element_arrays_have_no_height",
         {{QStringLiteral("utm"), QJsonArray{500000.5, 8600000.25}},
          {QStringLiteral("local"), QJsonArray{10.0, 20.0, 30.0}}},
         {500000.5, 8600000.25, 0.0},
         {10.0, 20.0, 30.0},
         false,
         Role::Control,
         std::nullopt},
        {"short_array_reads_zero",
         {{QStringLiteral("utm"), QJsonArray{7.0}},
          {QStringLiteral("local"), QStringLiteral("1,2,3")}},
         {},
         {},
         false,
         Role::Control,
         std::nullopt},
        {"non_numeric_element_reads_zero",
         {{QStringLiteral("utm"), QJsonArray{1.0, QStringLiteral("x"), 3.0}},
          {QStringLiteral("local"), QJsonArray{4.0, 5.0, 6.0}},
          {QStringLiteral("has_height"), false}},
         {1.0, 0.0, 3.0},
         {4.0, 5.0, 6.0},
         false,
         Role::Control,
         std::nullopt},
        {"unknown_role_is_control_unknown_vertical_is_role",
         {{QStringLiteral("role"), QStringLiteral("quizas")},
          {QStringLiteral("vertical_role"), QStringLiteral("tal vez")}},
         {},
         {},
         false,
         Role::Control,
         Role::Control},
        {"vertical_role_alias",
         {{QStringLiteral("role"), QStringLiteral("excluir")},
          {QStringLiteral("vertical_role"), QStringLiteral("gcp")}},
         {},
         {},
         false,
         Role::Excluded,
         Role::Control},
        {"vertical_role_not_text_follows_role",
         {{QStringLiteral("role"), QStringLiteral("check")}, {QStringLiteral("vertical_role"), 2}},
         {},
         {},
         false,
         Role::Check,
         Role::Check},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LocalCalibrationPointPair p = LocalCalibrationPointPair::fromJson(row.json);
        EXPECT_EQ(p.utm, row.utm);
        EXPECT_EQ(p.local, row.local);
        EXPECT_EQ(p.hasHeight, row.hasHeight);
        EXPECT_EQ(p.role, row.role);
        EXPECT_EQ(p.verticalRole, row.verticalRole);
    }
}

TEST(CalibrationJson, SettingsReadingRepairs)
{
    struct Row {
        const char* name;
        QJsonObject json;
        int zone;
        char hemisphere;
        double horizontalTolerance;
        double verticalTolerance;
        const char* nameText;
        const char* datumLabel;
    } rows[] = {
        {"empty_object_gives_defaults", {}, 18, 'S', 0.1, 0.1, "Calibración local", "WGS 84"},
        {"zone_above_range",
         {{QStringLiteral("utm_zone"), 75}},
         60,
         'S',
         0.1,
         0.1,
         "Calibración local",
         "WGS 84"},
        {"zone_below_range",
         {{QStringLiteral("utm_zone"), -4}},
         1,
         'S',
         0.1,
         0.1,
         "Calibración local",
         "WGS 84"},
        {"zone_as_text",
         {{QStringLiteral("utm_zone"), QStringLiteral("17")}},
         18,
         'S',
         0.1,
         0.1,
         "Calibración local",
         "WGS 84"},
        {"lower_case_north",
         {{QStringLiteral("hemisphere"), QStringLiteral(" n ")}},
         18,
         'N',
         0.1,
         0.1,
         "Calibración local",
         "WGS 84"},
        {"word_north",
         {{QStringLiteral("hemisphere"), QStringLiteral("Norte")}},
         18,
         'N',
         0.1,
         0.1,
         "Calibración local",
         "WGS 84"},
        {"unknown_hemisphere_is_south",
         {{QStringLiteral("hemisphere"), QStringLiteral("x")}},
         18,
         'S',
         0.1,
         0.1,
         "Calibración local",
         "WGS 84"},
        {"negative_and_zero_tolerances",
         {{QStringLiteral("horizontal_residual_tolerance_m"), -1},
          {QStringLiteral("vertical_residual_tolerance_m"), 0}},
         18,
         'S',
         0.0,
         0.0,
         "Calibración local",
         "WGS 84"},
        {"blank_texts_keep_defaults",
         {{QStringLiteral("name"), QStringLiteral("   ")},
          {QStringLiteral("datum_label"), QStringLiteral("")}},
         18,
         'S',
         0.1,
         0.1,
         "Calibración local",
         "WGS 84"},
        {"texts_trimmed",
         {{QStringLiteral("name"), QStringLiteral(" Obra ")},
          {QStringLiteral("datum_label"), QStringLiteral(" PSAD 56 ")}},
         18,
         'S',
         0.1,
         0.1,
         "Obra",
         "PSAD 56"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LocalSiteCalibration c = LocalSiteCalibration::fromJson(row.json);
        EXPECT_EQ(c.utmZone, row.zone);
        EXPECT_EQ(c.hemisphere, QLatin1Char(row.hemisphere));
        EXPECT_EQ(c.horizontalResidualToleranceM, row.horizontalTolerance);
        EXPECT_EQ(c.verticalResidualToleranceM, row.verticalTolerance);
        EXPECT_EQ(c.name.toStdString(), row.nameText);
        EXPECT_EQ(c.datumLabel.toStdString(), row.datumLabel);
    }
}

TEST(CalibrationJson, PairsArraySkipsNonObjects)
{
    const QJsonObject json{
        {QStringLiteral("pairs"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("A")}}, 42,
                    QJsonObject{{QStringLiteral("id"), QStringLiteral("B")}}}},
    };
    const LocalSiteCalibration c = LocalSiteCalibration::fromJson(json);
    ASSERT_EQ(c.pairs.size(), 2);
    EXPECT_EQ(c.pairs.at(0).id, QStringLiteral("A"));
    EXPECT_EQ(c.pairs.at(1).id, QStringLiteral("B"));
}

} // namespace
} // namespace Velmo
