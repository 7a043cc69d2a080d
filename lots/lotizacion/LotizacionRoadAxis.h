#pragma once

// Road axes of a lotizacion design: the centre line of one street, with its widths,
// bulged segments or one smooth spline, and the road banks the engine fitted to block
// edges.
//
// Units: metres, plan coordinates x east, y north (z carried). Bulges follow the
// lotizacion convention (tan of a quarter of the signed central angle, positive
// counter-clockwise; see LotizacionGeometry.h).
//
// Axis frame: origin at the first point, x towards the last point (or towards the
// second point when the first and last lie closer than 1e-6 m), y 90° counter-clockwise
// from x. It exists only for axes of at least 2 points whose chosen direction is at
// least 1e-6 m long.

#include "model/Vec3.h"

#include <QJsonObject>
#include <QLineF>
#include <QList>
#include <QString>

namespace Velmo
{

// A road bank fitted to a block edge: both lines in the frame of the axis that stores
// them (see LotizacionRoadAxis::bankLine), so they follow the axis when it moves.
struct LotizacionRoadBankFit {
    QLineF blockEdge;
    QLineF fittedEdge;

    friend bool operator==(const LotizacionRoadBankFit&, const LotizacionRoadBankFit&) = default;
};

struct LotizacionRoadAxis {
    QString id;
    QString name;                // street name shown on the axis
    QList<Vec3> points;          // drawing order
    double width = 6.0;          // m, read within [0.1, 500]
    QList<double> vertex_widths; // m per point, empty for one width; read within [0.1, 500]
    QList<LotizacionRoadBankFit> bank_fits;
    bool active = true;   // only active axes guide the automatic grid
    QString auto_key;     // key of an axis the automatic layout generated
    QString origin_key;   // key an axis taken over from the layout had
    QList<double> bulges; // empty, or one per point (the last belongs to no segment)
    bool smooth = false;  // one centripetal spline through all points
    bool grid_guide = false;
    bool fixed_start = false; // the first point was placed by the user
    bool fixed_end = false;   // the last point was placed by the user

    QJsonObject toJson() const;
    // Never fails; clamps widths to [0.1, 500], keeps finite bulges as written (a
    // non-finite one reads 0), keeps the per-point lists one entry per point, and drops
    // points and bank fits beyond what a survey can hold (see vec3ArrayFromJson).
    static LotizacionRoadAxis fromJson(const QJsonObject& object);

    // Smooth with more than 2 points, or some bulge above 1e-9 in magnitude.
    bool isCurved() const;

    // Maps a line world → axis frame (toWorld false: each end becomes (along, left
    // offset)) or axis frame → world (toWorld true). The zero line when no frame exists.
    QLineF bankLine(const QLineF& line, bool toWorld) const;

    // Moves point `index` to `position` (x, y, z). Moving an end sets fixed_start or
    // fixed_end; a straight end dragged along its line over further points absorbs
    // them (removing their entries of points, and of vertex_widths and bulges when
    // those hold one entry per point). Out-of-range indices and one-point axes: nothing.
    void moveVertex(int index, const Vec3& position);

    friend bool operator==(const LotizacionRoadAxis&, const LotizacionRoadAxis&) = default;
};

// After the caller inserted point `index` into `points`: keeps `bulges` (when not
// empty) one per point; a point inserted inside an arc is moved onto the arc (x, y)
// and the arc is split into two arcs of the same circle.
void lotizacionAxisVertexInserted(LotizacionRoadAxis& axis, int index);

// After the caller removed point `index` (which was at `removed`) from `points`: keeps
// `bulges` (when not empty) one per point; when a bulged segment touched the removed
// point, the joined segment becomes the arc through it.
void lotizacionAxisVertexRemoved(LotizacionRoadAxis& axis, int index, const Vec3& removed);

// The axis sampled into a dense chain: arcs with 4° / 4 m steps, a smooth axis as a
// centripetal Catmull-Rom spline (3 m steps, 4 to 120 pieces per segment). `widths`
// (when given) receives one width per point, interpolated by point count along each
// segment; `segments` (when given) the segment index of every point after the first.
QList<Vec3> lotizacionSampledAxisPoints(const LotizacionRoadAxis& axis,
                                        QList<double>* widths = nullptr,
                                        QList<int>* segments = nullptr);

} // namespace Velmo
