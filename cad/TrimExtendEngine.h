#pragma once

#include "model/Project.h"
#include "model/Vec3.h"
#include "model/Vertex.h"

#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QString>

namespace Velmo
{

// A trim or an extend on its way from the command that computed it to the project:
// shown as a preview (the removed pieces, or the segment oldPoint -> newPoint) and
// applied by TrimExtendEngine::applyPlanToProjectGeometry. Passed by value, also
// through queued signals.
struct TrimExtendPlan {
    bool valid = false;            // the plan may be applied
    bool extend = false;           // extend plan; false: trim plan
    bool continuesGesture = false; // a later step of one fence stroke (one undo step)
    QString message;               // the status message for the user
    int targetKind = -1;           // 0 CAD entity (Project::lines), 1 polyline, -1 none
    int targetIndex = -1;          // index in that list, -1 none
    bool closed = false;           // the target chain was a ring
    QList<QList<Vec3>> keptPieces;
    QList<QList<Vec3>> removedPieces;
    bool deletedWhole = false;
    int vertexIndex = -1; // extend: the chain point that moves, -1 none
    Vec3 newPoint;        // extend: its new position
    Vec3 oldPoint;        // extend: its position before (preview)
};

// Trim and extend of plain point chains against straight cutting edges, and the
// entity side around it: which CAD entities and polylines may be targets, their target
// chains, the boundary points of any CAD entity and the cutting edges made from them,
// and the application of a plan to the project's lists.
//
// Model units; lengths and intersections in plan (x, y), z carried along and
// interpolated. A target chain is a point list plus a closed flag; a closed chain never
// repeats its first point, its segments run from point i to point (i + 1) mod n.
// Static functions without state; they never throw, log or show anything.
class TrimExtendEngine
{
public:
    // A straight, undirected cutting edge; never shorter than 1e-12 in plan.
    struct CutEdge {
        QPointF a;
        QPointF b;
        friend bool operator==(const CutEdge&, const CutEdge&) = default;
    };

    // Outcome of a trim (Ok .. RingNeedsTwoCuts) or an extend (Ok, InvalidEntity,
    // ClosedNoEnds .. NoBoundaryHit). The values are fixed.
    enum class Status : int {
        Ok = 0,
        InvalidEntity = 1,    // fewer than 2 points, or the segment index out of range
        TooShort = 2,         // total plan length 1e-6 or less
        NoCut = 3,            // open chain: no cut before or after the pick
        RingNeedsTwoCuts = 4, // closed chain: fewer than two distinct cuts around the pick
        ClosedNoEnds = 5,     // extend of a closed chain
        NoDirection = 6,      // extend: the end has no direction
        NoBoundaryHit = 7,    // extend: the ray from the end meets no cutting edge
    };

    struct ChainPick {
        int segment = -1;      // -1: nothing within tolerance
        double t = 0.0;        // 0 at the segment's start, 1 at its end
        double distance = 0.0; // plan distance; +infinity when nothing was picked
    };

    struct TrimResult {
        Status status = Status::InvalidEntity;
        QList<QList<Vec3>> keptPieces;    // open chains that remain, in chain order
        QList<QList<Vec3>> removedPieces; // the piece cut away (preview), at most one
        bool deletedWhole = false;        // crossed no edge and the caller asked to delete it
    };

    struct ExtendResult {
        Status status = Status::InvalidEntity;
        int endIndex = -1;     // 0 or n - 1, -1 none
        QPointF point;         // new plan position of that end
        double z = 0.0;        // its new z (the last usable segment's slope continued)
        double distance = 0.0; // plan length of the extension
    };

    struct ApplyResult {
        bool applied = false;         // the project changed
        bool entitiesChanged = false; // an entity was added or removed
        friend bool operator==(const ApplyResult&, const ApplyResult&) = default;
    };

    // ---- targets and cutting edges

