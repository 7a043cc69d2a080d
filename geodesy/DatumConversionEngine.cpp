#include "geodesy/DatumConversionEngine.h"

#include "geodesy/CoordinateSystem.h"

#include <QJsonValue>

#include <cmath>

namespace Velmo
{

namespace
{

const QString kWgs84Token = QStringLiteral("WGS84");
const QString kPsad56Token = QStringLiteral("PSAD56");

bool isConvertibleDatumId(const QString& id)
{
    return id == kWgs84Token || id == kPsad56Token;
}

bool isValidHemisphere(QChar hemisphere)
{
    const QChar h = hemisphere.toUpper();
    return h == QLatin1Char('N') || h == QLatin1Char('S');
}

// Converts one point of a convertible system to its alternative datum, in the
// system's own zone and hemisphere convention, so that the difference is the datum
// shift also for a point the shift carries across the equator.
void convertToAlternative(const CoordSystemParams& system, double easting, double northing,
                          double& outE, double& outN)
{
    const char letter = system.hemisphere.toUpper() == QLatin1Char('N') ? 'N' : 'S';
    if (system.normalizedDatumId() == kPsad56Token)
        CoordinateSystem::transformPSAD56toWGS84(easting, northing, system.zone, letter, outE,
                                                 outN);
    else
        CoordinateSystem::transformWGS84toPSAD56(easting, northing, system.zone, letter, outE,
                                                 outN);
}

QString hemisphereText(QChar hemisphere)
{
    return QString(hemisphere.toUpper());
}

} // namespace

// ---------------------------------------------------------------------------
// DatumDelta

QString DatumDelta::sourceId() const
{
    switch (source) {
    case Source::Stored:
        return QStringLiteral("stored");
    case Source::Manual:
        return QStringLiteral("manual");
    case Source::Helmert:
        return QStringLiteral("helmert");
    default:
        return QStringLiteral("none");
    }
}

QString DatumDelta::sourceDescription() const
{
    switch (source) {
    case Source::Manual:
        return QStringLiteral("Pivote manual: %1 · %2").arg(pivotLot, pivotVertex);
    case Source::Helmert:
        return QStringLiteral("Helmert 3 parámetros en el centroide global del proyecto");
    case Source::Stored:
        return QStringLiteral("Inversa exacta de la conversión aplicada al proyecto");
    default:
        return reason.isEmpty() ? QStringLiteral("Sin datum alterno") : reason;
    }
}

QJsonObject DatumDelta::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("available"), available);
    if (!reason.isEmpty())
        o.insert(QStringLiteral("reason"), reason);
    o.insert(QStringLiteral("delta_e"), deltaE);
    o.insert(QStringLiteral("delta_n"), deltaN);
    o.insert(QStringLiteral("from_datum"), fromDatum);
    o.insert(QStringLiteral("to_datum"), toDatum);
    o.insert(QStringLiteral("from_label"), fromLabel);
    o.insert(QStringLiteral("to_label"), toLabel);
    o.insert(QStringLiteral("source"), sourceId());
    o.insert(QStringLiteral("pivot_e"), pivotE);
    o.insert(QStringLiteral("pivot_n"), pivotN);
    if (!pivotLot.isEmpty())
        o.insert(QStringLiteral("pivot_lot"), pivotLot);
    if (!pivotVertex.isEmpty())
        o.insert(QStringLiteral("pivot_vertex"), pivotVertex);
    return o;
}

