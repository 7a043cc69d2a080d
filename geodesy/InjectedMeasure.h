#pragma once

#include "cad/geometry/BulgeArc.h"
#include "geodesy/GeodeticMeasure.h"
#include "model/Lot.h"
#include "model/Vertex.h"

#include <QList>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>

// The seam through which domain code measures segment lengths, ring areas and
// perimeters without knowing about projections: two process-wide measuring functions
// (filled by ActiveMeasure::publish) with planar fallbacks when they are absent.
//
// Units: metres and square metres of the project's grid (planar) or of the ellipsoid
// (injected geodesic functions). Rings are closed implicitly; the bulge of a vertex
// belongs to the segment that leaves it. Heights are ignored.
//
// Threads: any thread may measure. The state is immutable once shared; the slot is
// read and replaced only through atomic shared-pointer operations, and a reader calls
// the functions of the state it loaded without any lock. A thread may pin the state it
// sees (ScopedPin) so that one long job measures with one state even across publishes.
namespace Velmo::InjectedMeasure
{

// Length (m) of the segment from the first vertex to the second, with the first's bulge.
using SegmentLengthFn = std::function<double(const Vertex&, const Vertex&)>;
// Area (m², not negative) enclosed by a closed ring.
using RingAreaFn = std::function<double(const QList<Vertex>&)>;

// Either function may be empty: that measure is then planar.
struct State {
    SegmentLengthFn segmentLength;
    RingAreaFn ringArea;
};

namespace detail
{

// The process-wide state, an empty State until the first publish.
inline std::atomic<std::shared_ptr<const State>>& slot()
{
    static std::atomic<std::shared_ptr<const State>> s{std::make_shared<const State>()};
    return s;
}

// This thread's pin: null unless a ScopedPin is active on the thread.
inline const std::shared_ptr<const State>*& pinned()
{
    thread_local const std::shared_ptr<const State>* pin = nullptr;
    return pin;
}

// A full counter-clockwise circle of two half circles (bulge 1), starting at its east
// point (cx + r, cy); planar perimeter 2πr and area πr².
inline QList<Vertex> circleRing(double cx, double cy, double r)
{
    Vertex east;
    east.pos = Vec3{cx + r, cy, 0.0};
    east.bulge = 1.0;
    Vertex west;
    west.pos = Vec3{cx - r, cy, 0.0};
    west.bulge = 1.0;
    return {east, west};
}

} // namespace detail

// Planar (x, y) length of the segment from `a` to `b` with a's bulge: the arc length
// for a bulged segment, else the chord.
inline double planarSegmentLength(const Vertex& a, const Vertex& b)
{
    const ArcParams arc = bulgeToArcParams(a.pos, b.pos, a.bulge);
    if (arc.valid)
        return std::abs(arc.sweep * arc.radius);
    return std::hypot(b.pos.x - a.pos.x, b.pos.y - a.pos.y);
}

// Planar area (m², not negative) of the ring with the circular segments of its arcs.
inline double planarRingArea(const QList<Vertex>& ring)
{
    const qsizetype n = ring.size();
    if (n == 0)
        return 0.0;
    const Vec3& o = ring.first().pos;
    double cross = 0.0;
    double segments = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        const Vertex& a = ring.at(i);
        const Vertex& b = ring.at((i + 1) % n);
        cross += (a.pos.x - o.x) * (b.pos.y - o.y) - (b.pos.x - o.x) * (a.pos.y - o.y);
        const ArcParams arc = bulgeToArcParams(a.pos, b.pos, a.bulge);
        if (arc.valid) {
            const double theta = std::abs(arc.sweep);
            const double segment = arc.radius * arc.radius * (theta - std::sin(theta)) / 2.0;
            segments += a.bulge > 0.0 ? segment : -segment;
        }
    }
    return std::abs(cross / 2.0 + segments);
}

// The pinned state of this thread, else the process-wide one. Never null.
inline std::shared_ptr<const State> current()
{
    if (const std::shared_ptr<const State>* pin = detail::pinned())
        return *pin;
    return detail::slot().load();
}

inline double segmentLength(const Vertex& a, const Vertex& b)
{
    const std::shared_ptr<const State> state = current();
    if (state->segmentLength)
        return state->segmentLength(a, b);
    return planarSegmentLength(a, b);
}

// A copy of the current segment-length function; empty when none is injected.
inline SegmentLengthFn segmentLengthFn()
{
    return current()->segmentLength;
}

// Injected area, else 0 for fewer than 2 vertices and the planar area otherwise.
inline double ringArea(const QList<Vertex>& ring)
{
    const std::shared_ptr<const State> state = current();
    if (state->ringArea)
        return state->ringArea(ring);
    if (ring.size() < 2)
        return 0.0;
    return planarRingArea(ring);
}

// Injected area of the lot's ring, else the lot's own (planar) area, refreshed first
// when its metrics are stale (so the lot must not be shared with another thread then).
inline double lotArea(const Lot& lot)
{
    const std::shared_ptr<const State> state = current();
    if (state->ringArea)
        return state->ringArea(lot.vertices);
    lot.ensureMetrics();
    return lot.area;
}

// Sum of the individually rounded segment lengths (GeodeticMeasure::roundMeasure),
// closing segment included; 0 for fewer than 2 vertices.
inline double roundedPerimeter(const QList<Vertex>& ring, int decimals)
{
    const qsizetype n = ring.size();
    if (n < 2)
        return 0.0;
    const std::shared_ptr<const State> state = current();
    double sum = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        const Vertex& a = ring.at(i);
        const Vertex& b = ring.at((i + 1) % n);
        const double length =
            state->segmentLength ? state->segmentLength(a, b) : planarSegmentLength(a, b);
        sum += GeodeticMeasure::roundMeasure(length, decimals);
    }
    return sum;
}

// Ratio of the injected to the planar length of the straight segment (x1, y1) to
// (x2, y2): used to scale planar distances (dimension texts). 1 when nothing is
// injected, the segment is shorter than 1e-9, or the ratio is outside (0.9, 1.1).
inline double lengthScale(double x1, double y1, double x2, double y2)
{
    const std::shared_ptr<const State> state = current();
    if (!state->segmentLength)
        return 1.0;
    const double planar = std::hypot(x2 - x1, y2 - y1);
    if (!std::isfinite(planar) || !(planar > 1e-9))
        return 1.0;
    Vertex a;
    a.pos = Vec3{x1, y1, 0.0};
    Vertex b;
    b.pos = Vec3{x2, y2, 0.0};
    const double injected = state->segmentLength(a, b);
    if (!std::isfinite(injected) || !(injected > 0.0))
        return 1.0;
    const double scale = injected / planar;
    return (scale > 0.9 && scale < 1.1) ? scale : 1.0;
}

// Pins the current state on this thread for the life of the guard; pins nest, and the
// outer one comes back when the guard is destroyed (also during unwinding).
class ScopedPin
{
public:
    ScopedPin() : m_state(current()), m_previous(detail::pinned()) { detail::pinned() = &m_state; }
    ~ScopedPin() { detail::pinned() = m_previous; }

    ScopedPin(const ScopedPin&) = delete;
    ScopedPin& operator=(const ScopedPin&) = delete;

    const State& state() const { return *m_state; }

private:
    std::shared_ptr<const State> m_state;
    const std::shared_ptr<const State>* m_previous;
};

} // namespace Velmo::InjectedMeasure
