#include "lots/lotizacion/LotizacionStreetNaming.h"

#include "lots/lotizacion/LotizacionStreetNames.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <random>

namespace Velmo
{

namespace
{

// The widest of the axis's own width and its per-point widths.
double axisWidth(const LotizacionRoadAxis& axis)
{
    double w = axis.width;
    for (double v : axis.vertex_widths)
        w = std::max(w, v);
    return w;
}

struct Street {
    QString key;
    double width = 0.0;
};

// A draw in [0, bound] without modulo bias, from the generator's 32-bit outputs only, so
// that one seed gives one order whatever the standard library's distributions do.
std::uint32_t drawUpTo(std::mt19937& generator, std::uint32_t bound)
{
    const std::uint64_t range = std::uint64_t(bound) + 1;
    const std::uint64_t limit = (std::uint64_t(1) << 32) - ((std::uint64_t(1) << 32) % range);
    for (;;) {
        const std::uint64_t v = generator();
        if (v < limit)
            return static_cast<std::uint32_t>(v % range);
    }
}

void shuffleNames(QStringList& pool, std::int32_t seed)
{
    std::mt19937 generator(static_cast<std::uint32_t>(seed));
    for (qsizetype i = pool.size() - 1; i > 0; --i) {
        const qsizetype j = drawUpTo(generator, static_cast<std::uint32_t>(i));
        if (j != i)
            pool.swapItemsAt(i, j);
    }
}

} // namespace

namespace lotizacion
{

QString numeroEnLetras(int n)
{
    static const QStringList units = {
        QString(),
        QStringLiteral("Uno"),
        QStringLiteral("Dos"),
        QStringLiteral("Tres"),
        QStringLiteral("Cuatro"),
        QStringLiteral("Cinco"),
        QStringLiteral("Seis"),
        QStringLiteral("Siete"),
        QStringLiteral("Ocho"),
        QStringLiteral("Nueve"),
        QStringLiteral("Diez"),
        QStringLiteral("Once"),
        QStringLiteral("Doce"),
        QStringLiteral("Trece"),
        QStringLiteral("Catorce"),
        QStringLiteral("Quince"),
        QStringLiteral("Dieciséis"),
        QStringLiteral("Diecisiete"),
        QStringLiteral("Dieciocho"),
        QStringLiteral("Diecinueve"),
        QStringLiteral("Veinte"),
        QStringLiteral("Veintiuno"),
        QStringLiteral("Veintidós"),
        QStringLiteral("Veintitrés"),
        QStringLiteral("Veinticuatro"),
        QStringLiteral("Veinticinco"),
        QStringLiteral("Veintiséis"),
        QStringLiteral("Veintisiete"),
        QStringLiteral("Veintiocho"),
        QStringLiteral("Veintinueve"),
    };
    static const QStringList tens = {
        QString(),
        QString(),
        QString(),
        QStringLiteral("Treinta"),
        QStringLiteral("Cuarenta"),
        QStringLiteral("Cincuenta"),
        QStringLiteral("Sesenta"),
        QStringLiteral("Setenta"),
        QStringLiteral("Ochenta"),
        QStringLiteral("Noventa"),
    };
    if (n <= 0 || n >= 100)
        return QString::number(n);
    if (n <= 29)
        return units[n];
    if (n % 10 == 0)
        return tens[n / 10];
    return QStringLiteral("%1 y %2").arg(tens[n / 10], units[n % 10]);
}

bool isNumberOnly(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[\\d.,\\s-]+$"));
    return number.match(text).hasMatch();
}

} // namespace lotizacion

QString lotizacionStreetKey(const LotizacionRoadAxis& axis)
{
    if (!axis.auto_key.isEmpty()) {
        static const QRegularExpression shifted(QStringLiteral("^([LT]\\d+)g\\d+$"));
        QString key = axis.auto_key;
        const qsizetype dot = key.indexOf(QLatin1Char('.'));
        if (dot > 0)
            key.truncate(dot);
        const QRegularExpressionMatch m = shifted.match(key);
        if (m.hasMatch())
            key = m.captured(1);
        return QStringLiteral("auto:") + key;
    }
    QString id = axis.id;
    const qsizetype piece = id.indexOf(QStringLiteral("_u"));
    if (piece > 0)
        id.truncate(piece);
    return QStringLiteral("eje:") + id;
}

bool lotizacionNombreTieneTipoVia(const QString& name)
{
    // "Óvalo" carries its accent on the first letter; the unaccented and the misplaced
    // accent spellings are accepted as well.
    static const QRegularExpression prefix(
        QStringLiteral("^(av\\.?|avda\\.?|avenida|jr\\.?|jir[oó]n|ca\\.?|calle|psje?\\.?|pje\\.?|"
                       "pasaje|prol\\.?|prolongaci[oó]n|alameda|malec[oó]n|carretera|v[ií]a|"
                       "[oó]v[aá]lo|parque|plaza)\\s+\\S"),
        QRegularExpression::CaseInsensitiveOption);
    return prefix.match(name.trimmed()).hasMatch();
}

void lotizacionApplyStreetNames(LotizacionSession& session)
{
    if (session.road_axes.isEmpty())
        return;
    const LotizacionNombresVias& settings = session.auto_layout.nombres_vias;

    QList<Street> streets;
    QHash<QString, qsizetype> streetIndex;
    for (const LotizacionRoadAxis& axis : std::as_const(session.road_axes)) {
        const QString key = lotizacionStreetKey(axis);
        const double width = axisWidth(axis);
        const auto it = streetIndex.constFind(key);
        if (it == streetIndex.cend()) {
            streetIndex.insert(key, streets.size());
            streets.append(Street{key, width});
        } else {
            Street& street = streets[*it];
            street.width = std::max(street.width, width);
        }
    }

    QStringList pool;
    switch (settings.modo) {
    case LotizacionNombresVias::Modo::Peru:
        pool = lotizacionNombresViaPeru();
        break;
    case LotizacionNombresVias::Modo::Usuario:
        pool = settings.lista;
        break;
    default:
        break;
    }

    QSet<QString> used;
    for (const QString& fixed : settings.fijos)
        used.insert(fixed.simplified().toCaseFolded());
    pool.removeIf([&used](const QString& name) {
        const QString simple = name.simplified();
        return simple.isEmpty() || used.contains(simple.toCaseFolded());
    });
    if (settings.aleatorio && pool.size() >= 2)
        shuffleNames(pool, settings.semilla);

    const QString streetPrefix = settings.prefijo.trimmed();
    QString passagePrefix = settings.prefijo_pasaje.trimmed();
    if (passagePrefix.isEmpty())
        passagePrefix = QStringLiteral("Psj.");

    QHash<QString, QString> assigned;
    qsizetype next = 0;
    int streetCounter = 0;
    int passageCounter = 0;
    for (const Street& street : std::as_const(streets)) {
        const bool passage =
            settings.pasaje_ancho_max > 0.0 && street.width <= settings.pasaje_ancho_max + 1e-6;
        QString name;
        const auto fixed = settings.fijos.constFind(street.key);
        if (fixed != settings.fijos.cend() && !fixed->simplified().isEmpty()) {
            name = *fixed;
        } else if (next < pool.size()) {
            const QString base = pool[next++].simplified();
            const QString prefix = passage                     ? passagePrefix
                                   : street.width >= 14.999999 ? QStringLiteral("Av.")
                                                               : streetPrefix;
            if (!lotizacionNombreTieneTipoVia(base) && !prefix.isEmpty())
                name = QStringLiteral("%1 %2").arg(prefix, base);
            else
                name = base;
        } else if (passage) {
            ++passageCounter;
            const QString number = settings.pasaje_en_letras
                                       ? lotizacion::numeroEnLetras(passageCounter)
                                       : QString::number(passageCounter);
            name = QStringLiteral("%1 %2").arg(passagePrefix, number);
        } else {
            ++streetCounter;
            name = QStringLiteral("Calle %1").arg(streetCounter);
        }
        assigned.insert(street.key, name);
    }

    for (LotizacionRoadAxis& axis : session.road_axes)
        axis.name = assigned.value(lotizacionStreetKey(axis));
}

} // namespace Velmo
