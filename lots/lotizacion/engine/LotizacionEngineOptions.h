#pragma once

namespace Velmo
{

// Tolerances and thresholds handed to every engine operation that cuts, accepts or
// rejects pieces. Every caller builds it with these defaults; only the live drag
// preview changes reuseAdaptiveSearch.
struct LotizacionEngineOptions {
    double minBlockPieceArea = 1.0; // m², smallest block-level ring kept
    double minPieceArea = 1.0; // m², smallest road or lot piece kept; floor of a lot's usable area
    double minBlockArea = 25.0;           // m², a smaller generated block is a remnant
    double minBlockWidth = 3.0;           // m, a narrower generated block is a remnant
    double roadEndExtension = 0.0;        // m, reach of road ends; ≤ 0 automatic
    double lotCutTolerance = 0.0;         // m, margin of the lot cutting cells; ≤ 0 automatic
    double minUsableAreaFraction = 0.30;  // of the target lot area ("area util baja")
    double minUsableFrontFraction = 0.25; // of the target front ("frente util bajo", ≥ 0.5 m)
    double minUsableDepthFraction = 0.12; // of the target depth ("fondo util bajo", ≥ 0.5 m)
    double rowDepthAbsorbFactor = 1.35;   // lot depths one row takes whole
    double twoRowDepthFactor = 2.35;      // lot depths filled by two rows back to back
    double interiorRoadWidth = 6.0;       // m, width of a suggested interior road
    double interiorRoadDepthFactor = 2.0; // lot depths needed beside an interior road
    double areaTolerance = 0.35;          // relative area deviation flagged on a lot
    double minInteriorAngleDeg = 35.0;    // degrees
    double maxAspectRatio = 6.0;          // length / width, ≥ 1
    double minCompactness = 0.08;         // 4π·area / perimeter²
    bool reuseAdaptiveSearch = false; // reuse the stored layout search even when its key changed
    bool followCuts = true;           // carry block cuts and zone anchors to the new blocks
};

} // namespace Velmo
