// Test-only copy of the path-based directrix planner as it stood before the planner
// moved to exact shapes: every overlap is a QPainterPath boolean. The differential
// test plans the same lots with both and requires the same plans.

#include "lots/tests/ReferenceDirectrices.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo::reference
{

namespace
{

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kLengthMultipliers[] = {1.45, 1.9, 2.35, 2.8, 3.4, 4.1, 4.9};
constexpr double kLateralSteps[] = {0.0, 1.4, -1.4, 2.8, -2.8, 4.2, -4.2};

struct Pending {
    QString text;
    OrthogonalLeaderCandidate outward;
    OrthogonalLeaderCandidate inward;
    QList<OrthogonalLeaderCandidate> alternatives;
};

double length(const QPointF& p)
{
    return std::hypot(p.x(), p.y());
}

// Obstacle paths with their bounding rectangles, for quick rejection.
struct Obstacles {
    QList<QPainterPath> paths;
    QList<QRectF> bounds;

    void add(const QPainterPath& path)
    {
        paths << path;
        bounds << path.boundingRect();
    }

    bool hit(const QRectF& rect) const
    {
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const QRectF& b = bounds[i];
            if (b.left() > rect.right() || rect.left() > b.right() || b.top() > rect.bottom() ||
                rect.top() > b.bottom())
                continue;
            if (paths[i].intersects(rect))
                return true;
        }
        return false;
    }

    // Area where `rect` meets the obstacles' bounding rectangles, summed.
    double overlap(const QRectF& rect) const
    {
        double sum = 0.0;
        for (const QRectF& b : bounds) {
            const QRectF common = rect.intersected(b);
            if (common.isValid())
                sum += common.width() * common.height();
        }
        return sum;
    }
};

QRectF padded(const QRectF& rect, double h)
{
    return rect.adjusted(-h / 4, -h / 4, h / 4, h / 4);
}

} // namespace

