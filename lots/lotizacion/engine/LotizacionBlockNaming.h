#pragma once

// Names of the blocks by their position and the access marks of the lots, steps of a
// whole-design regeneration. Internal operations of the engine (namespace
// Velmo::lotengine).

#include "lots/lotizacion/LotizacionBlocks.h"
#include "lots/lotizacion/LotizacionSession.h"
#include "model/Vec3.h"

#include <QList>

namespace Velmo::lotengine
{

// Renames the blocks without a fixed name with the series A, B, … A1, …: first those the
// order trace reaches, in the order it reaches them, then the others in rows across
// `direction` (left row first), each row along it. Fixed names are kept and skipped.
// Ties keep the block order, so identical designs get identical names.
void nameBlocksByPosition(QList<LotizacionBlock>& blocks, const Vec3& direction,
                          double rowTolerance, const QList<Vec3>& trace);

// Clears the old access marks of the lots and, when the design has streets, marks the
// lots without street access "sin acceso a vía" and those with a short street front
// "frente a vía bajo el mínimo"; a lot that carries another warning keeps it.
void markLotsWithoutAccess(LotizacionSession& session);

} // namespace Velmo::lotengine
