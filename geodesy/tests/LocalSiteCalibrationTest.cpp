#include "geodesy/LocalSiteCalibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace Velmo
{
namespace
{

using Role = LocalCalibrationPointRole;
using VModel = LocalCalibrationVerticalModel;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kParamTol = 1e-12;
constexpr double kLengthTol = 1e-7; // m, on coordinates of some 10⁶ m

// The known transformation UTM -> local used to make synthetic pairs.
constexpr double kScale = 1.0002;
constexpr double kRotationDeg = 12.5;
const Vec3 kUtmCentre{500000.0, 8600000.0, 0.0};
const Vec3 kLocalCentre{1000.0, 2000.0, 0.0};

Vec3 knownLocal(double e, double n)
{
    const double th = kRotationDeg * std::numbers::pi / 180.0;
    const double de = e - kUtmCentre.x;
    const double dn = n - kUtmCentre.y;
    return {kLocalCentre.x + kScale * (std::cos(th) * de - std::sin(th) * dn),
            kLocalCentre.y + kScale * (std::sin(th) * de + std::cos(th) * dn), 0.0};
}

LocalCalibrationPointPair pair(const char* id, double e, double n, Role role = Role::Control,
                               Vec3 noise = {})
{
    LocalCalibrationPointPair p;
    p.id = QString::fromUtf8(id);
    p.utm = {e, n, 0.0};
    const Vec3 l = knownLocal(e, n);
    p.local = {l.x + noise.x, l.y + noise.y, 0.0};
    p.role = role;
    return p;
}

// Four controls on a square about the centre with a shear pattern of ±2 cm: the
// pattern sums to zero and is orthogonal to every similarity, so the least-squares
// fit is exactly the known transformation and each control keeps a residual of
// 0.02·√2 m. One check point off by (0.03, −0.04) m: a residual of 0.05 m.
LocalSiteCalibration squareWithCheck()
{
    const double d = 300.0;
    const double eps = 0.02;
    LocalSiteCalibration c;
    c.pairs = {
        pair("NE", kUtmCentre.x + d, kUtmCentre.y + d, Role::Control, {eps, -eps, 0}),
        pair("NW", kUtmCentre.x - d, kUtmCentre.y + d, Role::Control, {-eps, -eps, 0}),
        pair("SW", kUtmCentre.x - d, kUtmCentre.y - d, Role::Control, {-eps, eps, 0}),
        pair("SE", kUtmCentre.x + d, kUtmCentre.y - d, Role::Control, {eps, eps, 0}),
        pair("CHK", kUtmCentre.x + 150.0, kUtmCentre.y - 100.0, Role::Check, {0.03, -0.04, 0}),
    };
    return c;
}

TEST(LocalSiteCalibrationFit, RecoversKnownSimilarity)
{
    const LocalSiteCalibration c = squareWithCheck();
    const LocalSiteCalibrationResult r = c.solve();
    ASSERT_TRUE(r.valid) << r.error.toStdString();
    const double th = kRotationDeg * std::numbers::pi / 180.0;
    EXPECT_NEAR(r.a, kScale * std::cos(th), kParamTol);
    EXPECT_NEAR(r.b, kScale * std::sin(th), kParamTol);
    EXPECT_NEAR(r.scale, kScale, kParamTol);
    EXPECT_NEAR(r.inverseScale, 1.0 / kScale, kParamTol);
    EXPECT_NEAR(r.rotationDegrees, kRotationDeg, 1e-9);
    EXPECT_NEAR(r.azimuthDifferenceDegrees, -kRotationDeg, 1e-9);
    EXPECT_FALSE(r.scaleFixed);
    EXPECT_FALSE(r.rotationFixed);
    EXPECT_FALSE(r.parametersAssumed);
    // Four controls: origin at the centroids.
    EXPECT_NEAR(r.utmOriginE, kUtmCentre.x, 1e-9);
    EXPECT_NEAR(r.utmOriginN, kUtmCentre.y, 1e-9);
    EXPECT_NEAR(r.localOriginX, kLocalCentre.x, 1e-9);
    EXPECT_NEAR(r.localOriginY, kLocalCentre.y, 1e-9);
    EXPECT_EQ(r.horizontalControlCount, 4);
    EXPECT_EQ(r.horizontalCheckCount, 1);
    EXPECT_EQ(r.verticalControlCount, 0);

    ASSERT_EQ(r.residuals.size(), 5);
    const double shear = 0.02 * std::sqrt(2.0);
    EXPECT_NEAR(r.rmsHorizontalControl, shear, kLengthTol);
    EXPECT_NEAR(r.maxHorizontalControl, shear, kLengthTol);
    EXPECT_NEAR(r.rmsHorizontalCheck, 0.05, kLengthTol);
    EXPECT_NEAR(r.maxHorizontalCheck, 0.05, kLengthTol);
    const LocalCalibrationResidual& ne = r.residuals.at(0);
    EXPECT_EQ(ne.id, QStringLiteral("NE"));
    EXPECT_NEAR(ne.dx, 0.02, kLengthTol);
    EXPECT_NEAR(ne.dy, -0.02, kLengthTol);
    const LocalCalibrationResidual& check = r.residuals.at(4);
    EXPECT_EQ(check.role, Role::Check);
    EXPECT_TRUE(check.horizontalUsed);
    EXPECT_FALSE(check.verticalUsed);
    EXPECT_NEAR(check.dx, 0.03, kLengthTol);
    EXPECT_NEAR(check.dy, -0.04, kLengthTol);
    EXPECT_NEAR(check.horizontalError, 0.05, kLengthTol);
    // Four controls, a check, unit-like scale and residuals under 0.1 m: nothing to say.
    EXPECT_EQ(r.warnings, QString());

    // toUtm undoes toLocal.
    const Vec3 p{500123.456, 8599876.543, 41.5};
    const Vec3 back = r.toUtm(r.toLocal(p, true), true);
    EXPECT_NEAR(back.x, p.x, 1e-8);
    EXPECT_NEAR(back.y, p.y, 1e-8);
    EXPECT_NEAR(back.z, p.z, 1e-12);
}

TEST(LocalSiteCalibrationFit, ResidualAlarms)
{
    struct Row {
        const char* name;
        double tolerance;
        const char* warnings;
    } rows[] = {
        {"alarm_below_check_residual", 0.04,
         "El residual horizontal máximo (0.0500 m) supera la alarma configurada (0.0400 m)."},
        {"zero_tolerance_is_off", 0.0, ""},
        {"tolerance_above_residuals", 0.0501, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LocalSiteCalibration c = squareWithCheck();
        c.horizontalResidualToleranceM = row.tolerance;
        EXPECT_EQ(c.solve().warnings.toStdString(), row.warnings);
    }

    // A residual exactly equal to the tolerance raises nothing: one control gives a
    // pure translation, and a check 0.25 m off in X is exactly 0.25 m off.
    LocalSiteCalibration exact;
    LocalCalibrationPointPair a;
    a.id = QStringLiteral("A");
    a.utm = {500000.0, 8600000.0, 0.0};
    a.local = {1000.0, 2000.0, 0.0};
    LocalCalibrationPointPair b = a;
    b.id = QStringLiteral("B");
    b.utm = {500010.0, 8600020.0, 0.0};
    b.local = {1010.25, 2020.0, 0.0};
    b.role = Role::Check;
    exact.pairs = {a, b};
    exact.horizontalResidualToleranceM = 0.25;
    const LocalSiteCalibrationResult r = exact.solve();
    EXPECT_EQ(r.maxHorizontalCheck, 0.25);
    EXPECT_FALSE(r.warnings.contains(QStringLiteral("alarma")));
    exact.horizontalResidualToleranceM = 0.2499;
    EXPECT_TRUE(exact.solve().warnings.endsWith(
        QStringLiteral("El residual horizontal máximo (0.2500 m) supera la alarma configurada "
                       "(0.2499 m).")));
}

const QString kOneControl = QStringLiteral(
    "El ajuste horizontal usa un solo control: solo define traslación; no tiene comprobación de "
    "escala ni orientación.");
const QString kTwoControls = QStringLiteral(
    "El ajuste horizontal usa solo dos controles: no existe redundancia para detectar errores.");
const QString kThreeControls = QStringLiteral(
    "El ajuste horizontal tiene redundancia limitada; distribuya controles y comprobaciones "
    "alrededor del área.");
const QString kNoChecks = QStringLiteral(
    "No hay puntos independientes de comprobación; los residuales de control no validan por sí "
    "solos la exactitud externa.");
const QString kInverseScale = QStringLiteral(
    "La inversa empírica Local→UTM se aleja más de 0,5 % de la unidad. Verifique unidades, "
    "correspondencias y que ambos sistemas estén en metros.");

QString lines(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(QLatin1Char('\n'));
}

TEST(LocalSiteCalibrationFit, ControlCountsAndFixedParameters)
{
    const double th = kRotationDeg * std::numbers::pi / 180.0;
    struct Row {
        const char* name;
        LocalSiteCalibration calibration;
        double a, b;
        bool scaleFixed, rotationFixed, assumed;
        Vec3 utmOrigin; // expected origin
        QString warnings;
    };
    auto make = [](QList<LocalCalibrationPointPair> pairs) {
        LocalSiteCalibration c;
        c.pairs = pairs;
        return c;
    };
    LocalSiteCalibration scaleFixed =
        make({pair("A", 500000, 8600000), pair("B", 500400, 8600300), pair("C", 499800, 8600500)});
    scaleFixed.fixHorizontalScale = true;
    scaleFixed.fixedHorizontalScale = 1.0;
    LocalSiteCalibration rotationFixed = scaleFixed;
    rotationFixed.fixHorizontalScale = false;
    rotationFixed.fixHorizontalRotation = true;
    rotationFixed.fixedHorizontalRotationDegrees = kRotationDeg;
    LocalSiteCalibration bothFixedSamePlace =
        make({pair("A", 500000, 8600000), pair("B", 500000, 8600000)});
    bothFixedSamePlace.fixHorizontalScale = true;
    bothFixedSamePlace.fixedHorizontalScale = 2.0;
    bothFixedSamePlace.fixHorizontalRotation = true;
    bothFixedSamePlace.fixedHorizontalRotationDegrees = 90.0;
    LocalSiteCalibration oneFixedRotation = make({pair("A", 500000, 8600000)});
    oneFixedRotation.fixHorizontalRotation = true;
    oneFixedRotation.fixedHorizontalRotationDegrees = 30.0;
    LocalSiteCalibration oneFixedScale = make({pair("A", 500000, 8600000)});
    oneFixedScale.fixHorizontalScale = true;
    oneFixedScale.fixedHorizontalScale = 0.9996;
    LocalSiteCalibration oneBothFixed = oneFixedRotation;
    oneBothFixed.fixHorizontalScale = true;
    oneBothFixed.fixedHorizontalScale = 2.0;
    const double cos30 = std::sqrt(3.0) / 2.0;

    const Row rows[] = {
        {"one_control_translation_only",
         make({pair("A", 500100, 8600200)}),
         1.0,
         0.0,
         true,
         true,
         true,
         {500100, 8600200, 0},
         lines({kOneControl, kNoChecks})},
        {"one_control_fixed_rotation",
         oneFixedRotation,
         cos30,
         0.5,
         true,
         true,
         true,
         {500000, 8600000, 0},
         lines({kOneControl, kNoChecks})},
        {"one_control_fixed_scale",
         oneFixedScale,
         0.9996,
         0.0,
         true,
         true,
         true,
         {500000, 8600000, 0},
         lines({kOneControl, kNoChecks})},
        {"one_control_both_fixed",
         oneBothFixed,
         2.0 * cos30,
         1.0,
         true,
         true,
         false,
         {500000, 8600000, 0},
         lines({kOneControl, kNoChecks, kInverseScale})},
        {"two_controls_free",
         make({pair("A", 500000, 8600000), pair("B", 500400, 8600300)}),
         kScale * std::cos(th),
         kScale * std::sin(th),
         false,
         false,
         false,
         {500000, 8600000, 0},
         lines({kTwoControls, kNoChecks})},
        {"three_controls_origin_at_centroid",
         make({pair("A", 500000, 8600000), pair("B", 500400, 8600300), pair("C", 499800, 8600600),
               pair("K", 500100, 8600100, Role::Check)}),
         kScale * std::cos(th),
         kScale * std::sin(th),
         false,
         false,
         false,
         {1500200.0 / 3.0, 8600300, 0},
         kThreeControls},
        {"scale_fixed_rotation_fitted",
         scaleFixed,
         std::cos(th),
         std::sin(th),
         true,
         false,
         false,
         {1500200.0 / 3.0, 25800800.0 / 3.0, 0},
         lines({kThreeControls, kNoChecks})},
        {"rotation_fixed_scale_fitted",
         rotationFixed,
         kScale * std::cos(th),
         kScale * std::sin(th),
         false,
         true,
         false,
         {1500200.0 / 3.0, 25800800.0 / 3.0, 0},
         lines({kThreeControls, kNoChecks})},
        {"both_fixed_needs_no_spread",
         bothFixedSamePlace,
         0.0,
         2.0,
         true,
         true,
         false,
         {500000, 8600000, 0},
         lines({kTwoControls, kNoChecks, kInverseScale})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LocalSiteCalibrationResult r = row.calibration.solve();
        ASSERT_TRUE(r.valid) << r.error.toStdString();
        EXPECT_NEAR(r.a, row.a, 1e-9);
        EXPECT_NEAR(r.b, row.b, 1e-9);
        EXPECT_EQ(r.scaleFixed, row.scaleFixed);
        EXPECT_EQ(r.rotationFixed, row.rotationFixed);
        EXPECT_EQ(r.parametersAssumed, row.assumed);
        EXPECT_NEAR(r.utmOriginE, row.utmOrigin.x, 1e-6);
        EXPECT_NEAR(r.utmOriginN, row.utmOrigin.y, 1e-6);
        EXPECT_EQ(r.warnings.toStdString(), row.warnings.toStdString());
    }
}

TEST(LocalSiteCalibrationFit, TwoControlsPassExactlyThroughBoth)
{
    LocalSiteCalibration c;
    LocalCalibrationPointPair a;
    a.id = QStringLiteral("A");
    a.utm = {276543.21, 8665432.10, 0.0};
    a.local = {5000.0, 10000.0, 0.0};
    LocalCalibrationPointPair b = a;
    b.id = QStringLiteral("B");
    b.utm = {276843.21, 8665832.10, 0.0}; // 500 m away
    b.local = {5100.0, 10480.0, 0.0};
    c.pairs = {a, b};
    const LocalSiteCalibrationResult r = c.solve();
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.utmOriginE, a.utm.x);
    EXPECT_EQ(r.localOriginX, a.local.x);
    // Hand computation: dU = (300, 400), dL = (100, 480); S = 250000,
    // P = 100·300 + 480·400 = 222000, Q = 480·300 − 100·400 = 104000.
    EXPECT_NEAR(r.a, 0.888, 1e-12);
    EXPECT_NEAR(r.b, 0.416, 1e-12);
    for (const LocalCalibrationResidual& row : r.residuals) {
        SCOPED_TRACE(row.id.toStdString());
        EXPECT_NEAR(row.horizontalError, 0.0, 1e-8);
    }
}

TEST(LocalSiteCalibrationFit, Failures)
{
    // Control and check counts a failed fit reports: those of the classification
    // when it completed, none when a non-finite pair interrupted it.
    struct Counts {
        int horizontalControls = 0, horizontalChecks = 0;
        int verticalControls = 0, verticalChecks = 0;
    };
    struct Row {
        const char* name;
        LocalSiteCalibration calibration;
        const char* error;
        Counts counts;
    };
    auto make = [](QList<LocalCalibrationPointPair> pairs) {
        LocalSiteCalibration c;
        c.pairs = pairs;
        return c;
    };
    auto withHeights = [](LocalCalibrationPointPair p,
                          std::optional<Role> verticalRole = std::nullopt) {
        p.hasHeight = true;
        p.utm.z = 100.0;
        p.local.z = 12.5;
        p.verticalRole = verticalRole;
        return p;
    };
    LocalCalibrationPointPair nanHeight = pair("Z-7", 500100, 8600100);
    nanHeight.local.z = kNan;
    nanHeight.hasHeight = true;
    LocalCalibrationPointPair unnamed = pair("  ", 500100, 8600100);
    unnamed.utm.x = kNan;
    LocalSiteCalibration badScale = make({pair("A", 500000, 8600000), pair("B", 500300, 8600400)});
    badScale.fixHorizontalScale = true;
    badScale.fixedHorizontalScale = 0.0;
    LocalSiteCalibration badRotation = badScale;
    badRotation.fixHorizontalScale = false;
    badRotation.fixHorizontalRotation = true;
    badRotation.fixedHorizontalRotationDegrees = kNan;
    // All local points at one place: no direction to rotate to, a zero scale to fit.
    LocalCalibrationPointPair p1 = pair("A", 500000, 8600000);
    LocalCalibrationPointPair p2 = pair("B", 500300, 8600400);
    p2.local = p1.local;
    LocalSiteCalibration collapsedFixedScale = make({p1, p2});
    collapsedFixedScale.fixHorizontalScale = true;
    // A horizontal check that is a vertical control.
    LocalSiteCalibration collapsedFree =
        make({p1, p2, withHeights(pair("C", 500100, 8600100, Role::Check), Role::Control)});
    // A mirrored local grid read with a fixed zero rotation gives a negative scale.
    LocalCalibrationPointPair m1 = p1;
    LocalCalibrationPointPair m2 = p2;
    m2.local = {p1.local.x - 300.0, p1.local.y - 400.0, 0.0};
    LocalSiteCalibration mirrored = make({m1, m2});
    mirrored.fixHorizontalRotation = true;

    const Row rows[] = {
        {"no_pairs",
         LocalSiteCalibration{},
         "Se requiere al menos un par usado como control horizontal.",
         {}},
        {"checks_only",
         make({pair("A", 500000, 8600000, Role::Check),
               withHeights(pair("B", 500100, 8600000, Role::Check))}),
         "Se requiere al menos un par usado como control horizontal.",
         {0, 2, 0, 1}},
        {"non_finite_height_with_heights",
         make({withHeights(pair("A", 500000, 8600000)), pair("K", 500050, 8600000, Role::Check),
               nanHeight}),
         "El par Z-7 contiene coordenadas no numéricas o no finitas.",
         {}},
        {"non_finite_unnamed",
         make({pair("A", 500000, 8600000), unnamed}),
         "El par sin nombre contiene coordenadas no numéricas o no finitas.",
         {}},
        // A and C have heights and count vertically as well; B has none and counts
        // only horizontally.
        {"controls_at_same_utm_position",
         make({withHeights(pair("A", 500000, 8600000)), pair("B", 500000, 8600000),
               withHeights(pair("C", 500100, 8600100, Role::Check))}),
         "Los controles UTM no tienen separación suficiente para definir escala o rotación.",
         {2, 1, 1, 1}},
        {"fixed_scale_zero",
         badScale,
         "La escala horizontal fijada debe ser positiva y finita.",
         {2, 0, 0, 0}},
        {"fixed_rotation_nan",
         badRotation,
         "La rotación horizontal fijada no es válida.",
         {2, 0, 0, 0}},
        {"fixed_scale_without_direction",
         collapsedFixedScale,
         "La geometría no permite determinar la rotación con la escala fijada.",
         {2, 0, 0, 0}},
        {"fixed_rotation_negative_scale",
         mirrored,
         "La geometría no permite determinar una escala positiva con la rotación fijada.",
         {2, 0, 0, 0}},
        {"fitted_scale_zero",
         collapsedFree,
         "El factor de escala ajustado no es válido.",
         {2, 1, 1, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LocalSiteCalibrationResult r = row.calibration.solve();
        EXPECT_FALSE(r.valid);
        EXPECT_EQ(r.error.toStdString(), row.error);
        EXPECT_EQ(r.horizontalControlCount, row.counts.horizontalControls);
        EXPECT_EQ(r.horizontalCheckCount, row.counts.horizontalChecks);
        EXPECT_EQ(r.verticalControlCount, row.counts.verticalControls);
        EXPECT_EQ(r.verticalCheckCount, row.counts.verticalChecks);
        EXPECT_TRUE(r.warnings.isEmpty());
        EXPECT_TRUE(r.residuals.isEmpty());
        const Vec3 zero{};
        EXPECT_EQ(r.toLocal({500000, 8600000, 5}, true), zero);
        EXPECT_EQ(r.toUtm({1000, 2000, 5}, true), zero);
    }
}

TEST(LocalSiteCalibrationFit, ExcludedAndHeightlessPairs)
{
    LocalSiteCalibration c = squareWithCheck();
    // Excluded in both components: any values, even non-finite, are ignored.
    LocalCalibrationPointPair junk = pair("X", kNan, kNan, Role::Excluded);
    junk.verticalRole = Role::Excluded;
    // A non-finite local height is fine while the pair has no heights.
    LocalCalibrationPointPair noHeight = pair("H", 500050, 8600050, Role::Check);
    noHeight.local.z = kNan;
    c.pairs.insert(2, junk);
    c.pairs.append(noHeight);
    const LocalSiteCalibrationResult r = c.solve();
    ASSERT_TRUE(r.valid) << r.error.toStdString();
    EXPECT_EQ(r.horizontalControlCount, 4);
    EXPECT_EQ(r.horizontalCheckCount, 2);
    ASSERT_EQ(r.residuals.size(), 6);
    for (const LocalCalibrationResidual& row : r.residuals)
        EXPECT_NE(row.id, QStringLiteral("X"));
}

TEST(LocalSiteCalibrationFit, FeetAgainstMetres)
{
    // Local coordinates in international feet: local = UTM offset / 0.3048.
    LocalSiteCalibration c;
    const double ft = 0.3048;
    const Vec3 utm[] = {
        {500000, 8600000, 0}, {500300, 8600000, 0}, {500000, 8600400, 0}, {500300, 8600400, 0}};
    for (int i = 0; i < 4; ++i) {
        LocalCalibrationPointPair p;
        p.id = QStringLiteral("F%1").arg(i);
        p.utm = utm[i];
        p.local = {(utm[i].x - 500000) / ft, (utm[i].y - 8600000) / ft, 0};
        c.pairs.append(p);
    }
    const LocalSiteCalibrationResult r = c.solve();
    ASSERT_TRUE(r.valid);
    EXPECT_NEAR(r.inverseScale, ft, 1e-12);
    EXPECT_EQ(r.warnings, lines({kNoChecks, kInverseScale}));
}

// Pairs with heights on a known vertical relation d = local − UTM height.
LocalCalibrationPointPair heightPair(const char* id, double e, double n, double d,
                                     Role vertical = Role::Control)
{
    LocalCalibrationPointPair p = pair(id, e, n);
    p.hasHeight = true;
    p.utm.z = 100.0 + (e - 500000.0) * 0.0001; // any ellipsoidal heights
    p.local.z = p.utm.z + d;
    p.verticalRole = vertical;
    return p;
}

TEST(LocalSiteCalibrationFit, VerticalModels)
{
    const QString kThreeVertical = QStringLiteral(
        "El plano vertical usa exactamente tres controles y no tiene redundancia; use cuatro o "
        "más para comprobarlo.");
    const QString kOneDirection = QStringLiteral(
        "El plano vertical solo observa pendiente en una dirección (dos puntos o controles "
        "alineados); no extrapole fuera de esa línea.");
    const QString kSingleHeight = QStringLiteral(
        "Con una sola cota el plano vertical se reduce a un desplazamiento constante.");
    const QString kNoVertical = QStringLiteral(
        "No se ajustó la componente vertical porque ningún control contiene ambas cotas.");

    // d = 1.5 + 0.001·(E − 500000) − 0.002·(N − 8600000): a plane through the first
    // control (500000, 8600000) with offset 1.5 there.
    auto planeD = [](double e, double n) {
        return 1.5 + 0.001 * (e - 500000) - 0.002 * (n - 8600000);
    };
    auto planePair = [&](const char* id, double e, double n) {
        return heightPair(id, e, n, planeD(e, n));
    };
    auto settings = [](VModel model, QList<LocalCalibrationPointPair> pairs) {
        LocalSiteCalibration c;
        c.verticalModel = model;
        c.verticalResidualToleranceM = 0.0; // alarms are tested on their own
        c.pairs = pairs;
        // A horizontal check keeps the missing-check warning out of the way.
        LocalCalibrationPointPair check = pair("K", 500010, 8600020, Role::Check);
        check.verticalRole = Role::Excluded;
        c.pairs.append(check);
        return c;
    };
    // A horizontal control without heights and without vertical use.
    auto flat = [](const char* id, double e, double n) {
        LocalCalibrationPointPair p = pair(id, e, n);
        p.verticalRole = Role::Excluded;
        return p;
    };
    LocalCalibrationPointPair noHeightControl = pair("NZ", 500200, 8600100);

    struct Row {
        const char* name;
        LocalSiteCalibration calibration;
        bool applied;
        VModel appliedModel;
        double offset, slopeE, slopeN;
        QString verticalWarnings; // the warnings after the horizontal ones
    } rows[] = {
        {"automatic_two_controls_is_offset",
         settings(VModel::Automatic,
                  {heightPair("A", 500000, 8600000, 1.0), heightPair("B", 500300, 8600400, 2.0),
                   flat("C", 499900, 8600500)}),
         true, VModel::Offset, 1.5, 0.0, 0.0, QString()},
        {"automatic_three_controls_is_plane",
         settings(VModel::Automatic,
                  {planePair("A", 500000, 8600000), planePair("B", 500300, 8600100),
                   planePair("C", 500100, 8600400)}),
         true, VModel::InclinedPlane, 1.5, 0.001, -0.002, kThreeVertical},
        {"plane_four_controls",
         settings(VModel::InclinedPlane,
                  {planePair("A", 500000, 8600000), planePair("B", 500300, 8600100),
                   planePair("C", 500100, 8600400), planePair("D", 499800, 8600300)}),
         true, VModel::InclinedPlane, 1.5, 0.001, -0.002, QString()},
        {"collinear_controls_one_direction",
         settings(VModel::Automatic,
                  {heightPair("A", 500000, 8600000, 1.0), heightPair("B", 500100, 8600000, 2.0),
                   heightPair("C", 500300, 8600000, 4.0)}),
         true, VModel::InclinedPlane, 1.0, 0.01, 0.0, kOneDirection},
        // Along the line (0.6, 0.8) over 500 m the difference grows by 1 m.
        {"two_controls_plane_along_their_line",
         settings(VModel::InclinedPlane,
                  {heightPair("A", 500000, 8600000, 1.0), heightPair("B", 500300, 8600400, 2.0)}),
         true, VModel::InclinedPlane, 1.0, 0.0012, 0.0016, kOneDirection},
        {"plane_single_control_is_offset",
         settings(VModel::InclinedPlane,
                  {heightPair("A", 500000, 8600000, 0.75), flat("B", 500300, 8600400)}),
         true, VModel::Offset, 0.75, 0.0, 0.0, kSingleHeight},
        {"plane_controls_at_one_place_fall_back",
         settings(VModel::InclinedPlane,
                  {heightPair("A", 500000, 8600000, 1.0), heightPair("B", 500000, 8600000, 2.0),
                   flat("C", 500300, 8600400)}),
         true, VModel::Offset, 1.5, 0.0, 0.0,
         QStringLiteral("Las posiciones verticales no permiten determinar pendiente; se aplicó "
                        "solo el desplazamiento medio.")},
        {"no_heights_at_all",
         settings(VModel::Offset, {pair("A", 500000, 8600000), pair("B", 500300, 8600400)}), false,
         VModel::Offset, 0.0, 0.0, 0.0,
         kNoVertical + QLatin1Char('\n') +
             QStringLiteral("2 punto(s) con uso vertical activo no tenían ambas cotas y no "
                            "intervinieron en Z.")},
        {"heightless_control_counted",
         settings(VModel::Offset, {heightPair("A", 500000, 8600000, 1.0),
                                   heightPair("B", 500300, 8600400, 2.0), noHeightControl}),
         true, VModel::Offset, 1.5, 0.0, 0.0,
         QStringLiteral("1 punto(s) con uso vertical activo no tenían ambas cotas y no "
                        "intervinieron en Z.")},
        {"none_requested",
         settings(VModel::None,
                  {heightPair("A", 500000, 8600000, 1.0), heightPair("B", 500300, 8600400, 2.0)}),
         false, VModel::None, 0.0, 0.0, 0.0, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LocalSiteCalibrationResult r = row.calibration.solve();
        ASSERT_TRUE(r.valid) << r.error.toStdString();
        EXPECT_EQ(r.requestedVerticalModel, row.calibration.verticalModel);
        EXPECT_EQ(r.verticalApplied, row.applied);
        EXPECT_EQ(r.appliedVerticalModel, row.appliedModel);
        EXPECT_NEAR(r.verticalOffset, row.offset, 1e-9);
        EXPECT_NEAR(r.verticalSlopeE, row.slopeE, 1e-12);
        EXPECT_NEAR(r.verticalSlopeN, row.slopeN, 1e-12);
        if (r.verticalApplied) {
            EXPECT_EQ(r.verticalOriginE, 500000.0); // the first vertical control
            EXPECT_EQ(r.verticalOriginN, 8600000.0);
        }
        // Only the horizontal two-control warning may precede the vertical ones.
        QString vertical = r.warnings;
        vertical.remove(kTwoControls + QLatin1Char('\n'));
        vertical.remove(kTwoControls);
        vertical.remove(kThreeControls + QLatin1Char('\n'));
        vertical.remove(kThreeControls);
        EXPECT_EQ(vertical.toStdString(), row.verticalWarnings.toStdString());

        // Heights convert both ways.
        const Vec3 p{500150.0, 8600250.0, 87.25};
        const Vec3 back = r.toUtm(r.toLocal(p, true), true);
        EXPECT_NEAR(back.z, p.z, 1e-9);
        EXPECT_NEAR(back.x, p.x, 1e-8);
        if (!r.verticalApplied) {
            EXPECT_EQ(r.toLocal(p, true).z, p.z);
        }
        EXPECT_EQ(r.toLocal(p, false).z, p.z);
    }
}

TEST(LocalSiteCalibrationFit, VerticalResidualsAndAlarm)
{
    // Offset model from two controls whose differences are 1.0 and 1.2: offset 1.1 and
    // vertical residuals of ∓0.1; a vertical check with difference 1.25 is 0.15 off.
    LocalSiteCalibration c;
    c.verticalModel = VModel::Offset;
    c.verticalResidualToleranceM = 0.12;
    c.pairs = {heightPair("A", 500000, 8600000, 1.0), heightPair("B", 500300, 8600400, 1.2),
               heightPair("C", 500100, 8600100, 1.25, Role::Check)};
    c.pairs[2].role = Role::Excluded; // vertical check only
    const LocalSiteCalibrationResult r = c.solve();
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.verticalControlCount, 2);
    EXPECT_EQ(r.verticalCheckCount, 1);
    ASSERT_EQ(r.residuals.size(), 3);
    EXPECT_NEAR(r.residuals[0].dz, -0.1, 1e-9);
    EXPECT_NEAR(r.residuals[1].dz, 0.1, 1e-9);
    const LocalCalibrationResidual& check = r.residuals[2];
    EXPECT_FALSE(check.horizontalUsed);
    EXPECT_TRUE(check.verticalUsed);
    EXPECT_EQ(check.horizontalError, 0.0);
    EXPECT_NEAR(check.dz, 0.15, 1e-9);
    EXPECT_NEAR(r.rmsVerticalControl, 0.1, 1e-9);
    EXPECT_NEAR(r.maxVerticalCheck, 0.15, 1e-9);
    EXPECT_TRUE(r.warnings.endsWith(QStringLiteral(
        "El residual vertical máximo (0.1500 m) supera la alarma configurada (0.1200 m).")))
        << r.warnings.toStdString();
}

} // namespace
} // namespace Velmo
