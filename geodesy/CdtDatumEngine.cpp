#include "geodesy/CdtDatumEngine.h"

#include <QJsonValue>

#include <cmath>

namespace Velmo
{

namespace
{

double roundHalfToEven(double x)
{
    const double r = std::round(x); // halves away from zero
    if (std::abs(x - std::trunc(x)) == 0.5)
        return 2.0 * std::round(x / 2.0);
    return r;
}

// Fixed-point text with '.' as separator, rounded half to even first.
QString fixedDecimals(double value, int decimals)
{
    const int d = std::max(decimals, 0);
    if (!std::isfinite(value))
        return QString::number(value, 'f', d);
    double v = value;
    const double scale = std::pow(10.0, d);
    if (std::isfinite(scale) && scale != 0.0)
        v = roundHalfToEven(value * scale) / scale;
    if (v == 0.0)
        v = 0.0; // no "-0.00" in a table
    return QString::number(v, 'f', d);
}

void applyAlternativeToRows(QList<Lot::CDTRow>& rows, const QList<QPointF>& points,
                            CdtDatumMode mode, int decimals)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        Lot::CDTRow& row = rows[i];
        row.este_alt = fixedDecimals(points.at(i).x(), decimals);
        row.norte_alt = fixedDecimals(points.at(i).y(), decimals);
        if (mode == CdtDatumMode::Alternativo) {
            row.este = row.este_alt;
            row.norte = row.norte_alt;
        }
    }
}

} // namespace

QString cdtDatumModeId(CdtDatumMode mode)
{
    switch (mode) {
    case CdtDatumMode::Alternativo:
        return QStringLiteral("alternativo");
    case CdtDatumMode::Ambos:
        return QStringLiteral("ambos");
    default:
        return QStringLiteral("principal");
    }
}

CdtDatumMode cdtDatumModeFromId(const QString& text, CdtDatumMode fallback)
{
    const QString t = text.trimmed().toLower();
    if (t == u"principal" || t == u"main" || t == u"primary")
        return CdtDatumMode::Principal;
    if (t == u"alternativo" || t == u"alternative" || t == u"alt")
        return CdtDatumMode::Alternativo;
    if (t == u"ambos" || t == u"both" || t == u"dual")
        return CdtDatumMode::Ambos;
    return fallback;
}

CdtDatumMode cdtDatumModeFromProps(const QJsonObject& props)
{
    const QString id = props.value(QStringLiteral("cdt_datum_mode")).toString().trimmed();
    if (!id.isEmpty())
        return cdtDatumModeFromId(id, CdtDatumMode::Principal);
    return props.value(QStringLiteral("use_alternative_system")).toBool(false)
               ? CdtDatumMode::Alternativo
               : CdtDatumMode::Principal;
}

void writeCdtDatumProps(QJsonObject& props, CdtDatumMode mode)
{
    props.insert(QStringLiteral("cdt_datum_mode"), cdtDatumModeId(mode));
    props.insert(QStringLiteral("use_alternative_system"), mode == CdtDatumMode::Alternativo);
}

QString cdtSystemDatumText(const QString& mainDatum, const QString& alternativeDatum,
                           CdtDatumMode mode)
{
    QString main = mainDatum.trimmed();
    if (main.isEmpty())
        main = QStringLiteral("WGS 84");
    const QString alternative = alternativeDatum.trimmed();
    switch (mode) {
    case CdtDatumMode::Alternativo:
        return alternative.isEmpty() ? main : alternative;
    case CdtDatumMode::Ambos:
        return alternative.isEmpty() ? main : QStringLiteral("%1 / %2").arg(main, alternative);
    default:
        return main;
    }
}

QString cdtSystemHeaderLine(bool isLocal, const QString& zoneText, const QString& datumText)
{
    QString zone = zoneText.trimmed();
    if (zone.isEmpty())
        zone = QStringLiteral("18 S");
    QString datum = datumText.trimmed();
    if (datum.isEmpty())
        datum = QStringLiteral("WGS 84");
    return isLocal ? QStringLiteral("SISTEMA LOCAL - REF. UTM %1 - DATUM %2").arg(zone, datum)
                   : QStringLiteral("UTM ZONA %1 - DATUM %2").arg(zone, datum);
}

QString cdtDualFootnoteText(const DatumDelta& delta, int decimals)
{
    if (!delta.available)
        return QString();
    const QString shift =
        QStringLiteral("ΔE %1 m, ΔN %2 m")
            .arg(fixedDecimals(delta.deltaE, decimals), fixedDecimals(delta.deltaN, decimals));
    switch (delta.source) {
    case DatumDelta::Source::Helmert:
        return QStringLiteral("Coordenadas %1 por traslación de 3 parámetros (EPSG Perú) en el "
                              "centroide del proyecto: %2")
            .arg(delta.toLabel, shift);
    case DatumDelta::Source::Stored:
        return QStringLiteral("Coordenadas %1: inversa de la conversión aplicada al proyecto (%2)")
            .arg(delta.toLabel, shift);
    case DatumDelta::Source::Manual:
        return QStringLiteral("Coordenadas %1 por traslación desde el vértice %2 (%3): %4")
            .arg(delta.toLabel, delta.pivotVertex, delta.pivotLot, shift);
    default:
        return QString();
    }
}

bool fillCdtAlternativeColumns(QList<Lot::CDTRow>& rows, const QList<Vertex>& vertices,
                               const DatumDelta& delta, CdtDatumMode mode, int decimals)
{
    if (mode == CdtDatumMode::Principal || !delta.available || !std::isfinite(delta.deltaE) ||
        !std::isfinite(delta.deltaN) || rows.isEmpty() || rows.size() != vertices.size())
        return false;
    QList<QPointF> points;
    points.reserve(vertices.size());
    for (const Vertex& v : vertices) {
        if (!std::isfinite(v.pos.x) || !std::isfinite(v.pos.y))
            return false;
        points.append(QPointF(v.pos.x + delta.deltaE, v.pos.y + delta.deltaN));
    }
    applyAlternativeToRows(rows, points, mode, decimals);
    return true;
}

bool fillCdtAlternativeColumnsFromPoints(QList<Lot::CDTRow>& rows,
                                         const QList<QPointF>& alternativePoints, CdtDatumMode mode,
                                         int decimals)
{
    if (mode == CdtDatumMode::Principal || rows.isEmpty() ||
        rows.size() != alternativePoints.size())
        return false;
    for (const QPointF& p : alternativePoints) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    }
    applyAlternativeToRows(rows, alternativePoints, mode, decimals);
    return true;
}

} // namespace Velmo
