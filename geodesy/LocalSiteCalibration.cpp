#include "geodesy/LocalSiteCalibration.h"

#include <QStringList>

#include <cfloat>
#include <cmath>
#include <numbers>

namespace Velmo
{

namespace
{

using Role = LocalCalibrationPointRole;
using VModel = LocalCalibrationVerticalModel;

// Below this S (sum of squared UTM offsets, m²) the controls do not define a direction.
constexpr double kMinSpread = 1e-18;

LocalSiteCalibrationResult failure(const LocalSiteCalibration& calibration, const QString& error)
{
    LocalSiteCalibrationResult r;
    r.requestedVerticalModel = calibration.verticalModel;
    r.appliedVerticalModel = calibration.verticalModel;
    r.error = error;
    return r;
}

// A fit that fails once the pairs are classified still reports how many controls and
// checks it found: the dialog shows them next to the error, and "0 controles" would
// point the user to the wrong cause (for example when the controls merely coincide).
LocalSiteCalibrationResult failureAfterClassification(const LocalSiteCalibration& calibration,
                                                      const LocalSiteCalibrationResult& classified,
                                                      const QString& error)
{
    LocalSiteCalibrationResult r = failure(calibration, error);
    r.horizontalControlCount = classified.horizontalControlCount;
    r.horizontalCheckCount = classified.horizontalCheckCount;
    r.verticalControlCount = classified.verticalControlCount;
    r.verticalCheckCount = classified.verticalCheckCount;
    return r;
}

struct Stat {
    double sumSquares = 0.0;
    double maximum = 0.0;
    int count = 0;

