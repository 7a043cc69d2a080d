#include "lots/lotizacion/LotizacionAportes.h"

#include "lots/lotizacion/LotizacionJson.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace Velmo
{

using namespace lotizacion;

namespace
{

int tipoIndex(LotizacionAporteTipo tipo)
{
    const int i = static_cast<int>(tipo);
    return i >= 0 && i <= 3 ? i : 4;
}

QString settingsKey(LotizacionAporteTipo tipo)
{
    return QStringLiteral("lotizacion/aportes/colores/%1").arg(lotizacionAporteTipoId(tipo));
}

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

struct ServicioOpcion {
    const char* opcion;
    const char* descripcion;
};

// The options in list order with their descriptions (source texts of the translation).
const ServicioOpcion kServicios[] = {
    {QT_TRANSLATE_NOOP("QObject", "Ninguno"), ""},
    {QT_TRANSLATE_NOOP("QObject", "Servicio de recreación"),
     QT_TRANSLATE_NOOP("QObject", "Parques, plazas y áreas verdes de uso público (aporte de "
                                  "recreación pública; G.040, TH.010).")},
    {QT_TRANSLATE_NOOP("QObject", "Parque zonal"),
     QT_TRANSLATE_NOOP("QObject", "Aporte para parques zonales (TH.010 Art. 10; en Lima lo "
                                  "recibe SERPAR).")},
    {QT_TRANSLATE_NOOP("QObject", "Servicio de educación"),
     QT_TRANSLATE_NOOP("QObject", "Locales educativos, E1 a E4 (aporte de educación; TH.010, lo "
                                  "recibe el Ministerio de Educación).")},
    {QT_TRANSLATE_NOOP("QObject", "Servicio de salud"),
     QT_TRANSLATE_NOOP("QObject", "Posta, centro de salud u hospital, H1 a H4 (A.050).")},
    {QT_TRANSLATE_NOOP("QObject", "Otros fines"),
     QT_TRANSLATE_NOOP("QObject", "Aporte para otros fines, dentro de los servicios públicos "
                                  "complementarios (TH.010 Art. 10).")},
    {QT_TRANSLATE_NOOP("QObject", "Servicio comunal"),
     QT_TRANSLATE_NOOP("QObject", "Servicios públicos complementarios a la vivienda: local "
                                  "comunal, protección social (A.090).")},
    {QT_TRANSLATE_NOOP("QObject", "Servicio cultural"),
     QT_TRANSLATE_NOOP("QObject", "Museos, galerías, bibliotecas, salones comunales (A.090 Art. "
                                  "2).")},
    {QT_TRANSLATE_NOOP("QObject", "Servicio de culto"),
     QT_TRANSLATE_NOOP("QObject", "Templos y cementerios (A.090 Art. 2).")},
    {QT_TRANSLATE_NOOP("QObject", "Servicio de deporte"),
     QT_TRANSLATE_NOOP("QObject", "Losas, polideportivos e instalaciones deportivas (A.100).")},
    {QT_TRANSLATE_NOOP("QObject", "Servicio de seguridad"),
     QT_TRANSLATE_NOOP("QObject", "Bomberos, comisarías, serenazgo (A.090 Art. 2).")},
    {QT_TRANSLATE_NOOP("QObject", "Gobierno y administración"),
     QT_TRANSLATE_NOOP("QObject", "Municipalidades y locales institucionales (A.090 Art. 2).")},
    {QT_TRANSLATE_NOOP("QObject", "Servicio comercial (mercado)"),
     QT_TRANSLATE_NOOP("QObject", "Mercado o comercio vecinal de servicio a la habilitación "
                                  "(G.040).")},
    {QT_TRANSLATE_NOOP("QObject", "Transporte y comunicaciones"),
     QT_TRANSLATE_NOOP("QObject", "Terminales, paraderos y comunicaciones (G.040).")},
    {QT_TRANSLATE_NOOP("QObject", "Infraestructura de servicios básicos"),
     QT_TRANSLATE_NOOP("QObject", "Reservorio, planta, subestación, antenas: agua, desagüe, "
                                  "energía, telecomunicaciones (G.040).")},
    {QT_TRANSLATE_NOOP("QObject", "Otros equipamientos urbanos"),
     QT_TRANSLATE_NOOP("QObject", "Usos especiales que no encajan en las demás opciones.")},
};

} // namespace

QJsonObject LotizacionAporte::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("nombre"), nombre);
    o.insert(QStringLiteral("tipo"), lotizacionAporteTipoId(tipo));
    o.insert(QStringLiteral("activo"), activo);
    o.insert(QStringLiteral("porcentaje"), porcentaje);
    o.insert(QStringLiteral("area_fija"), area_fija);
    o.insert(QStringLiteral("area_minima"), area_minima);
    o.insert(QStringLiteral("ancho_minimo"), ancho_minimo);
    o.insert(QStringLiteral("redimir"), redimir);
    if (color.isValid())
        o.insert(QStringLiteral("color"), color.name(QColor::HexRgb));
    if (!anclas.isEmpty())
        o.insert(QStringLiteral("anclas"), vec3ListArray(anclas));
    if (!anclas_resueltas.isEmpty())
        o.insert(QStringLiteral("anclas_resueltas"), vec3ListArray(anclas_resueltas));
    return o;
}

