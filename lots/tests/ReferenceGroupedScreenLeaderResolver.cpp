// Test-only copy of the path-based directrix planner as it stood before the planner
// moved to exact shapes: every overlap is a QPainterPath boolean. The differential
// test plans the same lots with both and requires the same plans.

#include "lots/tests/ReferenceDirectrices.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace Velmo::reference
{

namespace
{

constexpr double kInfinity = std::numeric_limits<double>::infinity();

double cross(const QPointF& a, const QPointF& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

bool segmentsCross(const QPointF& p1, const QPointF& p2, const QPointF& q1, const QPointF& q2)
{
    const double d = cross(p2 - p1, q2 - q1);
    if (!(std::abs(d) >= 1e-12))
        return false;
    const double t = cross(q1 - p1, q2 - q1) / d;
    const double u = cross(q1 - p1, p2 - p1) / d;
    return t > 1e-6 && t < 0.999999 && u > 1e-6 && u < 0.999999;
}

bool leadersCross(const ScreenLeaderCandidate& a, const ScreenLeaderCandidate& b)
{
    if (!a.valid || !b.valid)
        return false;
    return segmentsCross(a.anchor, a.elbow, b.anchor, b.elbow) ||
           segmentsCross(a.anchor, a.elbow, b.elbow, b.shelfEnd) ||
           segmentsCross(a.elbow, a.shelfEnd, b.anchor, b.elbow) ||
           segmentsCross(a.elbow, a.shelfEnd, b.elbow, b.shelfEnd);
}

QRectF padded(const QRectF& r)
{
    const double pad = std::max(1e-6, 0.15 * r.height());
    return r.adjusted(-pad, -pad, pad, pad);
}

// Obstacles that can touch none of the candidates are dropped up front: a path meets a
// shape only where their bounding rectangles meet, so the results are the same.
QList<QPainterPath> relevantObstacles(const QList<ScreenLeaderProblem>& problems,
                                      const QList<QPainterPath>& obstacles)
{
    QRectF reach;
    for (const ScreenLeaderProblem& p : problems) {
        reach |= p.outward.shape.boundingRect();
        reach |= p.inward.shape.boundingRect();
        for (const ScreenLeaderCandidate& c : p.alternatives)
            reach |= c.shape.boundingRect();
    }
    QList<QPainterPath> out;
    for (const QPainterPath& o : obstacles) {
        if (boundsMeet(o.boundingRect(), reach))
            out << o;
    }
    return out;
}

} // namespace

QList<ScreenLeaderPlacement>
resolveScreenLeaderProblemsImproved(QList<ScreenLeaderProblem> problems,
                                    const QPainterPath& lotPath,
                                    const QList<QPainterPath>& obstacles)
{
    const bool anyValid = std::any_of(problems.begin(), problems.end(), [](const auto& p) {
        return std::any_of(p.alternatives.begin(), p.alternatives.end(),
                           [](const ScreenLeaderCandidate& c) { return c.valid; });
    });
    if (!anyValid)
        return reference::resolveScreenLeaderProblems(problems, lotPath, obstacles);

    QList<ScreenLeaderPlacement> placements(problems.size());
    QList<QPainterPath> working = relevantObstacles(problems, obstacles);

    std::map<int, std::vector<qsizetype>> groups;
    for (qsizetype i = 0; i < problems.size(); ++i)
        groups[reference::preferredScreenLeaderSide(problems[i], lotPath)].push_back(i);

    for (auto& [key, members] : groups) {
        const auto firstAnchor = [&](qsizetype i) {
            return problems[i].alternatives.isEmpty() ? QPointF()
                                                      : problems[i].alternatives.first().anchor;
        };
        std::stable_sort(members.begin(), members.end(), [&](qsizetype a, qsizetype b) {
            const QPointF pa = firstAnchor(a);
            const QPointF pb = firstAnchor(b);
            if (std::abs(pa.y() - pb.y()) > 1e-6)
                return pa.y() < pb.y();
            return pa.x() < pb.x();
        });
        const qsizetype n = qsizetype(members.size());
        qsizetype m = 0;
        for (const qsizetype i : members)
            m = std::max(m, problems[i].alternatives.size());
        if (m == 0)
            continue;

        const auto alt = [&](qsizetype k, qsizetype j) -> const ScreenLeaderCandidate* {
            const QList<ScreenLeaderCandidate>& alts = problems[members[k]].alternatives;
            return j >= 0 && j < alts.size() ? &alts[j] : nullptr;
        };
        const auto offSide = [&](const ScreenLeaderCandidate& c) {
            return key != 0 && reference::screenLeaderCandidateSide(c) != key;
        };

        // Base costs; padded rectangles cached alongside.
        std::vector<std::vector<double>> base(n, std::vector<double>(m, kInfinity));
        std::vector<std::vector<QRectF>> pads(n, std::vector<QRectF>(m));
        // The working list does not change within a group: remember which alternatives
        // it blocks for the repair.
        std::vector<std::vector<char>> blocked(n, std::vector<char>(m, 1));
        for (qsizetype k = 0; k < n; ++k) {
            for (qsizetype j = 0; j < m; ++j) {
                const ScreenLeaderCandidate* c = alt(k, j);
                if (c == nullptr)
                    continue;
                pads[k][j] = padded(c->textRect);
                if (!c->valid)
                    continue;
                double cost = 0.5 * double(j);
                if (lotPath.intersects(c->shape))
                    cost += 1000000.0;
                if (lotPath.contains(c->textRect.center()))
                    cost += 1000000.0;
                const int hits = countMeeting(working, c->shape, c->shape.boundingRect());
                blocked[k][j] = hits > 0;
                cost += 1000000.0 * hits;
                if (offSide(*c))
                    cost += 30.0;
                base[k][j] = cost;
            }
        }

        const auto transition = [&](qsizetype k, qsizetype i, qsizetype j) {
            const ScreenLeaderCandidate& prev = *alt(k - 1, i);
            const ScreenLeaderCandidate& cur = *alt(k, j);
            double cost = 0.0;
            const QRectF& pr = prev.textRect;
            if (!(pr.top() + pr.height() - 0.65 * pr.height() <= cur.textRect.top() + 1e-6))
                cost += 80.0;
            if (pads[k - 1][i].intersects(pads[k][j]))
                cost += 1000000.0;
            if (leadersCross(prev, cur))
                cost += 500000.0;
            return cost;
        };

        // Dynamic programme over the top-to-bottom order.
        std::vector<std::vector<double>> best(n, std::vector<double>(m, kInfinity));
        std::vector<std::vector<int>> link(n, std::vector<int>(m, -1));
        best[0] = base[0];
        for (qsizetype k = 1; k < n; ++k) {
            for (qsizetype j = 0; j < m; ++j) {
                if (!std::isfinite(base[k][j]))
                    continue;
                double lowest = kInfinity;
                int from = -1;
                for (qsizetype i = 0; i < m; ++i) {
                    if (!std::isfinite(best[k - 1][i]))
                        continue;
                    const double total = best[k - 1][i] + transition(k, i, j);
                    if (from < 0 || total < lowest) {
                        lowest = total;
                        from = int(i);
                    }
                }
                link[k][j] = from;
                if (from >= 0)
                    best[k][j] = base[k][j] + lowest;
            }
        }
        std::vector<int> choice(n, 0);
        {
            double lowest = kInfinity;
            for (qsizetype j = 0; j < m; ++j) {
                if (best[n - 1][j] < lowest) {
                    lowest = best[n - 1][j];
                    choice[n - 1] = int(j);
                }
            }
            for (qsizetype k = n - 1; k >= 1; --k) {
                const int from = link[k][choice[k]];
                choice[k - 1] = from >= 0 ? from : 0;
            }
        }

        // Repair the conflicts the order-based programme left.
        const auto conflict = [&](qsizetype a, int ja, qsizetype b, int jb) {
            const ScreenLeaderCandidate* ca = alt(a, ja);
            const ScreenLeaderCandidate* cb = alt(b, jb);
            if (ca == nullptr || cb == nullptr)
                return false;
            return pads[a][ja].intersects(pads[b][jb]) || leadersCross(*ca, *cb);
        };
        const auto replacement = [&](qsizetype k) {
            int found = -1;
            double lowest = kInfinity;
            for (qsizetype j = 0; j < m; ++j) {
                const ScreenLeaderCandidate* c = alt(k, j);
                if (j == choice[k] || c == nullptr || !c->valid ||
                    lotPath.contains(c->textRect.center()))
                    continue;
                if (blocked[k][j])
                    continue;
                bool free = true;
                for (qsizetype other = 0; other < n && free; ++other)
                    if (other != k && conflict(k, int(j), other, choice[other]))
                        free = false;
                if (!free)
                    continue;
                const double cost = base[k][j] + (offSide(*c) ? 30.0 : 0.0);
                if (found < 0 || cost < lowest) {
                    found = int(j);
                    lowest = cost;
                }
            }
            return found;
        };
        for (int sweep = 0; sweep < 8; ++sweep) {
            bool changed = false;
            for (qsizetype a = 0; a < n; ++a) {
                for (qsizetype b = a + 1; b < n; ++b) {
                    if (!conflict(a, choice[a], b, choice[b]))
                        continue;
                    int j = replacement(b);
                    if (j >= 0) {
                        choice[b] = j;
                        changed = true;
                        continue;
                    }
                    j = replacement(a);
                    if (j >= 0) {
                        choice[a] = j;
                        changed = true;
                    }
                }
            }
            if (!changed)
                break;
        }

        for (qsizetype k = 0; k < n; ++k) {
            const ScreenLeaderProblem& problem = problems[members[k]];
            ScreenLeaderPlacement& placement = placements[members[k]];
            placement.id = problem.id;
            const ScreenLeaderCandidate* c = alt(k, choice[k]);
            if (c != nullptr) {
                placement.candidateIndex = choice[k];
                placement.outward = choice[k] % 2 == 0;
                placement.candidate = *c;
            } else {
                // Outside the planner's contract (fewer alternatives than the group's
                // widest problem): take a primary as the greedy resolver does.
                const bool outwardClean =
                    reference::screenLeaderCandidateClean(problem.outward, lotPath, working);
                const bool inwardClean =
                    reference::screenLeaderCandidateClean(problem.inward, lotPath, working);
                placement.candidateIndex = -1;
                placement.outward = outwardClean || !inwardClean;
                placement.candidate = placement.outward ? problem.outward : problem.inward;
            }
            working << placement.candidate.shape;
        }
    }
    return placements;
}

} // namespace Velmo::reference
