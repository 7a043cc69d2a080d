#pragma once

// Operations of the lot engine on a whole lotizacion session (static functions over the
// session value, called from the GUI thread; nothing is kept between calls).
//
// Coordinates: the session's drawing plane, metres. Block and zone lookups work on the
// block's normalised ring.

#include "lots/lotizacion/LotizacionSession.h"
#include "lots/lotizacion/engine/LotizacionEngineOptions.h"

#include <QList>
#include <QStringList>

namespace Velmo
{

class LotizacionEngine
{
public:
    // Empty when the inputs are usable; otherwise one Spanish message per unusable ring:
    // "Matriz: <reason>" for the base ring, "Manzana <name>: <reason>" for a block.
    static QStringList validateInputs(const LotizacionSession& session);

    // Freezes block `blockIndex` with its lots as a rigid block (pivot at the block
    // centroid, no turn) and returns its index; the block's existing rigid block when it
    // has one; −1 for an index outside the blocks or a ring of 2 points or fewer.
    static int freezeBlockAsRigid(LotizacionSession& session, int blockIndex);

    // Index of the first point of the layout's rotated cells inside the block's ring, −1
    // when none.
    static int rotatedCellOfBlock(const LotizacionSession& session, const LotizacionBlock& block);

    // The zone of the piece of block `blockIndex` (split by the session's block cuts) that
    // contains `point`: the first zone whose anchor lies in that piece. −1 when the index
    // is invalid, the block is not cut, no piece contains the point or no zone is
    // anchored in it. `pieceRing` (when given) receives the piece that contains the
    // point whenever there is one.
    static int blockZoneAt(const LotizacionSession& session, int blockIndex, const Vec3& point,
                           QList<Vec3>* pieceRing = nullptr);

    // The zone of blockZoneAt, or a new zone anchored inside the point's piece with a
    // copy of the block's rule in mode "auto" (no front edge, no guide); −1 when there
    // is no such piece.
    static int ensureBlockZoneAt(LotizacionSession& session, int blockIndex, const Vec3& point);
};

} // namespace Velmo
