#include "lots/GroupedScreenLeaderResolver.h"

#include "lots/LeaderCollisions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace Velmo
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
        if (leadershapes::boundsMeet(o.boundingRect(), reach))
            out << o;
    }
    return out;
}

struct Tables {
    std::vector<double> base;
    std::vector<QRectF> pads;
    std::vector<char> blocked;
    std::vector<char> overLot;
    std::vector<double> best;
    std::vector<int> link;
    std::vector<int> byCost;
};

Tables& threadTables()
{
    thread_local Tables tables;
    return tables;
}

bool anyValidAlternative(const QList<ScreenLeaderProblem>& problems)
{
    return std::any_of(problems.begin(), problems.end(), [](const auto& p) {
        return std::any_of(p.alternatives.begin(), p.alternatives.end(),
                           [](const ScreenLeaderCandidate& c) { return c.valid; });
    });
}

} // namespace

QList<ScreenLeaderPlacement>
resolveScreenLeaderProblemsImproved(QList<ScreenLeaderProblem> problems,
                                    const QPainterPath& lotPath,
                                    const QList<QPainterPath>& obstacles)
{
    if (!anyValidAlternative(problems))
        return resolveScreenLeaderProblems(problems, lotPath, obstacles);
    leadershapes::PathLeaderCollisions collisions(lotPath, relevantObstacles(problems, obstacles));
    return leadershapes::resolveScreenLeaderProblemsImproved(problems, collisions);
}

