#include "lots/lotizacion/engine/LotizacionRestoreCurvedAxes.h"

#include <QSet>

namespace Velmo::lotengine
{

QList<LotizacionRoadAxis> restoredCurvedAxes(const QList<LotizacionRoadAxis>& axes,
                                             const QHash<QString, LotizacionRoadAxis>& store)
{
    QList<LotizacionRoadAxis> out;
    out.reserve(axes.size());
    QSet<QString> restored;
    for (const LotizacionRoadAxis& axis : axes) {
        QString key = axis.id;
        if (!store.contains(key)) {
            // Pieces of an axis cut at a block bridge carry "<id>_u<n>".
            const qsizetype cut = axis.id.lastIndexOf(QStringLiteral("_u"));
            if (cut >= 0)
                key = axis.id.left(cut);
        }
        const auto stored = store.constFind(key);
        if (stored == store.constEnd()) {
            out.append(axis);
            continue;
        }
        if (restored.contains(key))
            continue; // a further piece of an axis already given back
        restored.insert(key);
        LotizacionRoadAxis back = *stored;
        back.name = axis.name; // the pass's street naming wins
        if (axis.id == key && axis.points.size() >= 2 && back.points.size() >= 2) {
            // End moves of the network normalisation are kept.
            back.points.first() = axis.points.first();
            back.points.last() = axis.points.last();
        }
        out.append(back);
    }
    return out;
}

RestoreCurvedAxes::~RestoreCurvedAxes()
{
    if (m_store.isEmpty())
        return;
    try {
        m_session.road_axes = restoredCurvedAxes(m_session.road_axes, m_store);
    } catch (...) {
        // A destructor must not throw; an allocation failure leaves the flattened axes.
    }
}

} // namespace Velmo::lotengine
