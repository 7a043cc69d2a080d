#include "geodesy/UtmScaleFactors.h"

#include <cmath>
#include <numbers>

namespace Velmo
{

namespace
{

struct DatumEllipsoid {
    const Ellipsoid* ellipsoid;
    const char* name;
};

bool matchDatumEllipsoid(const QString& id, DatumEllipsoid& out)
{
    static const char* const wgs84Ids[] = {"WGS84", "CR05", "POSGAR94"};
    static const char* const grs80Ids[] = {
        "GRS1980",    "ITRF2014",    "ITRF2008",        "SIRGASCON",   "SIRGAS2000",
        "SIRGAS1995", "MAGNASIRGAS", "MAGNASIRGAS2018", "SIRGASROU98", "SIRGASES20078",
        "REGVEN",     "MARGEN",      "POSGAR2007",      "POSGAR98",    "ETRS89",
        "NAD83",      "NAD832011"};
    static const char* const intl1924Ids[] = {"INTERNATIONAL1924", "PSAD56",  "YACARE",
                                              "HITOXVIII1963",     "LACANOA", "BOGOTA1975",
                                              "CAMPOINCHAUSPE",    "CHUA",    "CORREGOALEGRE"};
    static const char* const grs67Ids[] = {"SAD69", "SAD6996"};
    static const char* const clarke1866Ids[] = {"NAD27"};

    const auto inList = [&id](const auto& list) {
        for (const char* candidate : list) {
            if (id == QLatin1String(candidate))
                return true;
        }
        return false;
    };

    if (inList(wgs84Ids)) {
        out = {&CoordinateSystem::wgs84Ellipsoid(), "WGS 84"};
        return true;
    }
    if (inList(grs80Ids) || id.startsWith(QLatin1String("SIRGASCHILE"))) {
        out = {&CoordinateSystem::grs80Ellipsoid(), "GRS 1980"};
        return true;
    }
    if (inList(intl1924Ids)) {
        out = {&CoordinateSystem::intl1924Ellipsoid(), "International 1924"};
        return true;
    }
    if (inList(grs67Ids)) {
        out = {&CoordinateSystem::grs67Ellipsoid(), "GRS 1967"};
        return true;
    }
    if (inList(clarke1866Ids)) {
        out = {&CoordinateSystem::clarke1866Ellipsoid(), "Clarke 1866"};
        return true;
    }
    return false;
}

} // namespace

bool UtmScaleFactorCalculator::ellipsoidForDatum(const CoordSystemParams& params,
                                                 Ellipsoid& ellipsoid, QString& name,
                                                 QString* error)
{
    DatumEllipsoid match{nullptr, nullptr};
    if (!matchDatumEllipsoid(params.normalizedDatumId(), match)) {
        if (error) {
            *error = QStringLiteral("No hay un elipsoide configurado para el datum %1.")
                         .arg(params.resolvedDatumLabel());
        }
        return false;
    }
    ellipsoid = *match.ellipsoid;
    name = QString::fromLatin1(match.name);
    if (error && !error->isEmpty())
        error->clear();
    return true;
}

UtmGeodeticFactors UtmScaleFactorCalculator::calculate(double easting, double northing,
                                                       double height,
                                                       const CoordSystemParams& params)
{
    UtmGeodeticFactors out;
    out.easting = easting;
    out.northing = northing;
    out.height = height;
    out.datumId = params.normalizedDatumId();

    if (params.isLocal()) {
        out.error =
            QStringLiteral("El cálculo de factores requiere un sistema UTM, no un sistema local.");
        return out;
    }
    // Blank ids count as unset, as in CoordSystemParams::projectionFamily.
    if (!params.projected_system_id.trimmed().isEmpty()) {
        out.error = QStringLiteral("El cálculo implementado corresponde a UTM clásica y no a "
                                   "una proyección TM personalizada.");
        return out;
    }
    const int zone = params.zone;
    if (zone < 1 || zone > 60) {
        out.error = QStringLiteral("La zona UTM debe estar entre 1 y 60.");
        return out;
    }
    const QChar hemisphere = params.hemisphere.toUpper();
    if (hemisphere != QLatin1Char('N') && hemisphere != QLatin1Char('S')) {
        out.error = QStringLiteral("El hemisferio UTM debe ser N o S.");
        return out;
    }
    if (!std::isfinite(easting) || !std::isfinite(northing) || !std::isfinite(height)) {
        out.error = QStringLiteral("Las coordenadas y la altura deben ser valores finitos.");
        return out;
    }
    QString datumError;
    if (!ellipsoidForDatum(params, out.ellipsoid, out.ellipsoidName, &datumError)) {
        out.error = datumError;
        return out;
    }

    double lat = 0.0;
    double lon = 0.0;
    CoordinateSystem::utmToLatLon(easting, northing, zone, hemisphere.toLatin1(), out.ellipsoid,
                                  lat, lon);
    out.latitude = lat;
    out.longitude = lon;
    if (!std::isfinite(lat) || !std::isfinite(lon) || lat < -90.0 || lat > 90.0 || lon < -180.0 ||
        lon > 180.0) {
        out.error = QStringLiteral("No se pudo obtener una posición geodésica válida desde E/N.");
        return out;
    }

    const double f = out.ellipsoid.f;
    const double a = out.ellipsoid.a;
    const double e2 = 2.0 * f - f * f;
    const double phi = lat * std::numbers::pi / 180.0;
    const double sinPhi = std::sin(phi);
    const double w2 = 1.0 - e2 * sinPhi * sinPhi;
    if (!(w2 > 0.0)) {
        out.error = QStringLiteral("La geometría del elipsoide no es válida en el punto indicado.");
        return out;
    }
    out.primeVerticalRadius = a / std::sqrt(w2);
    out.meridianRadius = a * (1.0 - e2) / std::pow(w2, 1.5);
    out.meanRadius = std::sqrt(out.meridianRadius * out.primeVerticalRadius);

    const double centralMeridian = (zone - 1) * 6.0 - 180.0 + 3.0;
    double dLambda = (lon - centralMeridian) * std::numbers::pi / 180.0;
    dLambda = std::remainder(dLambda, 2.0 * std::numbers::pi);
    const double cosPhi = std::cos(phi);
    const double tanPhi = std::tan(phi);
    const double t = tanPhi * tanPhi;
    const double ep2 = e2 / (1.0 - e2);
    const double c = ep2 * cosPhi * cosPhi;
    const double aa = dLambda * cosPhi;
    const double a2 = aa * aa;
    const double a4 = a2 * a2;
    const double a6 = a4 * a2;
    const double k = 0.9996 * (1.0 + (1.0 + c) * a2 / 2.0 +
                               (5.0 - 4.0 * t + 42.0 * c + 13.0 * c * c - 28.0 * ep2) * a4 / 24.0 +
                               (61.0 - 148.0 * t + 16.0 * t * t) * a6 / 720.0);
    out.pointScaleFactor = k;

    const double r = out.meanRadius;
    if (!(height + r > 0.0)) {
        out.error = QStringLiteral("La altura produce un denominador R+h no positivo.");
        return out;
    }
    out.elevationFactor = r / (r + height);
    out.combinedFactor = k * out.elevationFactor;

    if (std::isfinite(k) && k > 0.0 && std::isfinite(out.elevationFactor) &&
        out.elevationFactor > 0.0 && std::isfinite(out.combinedFactor) &&
        out.combinedFactor > 0.0) {
        out.valid = true;
        out.gridToGroundFactor = 1.0 / out.combinedFactor;
        out.error.clear();
    } else {
        out.error = QStringLiteral("Los factores calculados no son válidos.");
    }
    return out;
}

} // namespace Velmo
