#pragma once

// Blocks (manzanas), block zones and lot rules of a lotizacion design, with block
// naming and the text form of lot proportions.
//
// Units: metres, square metres and degrees. Points are in the project's drawing plane
// (x east, y north, z carried). Every record is a plain value whose static fromJson
// never fails: missing, mistyped or out-of-range values take the defaults or are
// clamped as each field says.

#include "model/Vec3.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QString>

#include <cmath>
#include <limits>

namespace Velmo
{

// How the lots of a block are laid out. JSON ids: "auto", "desde_borde", "desde_eje",
// "lote_unico".
enum class LotizacionLotMode : int {
    Auto = 0,       // front detected, lots in the grid the rule asks for
    DesdeBorde = 1, // the edge `selected_edge_index` is the front
    DesdeEje = 2,   // lots along the guide polyline `axis_points`
    LoteUnico = 3,  // the block stays one whole lot
};

// What happens to leftover pieces. JSON ids: "keep", "merge_to_nearest", "as_lot".
enum class LotizacionRemainderPolicy : int {
    Keep = 0,           // leftovers stay as remnants
    MergeToNearest = 1, // small leftovers join the most suitable neighbouring lot
    AsLot = 2,          // every large enough leftover becomes a lot
};

// Which target governs the lot size. JSON ids: "frente_area", "frente_fondo",
// "solo_frente" (alias "frente"), "solo_area" (alias "area"), "area_igual".
enum class LotizacionLotSizingPriority : int {
    FrenteArea = 0,  // keep the front, adjust the depth towards the ideal area
    FrenteFondo = 1, // front and depth are both targets
    SoloFrente = 2,  // keep the front; the depth takes what is available
    SoloArea = 3,    // areas close to the ideal area
    AreaIgual = 4,   // split by area (lot_count, proportions or area_exacta)
};

// Writers map unknown values to the first id of each list above ("merge_to_nearest"
// for the policy); readers trim, lower-case and compare exactly with the ids and
// aliases, falling back to "auto", "merge_to_nearest" and "frente_area".
QString lotizacionLotModeToString(LotizacionLotMode mode);
LotizacionLotMode lotizacionLotModeFromString(const QString& text);
QString lotizacionRemainderPolicyToString(LotizacionRemainderPolicy policy);
LotizacionRemainderPolicy lotizacionRemainderPolicyFromString(const QString& text);
QString lotizacionLotSizingPriorityToString(LotizacionLotSizingPriority priority);
LotizacionLotSizingPriority lotizacionLotSizingPriorityFromString(const QString& text);

// The lot rule of a block, a zone or the automatic layout.
struct LotizacionLotRule {
    QString id;
    LotizacionLotMode mode = LotizacionLotMode::Auto;
    double frente_ideal = 8.0; // m, read within [0.1, 10000]
    double fondo_ideal = 20.0; // m, read within [0.1, 10000]
    double area_ideal = 160.0; // m², read within [0.1, 1e8]
    LotizacionLotSizingPriority sizing_priority = LotizacionLotSizingPriority::FrenteArea;
    double angle_deg = 90.0;      // degrees between the front and the lot side lines, [15, 165]
    int selected_edge_index = -1; // front edge of mode "desde_borde"; −1 none
    int start_number = 1;         // number of the first lot, ≥ 1
    bool clockwise = true;        // always true after reading
    bool both_sides = true;       // mode "desde_eje": lots on both sides of the guide
    LotizacionRemainderPolicy remainder_policy = LotizacionRemainderPolicy::MergeToNearest;
    QPointF anchor;          // a plan point kept with the rule, written as [x, y]
    QList<Vec3> axis_points; // guide polyline of mode "desde_eje"
    QString uso;
    QString servicio_equipamiento;
    int lot_count = 0;          // equal lots per row ("area_igual"), [0, 500]; 0 unset
    QList<double> proportions;  // area ratios along a row ("area_igual"), each > 0
    double frente_minimo = 0.0; // m, 0 none, at most 10000
    double area_minima = 0.0;   // m², 0 none, at most 1e8
    bool cabeceras = false;     // head lots at block ends that face a road
    bool igualar_filas = false;
    bool area_exacta = false;
    int cantidad_exacta = 0; // exact lot count asked for, [0, 100000]; 0 unset
    bool repartir_sobrante = false;
    bool sobrante_al_inicio = false;
    int filas = 0; // 0 automatic, 1 or 2 rows; −1 read from a negative value

    QJsonObject toJson() const;
    static LotizacionLotRule fromJson(const QJsonObject& object);

    friend bool operator==(const LotizacionLotRule&, const LotizacionLotRule&) = default;
};

// A zone: the piece of a block (cut off by the session's block cuts) that holds
// `anchor`, subdivided with a rule of its own.
struct LotizacionBlockZone {
    Vec3 anchor; // read as (NaN, NaN, 0) when missing or too short
    LotizacionLotRule rule;
    bool has_front_point = false;
    Vec3 front_point; // z = 0; meaningful only with has_front_point

