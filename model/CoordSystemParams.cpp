#include "model/CoordSystemParams.h"

#include <QHash>

namespace Velmo
{

namespace
{

QString compactDatumText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text.trimmed().toUpper()) {
        if (c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('_') ||
            c == QLatin1Char('.') || c == QLatin1Char('(') || c == QLatin1Char(')') ||
            c == QLatin1Char('/'))
            continue;
        out.append(c);
    }
    return out;
}

const QHash<QString, QString>& datumAliases()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("WGS84"), QStringLiteral("WGS84")},
        {QStringLiteral("WGS1984"), QStringLiteral("WGS84")},
        {QStringLiteral("WORLDGEODETICSYSTEM1984"), QStringLiteral("WGS84")},
        {QStringLiteral("EPSG4326"), QStringLiteral("WGS84")},
        {QStringLiteral("PSAD56"), QStringLiteral("PSAD56")},
        {QStringLiteral("PSAD1956"), QStringLiteral("PSAD56")},
        {QStringLiteral("PROVISIONAL1956"), QStringLiteral("PSAD56")},
        {QStringLiteral("PROVISIONALSOUTHAMERICAN1956"), QStringLiteral("PSAD56")},
        {QStringLiteral("SIRGAS"), QStringLiteral("SIRGAS2000")},
        {QStringLiteral("SIRGAS2000"), QStringLiteral("SIRGAS2000")},
        {QStringLiteral("SIRGASCHILE"), QStringLiteral("SIRGASCHILE2016")},
        {QStringLiteral("SIRGASCHILE2016"), QStringLiteral("SIRGASCHILE2016")},
        {QStringLiteral("MAGNASIRGAS"), QStringLiteral("MAGNASIRGAS")},
        {QStringLiteral("MAGNASIRGAS2018"), QStringLiteral("MAGNASIRGAS2018")},
        {QStringLiteral("ITRF2014"), QStringLiteral("ITRF2014")},
        {QStringLiteral("ITRF2008"), QStringLiteral("ITRF2008")},
        {QStringLiteral("ITRF2020"), QStringLiteral("ITRF2020")},
        {QStringLiteral("POSGAR2007"), QStringLiteral("POSGAR2007")},
        {QStringLiteral("POSGAR07"), QStringLiteral("POSGAR2007")},
        {QStringLiteral("POSGAR94"), QStringLiteral("POSGAR94")},
        {QStringLiteral("SAD69"), QStringLiteral("SAD69")},
        {QStringLiteral("SAD1969"), QStringLiteral("SAD69")},
        {QStringLiteral("NAD83"), QStringLiteral("NAD83")},
        {QStringLiteral("NAD1983"), QStringLiteral("NAD83")},
        {QStringLiteral("NAD27"), QStringLiteral("NAD27")},
        {QStringLiteral("NAD1927"), QStringLiteral("NAD27")},
        {QStringLiteral("INTERNATIONAL1924"), QStringLiteral("INTERNATIONAL1924")},
        {QStringLiteral("HAYFORD1909"), QStringLiteral("INTERNATIONAL1924")},
        {QStringLiteral("CLARKE1866"), QStringLiteral("CLARKE1866")},
    };
    return table;
}

} // namespace

QString normalizedDatumIdFromLabel(const QString& label)
{
    const QString compact = compactDatumText(label);
    if (compact.isEmpty())
        return QStringLiteral("WGS84");
    return datumAliases().value(compact, compact);
}

bool CoordSystemParams::isLocal() const
{
    return coordinate_mode.trimmed().compare(QLatin1String("local"), Qt::CaseInsensitive) == 0;
}

void CoordSystemParams::setLocal(bool local)
{
    if (local) {
        coordinate_mode = QStringLiteral("local");
        projected_system_id.clear();
    } else {
        coordinate_mode = QStringLiteral("utm");
    }
}

QString CoordSystemParams::projectionFamily() const
{
    if (isLocal())
        return QStringLiteral("LOCAL");
    if (!projected_system_id.trimmed().isEmpty())
        return QStringLiteral("TM");
    return QStringLiteral("UTM");
}

QString CoordSystemParams::resolvedDatumLabel() const
{
    const QString label = datum_label.trimmed();
    if (label.isEmpty())
        return datum == Datum::PSAD56 ? QStringLiteral("PSAD 56") : QStringLiteral("WGS 84");
    QString squeezed = label.toUpper();
    squeezed.remove(QLatin1Char(' '));
    squeezed.remove(QLatin1Char('-'));
    if (squeezed == QLatin1String("WGS84"))
        return QStringLiteral("WGS 84");
    if (squeezed == QLatin1String("PSAD56"))
        return QStringLiteral("PSAD 56");
    return label;
}

QString CoordSystemParams::normalizedDatumId() const
{
    return normalizedDatumIdFromLabel(resolvedDatumLabel());
}

bool CoordSystemParams::canConvertDatum() const
{
    if (isLocal() || !projected_system_id.isEmpty())
        return false;
    const QString id = normalizedDatumId();
    if (id != QLatin1String("WGS84") && id != QLatin1String("PSAD56"))
        return false;
    if (zone < 17 || zone > 19)
        return false;
    const QChar h = hemisphere.toUpper();
    return h == QLatin1Char('N') || h == QLatin1Char('S');
}

int CoordSystemParams::epsgCode() const
{
    if (isLocal() || zone < 1 || zone > 60)
        return 0;
    const QString id = normalizedDatumId();
    const bool north = hemisphere.toUpper() == QLatin1Char('N');
    if (id == QLatin1String("WGS84"))
        return (north ? 32600 : 32700) + zone;
    if (id == QLatin1String("PSAD56") && !north && zone >= 17 && zone <= 19)
        return 24860 + zone;
    return 0;
}

QString CoordSystemParams::epsgLabel() const
{
    const int code = epsgCode();
    return code == 0 ? QString() : QStringLiteral("EPSG:%1").arg(code);
}

bool CoordSystemParams::configureFromEpsg(int epsg, CoordSystemParams& params)
{
    CoordSystemParams out = params;
    if (epsg >= 32601 && epsg <= 32660) {
        out.zone = epsg - 32600;
        out.hemisphere = QLatin1Char('N');
        out.datum = Datum::WGS84;
        out.datum_label = QStringLiteral("WGS 84");
    } else if (epsg >= 32701 && epsg <= 32760) {
        out.zone = epsg - 32700;
        out.hemisphere = QLatin1Char('S');
        out.datum = Datum::WGS84;
        out.datum_label = QStringLiteral("WGS 84");
    } else if (epsg >= 24877 && epsg <= 24879) {
        out.zone = epsg - 24860;
        out.hemisphere = QLatin1Char('S');
        out.datum = Datum::PSAD56;
        out.datum_label = QStringLiteral("PSAD 56");
    } else {
        return false;
    }
    out.setLocal(false);
    out.projected_system_id.clear();
    params = out;
    return true;
}

} // namespace Velmo
