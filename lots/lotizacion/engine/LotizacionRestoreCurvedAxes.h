#pragma once

// The regeneration pass flattens every curved user axis into a sampled polyline (and may
// cut it into pieces at block bridges) so that roads and blocks can be cut with straight
// segments. This guard gives the road-axis list back its curved axes as the user drew
// them when the pass ends, however it ends. Internal to the lot engine.

#include "lots/lotizacion/LotizacionSession.h"

#include <QHash>
#include <QString>

namespace Velmo::lotengine
{

class RestoreCurvedAxes
{
public:
    // `store`: the curved axes by id, as they stood before the pass flattened them.
    RestoreCurvedAxes(LotizacionSession& session, const QHash<QString, LotizacionRoadAxis>& store)
        : m_session(session), m_store(store)
    {
    }
    ~RestoreCurvedAxes();
    RestoreCurvedAxes(const RestoreCurvedAxes&) = delete;
    RestoreCurvedAxes& operator=(const RestoreCurvedAxes&) = delete;

private:
    LotizacionSession& m_session;
    const QHash<QString, LotizacionRoadAxis>& m_store;
};

// The road axes with each stored curved axis back once, in the place of its first
// (flattened or split) piece: stored geometry and widths, the current piece's name, and
// the current end points when the axis was not split.
QList<LotizacionRoadAxis> restoredCurvedAxes(const QList<LotizacionRoadAxis>& axes,
                                             const QHash<QString, LotizacionRoadAxis>& store);

} // namespace Velmo::lotengine
