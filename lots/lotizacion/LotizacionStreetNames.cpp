#include "lots/lotizacion/LotizacionStreetNames.h"

#include "lots/lotizacion/LotizacionJson.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace Velmo
{

using namespace lotizacion;

namespace
{

// A length read from a present key: a non-number counts as `fallback`, a non-finite
// value becomes `fallback`, then at most 100 and anything not above 0 becomes 0.
double readHeight(const QJsonValue& v, double fallback)
{
    double d = numberOr(v, fallback);
    if (!std::isfinite(d))
        d = fallback;
    d = std::min(d, 100.0);
    return d > 0.0 ? d : 0.0;
}

} // namespace

QString lotizacionNombresViasModoId(LotizacionNombresVias::Modo modo)
{
    switch (modo) {
    case LotizacionNombresVias::Modo::Peru:
        return QStringLiteral("peru");
    case LotizacionNombresVias::Modo::Usuario:
        return QStringLiteral("usuario");
    default:
        return QStringLiteral("numerico");
    }
}

QJsonObject LotizacionNombresVias::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("modo"), lotizacionNombresViasModoId(modo));
    o.insert(QStringLiteral("prefijo"), prefijo);
    o.insert(QStringLiteral("pasaje_ancho_max"), pasaje_ancho_max);
    o.insert(QStringLiteral("prefijo_pasaje"), prefijo_pasaje);
    o.insert(QStringLiteral("pasaje_en_letras"), pasaje_en_letras);
    if (!lista.isEmpty())
        o.insert(QStringLiteral("lista"), QJsonArray::fromStringList(lista));
    if (!archivo.isEmpty())
        o.insert(QStringLiteral("archivo"), archivo);
    o.insert(QStringLiteral("aleatorio"), aleatorio);
    o.insert(QStringLiteral("semilla"), semilla);
    o.insert(QStringLiteral("rotular"), rotular);
    o.insert(QStringLiteral("altura_texto"), altura_texto);
    if (!fijos.isEmpty()) {
        QJsonObject f;
        for (auto it = fijos.cbegin(); it != fijos.cend(); ++it)
            f.insert(it.key(), it.value());
        o.insert(QStringLiteral("fijos"), f);
    }
    return o;
}

LotizacionNombresVias LotizacionNombresVias::fromJson(const QJsonObject& o)
{
    LotizacionNombresVias n;
    const QString modo = stringOr(o, QStringLiteral("modo"));
    if (modo == QLatin1String("peru"))
        n.modo = Modo::Peru;
    else if (modo == QLatin1String("usuario"))
        n.modo = Modo::Usuario;
    if (o.contains(QStringLiteral("prefijo")))
        n.prefijo = stringOr(o, QStringLiteral("prefijo"));
    if (o.contains(QStringLiteral("pasaje_ancho_max")))
        n.pasaje_ancho_max = readHeight(o.value(QStringLiteral("pasaje_ancho_max")), 2.0);
    if (o.contains(QStringLiteral("prefijo_pasaje")))
        n.prefijo_pasaje = stringOr(o, QStringLiteral("prefijo_pasaje"));
    n.pasaje_en_letras = boolOr(o.value(QStringLiteral("pasaje_en_letras")), true);
    for (const QJsonValue& v : o.value(QStringLiteral("lista")).toArray()) {
        if (!v.isString())
            continue;
        const QString s = v.toString().simplified();
        if (!s.isEmpty())
            n.lista.append(s);
    }
    n.archivo = stringOr(o, QStringLiteral("archivo"));
    n.aleatorio = boolOr(o.value(QStringLiteral("aleatorio")), false);
    n.semilla = wholeNumberOr(o.value(QStringLiteral("semilla")), 1);
    n.rotular = boolOr(o.value(QStringLiteral("rotular")), true);
    n.altura_texto = readHeight(o.value(QStringLiteral("altura_texto")), 0.0);
    const QJsonObject fijos = o.value(QStringLiteral("fijos")).toObject();
    for (auto it = fijos.constBegin(); it != fijos.constEnd(); ++it) {
        if (!it.value().isString())
            continue;
        const QString s = it.value().toString().simplified();
        if (!s.isEmpty())
            n.fijos.insert(it.key(), s);
    }
    return n;
}