QList<ScreenLeaderPlacement>
leadershapes::resolveScreenLeaderProblemsImproved(const QList<ScreenLeaderProblem>& problems,
                                                  LeaderCollisions& collisions)
{
    if (!anyValidAlternative(problems))
        return resolveScreenLeaderProblems(problems, collisions);

    QList<ScreenLeaderPlacement> placements(problems.size());

    std::map<int, std::vector<qsizetype>> groups;
    for (qsizetype i = 0; i < problems.size(); ++i)
        groups[preferredScreenLeaderSide(problems[i], collisions)].push_back(i);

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
            return key != 0 && screenLeaderCandidateSide(c) != key;
        };

        // Tables of n rows (positions) by m columns (alternatives), in buffers that the
        // thread keeps from call to call (lots are planned by the thousand).
        const auto cell = [m](qsizetype k, qsizetype j) { return size_t(k * m + j); };
        const size_t cells = size_t(n * m);
        Tables& tables = threadTables();
        // Base costs; padded rectangles cached alongside.
        std::vector<double>& base = tables.base;
        base.assign(cells, kInfinity);
        std::vector<QRectF>& pads = tables.pads;
        pads.assign(cells, QRectF());
        // The working list does not change within a group: remember which alternatives
        // it blocks, and which texts the lot contains, for the repair.
        std::vector<char>& blocked = tables.blocked;
        blocked.assign(cells, 1);
        std::vector<char>& overLot = tables.overLot;
        overLot.assign(cells, 0);
        for (qsizetype k = 0; k < n; ++k) {
            for (qsizetype j = 0; j < m; ++j) {
                const ScreenLeaderCandidate* c = alt(k, j);
                if (c == nullptr)
                    continue;
                pads[cell(k, j)] = padded(c->textRect);
                if (!c->valid)
                    continue;
                double cost = 0.5 * double(j);
                if (collisions.meetsLot(*c))
                    cost += 1000000.0;
                overLot[cell(k, j)] = collisions.lotContains(c->textRect.center());
                if (overLot[cell(k, j)])
                    cost += 1000000.0;
                const int hits = collisions.obstaclesMet(*c, false);
                blocked[cell(k, j)] = hits > 0;
                cost += 1000000.0 * hits;
                if (offSide(*c))
                    cost += 30.0;
                base[cell(k, j)] = cost;
            }
        }

        const auto transition = [&](qsizetype k, qsizetype i, qsizetype j) {
            const ScreenLeaderCandidate& prev = *alt(k - 1, i);
            const ScreenLeaderCandidate& cur = *alt(k, j);
            double cost = 0.0;
            const QRectF& pr = prev.textRect;
            if (!(pr.top() + pr.height() - 0.65 * pr.height() <= cur.textRect.top() + 1e-6))
                cost += 80.0;
            if (pads[cell(k - 1, i)].intersects(pads[cell(k, j)]))
                cost += 1000000.0;
            if (leadersCross(prev, cur))
                cost += 500000.0;
            return cost;
        };

        // Dynamic programme over the top-to-bottom order.
        std::vector<double>& best = tables.best;
        best.assign(cells, kInfinity);
        std::vector<int>& link = tables.link;
        link.assign(cells, -1);
        std::copy(base.begin(), base.begin() + m, best.begin());
        // Predecessors by ascending cost: transitions cost nothing or more, so once a
        // predecessor alone costs more than the best total found, none after it can
        // win. Equal totals go to the lowest index, as in a plain scan.
        std::vector<int>& byCost = tables.byCost;
        for (qsizetype k = 1; k < n; ++k) {
            const double* previous = &best[cell(k - 1, 0)];
            byCost.clear();
            for (qsizetype i = 0; i < m; ++i)
                if (std::isfinite(previous[i]))
                    byCost.push_back(int(i));
            std::stable_sort(byCost.begin(), byCost.end(),
                             [&](int a, int b) { return previous[a] < previous[b]; });
            for (qsizetype j = 0; j < m; ++j) {
                if (!std::isfinite(base[cell(k, j)]))
                    continue;
                double lowest = kInfinity;
                int from = -1;
                for (const int i : byCost) {
                    if (from >= 0 && previous[i] > lowest)
                        break;
                    const double total = previous[i] + transition(k, i, j);
                    if (from < 0 || total < lowest || (total == lowest && i < from)) {
                        lowest = total;
                        from = i;
                    }
                }
                link[cell(k, j)] = from;
                if (from >= 0)
                    best[cell(k, j)] = base[cell(k, j)] + lowest;
            }
        }
        std::vector<int> choice(n, 0);
        {
            double lowest = kInfinity;
            for (qsizetype j = 0; j < m; ++j) {
                if (best[cell(n - 1, j)] < lowest) {
                    lowest = best[cell(n - 1, j)];
                    choice[n - 1] = int(j);
                }
            }
            for (qsizetype k = n - 1; k >= 1; --k) {
                const int from = link[cell(k, choice[k])];
                choice[k - 1] = from >= 0 ? from : 0;
            }
        }

        // Repair the conflicts the order-based programme left.
        const auto conflict = [&](qsizetype a, int ja, qsizetype b, int jb) {
            const ScreenLeaderCandidate* ca = alt(a, ja);
            const ScreenLeaderCandidate* cb = alt(b, jb);
            if (ca == nullptr || cb == nullptr)
                return false;
            return pads[cell(a, ja)].intersects(pads[cell(b, jb)]) || leadersCross(*ca, *cb);
        };
        const auto replacement = [&](qsizetype k) {
            int found = -1;
            double lowest = kInfinity;
            for (qsizetype j = 0; j < m; ++j) {
                const ScreenLeaderCandidate* c = alt(k, j);
                if (j == choice[k] || c == nullptr || !c->valid || overLot[cell(k, j)])
                    continue;
                if (blocked[cell(k, j)])
                    continue;
                bool free = true;
                for (qsizetype other = 0; other < n && free; ++other)
                    if (other != k && conflict(k, int(j), other, choice[other]))
                        free = false;
                if (!free)
                    continue;
                const double cost = base[cell(k, j)] + (offSide(*c) ? 30.0 : 0.0);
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
                const auto clean = [&](const ScreenLeaderCandidate& p) {
                    return !collisions.meetsLot(p) &&
                           !collisions.lotContains(p.textRect.center()) &&
                           collisions.obstaclesMet(p, true) == 0;
                };
                const bool outwardClean = clean(problem.outward);
                const bool inwardClean = clean(problem.inward);
                placement.candidateIndex = -1;
                placement.outward = outwardClean || !inwardClean;
                placement.candidate = placement.outward ? problem.outward : problem.inward;
            }
            collisions.reserve(placement.candidate);
        }
    }
    return placements;
}

} // namespace Velmo
