#include "lots/lotizacion/LotizacionNormativa.h"

#include "lots/lotizacion/LotizacionJson.h"

#include <QJsonArray>

#include <cmath>

namespace Velmo
{

using namespace lotizacion;

namespace
{

// A number with the current value as the fallback for a missing, mistyped or
// non-finite value, then 0 for anything not above 0.
double readNonNegative(const QJsonObject& o, const QString& key, double current)
{
    double v = numberOr(o.value(key), current);
    if (!std::isfinite(v))
        v = current;
    return v > 0.0 ? v : 0.0;
}

// A number that is 0 when missing, mistyped, non-finite or not above 0.
double readPositiveOrZero(const QJsonObject& o, const QString& key)
{
    const double v = numberOr(o.value(key), 0.0);
    return std::isfinite(v) && v > 0.0 ? v : 0.0;
}

QList<LotizacionSeccionVial> peruSecciones()
{
    return {
        {QStringLiteral("Local principal"), 15.6, 1.8,
         QStringLiteral("GH.020 Art. 8 y 9: veredas 1,80 + estacionamiento 2,40 a cada lado + "
                        "calzada 2 × 3,60 m.")},
        {QStringLiteral("Local secundaria"), 11.4, 1.2,
         QStringLiteral("GH.020 Art. 8 y 10: veredas 1,20 + estacionamiento 1,80 a cada lado + "
                        "calzada 2 × 2,70 m.")},
        {QStringLiteral("Local secundaria (un estacionamiento)"), 9.6, 1.2,
         QStringLiteral("GH.020 Art. 10: veredas 1,20 a cada lado, un estacionamiento de 1,80 y "
                        "calzada 2 × 2,70 m.")},
        {QStringLiteral("Acceso exclusivo"), 7.2, 0.0,
         QStringLiteral("GH.020 Art. 11: acceso exclusivo a viviendas en programas de vivienda "
                        "(hasta 100 m).")},
        {QStringLiteral("Pasaje peatonal"), 4.0, 0.0,
         QStringLiteral("GH.020 Art. 16: 1/20 de su largo y 4 m como mínimo.")},
    };
}

QList<LotizacionAportePlantilla> peruTipos()
{
    return {
        {QStringLiteral("tipo1"), QStringLiteral("Tipo 1 · baja densidad (R1 / RDB) · lote 450 m²"),
         8, 2, 2, 1, 450, 15},
        {QStringLiteral("tipo2"), QStringLiteral("Tipo 2 · baja densidad (R2 / RDB) · lote 300 m²"),
         8, 2, 2, 1, 300, 10},
        {QStringLiteral("tipo3"),
         QStringLiteral("Tipo 3 · densidad media (R3 / RDM) · lote 160 m²"), 8, 1, 2, 2, 160, 8},
        {QStringLiteral("tipo4"), QStringLiteral("Tipo 4 · densidad media (R4 / RDM) · lote 90 m²"),
         8, 0, 2, 3, 90, 6},
        {QStringLiteral("tipo5"), QStringLiteral("Tipo 5 · construcción simultánea"), 8, 0, 2, 0, 0,
         0},
        {QStringLiteral("tipo6"),
         QStringLiteral("Tipo 6 · densidad alta (R5–R8 / RDA) · multifamiliar"), 15, 2, 3, 4, 450,
         15},
        {QStringLiteral("taller"), QStringLiteral("Vivienda taller (I1-R) · diseño como Tipo 3"), 8,
         1, 2, 2, 160, 8},
        {QStringLiteral("club"), QStringLiteral("Vivienda tipo club, temporal o vacacional"), 0, 0,
         1, 1, 0, 0},
        {QStringLiteral("personalizado"), QStringLiteral("Personalizado (ordenanza local)"), 8, 0,
         2, 2, 0, 0},
    };
}

} // namespace

LotizacionNormativa::LotizacionNormativa()
    : nombre(QStringLiteral("Perú · RNE (TH.010, GH.020, A.010)")), recreacion_distancia_max(300.0),
      recreacion_area_minima(800.0), recreacion_ancho_minimo(25.0),
      recreacion_concentrada_pct(30.0), recreacion_concentrada_ha(10.0), cruce_distancia_min(40.0),
      cruce_distancia_max(300.0), pasaje_ancho_minimo(4.0), pasaje_relacion(20.0),
      ochavo_diagonal_minima(3.0), secciones(peruSecciones()), tipos(peruTipos())
{
}

LotizacionNormativa LotizacionNormativa::peruRne()
{
    return LotizacionNormativa();
}

QJsonObject LotizacionNormativa::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("nombre"), nombre);
    o.insert(QStringLiteral("recreacion_distancia_max"), recreacion_distancia_max);
    o.insert(QStringLiteral("recreacion_area_minima"), recreacion_area_minima);
    o.insert(QStringLiteral("recreacion_ancho_minimo"), recreacion_ancho_minimo);
    o.insert(QStringLiteral("recreacion_concentrada_pct"), recreacion_concentrada_pct);
    o.insert(QStringLiteral("recreacion_concentrada_ha"), recreacion_concentrada_ha);
    o.insert(QStringLiteral("cruce_distancia_min"), cruce_distancia_min);
    o.insert(QStringLiteral("cruce_distancia_max"), cruce_distancia_max);
    o.insert(QStringLiteral("pasaje_ancho_minimo"), pasaje_ancho_minimo);
    o.insert(QStringLiteral("pasaje_relacion"), pasaje_relacion);
    o.insert(QStringLiteral("ochavo_diagonal_minima"), ochavo_diagonal_minima);
    QJsonArray s;
    for (const LotizacionSeccionVial& v : secciones) {
        s.append(QJsonObject{{QStringLiteral("nombre"), v.nombre},
                             {QStringLiteral("ancho"), v.ancho},
                             {QStringLiteral("vereda"), v.vereda},
                             {QStringLiteral("nota"), v.nota}});
    }
    o.insert(QStringLiteral("secciones"), s);
    QJsonArray t;
    for (const LotizacionAportePlantilla& p : tipos) {
        t.append(QJsonObject{{QStringLiteral("clave"), p.clave},
                             {QStringLiteral("nombre"), p.nombre},
                             {QStringLiteral("recreacion"), p.recreacion},
                             {QStringLiteral("parques_zonales"), p.parques_zonales},
                             {QStringLiteral("educacion"), p.educacion},
                             {QStringLiteral("otros_fines"), p.otros_fines},
                             {QStringLiteral("lote_minimo"), p.lote_minimo},
                             {QStringLiteral("frente_minimo"), p.frente_minimo}});
    }
    o.insert(QStringLiteral("tipos"), t);
    return o;
}

