#pragma once

// Where the pieces of a single-branch DXF multileader fall: the leader's first leg,
// its landing (a straight run of the text's direction), the dogleg and the text
// attachment points. Plane coordinates of the caller (drawing units with y up, or
// screen pixels with y down); lengths in those units.
//
// Kept inline in this header so that the engines which only lay labels out (lot
// annotation) can use it without linking the DXF entity library.

#include <QPointF>
#include <QtGlobal>

#include <cmath>

namespace Velmo
{

struct DxfMultileaderGeometry {
    bool valid = false;
    QPointF bendPoint;                  // end of the first leg
    QPointF landingEnd;                 // end of the landing run
    QPointF doglegEnd;                  // end of the dogleg, where the text attaches
    QPointF textPoint;                  // insertion point of the text
    QPointF textMiddlePoint;            // middle of the text's first line
    QPointF landingDirection{1.0, 0.0}; // unit direction of landing and dogleg
    int attachment = 1;                 // 1 text to the right of the dogleg, 3 to the left
};

// Geometry of a leader from `anchor` along `direction` (any length > 1e-9).
// `textHeight` h (> 1e-9) in plane units; `leaderLength` (> 1e-9) is a factor of h:
// bend = anchor + h·leaderLength·unit(direction). Landing direction G: the unit
// `landingDirection` when it is longer than 1e-9, else (sign(landingSign), 0) when
// |landingSign| > 1e-9, else (sign(u.x), 0) when |u.x| > 1e-9, else (-1, 0) when
// anchor.x < reference.x and (1, 0) otherwise. Landing end = bend + 1.375·h·leaderLength·G,
// dogleg end = landing end + 0.9·h·G. Text point: the dogleg end for G.x >= 0, else
// moved left by 0.25·h·|G.x| + 0.6·h·textLength (attachment 3). Text middle point: the
// dogleg end + 0.25·h·G + h/2 along the perpendicular of G whose y is not negative.
// Invalid input gives a default record (valid false).
inline DxfMultileaderGeometry
buildDxfMultileaderGeometry(const QPointF& anchor, const QPointF& direction,
                            const QPointF& reference, double textHeight, double leaderLength,
                            qint64 textLength, double landingSign, QPointF landingDirection)
{
    DxfMultileaderGeometry g;
    const double dirLength = std::hypot(direction.x(), direction.y());
    if (!(textHeight > 1e-9) || !(leaderLength > 1e-9) || !(dirLength > 1e-9))
        return g;
    const double h = textHeight;
    const QPointF u = direction / dirLength;
    const QPointF bend = anchor + u * (h * leaderLength);

    QPointF landing;
    const double landingLength = std::hypot(landingDirection.x(), landingDirection.y());
    if (landingLength > 1e-9)
        landing = landingDirection / landingLength;
    else if (std::abs(landingSign) > 1e-9)
        landing = QPointF(landingSign > 0 ? 1.0 : -1.0, 0.0);
    else if (std::abs(u.x()) > 1e-9)
        landing = QPointF(u.x() > 0 ? 1.0 : -1.0, 0.0);
    else
        landing = QPointF(anchor.x() < reference.x() ? -1.0 : 1.0, 0.0);

    g.bendPoint = bend;
    g.landingEnd = bend + landing * (1.375 * h * leaderLength);
    g.doglegEnd = g.landingEnd + landing * (0.9 * h);
    g.landingDirection = landing;
    if (landing.x() >= 0) {
        g.textPoint = g.doglegEnd;
        g.attachment = 1;
    } else {
        g.textPoint =
            QPointF(g.doglegEnd.x() + 0.25 * h * landing.x() - 0.6 * h * double(textLength),
                    g.doglegEnd.y());
        g.attachment = 3;
    }
    const QPointF up =
        landing.x() >= 0 ? QPointF(-landing.y(), landing.x()) : QPointF(landing.y(), -landing.x());
    g.textMiddlePoint = g.doglegEnd + landing * (0.25 * h) + up * (h / 2);
    g.valid = true;
    return g;
}

} // namespace Velmo
