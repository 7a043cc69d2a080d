#pragma once

// The road axes as one connected network: loose ends of drawn axes pulled onto the land
// outline or a neighbouring axis, junctions and crossings made shared vertices, and
// near-duplicate vertices removed; and the constructor of automatic axes.
//
// Plan coordinates (x, y) in metres take part in every distance; vertices written here
// get z = 0. Internal operations of the lot engine (namespace Velmo::lotengine).

#include "lots/lotizacion/LotizacionRoadAxis.h"
#include "lots/lotizacion/engine/LotizacionEngineOptions.h"

#include <QList>
#include <QPointF>
#include <QString>

namespace Velmo::lotengine
{

// Distance within which road ends are snapped and junction vertices inserted:
// max(0.35 × widest active road, 0.75 × minBlockWidth) clamped to [0.25, 5] m (the widest
// road is minBlockWidth when no active axis has a width).
double roadNetworkSnapTolerance(const QList<LotizacionRoadAxis>& axes,
                                const LotizacionEngineOptions& options);

// A copy of the axes (same order) whose free ends of drawn axes are snapped onto the land
// outline, then onto another axis, whose crossings are shared vertices and whose
// consecutive near-duplicate vertices are removed. Automatic axes and fixed ends never
// move; bulges are left as they are.
QList<LotizacionRoadAxis> normalizedRoadNetwork(const QList<LotizacionRoadAxis>& axes,
                                                const QList<Vec3>& baseRing,
                                                const LotizacionEngineOptions& options);

// Drops every vertex within `tolerance` (plan) of the last kept one; with one width per
// vertex, a dropped vertex's width overwrites the kept one's.
void removeConsecutiveDuplicatePoints(LotizacionRoadAxis& axis, double tolerance);

// Inserts `point` (z = 0) on the axis's nearest segment (width interpolated when the
// axis has one per vertex); nothing when a vertex lies within max(0.001 × tolerance,
// 1e-6) of it or the nearest segment is farther than max(1e-5, tolerance).
void insertPointOnAxis(LotizacionRoadAxis& axis, const QPointF& point, double tolerance);

// A straight automatic axis a–b: id "auto_<key>", the given name, auto_key = key, active,
// width max(width, 0.5) (0.5 when not above it).
LotizacionRoadAxis makeAutoAxis(const QString& key, const QString& name, const Vec3& a,
                                const Vec3& b, double width);

} // namespace Velmo::lotengine