LotizacionNormativa LotizacionNormativa::fromJson(const QJsonObject& o)
{
    LotizacionNormativa n = peruRne();
    if (o.isEmpty())
        return n;
    n.nombre = stringOr(o, QStringLiteral("nombre"), n.nombre);
    const auto number = [&o](const char* key, double& field) {
        field = readNonNegative(o, QString::fromLatin1(key), field);
    };
    number("recreacion_distancia_max", n.recreacion_distancia_max);
    number("recreacion_area_minima", n.recreacion_area_minima);
    number("recreacion_ancho_minimo", n.recreacion_ancho_minimo);
    number("recreacion_concentrada_pct", n.recreacion_concentrada_pct);
    number("recreacion_concentrada_ha", n.recreacion_concentrada_ha);
    number("cruce_distancia_min", n.cruce_distancia_min);
    number("cruce_distancia_max", n.cruce_distancia_max);
    number("pasaje_ancho_minimo", n.pasaje_ancho_minimo);
    number("pasaje_relacion", n.pasaje_relacion);
    number("ochavo_diagonal_minima", n.ochavo_diagonal_minima);

    if (o.contains(QStringLiteral("secciones"))) {
        n.secciones.clear();
        for (const QJsonValue& entry : o.value(QStringLiteral("secciones")).toArray()) {
            const QJsonObject e = entry.toObject();
            n.secciones.append({stringOr(e, QStringLiteral("nombre")),
                                readPositiveOrZero(e, QStringLiteral("ancho")),
                                readPositiveOrZero(e, QStringLiteral("vereda")),
                                stringOr(e, QStringLiteral("nota"))});
        }
    }
    if (o.contains(QStringLiteral("tipos"))) {
        n.tipos.clear();
        for (const QJsonValue& entry : o.value(QStringLiteral("tipos")).toArray()) {
            const QJsonObject e = entry.toObject();
            LotizacionAportePlantilla p;
            p.clave = stringOr(e, QStringLiteral("clave"));
            if (p.clave.isEmpty())
                continue;
            p.nombre = stringOr(e, QStringLiteral("nombre"));
            p.recreacion = readPositiveOrZero(e, QStringLiteral("recreacion"));
            p.parques_zonales = readPositiveOrZero(e, QStringLiteral("parques_zonales"));
            p.educacion = readPositiveOrZero(e, QStringLiteral("educacion"));
            p.otros_fines = readPositiveOrZero(e, QStringLiteral("otros_fines"));
            p.lote_minimo = readPositiveOrZero(e, QStringLiteral("lote_minimo"));
            p.frente_minimo = readPositiveOrZero(e, QStringLiteral("frente_minimo"));
            n.tipos.append(p);
        }
    }
    return n;
}

