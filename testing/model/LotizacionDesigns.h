#pragma once

// Lotizacion designs for the regeneration tests, in UTM zone 18 S (E ≈ 280 000,
// N ≈ 8 660 000).

#include "lots/lotizacion/LotizacionSession.h"

namespace VelmoTest
{

inline constexpr double kLotizacionE = 280000.0;
inline constexpr double kLotizacionN = 8660000.0;

// A point of the designs: local metres from the designs' origin.
Velmo::Vec3 lotizacionPoint(double x, double y);

// The sample design: a 180 × 140 m land (2.52 ha) whose south edge faces a street; two
// 11.4 m axes crossing in its middle (east-west at y = 70, north-south at x = 90, both
// running past the land) and a curved 11.4 m axis across the north-west quarter; chamfered
// (rounded) block corners of 3 m; a rigid block of two 20 × 20 m lots turned 10° in the
// south-east quarter; one active 8 % aporte "Otros fines"; lots of 8 × 20 m.
Velmo::LotizacionSession lotizacionSampleDesign();

} // namespace VelmoTest