DatumDelta DatumDelta::fromJson(const QJsonObject& object)
{
    DatumDelta d;
    d.available = object.value(QStringLiteral("available")).toBool(false);
    d.reason = object.value(QStringLiteral("reason")).toString();
    const QJsonValue eValue = object.value(QStringLiteral("delta_e"));
    const QJsonValue nValue = object.value(QStringLiteral("delta_n"));
    d.deltaE = eValue.toDouble(0.0);
    d.deltaN = nValue.toDouble(0.0);
    d.fromDatum = normalizedDatumToken(object.value(QStringLiteral("from_datum")).toString());
    d.toDatum = normalizedDatumToken(object.value(QStringLiteral("to_datum")).toString());
    const QJsonValue fromLabelValue = object.value(QStringLiteral("from_label"));
    d.fromLabel = fromLabelValue.isString() ? fromLabelValue.toString()
                                            : datumDisplayLabelForToken(d.fromDatum);
    const QJsonValue toLabelValue = object.value(QStringLiteral("to_label"));
    d.toLabel =
        toLabelValue.isString() ? toLabelValue.toString() : datumDisplayLabelForToken(d.toDatum);
    const QString sourceText =
        object.value(QStringLiteral("source")).toString().trimmed().toLower();
    if (sourceText == u"stored")
        d.source = Source::Stored;
    else if (sourceText == u"manual")
        d.source = Source::Manual;
    else if (sourceText == u"helmert")
        d.source = Source::Helmert;
    d.pivotE = object.value(QStringLiteral("pivot_e")).toDouble(0.0);
    d.pivotN = object.value(QStringLiteral("pivot_n")).toDouble(0.0);
    d.pivotLot = object.value(QStringLiteral("pivot_lot")).toString();
    d.pivotVertex = object.value(QStringLiteral("pivot_vertex")).toString();

    if (!d.available) {
        d.source = Source::None;
        return d;
    }
    const bool consistent = eValue.isDouble() && nValue.isDouble() && std::isfinite(d.deltaE) &&
                            std::isfinite(d.deltaN) && !d.fromDatum.isEmpty() &&
                            alternativeDatumTokenFor(d.fromDatum) == d.toDatum &&
                            d.source != Source::None;
    if (!consistent) {
        d.available = false;
        d.source = Source::None;
        d.deltaE = 0.0;
        d.deltaN = 0.0;
        if (d.reason.trimmed().isEmpty())
            d.reason = QStringLiteral("Datos de conversión de datum incompletos o inválidos");
    }
    return d;
}

// ---------------------------------------------------------------------------
// Shift at a point and resolution

bool helmertDeltaAtPoint(const CoordSystemParams& system, double easting, double northing,
                         double* deltaE, double* deltaN)
{
    if (deltaE == nullptr || deltaN == nullptr)
        return false;
    if (!system.canConvertDatum() || !std::isfinite(easting) || !std::isfinite(northing))
        return false;
    double e = 0.0;
    double n = 0.0;
    convertToAlternative(system, easting, northing, e, n);
    *deltaE = e - easting;
    *deltaN = n - northing;
    return std::isfinite(*deltaE) && std::isfinite(*deltaN);
}

