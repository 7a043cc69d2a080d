#pragma once

// Scope guards of a regeneration pass: inputs the pass changes for a while are put back
// (and completed) however the pass leaves the scope, by return or by exception.
// Internal to the lot engine (namespace Velmo::lotengine).

#include "lots/lotizacion/LotizacionBlocks.h"
#include "lots/lotizacion/LotizacionSession.h"

#include <QList>

namespace Velmo::lotengine
{

// Made for one block while its lots are produced. The pass may cut the lots from the
// ring left after the block's aporte pieces; when it does (markSwapped), the block's own
// ring, unchamfered ring, area and front edge come back when the guard ends. Either way
// the guard then appends one lot per aporte piece of the block ("<block id>_ap_<k>", k
// counting every piece from 1) after the block's own lots; pieces whose aporte index
// lies outside the layout's aporte list are skipped.
class AporteSwap
{
public:
    // `block` must be an element of the session's blocks and stay in place while the
    // guard lives.
    AporteSwap(LotizacionSession& session, LotizacionBlock& block);
    ~AporteSwap();
    AporteSwap(const AporteSwap&) = delete;
    AporteSwap& operator=(const AporteSwap&) = delete;

    // The block's outline was replaced by the ring left after the aporte pieces.
    void markSwapped() { m_swapped = true; }
    bool swapped() const { return m_swapped; }

private:
    LotizacionSession* m_session;
    LotizacionBlock* m_block;
    QList<Vec3> m_savedRing;
    QList<Vec3> m_savedUnchamferedRing;
    double m_savedArea;
    int m_savedEdge;
    bool m_swapped = false;
};

} // namespace Velmo::lotengine