    // Visible, more than one vertex, not a point, circle, arc, ellipse, spline or hatch,
    // and no curved segment: only straight lines, polylines and polygons.
    static bool isTrimExtendableLineData(const Project::LineData& line);
    // Visible with more than one point; arcs are allowed (their chain is sampled).
    static bool isTrimExtendablePolylineData(const PolylineData& polyline);
    // geometry_type exactly "polyline", at least 4 vertices, last repeats first
    // (squared 3D distance <= 1e-12).
    static bool isClosedBaseLineData(const Project::LineData& line);
    // At least 4 points, last repeats first (same rule).
    static bool isClosedPolylineData(const PolylineData& polyline);
    // Some segment (the closing one too when `closed`) has |bulge| > 1e-10.
    static bool hasCurvedSegments(const QList<Vertex>& vertices, bool closed);

    // The vertex positions; a "polygon" is closed, a closed "polyline" loses its
    // repeated last point. A closed chain of 2 points or fewer is reported open.
    static QList<Vec3> lineDataTargetChain(const Project::LineData& line, bool* closed);
    // The points, or the sampled chain (PolylineGeometry::sampledChain3D) when the
    // polyline has arcs; closed by the test on its own points, which drops the last
    // point of the chain.
    static QList<Vec3> polylineTargetChain(const PolylineData& polyline, bool* closed);
    // Boundary of any CAD entity in plan: 96 points of a circle, an arc counter-clockwise
    // from its start angle (at least 12 steps, one per 3.75°), 128 points of a whole
    // ellipse, otherwise the sampled vertex chain.
    static QList<QPointF> lineDataBoundaryPoints(const Project::LineData& line, bool* closed);
    // The chain in plan with its arcs sampled (sampledBulgeChainPoints).
    static QList<QPointF> sampledVertexChainPoints(const QList<Vertex>& vertices, bool closed);
    // Appends the chain's segments longer than 1e-12, in chain order; nothing when
    // `edges` is null or fewer than 2 points.
    static void appendChainEdges(QList<CutEdge>* edges, const QList<QPointF>& points, bool closed);

    // ---- trim and extend of point chains

    // The segment nearest to `point` within `tolerance` (lower index on ties).
    static ChainPick pickOnChain(const QPointF& point, const QList<Vec3>& chain, bool closed,
                                 double tolerance);
    // Cuts the chain where it crosses the edges or itself and removes the piece under
    // the pick (segment, t). With `deleteIfUncut`, a chain that no cut reaches is
    // deleted whole.
    static TrimResult trimChainAt(const QList<Vec3>& chain, bool closed, int segment, double t,
                                  const QList<CutEdge>& edges, bool deleteIfUncut);
    // Lengthens the end nearer to the pick (the last one from half the length on) to the
    // nearest cutting edge or segment of the chain ahead of it.
    static ExtendResult extendChainAt(const QList<Vec3>& chain, bool closed, int segment, double t,
                                      const QList<CutEdge>& edges);

    // ---- plans

    // The plan of a trim of target (kind, index) whose chain had the `closed` flag, with
    // its Spanish status message; valid only for Status::Ok.
    static TrimExtendPlan trimPlan(const TrimResult& result, int targetKind, int targetIndex,
                                   bool closed);
    // The plan of an extend of the target whose chain is `chain`, with its message.
    static TrimExtendPlan extendPlan(const ExtendResult& result, int targetKind, int targetIndex,
                                     const QList<Vec3>& chain);
    // "TTRIM: ..." / "TEXTEND: ..." status messages of the drawing canvas.
    static QString trimMessage(const TrimResult& result, bool closed);
    static QString extendMessage(const ExtendResult& result);

    // Applies a plan to the lists its target chain was built from. A plan that cannot be
    // applied (not valid, unknown kind, index out of range, extend of a missing vertex)
    // gives {false, false} and leaves both lists exactly as they were. New pieces get
    // ids clear of `lots`' handles (may be null).
    static ApplyResult applyPlanToProjectGeometry(QList<Project::LineData>& lines,
                                                  QList<PolylineData>& polylines,
                                                  const TrimExtendPlan& plan,
                                                  const QList<Lot>* lots);

private:
    static bool lineDataIsCircle(const Project::LineData& line);
};

} // namespace Velmo

Q_DECLARE_METATYPE(Velmo::TrimExtendPlan)
