#pragma once

// Support of the regeneration driver: the key that tells whether the street grid resolved
// last still applies, the guard that rebuilds the street labels and default lot services
// however a regeneration ends, and the candidate list helper of the rule suggestion.
// Internal to the lot engine (namespace Velmo::lotengine).

#include "lots/lotizacion/LotizacionSession.h"

#include <QList>
#include <QString>

namespace Velmo::lotengine
{

// SHA-1 (40 lower-case hexadecimal digits) of the compact JSON, keys in ascending order,
// of {"layout": the automatic layout's JSON without the members that only move or
// decorate the grid ("offset_long", "offset_trans", "axis_shifts", "axis_widths",
// "detached_keys", "drag_moves_blocks", "grid_signature", "rotated_cells", "aportes",
// "nombres_vias", "usos_manzana"), without "orientation_deg" when the orientation is
// automatic and without every member whose name begins with "resolved"; "ring": the base
// ring as [x, y] pairs; "fronts": the base ring's street-front edge indices;
// "manual_roads": the JSON of every road axis with neither an automatic nor an origin key,
// in list order}. Equal keys mean the grid search would see the same inputs. Pure.
QString adaptiveSearchKey(const LotizacionSession& session);

// Held by a regeneration from the moment its inputs passed the input check. When it goes
// out of scope (every return, exceptions included) it sets the session's street labels
// afresh and gives every lot without a service (after trimming) the service of its use.
// Never throws.
class LabelStreets
{
public:
    explicit LabelStreets(LotizacionSession& session) : m_session(session) {}
    ~LabelStreets();

    LabelStreets(const LabelStreets&) = delete;
    LabelStreets& operator=(const LabelStreets&) = delete;

private:
    LotizacionSession& m_session;
};

// Gives every lot whose trimmed service is empty the service of its use.
void fillDefaultLotServices(LotizacionSession& session);

// Appends `value` when it is not negative and not yet in the list.
void addCandidateOnce(QList<int>& list, int value);

} // namespace Velmo::lotengine