    void add(double value)
    {
        sumSquares += value * value;
        maximum = std::max(maximum, std::abs(value));
        ++count;
    }
    double rms() const { return count > 0 ? std::sqrt(sumSquares / count) : 0.0; }
};

// Fits the vertical model on the vertical controls; adds its warnings.
void fitVertical(const QList<const LocalCalibrationPointPair*>& controls, VModel requested,
                 LocalSiteCalibrationResult& r, QStringList& warnings)
{
    if (controls.isEmpty()) {
        warnings << QStringLiteral(
            "No se ajustó la componente vertical porque ningún control contiene ambas cotas.");
        return;
    }
    VModel model = requested;
    if (model == VModel::Automatic)
        model = controls.size() >= 3 ? VModel::InclinedPlane : VModel::Offset;
    r.appliedVerticalModel = model;

    const double count = static_cast<double>(controls.size());
    double cE = 0.0, cN = 0.0, meanD = 0.0;
    for (const LocalCalibrationPointPair* p : controls) {
        cE += p->utm.x;
        cN += p->utm.y;
        meanD += p->local.z - p->utm.z;
    }
    cE /= count;
    cN /= count;
    meanD /= count;

    const double e1 = controls.front()->utm.x;
    const double n1 = controls.front()->utm.y;
    auto applyOffset = [&](double offset) {
        r.appliedVerticalModel = VModel::Offset;
        r.verticalOriginE = e1;
        r.verticalOriginN = n1;
        r.verticalOffset = offset;
        r.verticalSlopeE = 0.0;
        r.verticalSlopeN = 0.0;
        r.verticalApplied = true;
    };

    if (model != VModel::InclinedPlane) {
        applyOffset(meanD);
        return;
    }
    if (controls.size() == 1) {
        applyOffset(meanD);
        warnings << QStringLiteral(
            "Con una sola cota el plano vertical se reduce a un desplazamiento constante.");
        return;
    }

    double suu = 0.0, svv = 0.0, suv = 0.0, suw = 0.0, svw = 0.0;
    for (const LocalCalibrationPointPair* p : controls) {
        const double u = p->utm.x - cE;
        const double v = p->utm.y - cN;
        const double w = (p->local.z - p->utm.z) - meanD;
        suu += u * u;
        svv += v * v;
        suv += u * v;
        suw += u * w;
        svw += v * w;
    }
    const double t = suu + svv;
    const double root = std::sqrt((suu - svv) * (suu - svv) + 4.0 * suv * suv);
    const double lambdaMax = (t + root) / 2.0;
    const double lambdaMin = (t - root) / 2.0;
    const double tau = std::max(1e-14 * lambdaMax, 1e-18);

    bool planeFound = false;
    bool fullPlane = false;
    double slopeE = 0.0, slopeN = 0.0;
    const bool spread =
        std::isfinite(t) && t > 1e-18 && std::isfinite(lambdaMax) && lambdaMax > tau;
    if (spread && lambdaMin > tau) {
        const double det = suu * svv - suv * suv;
        if (std::isfinite(det) && std::abs(det) > tau * tau) {
            slopeE = (svv * suw - suv * svw) / det;
            slopeN = (suu * svw - suv * suw) / det;
            planeFound = fullPlane = std::isfinite(slopeE) && std::isfinite(slopeN);
        }
    } else if (spread) {
        // The controls only span one direction: the eigenvector of the larger
        // eigenvalue carries the slope, the perpendicular direction gets none.
        double nx = suv, ny = lambdaMax - suu;
        if (std::hypot(nx, ny) <= DBL_EPSILON) {
            nx = lambdaMax - svv;
            ny = suv;
        }
        const double length = std::hypot(nx, ny);
        if (std::isfinite(length) && length > DBL_EPSILON) {
            nx /= length;
            ny /= length;
            const double k = (nx * suw + ny * svw) / lambdaMax;
            slopeE = k * nx;
            slopeN = k * ny;
            planeFound = std::isfinite(slopeE) && std::isfinite(slopeN);
        }
    }

    if (!planeFound) {
        applyOffset(meanD);
        warnings << QStringLiteral("Las posiciones verticales no permiten determinar pendiente; se "
                                   "aplicó solo el desplazamiento medio.");
        return;
    }
    r.appliedVerticalModel = VModel::InclinedPlane;
    r.verticalOriginE = e1;
    r.verticalOriginN = n1;
    r.verticalSlopeE = slopeE;
    r.verticalSlopeN = slopeN;
    r.verticalOffset = meanD + slopeE * (e1 - cE) + slopeN * (n1 - cN);
    r.verticalApplied = true;
    if (!fullPlane) {
        warnings << QStringLiteral(
            "El plano vertical solo observa pendiente en una dirección (dos "
            "puntos o controles alineados); no extrapole fuera de esa línea.");
    } else if (controls.size() == 3) {
        warnings << QStringLiteral("El plano vertical usa exactamente tres controles y no tiene "
                                   "redundancia; use cuatro o más para comprobarlo.");
    }
}

} // namespace

LocalSiteCalibrationResult LocalSiteCalibration::solve() const
{
    LocalSiteCalibrationResult r;
    r.requestedVerticalModel = verticalModel;
    r.appliedVerticalModel = verticalModel;

    // 1. Classification.
    QList<const LocalCalibrationPointPair*> hControls;
    QList<const LocalCalibrationPointPair*> vControls;
    int lackingHeights = 0;
    for (const LocalCalibrationPointPair& p : pairs) {
        const Role hUse = p.role;
        const Role vUse = p.effectiveVerticalRole();
        if (hUse == Role::Excluded && vUse == Role::Excluded)
            continue;
        const bool finite = std::isfinite(p.utm.x) && std::isfinite(p.utm.y) &&
                            std::isfinite(p.local.x) && std::isfinite(p.local.y) &&
                            (!p.hasHeight || (std::isfinite(p.utm.z) && std::isfinite(p.local.z)));
        if (!finite) {
            // The classification is interrupted, so its partial counts are not reported.
            const QString name = p.id.trimmed().isEmpty() ? QStringLiteral("sin nombre") : p.id;
            return failure(
                *this, QStringLiteral("El par %1 contiene coordenadas no numéricas o no finitas.")
                           .arg(name));
        }
        if (hUse == Role::Control)
            hControls.append(&p);
        else if (hUse == Role::Check)
            ++r.horizontalCheckCount;
        if (vUse != Role::Excluded) {
            if (!p.hasHeight)
                ++lackingHeights;
            else if (vUse == Role::Control)
                vControls.append(&p);
            else if (vUse == Role::Check)
                ++r.verticalCheckCount;
        }
    }
    r.horizontalControlCount = static_cast<int>(hControls.size());
    r.verticalControlCount = static_cast<int>(vControls.size());

    // 2.
    if (hControls.isEmpty())
        return failureAfterClassification(
            *this, r, QStringLiteral("Se requiere al menos un par usado como control horizontal."));

    // 3. Origin: the first control for one or two, else the centroids.
    double u0e = hControls.front()->utm.x, u0n = hControls.front()->utm.y;
    double l0x = hControls.front()->local.x, l0y = hControls.front()->local.y;
    if (hControls.size() >= 3) {
        u0e = u0n = l0x = l0y = 0.0;
        for (const LocalCalibrationPointPair* p : hControls) {
            u0e += p->utm.x;
            u0n += p->utm.y;
            l0x += p->local.x;
            l0y += p->local.y;
        }
        const double count = static_cast<double>(hControls.size());
        u0e /= count;
        u0n /= count;
        l0x /= count;
        l0y /= count;
    }

    // 4. Normal-equation sums.
    double s = 0.0, pSum = 0.0, qSum = 0.0;
    for (const LocalCalibrationPointPair* p : hControls) {
        const double due = p->utm.x - u0e;
        const double dun = p->utm.y - u0n;
        const double dlx = p->local.x - l0x;
        const double dly = p->local.y - l0y;
        s += due * due + dun * dun;
        pSum += dlx * due + dly * dun;
        qSum += dly * due - dlx * dun;
    }

    // 5. Fixed parameters.
    const double fixedScale = fixedHorizontalScale;
    if (fixHorizontalScale && !(std::isfinite(fixedScale) && fixedScale > DBL_EPSILON))
        return failureAfterClassification(
            *this, r, QStringLiteral("La escala horizontal fijada debe ser positiva y finita."));
    if (fixHorizontalRotation && !std::isfinite(fixedHorizontalRotationDegrees))
        return failureAfterClassification(
            *this, r, QStringLiteral("La rotación horizontal fijada no es válida."));
    const double theta = fixedHorizontalRotationDegrees * std::numbers::pi / 180.0;

    // 6. Parameters.
    double a = 1.0, b = 0.0;
    if (hControls.size() == 1) {
        r.scaleFixed = true;
        r.rotationFixed = true;
        if (fixHorizontalRotation && fixHorizontalScale) {
            a = fixedScale * std::cos(theta);
            b = fixedScale * std::sin(theta);
        } else if (fixHorizontalRotation) {
            a = std::cos(theta);
            b = std::sin(theta);
            r.parametersAssumed = true;
        } else {
            a = fixHorizontalScale ? fixedScale : 1.0;
            b = 0.0;
            r.parametersAssumed = true;
        }
    } else if (fixHorizontalScale && fixHorizontalRotation) {
        a = fixedScale * std::cos(theta);
        b = fixedScale * std::sin(theta);
        r.scaleFixed = true;
        r.rotationFixed = true;
    } else {
        if (!(std::isfinite(s) && s > kMinSpread)) {
            return failureAfterClassification(
                *this, r,
                QStringLiteral("Los controles UTM no tienen separación suficiente "
                               "para definir escala o rotación."));
        }
        if (!fixHorizontalScale && !fixHorizontalRotation) {
            a = pSum / s;
            b = qSum / s;
        } else if (fixHorizontalScale) {
            if (std::hypot(pSum, qSum) <= kMinSpread) {
                return failureAfterClassification(
                    *this, r,
                    QStringLiteral("La geometría no permite determinar la "
                                   "rotación con la escala fijada."));
            }
            const double phi = std::atan2(qSum, pSum);
            a = fixedScale * std::cos(phi);
            b = fixedScale * std::sin(phi);
            r.scaleFixed = true;
        } else {
            const double fitted = (qSum * std::sin(theta) + pSum * std::cos(theta)) / s;
            if (!(std::isfinite(fitted) && fitted > DBL_EPSILON)) {
                return failureAfterClassification(
                    *this, r,
                    QStringLiteral("La geometría no permite determinar una escala "
                                   "positiva con la rotación fijada."));
            }
            a = fitted * std::cos(theta);
            b = fitted * std::sin(theta);
            r.rotationFixed = true;
        }
    }

    // 7. Derived parameters.
    const double scaleValue = std::hypot(a, b);
    if (!(std::isfinite(scaleValue) && scaleValue > DBL_EPSILON))
        return failureAfterClassification(
            *this, r, QStringLiteral("El factor de escala ajustado no es válido."));
    r.utmOriginE = u0e;
    r.utmOriginN = u0n;
    r.localOriginX = l0x;
    r.localOriginY = l0y;
    r.a = a;
    r.b = b;
    r.scale = scaleValue;
    r.inverseScale = 1.0 / scaleValue;
    r.rotationDegrees = std::atan2(b, a) * 180.0 / std::numbers::pi;
    double azimuth = -r.rotationDegrees;
    while (azimuth <= -180.0)
        azimuth += 360.0;
    while (azimuth > 180.0)
        azimuth -= 360.0;
    r.azimuthDifferenceDegrees = azimuth;
    r.valid = true;

    // 8. Horizontal warnings.
    QStringList warnings;
    if (hControls.size() == 1) {
        warnings << QStringLiteral(
            "El ajuste horizontal usa un solo control: solo define traslación; "
            "no tiene comprobación de escala ni orientación.");
    } else if (hControls.size() == 2) {
        warnings << QStringLiteral("El ajuste horizontal usa solo dos controles: no existe "
                                   "redundancia para detectar errores.");
    } else if (hControls.size() == 3) {
        warnings << QStringLiteral("El ajuste horizontal tiene redundancia limitada; distribuya "
                                   "controles y comprobaciones alrededor del área.");
    }
    if (r.horizontalCheckCount == 0) {
        warnings << QStringLiteral(
            "No hay puntos independientes de comprobación; los residuales de "
            "control no validan por sí solos la exactitud externa.");
    }
    if (std::abs(r.inverseScale - 1.0) > 0.005) {
        warnings << QStringLiteral("La inversa empírica Local→UTM se aleja más de 0,5 % de la "
                                   "unidad. Verifique unidades, correspondencias y que ambos "
                                   "sistemas estén en metros.");
    }

    // 9. Vertical model.
    if (verticalModel != VModel::None) {
        fitVertical(vControls, verticalModel, r, warnings);
        if (lackingHeights > 0) {
            warnings << QStringLiteral(
                            "%1 punto(s) con uso vertical activo no tenían ambas cotas y "
                            "no intervinieron en Z.")
                            .arg(lackingHeights);
        }
    }

    // 10. Residuals and statistics.
    Stat hControl, hCheck, vControl, vCheck;
    for (const LocalCalibrationPointPair& p : pairs) {
        const Role vUse = p.effectiveVerticalRole();
        const bool horizontalUsed = p.role != Role::Excluded;
        const bool verticalUsed = vUse != Role::Excluded && p.hasHeight && r.verticalApplied;
        if (!horizontalUsed && !verticalUsed)
            continue;
        LocalCalibrationResidual row;
        row.id = p.id;
        row.role = p.role;
        row.verticalRole = vUse;
        row.utm = p.utm;
        row.localObserved = p.local;
        row.localComputed = r.toLocal(p.utm, p.hasHeight);
        row.horizontalUsed = horizontalUsed;
        row.verticalUsed = verticalUsed;
        if (horizontalUsed) {
            row.dx = p.local.x - row.localComputed.x;
            row.dy = p.local.y - row.localComputed.y;
            row.horizontalError = std::hypot(row.dx, row.dy);
            (p.role == Role::Control ? hControl : hCheck).add(row.horizontalError);
        }
        if (verticalUsed) {
            row.dz = p.local.z - row.localComputed.z;
            (vUse == Role::Control ? vControl : vCheck).add(row.dz);
        }
        r.residuals.append(row);
    }
    r.rmsHorizontalControl = hControl.rms();
    r.maxHorizontalControl = hControl.maximum;
    r.rmsHorizontalCheck = hCheck.rms();
    r.maxHorizontalCheck = hCheck.maximum;
    r.rmsVerticalControl = vControl.rms();
    r.maxVerticalControl = vControl.maximum;
    r.rmsVerticalCheck = vCheck.rms();
    r.maxVerticalCheck = vCheck.maximum;

    // 11. Residual alarms.
    const double maxHorizontal = std::max(r.maxHorizontalControl, r.maxHorizontalCheck);
    if (horizontalResidualToleranceM > 0.0 && maxHorizontal > horizontalResidualToleranceM) {
        warnings << QStringLiteral("El residual horizontal máximo (%1 m) supera la alarma "
                                   "configurada (%2 m).")
                        .arg(QString::number(maxHorizontal, 'f', 4),
                             QString::number(horizontalResidualToleranceM, 'f', 4));
    }
    const double maxVertical = std::max(r.maxVerticalControl, r.maxVerticalCheck);
    if (verticalResidualToleranceM > 0.0 && r.verticalApplied &&
        maxVertical > verticalResidualToleranceM) {
        warnings << QStringLiteral(
                        "El residual vertical máximo (%1 m) supera la alarma configurada "
                        "(%2 m).")
                        .arg(QString::number(maxVertical, 'f', 4),
                             QString::number(verticalResidualToleranceM, 'f', 4));
    }

    // 12.
    r.warnings = warnings.join(QLatin1Char('\n'));
    return r;
}

Vec3 LocalSiteCalibrationResult::toLocal(const Vec3& utm, bool applyVertical) const
{
    if (!valid)
        return Vec3{};
    const double dE = utm.x - utmOriginE;
    const double dN = utm.y - utmOriginN;
    Vec3 out;
    out.x = localOriginX + a * dE - b * dN;
    out.y = localOriginY + b * dE + a * dN;
    out.z = utm.z;
    if (applyVertical && verticalApplied) {
        out.z += verticalOffset + verticalSlopeE * (utm.x - verticalOriginE) +
                 verticalSlopeN * (utm.y - verticalOriginN);
    }
    return out;
}

Vec3 LocalSiteCalibrationResult::toUtm(const Vec3& local, bool applyVertical) const
{
    const double norm = a * a + b * b;
    if (!valid || !std::isfinite(norm) || norm <= 1e-18)
        return Vec3{};
    const double dX = local.x - localOriginX;
    const double dY = local.y - localOriginY;
    Vec3 out;
    out.x = utmOriginE + (a * dX + b * dY) / norm;
    out.y = utmOriginN + (a * dY - b * dX) / norm;
    out.z = local.z;
    if (applyVertical && verticalApplied) {
        out.z -= verticalOffset + verticalSlopeE * (out.x - verticalOriginE) +
                 verticalSlopeN * (out.y - verticalOriginN);
    }
    return out;
}

} // namespace Velmo