LotizacionAporte LotizacionAporte::fromJson(const QJsonObject& o)
{
    LotizacionAporte a;
    a.id = stringOr(o, QStringLiteral("id"));
    a.nombre = stringOr(o, QStringLiteral("nombre"));
    const QString tipo = stringOr(o, QStringLiteral("tipo"));
    for (LotizacionAporteTipo t :
         {LotizacionAporteTipo::Recreacion, LotizacionAporteTipo::ParquesZonales,
          LotizacionAporteTipo::Educacion, LotizacionAporteTipo::OtrosFines}) {
        if (tipo == lotizacionAporteTipoId(t))
            a.tipo = t;
    }
    a.activo = boolOr(o.value(QStringLiteral("activo")), true);
    a.redimir = boolOr(o.value(QStringLiteral("redimir")), false);
    double pct = numberOr(o.value(QStringLiteral("porcentaje")), 0.0);
    if (!std::isfinite(pct) || !(pct > 0.0))
        pct = 0.0;
    a.porcentaje = std::min(pct, 100.0);
    const auto positive = [&o](const char* key) {
        const double v = numberOr(o.value(QString::fromLatin1(key)), 0.0);
        return std::isfinite(v) && v > 0.0 ? v : 0.0;
    };
    a.area_fija = positive("area_fija");
    a.area_minima = positive("area_minima");
    a.ancho_minimo = positive("ancho_minimo");
    const QString color = stringOr(o, QStringLiteral("color"));
    if (!color.isEmpty())
        a.color = QColor::fromString(color);
    if (!a.color.isValid())
        a.color = QColor();
    a.anclas = vec3ArrayFromJson(o.value(QStringLiteral("anclas")));
    a.anclas_resueltas = vec3ArrayFromJson(o.value(QStringLiteral("anclas_resueltas")));
    return a;
}

QString LotizacionAporte::uso() const
{
    const QString n = nombre.trimmed();
    return QStringLiteral("Aporte: %1").arg(n.isEmpty() ? lotizacionAporteTipoNombre(tipo) : n);
}

QString LotizacionAporte::prefijo() const
{
    return lotizacionAporteTipoPrefijo(tipo);
}

QColor LotizacionAporte::colorEfectivo() const
{
    return color.isValid() ? color : lotizacionAporteColorPredeterminado(tipo);
}

QString lotizacionGreenAreaUso()
{
    return QStringLiteral("Aporte: Recreación pública / Área verde");
}

