#include "lots/lotizacion/engine/LotizacionNumberingStarts.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"

#include <algorithm>

namespace Velmo::lotengine
{

void applyNumberingStart(QList<LotizacionLotPreview>& lots, const QList<Vec3>& starts,
                         const QString& blockId, int startNumber)
{
    if (starts.isEmpty() || lots.size() < 2)
        return;
    int first = -1;
    for (int i = 0; i < lots.size() && first < 0; ++i) {
        const QList<Vec3> ring = lotizacionNormalizeRing(lots.at(i).ring);
        for (const Vec3& p : starts) {
            if (pointInRing(p, ring)) {
                first = i;
                break;
            }
        }
    }
    if (first <= 0)
        return;
    std::rotate(lots.begin(), lots.begin() + first, lots.end());
    const int base = std::max(1, startNumber);
    for (int j = 0; j < lots.size(); ++j) {
        lots[j].id = QStringLiteral("%1_lot_%2").arg(blockId).arg(j + 1);
        lots[j].name = QString::number(j + base);
    }
}

} // namespace Velmo::lotengine