QList<DirectrixPlan> planDistanceDirectrices(const QList<DirectrixSegmentInput>& segments,
                                             const DirectrixEngineConfig& config,
                                             const QPainterPath& lotPath,
                                             const QList<QPointF>& lotPoints,
                                             QList<QPainterPath>* reservedPaths)
{
    QList<DirectrixPlan> plans;
    const double h = config.textHeight;
    const double ll = config.leaderLength;
    if (segments.isEmpty() || !(h > 1e-9) || !(ll > 1e-9))
        return plans;

    // 1. Candidates per segment.
    QHash<int, Pending> pending;
    QList<ScreenLeaderProblem> problems;
    const double minWidth = 3.0 * h;
    double widestText = minWidth;
    qsizetype longestText = 0;
    QRectF anchors;
    bool haveAnchor = false;
    for (const DirectrixSegmentInput& segment : segments) {
        const QPointF d = segment.end - segment.start;
        const double span = length(d);
        if (!(span > 1e-9))
            continue;
        const QPointF n(-d.y() / span, d.x() / span);
        const QPointF inward =
            QPointF::dotProduct(config.interiorPoint - segment.anchor, n) >= 0 ? n : -n;
        const QPointF outward = -inward;
        const QSizeF ts = reference::directrixTextSize(h, segment.text);

        Pending record;
        record.text = segment.text;
        record.outward = reference::buildOrthogonalLeaderCandidate(segment.anchor, outward, h, ll,
                                                                   ts, minWidth, 0.0);
        record.inward = reference::buildOrthogonalLeaderCandidate(segment.anchor, inward, h, ll, ts,
                                                                  minWidth, 0.0);
        if (config.laneCount >= 1)
            record.alternatives = reference::buildOrthogonalLeaderCandidateLanes(
                segment.anchor, outward, inward, h, ll, ts, minWidth, config.laneCount);

        ScreenLeaderProblem problem;
        problem.id = segment.segmentIndex;
        problem.priority = segment.length;
        problem.outward = record.outward.screen;
        problem.inward = record.inward.screen;
        problem.alternatives.reserve(record.alternatives.size());
        for (const OrthogonalLeaderCandidate& c : record.alternatives)
            problem.alternatives << c.screen;
        problems << problem;
        pending.insert(segment.segmentIndex, record);

        widestText = std::max({widestText, ts.width(), 0.6 * h * double(segment.text.size())});
        longestText = std::max(longestText, segment.text.size());
        const QRectF at(segment.anchor, QSizeF(0, 0));
        anchors = haveAnchor ? anchors.united(at) : at;
        haveAnchor = true;
    }
    if (problems.isEmpty())
        return plans;

    // Only obstacles within reach of some leader or text of this lot can matter: every
    // test below meets a path only inside its bounding rectangle. The reach bounds the
    // longest trial leader (leg, landing and dogleg at 4.9 × the length factor), the
    // widest lane or lateral shift and twice the widest text, with a factor 2 to spare.
    const double longest = ll * kLengthMultipliers[std::size(kLengthMultipliers) - 1];
    const double laneStep = std::max(1e-6, std::max(1.45, 0.45 * ll) * h);
    const double lateral = std::max(4.2 * h, (config.laneCount / 2 + 1) * laneStep);
    const double reach = 2.0 * (h * (longest * 3.625 + 4.0) + lateral + 3.0 * widestText +
                                0.6 * h * double(longestText));
    const QRectF region = anchors.adjusted(-reach, -reach, reach, reach);
    Obstacles working;
    if (reservedPaths != nullptr) {
        for (const QPainterPath& path : *reservedPaths) {
            const QRectF b = path.boundingRect();
            if (b.left() <= region.right() && region.left() <= b.right() &&
                b.top() <= region.bottom() && region.top() <= b.bottom())
                working.add(path);
        }
    }

    // 2. Screen resolution.
    QList<ScreenLeaderPlacement> placements =
        reference::resolveScreenLeaderProblemsImproved(problems, lotPath, working.paths);
    std::stable_sort(placements.begin(), placements.end(),
                     [](const auto& a, const auto& b) { return a.id < b.id; });

    // The inside flag, landing direction and rendered text of a leader at factor f.
    struct Layout {
        bool inside = false;
        QPointF dogleg;
        QRectF rect;
    };
    const auto layoutOf = [&](const OrthogonalLeaderCandidate& leader, double f,
                              const QString& text) {
        Layout out;
        out.inside = lotPath.contains(leader.elbow);
        if (out.inside) {
            const QPointF leg = leader.elbow - leader.anchor;
            const double legLength = length(leg);
            const QPointF unit = legLength > 1e-9 ? leg / legLength : QPointF(1.0, 0.0);
            out.dogleg = reference::chooseBestDoglegDirectionForInward(
                leader.anchor, unit, h, f, text.size(), lotPath, lotPoints, working.paths);
        }
        out.rect = reference::directrixRenderedTextRect(leader, out.inside, out.dogleg, h, f, text);
        return out;
    };

    // 3. Plan per placement.
    for (const ScreenLeaderPlacement& placement : placements) {
        const auto found = pending.constFind(placement.id);
        if (found == pending.constEnd())
            continue;
        const Pending& record = *found;
        DirectrixPlan plan;
        plan.segmentIndex = placement.id;
        plan.text = record.text;
        plan.leaderLength = ll;
        if (placement.candidateIndex >= 0 && placement.candidateIndex < record.alternatives.size())
            plan.leader = record.alternatives[placement.candidateIndex];
        else
            plan.leader = placement.outward ? record.outward : record.inward;
        Layout current = layoutOf(plan.leader, ll, record.text);

        // 4. Search for a free leader when the text collides.
        if (working.hit(padded(current.rect, h)) && !record.alternatives.isEmpty()) {
            bool done = false;
            double bestOverlap = kInfinity;
            OrthogonalLeaderCandidate bestLeader;
            Layout bestLayout;
            double bestFactor = ll;
            // A trial's outcome depends only on the elbow, the shelf's side and f (lane
            // offsets move the shelf end, which the written text ignores), so a repeat
            // of an earlier failed trial is skipped: it would fail with the same overlap.
            struct TrialKey {
                QPointF elbow;
                bool left;
                double f;
            };
            QList<TrialKey> tried;
            const auto trial = [&](const OrthogonalLeaderCandidate& candidate, double f) {
                if (!candidate.screen.valid)
                    return false;
                const TrialKey key{candidate.elbow, candidate.shelfEnd.x() < candidate.elbow.x(),
                                   f};
                for (const TrialKey& k : tried)
                    if (k.elbow.x() == key.elbow.x() && k.elbow.y() == key.elbow.y() &&
                        k.left == key.left && k.f == key.f)
                        return false;
                tried << key;
                const Layout layout = layoutOf(candidate, f, record.text);
                if (!working.hit(padded(layout.rect, h))) {
                    plan.leader = candidate;
                    plan.leaderLength = f;
                    current = layout;
                    return true;
                }
                const double overlap = working.overlap(layout.rect);
                if (overlap < bestOverlap) {
                    bestOverlap = overlap;
                    bestLeader = candidate;
                    bestLayout = layout;
                    bestFactor = f;
                }
                return false;
            };

            const qsizetype count = record.alternatives.size();
            const qsizetype c = std::max(0, placement.candidateIndex);
            const auto tryIndex = [&](qsizetype index) {
                return index >= 0 && index < count && trial(record.alternatives[index], ll);
            };
            // Same side first (steps of 2 from c), then the other side (odd distances).
            done = tryIndex(c);
            for (qsizetype k = 2; !done && k <= count; k += 2)
                done = tryIndex(c - k) || tryIndex(c + k);
            for (qsizetype k = 1; !done && k <= count; k += 2)
                done = tryIndex(c - k) || tryIndex(c + k);

            // Longer leaders along the two primary directions.
            if (!done) {
                const QPointF from = record.outward.anchor;
                const QSizeF ts = reference::directrixTextSize(h, record.text);
                QList<QPointF> directions;
                for (const OrthogonalLeaderCandidate* primary : {&record.outward, &record.inward}) {
                    const QPointF dir = primary->elbow - primary->anchor;
                    if (length(dir) > 1e-9)
                        directions << dir;
                }
                for (const double multiplier : kLengthMultipliers) {
                    const double f = ll * multiplier;
                    for (const double step : kLateralSteps) {
                        for (const QPointF& dir : directions) {
                            done = trial(reference::buildOrthogonalLeaderCandidate(
                                             from, dir, h, f, ts, minWidth, step * h),
                                         f);
                            if (done)
                                break;
                        }
                        if (done)
                            break;
                    }
                    if (done)
                        break;
                }
            }
            if (!done && std::isfinite(bestOverlap) &&
                bestOverlap < working.overlap(current.rect)) {
                plan.leader = bestLeader;
                plan.leaderLength = bestFactor;
                current = bestLayout;
            }
        }
        plan.elbowInside = current.inside;
        plan.doglegDirection = current.dogleg;

        QPainterPath reserved;
        reserved.addRect(padded(current.rect, h));
        reserved = reserved.united(plan.leader.screen.shape);
        working.add(reserved);
        if (reservedPaths != nullptr)
            reservedPaths->append(reserved);
        plans << plan;
    }
    return plans;
}

} // namespace Velmo::reference
