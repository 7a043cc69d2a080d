#pragma once

// The lotizacion data model in one include: the session record and every record it
// holds (ring and arc geometry, road axes, blocks, zones and lot rules, lot and road
// previews, rigid blocks, urban norms, aportes, street-name settings and the automatic
// layout settings).

#include "lots/lotizacion/LotizacionAportes.h"
#include "lots/lotizacion/LotizacionAutoLayout.h"
#include "lots/lotizacion/LotizacionBlocks.h"
#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/LotizacionNormativa.h"
#include "lots/lotizacion/LotizacionPreviews.h"
#include "lots/lotizacion/LotizacionRoadAxis.h"
#include "lots/lotizacion/LotizacionSession.h"
#include "lots/lotizacion/LotizacionStreetNames.h"