const LotizacionAportePlantilla* LotizacionNormativa::tipo(const QString& clave) const
{
    if (tipos.isEmpty())
        return nullptr;
    for (const LotizacionAportePlantilla& p : tipos) {
        if (p.clave == clave)
            return &p;
    }
    return &tipos.first();
}

double lotizacionAnchoViaPorDefecto(const LotizacionNormativa& normativa, double* vereda)
{
    static const QString wanted = QStringLiteral("Local secundaria");
    const LotizacionSeccionVial* fallback = nullptr;
    for (const LotizacionSeccionVial& s : normativa.secciones) {
        if (!(s.ancho > 0.0))
            continue;
        if (s.nombre.compare(wanted, Qt::CaseInsensitive) == 0) {
            if (vereda)
                *vereda = s.vereda;
            return s.ancho;
        }
        if (!fallback && s.nombre.startsWith(wanted, Qt::CaseInsensitive))
            fallback = &s;
    }
    if (fallback) {
        if (vereda)
            *vereda = fallback->vereda;
        return fallback->ancho;
    }
    if (vereda)
        *vereda = 1.2;
    return 11.4;
}

QList<LotizacionSeccionCatalogo> lotizacionCatalogoSeccionesViales()
{
    struct Row {
        int grupo;
        const char16_t* nombre;
        double ancho;
        double vereda;
        bool gh020; // the note starts with the local-road article of the regulation
        const char16_t* nota;
    };
    static constexpr const char16_t* groups[] = {
        u"RNE GH.020 · vías locales por tipo de habilitación",
        u"Lima Metropolitana · Ord. 341-MML (sección normativa, ±10 %)",
        u"Manual VCHI 2005 (ICG) · secciones típicas",
        u"Carreteras · MTC DG-2018 (derecho de vía mínimo)",
        u"Otros",
    };
    static constexpr Row rows[] = {
        {0, u"Local principal · vivienda", 15.6, 1.8, true,
         u"V 1,80 + E 2,40 + C 2 × 3,60 + E 2,40 + V 1,80."},
        {0, u"Local principal · vivienda con separador (calzadas 3,00)", 21.6, 2.4, true,
         u"V 2,40 + E 2,40 + 2 × 3,00 | separador | 2 × 3,00 + E 2,40 + V 2,40. 21,60 m sin el "
         u"separador central: súmelo."},
        {0, u"Local principal · vivienda con separador (calzadas 3,30)", 25.2, 3, true,
         u"V 3,00 + E 3,00 + 2 × 3,30 | separador | 2 × 3,30 + E 3,00 + V 3,00. 25,20 m sin el "
         u"separador central: súmelo."},
        {0, u"Local principal · comercial (estacionamiento paralelo)", 19.2, 3, true,
         u"V 3,00 + E 3,00 + C 2 × 3,60 + E 3,00 + V 3,00."},
        {0, u"Local principal · comercial (estacionamiento perpendicular u oblicuo)", 25.2, 3, true,
         u"V 3,00 + E 6,00 + C 2 × 3,60 + E 6,00 + V 3,00. El estacionamiento de 6,00 solo en vías "
         u"locales de la habilitación."},
        {0, u"Local principal · industrial", 18, 2.4, true,
         u"V 2,40 + E 3,00 + C 2 × 3,60 + E 3,00 + V 2,40."},
        {0, u"Local principal · usos especiales", 18.6, 3, true,
         u"V 3,00 + E 3,00 + C 2 × 3,30 + E 3,00 + V 3,00 (calzada de 3,30 a 3,60; estacionamiento "
         u"de 3,00 a 6,00)."},
        {0, u"Local secundaria · vivienda (estacionamiento a un lado)", 9.6, 1.2, true,
         u"V 1,20 + E 1,80 + C 2 × 2,70 + V 1,20 (Art. 10: al menos un módulo de "
         u"estacionamiento)."},
        {0, u"Local secundaria · vivienda (estacionamiento a ambos lados)", 11.4, 1.2, true,
         u"V 1,20 + E 1,80 + C 2 × 2,70 + E 1,80 + V 1,20."},
        {0, u"Local secundaria · comercial (estacionamiento a un lado)", 16.2, 2.4, true,
         u"V 2,40 + E 5,40 + C 2 × 3,00 + V 2,40."},
        {0, u"Local secundaria · comercial (estacionamiento a ambos lados)", 21.6, 2.4, true,
         u"V 2,40 + E 5,40 + C 2 × 3,00 + E 5,40 + V 2,40."},
        {0, u"Local secundaria · industrial (estacionamiento a un lado)", 13.8, 1.8, true,
         u"V 1,80 + E 3,00 + C 2 × 3,60 + V 1,80."},
        {0, u"Local secundaria · industrial (estacionamiento a ambos lados)", 16.8, 1.8, true,
         u"V 1,80 + E 3,00 + C 2 × 3,60 + E 3,00 + V 1,80."},
        {0, u"Local secundaria · usos especiales (estacionamiento a un lado)", 11.8, 1.8, true,
         u"V 1,80 + E 2,20 + C 2 × 3,00 + V 1,80 (vereda de 1,80 a 2,40; estacionamiento de 2,20 a "
         u"5,40)."},
        {0, u"Local secundaria · usos especiales (estacionamiento a ambos lados)", 14, 1.8, true,
         u"V 1,80 + E 2,20 + C 2 × 3,00 + E 2,20 + V 1,80."},
        {0, u"Acceso exclusivo a viviendas", 7.2, 0, false,
         u"GH.020 Art. 11: tránsito mixto con reductores de velocidad; una sola entrada hasta 50 m "
         u"y nunca más de 100 m."},
        {0, u"Pasaje peatonal (mínimo)", 4, 0, false,
         u"GH.020 Art. 16: 1/20 de su largo y 4,00 m como mínimo; solo vehículos de emergencia."},
        {1, u"Colectora C-04", 12, 0, false, u"Ord. 341-MML, Anexo 2: sección normativa 12 m."},
        {1, u"Colectora C-03", 15, 0, false, u"Ord. 341-MML, Anexo 2: 15 a 18 m."},
        {1, u"Colectora C-02", 24, 0, false, u"Ord. 341-MML, Anexo 2: 24 m."},
        {1, u"Colectora C-01", 30, 0, false, u"Ord. 341-MML, Anexo 2: 30 m."},
        {1, u"Arterial A-05", 32, 0, false, u"Ord. 341-MML, Anexo 2: 32 m."},
        {1, u"Arterial A-04", 40, 0, false, u"Ord. 341-MML, Anexo 2: 40 m."},
        {1, u"Arterial A-03", 50, 0, false, u"Ord. 341-MML, Anexo 2: 50 m."},
        {1, u"Arterial A-02", 55, 0, false, u"Ord. 341-MML, Anexo 2: 55 m."},
        {1, u"Arterial A-01", 60, 0, false, u"Ord. 341-MML, Anexo 2: 60 m."},
        {1, u"Expresa E-02", 80, 0, false, u"Ord. 341-MML, Anexo 2: 80 m."},
        {1, u"Expresa E-01", 120, 0, false, u"Ord. 341-MML, Anexo 2: 120 m."},
        {2, u"Colectora de habilitación", 26.4, 0, false,
         u"Manual VCHI Fig. 10.9.8: berma 3,0 + pista 6,6 + separador 7,2 + pista 6,6 + berma "
         u"3,0."},
        {2, u"Colectora residencial", 32, 2.4, false,
         u"Manual VCHI Fig. 10.9.9: jardín 1,0 + V 2,4 + E 2,4 + pista 6,6 + separador 7,2 + pista "
         u"6,6 + E 2,4 + V 2,4 + jardín 1,0."},
        {2, u"Colectora industrial", 41.4, 3, false,
         u"Manual VCHI Fig. 10.9.11: V 3,0 + E 7,5 + pista 7,2 + separador 6,0 + pista 7,2 + E 7,5 "
         u"+ V 3,0."},
        {2, u"Arterial 2 + 2 con pistas de servicio", 54, 2.4, false,
         u"Manual VCHI Fig. 10.9.3: pistas principales 6,6, separador central 7,2 y pistas de "
         u"servicio 6,0 con jardines, veredas y estacionamiento."},
        {2, u"Arterial 3 + 3 con pistas de servicio", 64, 2.4, false,
         u"Manual VCHI Figs. 10.9.4 y 10.9.10: pistas principales 10,8, separador 7,2 y pistas de "
         u"servicio."},
        {2, u"Expresa con vías locales", 82, 2.4, false,
         u"Manual VCHI Fig. 10.9.2: pistas principales 10,8, separador central 12,0 y vías locales "
         u"a ambos lados."},
        {3, u"Autopista de primera clase", 40, 0, false,
         u"DG-2018 Tabla 304.09: derecho de vía mínimo 40 m (calzadas ≥ 2 × 3,60, separador ≥ "
         u"6,00)."},
        {3, u"Autopista de segunda clase", 30, 0, false,
         u"DG-2018 Tabla 304.09: derecho de vía mínimo 30 m."},
        {3, u"Carretera de primera clase", 25, 0, false,
         u"DG-2018 Tabla 304.09: derecho de vía mínimo 25 m (calzada 7,20; bermas 2,60 a 3,00)."},
        {3, u"Carretera de segunda clase", 20, 0, false,
         u"DG-2018 Tabla 304.09: derecho de vía mínimo 20 m (calzada 6,60 a 7,20)."},
        {3, u"Carretera de tercera clase", 16, 0, false,
         u"DG-2018 Tabla 304.09: derecho de vía mínimo 16 m (calzada 6,00 a 6,60)."},
        {3, u"Trocha carrozable (calzada mínima)", 4, 0, false,
         u"DG-2018 101.06: calzada de 4,00 m como mínimo, con plazoletas de cruce."},
        {4, u"Ciclovía a un solo lado", 2, 0, false,
         u"RNE CE.030, 6.1 y 6.2: 2,00 m de ancho efectivo; altura libre 2,50 m."},
    };
    const QString gh020 = QStringLiteral("GH.020 Art. 8 (DS 006-2011-VIVIENDA). ");
    QList<LotizacionSeccionCatalogo> out;
    out.reserve(std::size(rows));
    for (const Row& r : rows) {
        const QString nota = QString::fromUtf16(r.nota);
        out.append({QString::fromUtf16(groups[r.grupo]), QString::fromUtf16(r.nombre), r.ancho,
                    r.vereda, r.gh020 ? gh020 + nota : nota});
    }
    return out;
}

} // namespace Velmo
