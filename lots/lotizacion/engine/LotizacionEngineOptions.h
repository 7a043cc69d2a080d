#pragma once

namespace Velmo
{

// Tolerances and floors of the lot engine. The defaults are the values the main window
// passes.
struct LotizacionEngineOptions {
    double minimumPieceArea = 1.0;         // m², smallest piece kept when block pieces are split
    double cornerTrimWidth = 3.0;          // m, width at which acute corners are cut (≥ 3 used)
    double minimumLotArea = 1.0;           // m², floor of a lot's and of the target area
    double minimumAreaRatio = 0.3;         // area floor as a share of the target area
    double minimumFrontRatio = 0.25;       // front floor as a share of the target front
    double minimumDepthRatio = 0.12;       // depth floor as a share of the target depth
    double areaTolerance = 0.35;           // allowed relative deviation from the target area
    double minimumInteriorAngleDeg = 35.0; // degrees
    double maximumAspectRatio = 6.0;       // length / width
    double minimumCompactness = 0.08;      // 4π·area / perimeter²
};

} // namespace Velmo
