#pragma once

// Front cells, wedges and rows: the cutting operations with which a block is divided
// into lots.
//
// Across the depth a block is cut into bands (rows of lots) between two depth values;
// along the front each band is cut into cells, one per lot, at the target front width
// and at least the rule's minimum area. Corner pieces are cut into wedge lots
// perpendicular to one front edge; lots are grouped into rows for numbering.
//
// Coordinates t and d are the oblique coordinates of the block's Basis
// (LotizacionLotFrame.h); units metres and square metres. A band is given as its
// pieces (a band cut out of a concave block can fall apart). Internal operations of the
// lot engine (namespace Velmo::lotengine), pure functions of their arguments.

#include "lots/lotizacion/LotizacionBlocks.h"
#include "lots/lotizacion/engine/LotizacionEngineOptions.h"
#include "lots/lotizacion/engine/LotizacionLotFrame.h"
#include "model/Vec3.h"

#include <QList>
#include <QPainterPath>

namespace Velmo::lotengine
{

using Ring = QList<Vec3>;

// One lot-sized cell of a band.
struct BandCell {
    double tFrom = 0.0; // smaller along-front coordinate
    double tTo = 0.0;   // larger along-front coordinate
    double area = 0.0;  // m², measured, or the nominal equal share (equalCellsBetween)
    double width = 0.0; // tTo − tFrom
};

// A depth band of the block layout, depthMin ≤ depthFrom < depthTo ≤ depthMax.
struct DepthInterval {
    double depthFrom = 0.0;
    double depthTo = 0.0;
};

struct LotRowSplit {
    QList<QList<int>> rows; // lot indices per row; rows and lots by increasing depth
    QList<int> throughLots; // lots spanning at least 0.75 of the overall depth, ascending
};

// Σ over the pieces of the area with oblique t ≤ T.
double bandAreaBelow(const QList<Ring>& pieces, const Basis& basis, double abscissa);

// Cells of nominal width w (widened to the rule's area_minima when it is set) walked
// from `start` in `direction` (+1 or −1) up to tHigh (resp. down to tLow); a cell
// overshooting its limit by at most 0.001 m is trimmed to it, one overshooting further
// is not made. Stops when the rest cannot hold area_minima, after 100000 cells or when
// a cell would have no width. Cells in increasing t.
QList<BandCell> walkCellsFrom(const QList<Ring>& pieces, const Basis& basis, double width,
                              const LotizacionLotRule& rule, double tHigh, double tLow,
                              double start, int direction);

// n cells of equal area over [a, b] (n by area against the target `targetArea`, limited
// by area_minima and frente_minimo), the largest n whose cells are all at least
// frente_minimo wide; empty when none fits.
QList<BandCell> equalCellsBetween(const QList<Ring>& pieces, const Basis& basis, double targetArea,
                                  const LotizacionLotRule& rule, double a, double b);

// Lots of the rule's target area cut perpendicular to front edge `frontEdge` of the
// ring, walking from the wider end of the piece; at most 200. When at least one lot is
// made and the walk did not reach the far end, `remainder` (when given) receives the
// pieces left over.
QList<Ring> wedgeLotsAlongFront(const Ring& ring, int frontEdge, const LotizacionLotRule& rule,
                                QList<Ring>* remainder = nullptr);

// The ring's path cut to the strip t0..t1 of the front line A + t·u (u a unit plan
// direction, n the inward normal), reaching 10 m behind the front and `depth` into the
// piece; pieces of at least 0.01 m². stripArea sums their absolute areas.
QList<Ring> stripPieces(const QPainterPath& ringPath, const Vec3& a, const Vec3& u, const Vec3& n,
                        double depth, double t0, double t1);
double stripArea(const QPainterPath& ringPath, const Vec3& a, const Vec3& u, const Vec3& n,
                 double depth, double t0, double t1);

// Groups lots into rows by the key (reference point − origin)·direction.
LotRowSplit splitLotsIntoRows(const QList<Ring>& lots, const QList<Vec3>& referencePoints,
                              const Vec3& direction, const Vec3& origin);

// Whether the block end at abscissa t faces a street: the depth covered by ring edges
// lying within 0.05 m of t (and, when the block lists street edge segments, lying on
// one of them) is at least half of `requiredLength`.
bool endFacesStreet(const Ring& blockRing, const Basis& basis, const LotizacionBlock& block,
                    double requiredLength, double t);

// Zone of a lot point for numbering around head lots: 1 end head, 3 start head, 2 back
// row, 0 front row.
int lotZoneOf(const Basis& basis, bool endHead, double endLimit, bool startHead, double startLimit,
              const Vec3& point);

// Appends [min(a, b), max(a, b)] clamped to the basis depth range when wider than 1e-9.
void addDepthInterval(const Basis& basis, QList<DepthInterval>& intervals, double a, double b);

// Cuts the band a..b (depth) out of the block path, the band reaching `margin` past the
// t range and past a depth extreme it touches; appends its pieces of at least
// `minimumPieceArea` m² and adds their areas to `areaSum`.
void appendBandPieces(const Basis& basis, double margin, const QPainterPath& blockPath,
                      double minimumPieceArea, double& areaSum, QList<Ring>& pieces, double a,
                      double b);

// Point at plan distance s along the front polyline (clamped to its ends), with the
// inward unit normal (sigma = +1 for a counter-clockwise block) in `normal`; on an
// interior vertex the normal bisects the two segments' normals.
Vec3 frontPointAt(const QList<Vec3>& front, const QList<double>& cumulativeLengths, double sigma,
                  double s, Vec3& normal);

// The nominal sizes and limits of one band for exactFrontCellsForBand.
struct BandLayout {
    double width = 0.0; // nominal lot front, m
    double tLow = 0.0;  // band limits along the front
    double tHigh = 0.0;
    double targetArea = 0.0; // target lot area, m²
    double seed = 0.0;       // where the walk at the nominal front starts
};

// The cells of one band: cells at the nominal front walked both ways from the seed,
// and the gaps left at both band ends filled with equal-area cells; walked cells next
// to a gap are taken back into it (up to three) when that brings the gap's cells
// within the options' area tolerance of the target. False when no cell fits; then
// `cells` is untouched.
bool exactFrontCellsForBand(const QList<Ring>& pieces, const Basis& basis, const BandLayout& layout,
                            const LotizacionLotRule& rule, const LotizacionEngineOptions& options,
                            QList<BandCell>& cells);

} // namespace Velmo::lotengine