QString lotizacionAporteTipoId(LotizacionAporteTipo tipo)
{
    static const char* const ids[] = {"recreacion", "parques_zonales", "educacion", "otros_fines",
                                      "otro"};
    return QString::fromLatin1(ids[tipoIndex(tipo)]);
}

QString lotizacionAporteTipoNombre(LotizacionAporteTipo tipo)
{
    static const char16_t* const names[] = {u"Recreación pública", u"Parques zonales", u"Educación",
                                            u"Otros fines", u"Otro aporte"};
    return QString::fromUtf16(names[tipoIndex(tipo)]);
}

QString lotizacionAporteTipoPrefijo(LotizacionAporteTipo tipo)
{
    static const char* const prefixes[] = {"REC", "PZ", "EDU", "OF", "AP"};
    return QString::fromLatin1(prefixes[tipoIndex(tipo)]);
}

QColor lotizacionAporteColorDeFabrica(LotizacionAporteTipo tipo)
{
    static const QRgb colours[] = {qRgb(102, 187, 106), qRgb(77, 182, 172), qRgb(242, 179, 91),
                                   qRgb(179, 157, 219), qRgb(144, 164, 174)};
    return QColor(colours[tipoIndex(tipo)]);
}

bool lotizacionAporteTipoDeUso(const QString& uso, LotizacionAporteTipo* tipo)
{
    const QString t = uso.trimmed();
    if (!t.startsWith(QLatin1String("Aporte"), Qt::CaseInsensitive))
        return false;
    const QString l = t.toLower();
    LotizacionAporteTipo found = LotizacionAporteTipo::Otro;
    if (l.contains(QLatin1String("recrea")))
        found = LotizacionAporteTipo::Recreacion;
    else if (l.contains(QLatin1String("parques zonales")) ||
             l.contains(QLatin1String("parque zonal")))
        found = LotizacionAporteTipo::ParquesZonales;
    else if (l.contains(QLatin1String("educa")))
        found = LotizacionAporteTipo::Educacion;
    else if (l.contains(QLatin1String("otros fines")))
        found = LotizacionAporteTipo::OtrosFines;
    if (tipo)
        *tipo = found;
    return true;
}

