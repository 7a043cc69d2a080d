#pragma once

// Settings of the automatic layout of a lotizacion: the street grid drawn over the
// matrix polygon (direction, widths, blocks per row, block and end styles, perimeter
// road, offsets, chamfers, sidewalks, crosswalks, per-axis overrides, marked blocks),
// the default lot rule, the public-use contributions, the urban norm and the
// street-naming settings; plus the run-time state of the last generation, which is
// never stored.
//
// Units: metres and degrees (counter-clockwise from +x), plan coordinates x east,
// y north.

#include "lots/lotizacion/LotizacionAportes.h"
#include "lots/lotizacion/LotizacionBlocks.h"
#include "lots/lotizacion/LotizacionNormativa.h"
#include "lots/lotizacion/LotizacionStreetNames.h"
#include "model/Vec3.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace Velmo
{

// A land use given to the grid block that contains `point`.
struct LotizacionUsoManzana {
    Vec3 point; // x, y; z kept at 0
    QString uso;
    bool pieza_unica = false; // the block stays one piece instead of being divided

    friend bool operator==(const LotizacionUsoManzana&, const LotizacionUsoManzana&) = default;
};

// The aportes of a layout (written under "aportes").
struct LotizacionAportesSettings {
    bool activos = false;                        // contributions are in force
    QString plantilla = QStringLiteral("tipo3"); // habilitation template
    double descuento = 0.0;                      // m² deducted from the computable area, ≥ 0
    int variante = 0;                            // template variant, [0, 10000]
    QList<LotizacionAporte> lista;

    friend bool operator==(const LotizacionAportesSettings&,
                           const LotizacionAportesSettings&) = default;
};

struct LotizacionAutoLayout {
    bool auto_streets = false;
    bool auto_orientation = true;
    double orientation_deg = 0.0; // degrees, fixed direction of the long streets
    double road_width = 11.4;     // m, read within [0.5, 200] (8 when missing)
    int lots_per_row = 10;        // read within [1, 200]
    bool double_loaded = true;
    bool perimeter_road = false;
    double perimeter_road_width = 11.4; // m, read within [0.5, 200] (8 when missing)
    bool fit_to_matrix = true;
    bool edge_to_edge_blocks = false;
    bool block_by_area = false;
    double offset_long = 0.0;  // m, grid shift along the streets
    double offset_trans = 0.0; // m, grid shift across the streets
    bool drag_moves_blocks = false;
    bool dividir_manzana = false;
    int block_style = 0;       // 0 "uniforme", 1 "adaptado"
    int end_style = 0;         // index into lotizacionEndStyles()
    QList<Vec3> rotated_cells; // points marking turned grid blocks
    QList<LotizacionUsoManzana> usos_manzana;
    QMap<QString, double> axis_shifts; // m by axis key, |value| > 1e-9
    QMap<QString, double> axis_widths; // m by axis key, [0.5, 200]
    QStringList detached_keys;         // keys of automatic axes taken over by the user
    QString grid_signature;
    bool chamfer_corners = false;
    double chamfer_size = 3.0; // m, read within [0.1, 50]
    bool chamfer_curved = false;
    bool sidewalks = false;
    double sidewalk_width = 1.2; // m, read within [0.1, 20]
    bool crosswalks = false;
    bool uniform_lots = false;
    LotizacionLotRule lot_rule;
    LotizacionAportesSettings aportes;
    LotizacionNormativa normativa; // the Peru preset for a new record
    LotizacionNombresVias nombres_vias;
    double resolved_orientation_deg = 0.0;

    // Run-time state of the last generation, never written to JSON.
    double area_computable = 0.0;           // m²: |base ring area| − aportes descuento, ≥ 0
    QString resolved_grid_key;              // search key of the street grid resolved last
    Vec3 resolved_grid_origin;              // origin of that grid
    QList<Vec3> resolved_grid_boundary;     // the matrix outline the grid was fitted to
    QList<QList<Vec3>> resolved_grid_cells; // the grid's block cells
    double resolved_block_length = 0.0;     // m
    double resolved_block_depth = 0.0;      // m
    bool resolved_grid_valid = false;
    // Written by the automatic road rebuild: the rotated-cell marks moved onto the rebuilt
    // grid (entry by entry with rotated_cells) and the rings of the grid's border strips.
    QList<Vec3> rotated_cells_current;     // the rebuild's rotatedCellCentres
    QList<QList<Vec3>> border_strip_rings; // borderStripRings

    // Written by the regeneration driver before each pass and read by the automatic road
    // rebuild: head strips ("cabeceras") asked for at the start and end of the block rows
    // (borderAtStart, borderAtEnd) and the trial's extra turn and shifts of the grid
    // (extraOrientationDeg, extraOffsetLong, extraOffsetTrans; degrees and m).
    bool heads_at_start = false;
    bool heads_at_end = false;
    double search_angle_deg = 0.0;
    double search_shift_long = 0.0;
    double search_shift_trans = 0.0;
    // Written by the rebuild: head strips were placed at that end (borderStripsAtStart,
    // borderStripsAtEnd).
    bool head_strips_at_start = false;
    bool head_strips_at_end = false;
    // The layout search's stored winner, valid while resolved_grid_key is not empty.
    bool adaptive_heads_at_start = false;
    bool adaptive_heads_at_end = false;
    double adaptive_angle_deg = 0.0;
    double adaptive_shift_long = 0.0;
    double adaptive_shift_trans = 0.0;
    int green_area_count = 0; // green-area lots made by the last regeneration
    // Further results of the automatic road rebuild: the grid's front and depth stretch
    // (columnStretch, rowStretch), the guide line of a curved grid with its offset band
    // (curveGuidePoints, curveBandMin, curveBandMax), the border strips' road edges and
    // single-loaded flags (borderStripEdges, borderStripSingleLoaded), and whether the
    // user's grid adjustments were dropped (gridAdjustmentsReset) or the perimeter road
    // could not be laid (perimeterRoadFailed).
    double lot_front_scale = 1.0;
    double lot_depth_scale = 1.0;
    QList<Vec3> grid_guide_line;
    double grid_guide_offset_min = 0.0;
    double grid_guide_offset_max = 0.0;
    QList<QList<Vec3>> border_strip_axes;
    QList<bool> border_strip_flags;
    bool road_rebuild_flag_a = false;
    bool road_rebuild_flag_b = false;

    QJsonObject toJson() const;
    // Never fails: wrong types take the reading defaults, numbers are cut to their
    // ranges, unusable map entries and empty or repeated detached keys are dropped.
    static LotizacionAutoLayout fromJson(const QJsonObject& object);

    friend bool operator==(const LotizacionAutoLayout&, const LotizacionAutoLayout&) = default;
};

// "automatico", "tipicos", "ambos", "inicio", "fin" (the texts of end_style 0 to 4).
QStringList lotizacionEndStyles();

} // namespace Velmo