    QJsonObject toJson() const;
    static LotizacionBlockZone fromJson(const QJsonObject& object);

    friend bool operator==(const LotizacionBlockZone& a, const LotizacionBlockZone& b);
};

// A list of points tagged with an index (for instance the block boundary chain that
// faces one road axis, tagged with the axis index).
struct LotizacionIndexedPoints {
    int index = -1;
    QList<Vec3> points;

    friend bool operator==(const LotizacionIndexedPoints&,
                           const LotizacionIndexedPoints&) = default;
};

// A block (manzana).
struct LotizacionBlock {
    QString id;
    QString name; // series name ("A", "A1") or a name given by hand
    QString uso;
    QString servicio_equipamiento;
    QString source_type;
    QString source_id;
    QList<Vec3> ring;                  // outline, normalised on reading
    QList<Vec3> manual_ring;           // outline edited by hand
    QList<Vec3> manual_reference_ring; // the outline the manual edit was made against
    LotizacionLotRule rule;
    bool has_rule = false;
    bool custom_rule = false;
    bool custom_name = false;
    bool lots_rotated = false;
    int cabeceras = -1; // −1 follow the rule, 0 off, 1 on
    double lot_line_angle_deg = std::numeric_limits<double>::quiet_NaN(); // NaN = none
    QList<Vec3> lot_guide; // empty or exactly 2 points
    bool has_manual_ring = false;
    bool lotizable = true;
    bool remnant = false;
    QString remnant_reason;
    QList<int> street_front_edge_indices; // edges of `ring` facing a street, ascending
    double area = 0.0;                    // m²

    // Working values of the engines, never written to JSON; a block read from JSON has
    // them at their defaults.
    int rigid_block_index = -1; // index of the block's rigid block in the session
    QString lot_cache_key;      // cache key of the block's generated lots
    // Ring edges lying at least half on a street, as their two end points (filled for
    // head lots in mode "auto"; empty otherwise).
    QList<QPair<Vec3, Vec3>> street_edge_segments;
    QList<Vec3> front_polyline;                    // curved street front along which lots are laid
    QList<LotizacionIndexedPoints> road_frontages; // boundary chains facing road axes
    // The outline before corner chamfers were cut (empty without chamfers): corner lots
    // are measured against it for the area minimum.
    QList<Vec3> unchamfered_ring;
    // Index of the automatic layout's usos_manzana entry that claimed the block; −1 none.
    int uso_entry_index = -1;
    // The street-edge list above was filled (an empty list then means "no street edge").
    bool street_edge_segments_known = false;
    // Display outline with the chamfer arcs, one bulge per point; empty when no arc applies.
    QList<Vec3> arc_ring;
    QList<double> arc_bulges;
    // Public-use pieces carved from the block, in carving order: index into the automatic
    // layout's aporte list and the piece ring.
    QList<QPair<int, QList<Vec3>>> aporte_pieces;
    // The ring left for lots after the aporte pieces; empty when the block has none.
    QList<Vec3> ring_after_aportes;

    // Plan centroid of `ring` (not of `manual_ring`).
    QPointF centroid() const;

    QJsonObject toJson() const;
    static LotizacionBlock fromJson(const QJsonObject& object);

    // Member-wise; NaN angles compare equal to each other.
    friend bool operator==(const LotizacionBlock& a, const LotizacionBlock& b);
};

// 'A' … 'Z' for 0 … 25, then "A%1" with i − 25 ('A1' for 26); 'A' below 0.
QString lotizacionBlockSeriesName(int index);

// A two-letter name of the older series 'AA' … 'ZZ' (both characters upper-case ASCII
// letters, no trimming) becomes its name in the current series ('AA' → 'A1', 'ZZ' →
// 'A676'); any other name is returned unchanged.
QString lotizacionBlockSeriesMigratedName(const QString& name);

// The trimmed name without a leading "manzana", "mzna" or "mz" prefix (any case)
// followed by a dot or blanks and something more: 'Mz. B' → 'B', 'MzB' stays.
QString lotizacionBlockIdentifier(const QString& name);

// "<prefix> <identifier>" with the trimmed prefix; the identifier alone for an empty
// prefix; the trimmed name when the identifier is empty.
QString lotizacionBlockDisplayName(const QString& name, const QString& prefix);

// Values > 0 separated by runs of ':', ';', ',', '/' or blanks ('%' ignored), read
// with '.' as the decimal point; at most the first 500.
QList<double> lotizacionProportionsFromText(const QString& text);

// The values in %g form joined with ':' ("2:1.5:0.333333").
QString lotizacionProportionsToText(const QList<double>& values);

// True when both are equal or both are NaN.
inline bool lotizacionSameNumber(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

inline bool lotizacionSamePoint(const Vec3& a, const Vec3& b)
{
    return lotizacionSameNumber(a.x, b.x) && lotizacionSameNumber(a.y, b.y) &&
           lotizacionSameNumber(a.z, b.z);
}

} // namespace Velmo
