#pragma once

// Aportes: the public-use contributions (recreation, zonal parks, education, other
// purposes) that a subdivision cedes, as a percentage of the computable area or as a
// fixed area; their types, names, prefixes and colours, the use texts that tie lots to
// them, and the urban service/equipment classes of lot uses.
//
// Units: m² for areas, m for widths, % for shares. The colour defaults per type live in
// the application settings under "lotizacion/aportes/colores/<type id>" as "#rrggbb".

#include "lots/lotizacion/LotizacionNormativa.h"
#include "model/Vec3.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace Velmo
{

// Kind of public use; stored as an int, and every value outside 0..3 behaves as Otro.
// JSON ids: "recreacion", "parques_zonales", "educacion", "otros_fines", "otro".
enum class LotizacionAporteTipo : int {
    Recreacion = 0,
    ParquesZonales = 1,
    Educacion = 2,
    OtrosFines = 3,
    Otro = 4,
};

struct LotizacionAporte {
    QString id;     // unique in its list; placed pieces carry it as aporte_id
    QString nombre; // blank: the type's display name stands in
    LotizacionAporteTipo tipo = LotizacionAporteTipo::Otro;
    bool activo = true;
    double porcentaje = 0.0;   // % of the computable area, 0..100
    double area_fija = 0.0;    // m²; > 0 replaces the percentage
    double area_minima = 0.0;  // m² per piece; 0 = none
    double ancho_minimo = 0.0; // m, shorter side of each piece; 0 = none
    bool redimir = false;      // redeemed in money instead of land
    QList<Vec3> anclas;        // user points steering the placement
    QColor color;              // invalid = the type's default colour

    // Run-time results of the engine's placement, never written to JSON.
    double area_requerida = 0.0; // m²
    double area_ubicada = 0.0;   // m²
    int piezas_ubicadas = 0;
    QString aviso;                // empty when placed in full
    QList<Vec3> anclas_resueltas; // one interior point per placed piece

    QJsonObject toJson() const;
    static LotizacionAporte fromJson(const QJsonObject& object);

    // "Aporte: <trimmed nombre, or the type's display name>".
    QString uso() const;
    // The prefix of its type ("REC", "PZ", "EDU", "OF", "AP").
    QString prefijo() const;
    // Its own colour when valid, else the default colour of its type.
    QColor colorEfectivo() const;

    friend bool operator==(const LotizacionAporte&, const LotizacionAporte&) = default;
};

// "Aporte: Recreación pública / Área verde", the use of leftover pieces made green areas.
QString lotizacionGreenAreaUso();

QString lotizacionAporteTipoId(LotizacionAporteTipo tipo);
QString lotizacionAporteTipoNombre(LotizacionAporteTipo tipo);
QString lotizacionAporteTipoPrefijo(LotizacionAporteTipo tipo);
QColor lotizacionAporteColorDeFabrica(LotizacionAporteTipo tipo);

// Whether the trimmed text starts with "Aporte" (any case); when it does and `tipo` is
// given, the type named in it ("recrea", "parques zonales", "parque zonal", "educa",
// "otros fines", else Otro) is written there.
bool lotizacionAporteTipoDeUso(const QString& uso, LotizacionAporteTipo* tipo = nullptr);

// Index of the aporte an aporte use refers to: the first whose uso() equals the trimmed
// text (any case), else the first of the text's type (not for Otro); −1 otherwise.
int lotizacionAporteDeUso(const QString& uso, const QList<LotizacionAporte>& aportes);

// The habilitation types of the Peru preset.
QList<LotizacionAportePlantilla> lotizacionAportePlantillas();

// The four aportes "rec", "edu", "of", "pz" of a template (the first template when
// `clave` matches none; all shares 0 without templates); `areaLote` (m², at least 1)
// is the minimum piece of all but recreation, which takes the norm's minima.
QList<LotizacionAporte> lotizacionAportesDePlantilla(const LotizacionNormativa& normativa,
                                                     const QString& clave, double areaLote);
QList<LotizacionAporte> lotizacionAportesDePlantilla(const QString& clave, double areaLote);

// The user's default colour of a type from the settings, else the factory colour.
QColor lotizacionAporteColorPredeterminado(LotizacionAporteTipo tipo);
// Stores a valid colour as the type's default; an invalid colour removes the default.
void lotizacionGuardarAporteColorPredeterminado(LotizacionAporteTipo tipo, const QColor& color);

// Colour of an aporte use: the effective colour of the aporte it names, else its type's
// default colour; invalid for a text that is not an aporte use.
QColor lotizacionAporteColorPorUso(const QString& uso, const QList<LotizacionAporte>& aportes);

// Urban service/equipment class of a use text (translated), or empty.
QString servicioEquipamientoParaUso(const QString& uso);
// The 16 service/equipment options (translated), "Ninguno" first.
QStringList servicioEquipamientoOpciones();
// Description of an option (translated; the argument is trimmed and compared exactly
// with the translated options); empty for "Ninguno" and any other text.
QString servicioEquipamientoDescripcion(const QString& opcion);

} // namespace Velmo