int lotizacionAporteDeUso(const QString& uso, const QList<LotizacionAporte>& aportes)
{
    LotizacionAporteTipo tipo = LotizacionAporteTipo::Otro;
    if (!lotizacionAporteTipoDeUso(uso, &tipo) || aportes.isEmpty())
        return -1;
    const QString t = uso.trimmed();
    for (qsizetype i = 0; i < aportes.size(); ++i) {
        if (aportes[i].uso().compare(t, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    if (tipo == LotizacionAporteTipo::Otro)
        return -1;
    for (qsizetype i = 0; i < aportes.size(); ++i) {
        if (tipoIndex(aportes[i].tipo) == static_cast<int>(tipo))
            return static_cast<int>(i);
    }
    return -1;
}

QList<LotizacionAportePlantilla> lotizacionAportePlantillas()
{
    return LotizacionNormativa::peruRne().tipos;
}

QList<LotizacionAporte> lotizacionAportesDePlantilla(const LotizacionNormativa& normativa,
                                                     const QString& clave, double areaLote)
{
    LotizacionAportePlantilla shares;
    if (const LotizacionAportePlantilla* p = normativa.tipo(clave))
        shares = *p;
    const double a = std::max(areaLote, 1.0);
    const auto make = [](const char* id, const char16_t* nombre, LotizacionAporteTipo tipo,
                         double pct, double areaMinima, double anchoMinimo) {
        LotizacionAporte x;
        x.id = QString::fromLatin1(id);
        x.nombre = QString::fromUtf16(nombre);
        x.tipo = tipo;
        x.porcentaje = pct;
        x.activo = pct > 0.0;
        x.area_minima = areaMinima;
        x.ancho_minimo = anchoMinimo;
        return x;
    };
    return {
        make("rec", u"Recreación pública", LotizacionAporteTipo::Recreacion, shares.recreacion,
             normativa.recreacion_area_minima, normativa.recreacion_ancho_minimo),
        make("edu", u"Educación", LotizacionAporteTipo::Educacion, shares.educacion, a, 0.0),
        make("of", u"Otros fines", LotizacionAporteTipo::OtrosFines, shares.otros_fines, a, 0.0),
        make("pz", u"Parques zonales", LotizacionAporteTipo::ParquesZonales, shares.parques_zonales,
             a, 0.0),
    };
}

QList<LotizacionAporte> lotizacionAportesDePlantilla(const QString& clave, double areaLote)
{
    return lotizacionAportesDePlantilla(LotizacionNormativa::peruRne(), clave, areaLote);
}

QColor lotizacionAporteColorPredeterminado(LotizacionAporteTipo tipo)
{
    const QSettings settings;
    const QColor c = QColor::fromString(settings.value(settingsKey(tipo)).toString());
    return c.isValid() ? c : lotizacionAporteColorDeFabrica(tipo);
}

void lotizacionGuardarAporteColorPredeterminado(LotizacionAporteTipo tipo, const QColor& color)
{
    QSettings settings;
    if (color.isValid())
        settings.setValue(settingsKey(tipo), color.name(QColor::HexRgb));
    else
        settings.remove(settingsKey(tipo));
}

QColor lotizacionAporteColorPorUso(const QString& uso, const QList<LotizacionAporte>& aportes)
{
    LotizacionAporteTipo tipo = LotizacionAporteTipo::Otro;
    if (!lotizacionAporteTipoDeUso(uso, &tipo))
        return QColor();
    const QString t = uso.trimmed();
    for (const LotizacionAporte& a : aportes) {
        if (a.uso().compare(t, Qt::CaseInsensitive) == 0)
            return a.colorEfectivo();
    }
    return lotizacionAporteColorPredeterminado(tipo);
}

QString servicioEquipamientoParaUso(const QString& uso)
{
    const QString l = uso.trimmed().toLower();
    if (l.isEmpty())
        return QString();
    struct Rule {
        const char16_t* keys[4]; // unused slots are null
        const char* result;
    };
    static const Rule rules[] = {
        {{u"parques zonales", u"parque zonal"}, QT_TRANSLATE_NOOP("QObject", "Parque zonal")},
        {{u"recrea", u"área verde", u"area verde", u"parque"},
         QT_TRANSLATE_NOOP("QObject", "Servicio de recreación")},
        {{u"educa"}, QT_TRANSLATE_NOOP("QObject", "Servicio de educación")},
        {{u"salud"}, QT_TRANSLATE_NOOP("QObject", "Servicio de salud")},
        {{u"otros fines"}, QT_TRANSLATE_NOOP("QObject", "Otros fines")},
        {{u"comunal"}, QT_TRANSLATE_NOOP("QObject", "Servicio comunal")},
        {{u"deport"}, QT_TRANSLATE_NOOP("QObject", "Servicio de deporte")},
        {{u"seguridad"}, QT_TRANSLATE_NOOP("QObject", "Servicio de seguridad")},
        {{u"equipamiento"}, QT_TRANSLATE_NOOP("QObject", "Otros equipamientos urbanos")},
    };
    for (const Rule& rule : rules) {
        for (const char16_t* key : rule.keys) {
            if (key && l.contains(QString::fromUtf16(key)))
                return tr(rule.result);
        }
    }
    return QString();
}

QStringList servicioEquipamientoOpciones()
{
    QStringList out;
    for (const ServicioOpcion& s : kServicios)
        out.append(tr(s.opcion));
    return out;
}

QString servicioEquipamientoDescripcion(const QString& opcion)
{
    const QString t = opcion.trimmed();
    // "Ninguno" (the first option) has no description.
    for (qsizetype i = 1; i < static_cast<qsizetype>(std::size(kServicios)); ++i) {
        if (t == tr(kServicios[i].opcion))
            return tr(kServicios[i].descripcion);
    }
    return QString();
}

} // namespace Velmo
