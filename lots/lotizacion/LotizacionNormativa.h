#pragma once

// Urban norm sets of a lotizacion design and the reference road-section catalogue.
//
// A norm set holds the regulatory criteria a design is measured against: typical road
// cross-sections, habilitation types with their contribution percentages and minimum
// lots, recreation limits, crossing distances, passage minima and the minimum corner
// chamfer. Every norm set starts as the built-in preset for Peru (national building
// regulation); a default-constructed LotizacionNormativa is that preset.
//
// Units: metres (m), square metres (m²), hectares (ha) and percentages (%) as each
// field says. All numbers are finite and ≥ 0 after reading JSON.

#include <QJsonObject>
#include <QList>
#include <QString>

namespace Velmo
{

// One road cross-section of a norm set.
struct LotizacionSeccionVial {
    QString nombre;
    double ancho = 0.0;  // m, total width building line to building line
    double vereda = 0.0; // m, sidewalk on each side; 0 = none
    QString nota;        // regulatory reference or make-up of the section

    friend bool operator==(const LotizacionSeccionVial&, const LotizacionSeccionVial&) = default;
};

// One habilitation type: the shares (%) of the computable area ceded for each public
// use (0 = not required) and the type's minimum lot.
struct LotizacionAportePlantilla {
    QString clave; // never empty in a list read from JSON
    QString nombre;
    double recreacion = 0.0;      // %
    double parques_zonales = 0.0; // %
    double educacion = 0.0;       // %
    double otros_fines = 0.0;     // %
    double lote_minimo = 0.0;     // m², 0 = no minimum
    double frente_minimo = 0.0;   // m, 0 = no minimum

    friend bool operator==(const LotizacionAportePlantilla&,
                           const LotizacionAportePlantilla&) = default;
};

// One row of the reference road-section catalogue (no JSON form).
struct LotizacionSeccionCatalogo {
    QString grupo; // caption of the group; rows of one group are consecutive
    QString nombre;
    double ancho = 0.0;  // m
    double vereda = 0.0; // m
    QString nota;
};

struct LotizacionNormativa {
    LotizacionNormativa(); // the Peru preset

    QString nombre;
    double recreacion_distancia_max = 0.0;   // m, no lot farther from a recreation piece
    double recreacion_area_minima = 0.0;     // m², minimum recreation piece
    double recreacion_ancho_minimo = 0.0;    // m, minimum shorter side of that piece
    double recreacion_concentrada_pct = 0.0; // %, share that must lie in one piece
    double recreacion_concentrada_ha = 0.0;  // ha, land size from which that applies
    double cruce_distancia_min = 0.0;        // m between crossings along a road
    double cruce_distancia_max = 0.0;        // m; 0 = no limit
    double pasaje_ancho_minimo = 0.0;        // m, pedestrian passage
    double pasaje_relacion = 0.0;            // a passage is at least length / this wide
    double ochavo_diagonal_minima = 0.0;     // m, corner chamfer diagonal
    QList<LotizacionSeccionVial> secciones;
    QList<LotizacionAportePlantilla> tipos;

    static LotizacionNormativa peruRne();

    QJsonObject toJson() const;
    // Reads over the Peru preset: a missing key keeps the preset's value or list, a
    // present "secciones" / "tipos" replaces the list (templates without "clave" are
    // dropped); numbers that are missing, mistyped or non-finite keep the preset's,
    // then anything not above 0 becomes 0. Never fails.
    static LotizacionNormativa fromJson(const QJsonObject& object);

    // The first template whose clave equals `clave` exactly, else the first template;
    // null only when `tipos` is empty. Valid while the norm set is not modified.
    const LotizacionAportePlantilla* tipo(const QString& clave) const;

    friend bool operator==(const LotizacionNormativa&, const LotizacionNormativa&) = default;
};

// The default road width (m) of a norm set: its first section (ancho > 0) named "Local
// secundaria" (any case), else the first whose name starts so, else 11.4 m; `vereda`
// (when given) receives that section's sidewalk width (1.2 m for the fallback).
double lotizacionAnchoViaPorDefecto(const LotizacionNormativa& normativa, double* vereda = nullptr);

// The 41 reference road sections in their fixed order, built afresh on every call.
QList<LotizacionSeccionCatalogo> lotizacionCatalogoSeccionesViales();

} // namespace Velmo
