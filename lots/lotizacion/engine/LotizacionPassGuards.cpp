#include "lots/lotizacion/engine/LotizacionPassGuards.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionLotServices.h"

namespace Velmo::lotengine
{

AporteSwap::AporteSwap(LotizacionSession& session, LotizacionBlock& block)
    : m_session(&session), m_block(&block), m_savedRing(block.ring),
      m_savedUnchamferedRing(block.unchamfered_ring), m_savedArea(block.area),
      m_savedEdge(block.rule.selected_edge_index)
{
}

AporteSwap::~AporteSwap()
{
    LotizacionBlock& block = *m_block;
    if (m_swapped) {
        block.ring = m_savedRing;
        block.unchamfered_ring = m_savedUnchamferedRing;
        block.area = m_savedArea;
        block.rule.selected_edge_index = m_savedEdge;
    }
    // Runs while an exception may be unwinding: a failure to add the aporte lots must not
    // end the program; the outline above is back already.
    try {
        const QList<LotizacionAporte>& aportes = m_session->auto_layout.aportes.lista;
        for (qsizetype k = 0; k < block.aporte_pieces.size(); ++k) {
            const int index = block.aporte_pieces[k].first;
            if (index < 0 || index >= aportes.size())
                continue;
            const LotizacionAporte& aporte = aportes[index];
            LotizacionLotPreview lot = makeLotPreview(
                QStringLiteral("%1_ap_%2").arg(block.id).arg(k + 1), aporte.prefijo(), block,
                lotizacionNormalizeRing(block.aporte_pieces[k].second), aporte.uso(), QString());
            lot.aporte_id = aporte.id;
            m_session->lots.append(lot);
        }
    } catch (...) {
    }
}

} // namespace Velmo::lotengine