DatumDelta resolveDatumDelta(const CoordSystemParams& system, const QList<Vec3>& vertices,
                             const std::optional<DatumPivot>& pivot, double storedDeltaE,
                             double storedDeltaN)
{
    DatumDelta d;
    const QString datumId = datumTokenFor(system);
    d.fromDatum = datumId;
    d.toDatum = alternativeDatumTokenFor(datumId);
    d.fromLabel = datumDisplayLabelForToken(d.fromDatum);
    d.toLabel = datumDisplayLabelForToken(d.toDatum);

    // 1. Local system.
    if (system.isLocal()) {
        d.reason = QStringLiteral("Sistema local: no hay datum alterno");
        return d;
    }

    // 2. A system the conversion does not cover.
    const bool zoneCovered = system.zone >= 17 && system.zone <= 19;
    if (!system.projected_system_id.isEmpty() || !isConvertibleDatumId(datumId) || !zoneCovered ||
        !isValidHemisphere(system.hemisphere)) {
        if (!system.projected_system_id.isEmpty()) {
            d.reason =
                QStringLiteral("El sistema proyectado %1 no usa la conversión UTM WGS 84 ↔ PSAD 56")
                    .arg(system.projected_system_id);
        } else if (!isValidHemisphere(system.hemisphere)) {
            d.reason =
                QStringLiteral("Hemisferio UTM inválido: %1").arg(QString(system.hemisphere));
        } else if (zoneCovered) {
            d.reason = QStringLiteral("Datum %1 sin conversión disponible")
                           .arg(system.resolvedDatumLabel());
        } else {
            d.reason =
                QStringLiteral("La conversión WGS 84 ↔ PSAD 56 solo está disponible en zonas "
                               "UTM 17, 18 y 19 (zona actual: %1)")
                    .arg(system.zone);
        }
        d.toDatum.clear();
        d.toLabel.clear();
        return d;
    }

    // 3. A corrupted stored shift.
    if (!std::isfinite(storedDeltaE) || !std::isfinite(storedDeltaN)) {
        d.reason = QStringLiteral("El delta de conversión guardado contiene valores no finitos");
        return d;
    }

    const bool pivotValid = pivot.has_value() && pivot->isValid();

    // 4. The project was converted: its alternative datum is where it came from.
    if (std::abs(storedDeltaE) > 1e-9 || std::abs(storedDeltaN) > 1e-9) {
        d.available = true;
        d.source = DatumDelta::Source::Stored;
        d.deltaE = -storedDeltaE;
        d.deltaN = -storedDeltaN;
        if (pivotValid) {
            d.reason =
                QStringLiteral("El proyecto ya fue convertido; el pivote manual no se usa (el "
                               "alterno es la inversa exacta de esa conversión)");
        }
        return d;
    }

    // 5. Manual pivot.
    if (pivotValid) {
        if (pivot->appliesTo(system)) {
            d.available = true;
            d.source = DatumDelta::Source::Manual;
            d.pivotE = pivot->refE;
            d.pivotN = pivot->refN;
            d.deltaE = pivot->targetE - pivot->refE;
            d.deltaN = pivot->targetN - pivot->refN;
            d.pivotLot = pivot->lotDisplayName;
            d.pivotVertex = pivot->vertexId;
            return d;
        }
        d.reason = QStringLiteral("El pivote manual fue definido para %1 zona %2 %3 y el proyecto "
                                  "está en %4 zona %5 %6: se usa Helmert")
                       .arg(datumDisplayLabelForToken(pivot->fromDatum))
                       .arg(pivot->zone)
                       .arg(hemisphereText(pivot->hemisphere), d.fromLabel)
                       .arg(system.zone)
                       .arg(hemisphereText(system.hemisphere));
    }

    // 6. Centroid of all vertices; summed as offsets from the first vertex so that
    // large UTM values do not swamp the small differences.
    double centroidE = 500000.0;
    double centroidN = 8500000.0;
    if (!vertices.isEmpty()) {
        for (const Vec3& v : vertices) {
            if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
                d.reason = QStringLiteral("No se pudo resolver el datum alterno: hay vértices con "
                                          "coordenadas no finitas");
                return d;
            }
        }
        const double x0 = vertices.front().x;
        const double y0 = vertices.front().y;
        double sumE = 0.0;
        double sumN = 0.0;
        for (const Vec3& v : vertices) {
            sumE += v.x - x0;
            sumN += v.y - y0;
        }
        const double count = static_cast<double>(vertices.size());
        centroidE = x0 + sumE / count;
        centroidN = y0 + sumN / count;
    }

    // 7. The translation at the centroid.
    double e = 0.0;
    double n = 0.0;
    convertToAlternative(system, centroidE, centroidN, e, n);
    const double shiftE = e - centroidE;
    const double shiftN = n - centroidN;
    if (std::isfinite(e) && std::isfinite(n) && std::isfinite(shiftE) && std::isfinite(shiftN)) {
        d.available = true;
        d.source = DatumDelta::Source::Helmert;
        d.pivotE = centroidE;
        d.pivotN = centroidN;
        d.deltaE = shiftE;
        d.deltaN = shiftN;
    } else {
        d.reason = QStringLiteral("No se pudo calcular un desplazamiento de datum finito para el "
                                  "proyecto");
    }
    return d;
}

} // namespace Velmo
