#include "lots/lotizacion/engine/LotizacionNumberingStarts.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"

#include <algorithm>

namespace Velmo
{

namespace
{

// Index of the first start point inside the (normalised) ring; −1 when none.
int firstStartInRing(const QList<Vec3>& starts, const QList<Vec3>& ring)
{
    for (qsizetype i = 0; i < starts.size(); ++i) {
        if (lotengine::pointInRing(starts[i], ring))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

int LotizacionEngine::numberingStartOfBlock(const LotizacionSession& session, int blockIndex)
{
    if (blockIndex < 0 || blockIndex >= session.blocks.size())
        return -1;
    return firstStartInRing(session.numbering_starts,
                            lotizacionNormalizeRing(session.blocks[blockIndex].ring));
}

bool LotizacionEngine::clearNumberingStart(LotizacionSession& session, int blockIndex)
{
    if (blockIndex < 0 || blockIndex >= session.blocks.size())
        return false;
    const QList<Vec3> ring = lotizacionNormalizeRing(session.blocks[blockIndex].ring);
    int found = firstStartInRing(session.numbering_starts, ring);
    if (found < 0)
        return false;
    // Older documents may hold several starts for one block: all of them go.
    while (found >= 0) {
        session.numbering_starts.removeAt(found);
        found = firstStartInRing(session.numbering_starts, ring);
    }
    return true;
}

bool LotizacionEngine::setNumberingStart(LotizacionSession& session, int lotIndex)
{
    if (lotIndex < 0 || lotIndex >= session.lots.size() || session.blocks.isEmpty())
        return false;
    const LotizacionLotPreview& lot = session.lots[lotIndex];
    // A lot without an outline has no place to mark; storing a point for it would only
    // drop the block's current start.
    if (lotizacionNormalizeRing(lot.ring).size() < 3)
        return false;
    for (qsizetype b = 0; b < session.blocks.size(); ++b) {
        if (session.blocks[b].id != lot.block_id)
            continue;
        const Vec3 start = lotengine::interiorPointOfRing(lot.ring);
        clearNumberingStart(session, static_cast<int>(b));
        session.numbering_starts.append(start);
        return true;
    }
    return false;
}

} // namespace Velmo

namespace Velmo::lotengine
{

void applyNumberingStart(QList<LotizacionLotPreview>& lots, const QList<Vec3>& starts,
                         const QString& blockId, int startNumber)
{
    if (starts.isEmpty() || lots.size() < 2)
        return;
    // The block's start is the first start point in list order that lies in one of its
    // lots (as numberingStartOfBlock reads it); points of other blocks lie in none.
    QList<QList<Vec3>> rings;
    rings.reserve(lots.size());
    for (const LotizacionLotPreview& lot : lots)
        rings.append(lotizacionNormalizeRing(lot.ring));
    int first = -1;
    for (const Vec3& p : starts) {
        for (int i = 0; i < rings.size(); ++i) {
            if (pointInRing(p, rings[i])) {
                first = i;
                break;
            }
        }
        if (first >= 0)
            break;
    }
    if (first <= 0)
        return;
    std::rotate(lots.begin(), lots.begin() + first, lots.end());
    const int base = std::max(1, startNumber);
    for (int j = 0; j < lots.size(); ++j) {
        lots[j].id = QStringLiteral("%1_lot_%2").arg(blockId, QString::number(j + 1));
        lots[j].name = QString::number(j + base);
    }
}

} // namespace Velmo::lotengine