QStringList lotizacionNombresViaPeru()
{
    static constexpr const char16_t* names[] = {
        // National figures: heroes, statesmen, writers, a composer, physicians and
        // scientists, aviators and two saints.
        u"Miguel Grau",
        u"Francisco Bolognesi",
        u"Andrés Avelino Cáceres",
        u"José Olaya",
        u"Micaela Bastidas",
        u"María Parado de Bellido",
        u"Ramón Castilla",
        u"Alfonso Ugarte",
        u"Leoncio Prado",
        u"Francisco de Zela",
        u"José Faustino Sánchez Carrión",
        u"Manuel Pardo",
        u"Toribio Rodríguez de Mendoza",
        u"Mariano Melgar",
        u"Ricardo Palma",
        u"César Vallejo",
        u"José María Arguedas",
        u"Manuel González Prada",
        u"José Carlos Mariátegui",
        u"Garcilaso de la Vega",
        u"Chabuca Granda",
        u"Daniel Alcides Carrión",
        u"Hipólito Unanue",
        u"Antonio Raimondi",
        u"Santiago Antúnez de Mayolo",
        u"Pedro Paulet",
        u"Jorge Chávez",
        u"José Quiñones",
        u"Santa Rosa de Lima",
        u"San Martín de Porres",
        // Inca rulers and figures of Inca tradition.
        u"Manco Cápac",
        u"Mama Ocllo",
        u"Pachacútec",
        u"Túpac Yupanqui",
        u"Huayna Cápac",
        u"Atahualpa",
        u"Huáscar",
        // Regions.
        u"Amazonas",
        u"Áncash",
        u"Apurímac",
        u"Arequipa",
        u"Ayacucho",
        u"Cajamarca",
        u"Callao",
        u"Cusco",
        u"Huancavelica",
        u"Huánuco",
        u"Ica",
        u"Junín",
        u"La Libertad",
        u"Lambayeque",
        u"Lima",
        u"Loreto",
        u"Madre de Dios",
        u"Moquegua",
        u"Pasco",
        u"Piura",
        u"Puno",
        u"Tacna",
        u"Tumbes",
        u"Ucayali",
        // Rivers and a lake.
        u"Rímac",
        u"Chillón",
        u"Lurín",
        u"Mantaro",
        u"Urubamba",
        u"Marañón",
        u"Huallaga",
        u"Titicaca",
        // Mountains.
        u"Huascarán",
        u"Misti",
        u"Chachani",
        u"Ausangate",
        // Trees and flowers.
        u"Los Olivos",
        u"Los Pinos",
        u"Los Cedros",
        u"Los Laureles",
        u"Los Álamos",
        u"Los Sauces",
        u"Los Eucaliptos",
        u"Los Molles",
        u"Los Ficus",
        u"Los Algarrobos",
        u"Las Palmeras",
        u"Las Retamas",
        u"Los Geranios",
        u"Las Begonias",
        u"Las Gardenias",
        u"Las Orquídeas",
        u"Los Jazmines",
        u"Las Rosas",
        u"Los Claveles",
        u"Las Magnolias",
        u"Las Azucenas",
        u"Los Girasoles",
        u"Las Dalias",
        u"Los Tulipanes",
        u"Las Camelias",
        u"Las Violetas",
        u"Los Lirios",
        u"Las Margaritas",
        u"Los Nogales",
        u"Los Capulíes",
        u"Las Cantutas",
        // Dates.
        u"28 de Julio",
        u"9 de Diciembre",
        u"2 de Mayo",
        // Common words and places.
        u"Independencia",
        u"La Unión",
        u"La Paz",
        u"Libertad",
        u"Progreso",
        u"Los Andes",
        u"El Sol",
        u"Las Américas",
        u"Los Incas",
        // Saints.
        u"San Juan",
        u"San Pedro",
        u"San José",
    };
    QStringList out;
    out.reserve(static_cast<qsizetype>(std::size(names)));
    for (const char16_t* name : names)
        out.append(QString::fromUtf16(name));
    return out;
}

} // namespace Velmo
