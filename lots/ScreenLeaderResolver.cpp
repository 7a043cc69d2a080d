#include "lots/ScreenLeaderResolver.h"

#include "lots/LeaderCollisions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

namespace Velmo
{

namespace
{

constexpr double kInfinity = std::numeric_limits<double>::infinity();

double firstAnchorY(const ScreenLeaderProblem& problem)
{
    return problem.alternatives.isEmpty() ? 0.0 : problem.alternatives.first().anchor.y();
}

struct Choice {
    int index = -1;
    bool outward = true;
    ScreenLeaderCandidate candidate;
};

} // namespace

int screenLeaderCandidateSide(const ScreenLeaderCandidate& candidate)
{
    if (!candidate.valid)
        return 0;
    if (candidate.shelfEnd.x() < candidate.elbow.x())
        return -1;
    if (candidate.shelfEnd.x() > candidate.elbow.x())
        return 1;
    const double centreX = candidate.textRect.center().x();
    if (candidate.anchor.x() > centreX)
        return -1;
    if (candidate.anchor.x() < centreX)
        return 1;
    return 0;
}

bool screenLeaderCandidateClean(const ScreenLeaderCandidate& candidate, const QPainterPath& lotPath,
                                const QList<QPainterPath>& obstacles)
{
    if (lotPath.intersects(candidate.shape) || lotPath.contains(candidate.textRect.center()))
        return false;
    return !leadershapes::anyPathMeets(obstacles, candidate.shape, candidate.shape.boundingRect());
}

int preferredScreenLeaderSide(const ScreenLeaderProblem& problem, const QPainterPath& lotPath)
{
    leadershapes::PathLeaderCollisions collisions(lotPath, {});
    return leadershapes::preferredScreenLeaderSide(problem, collisions);
}

QList<ScreenLeaderPlacement> resolveScreenLeaderProblems(QList<ScreenLeaderProblem> problems,
                                                         const QPainterPath& lotPath,
                                                         const QList<QPainterPath>& obstacles)
{
    leadershapes::PathLeaderCollisions collisions(lotPath, obstacles);
    return leadershapes::resolveScreenLeaderProblems(problems, collisions);
}

int leadershapes::preferredScreenLeaderSide(const ScreenLeaderProblem& problem,
                                            LeaderCollisions& collisions)
{
    int fallback = 0;
    for (const ScreenLeaderCandidate& alt : problem.alternatives) {
        const int side = screenLeaderCandidateSide(alt);
        if (side == 0)
            continue;
        if (fallback == 0)
            fallback = side;
        if (!collisions.meetsLot(alt) && !collisions.lotContains(alt.textRect.center()))
            return side;
    }
    return fallback;
}

QList<ScreenLeaderPlacement>
leadershapes::resolveScreenLeaderProblems(const QList<ScreenLeaderProblem>& problems,
                                          LeaderCollisions& collisions)
{
    QList<ScreenLeaderPlacement> result;
    if (problems.isEmpty())
        return result;

    const bool anyValid = std::any_of(problems.begin(), problems.end(), [](const auto& p) {
        return std::any_of(p.alternatives.begin(), p.alternatives.end(),
                           [](const ScreenLeaderCandidate& c) { return c.valid; });
    });

    QList<int> sides(problems.size(), 0);
    for (qsizetype i = 0; i < problems.size(); ++i)
        sides[i] = preferredScreenLeaderSide(problems[i], collisions);
    QList<qsizetype> order(problems.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (anyValid) {
            if (sides[a] != sides[b])
                return sides[a] < sides[b];
            const double ya = firstAnchorY(problems[a]);
            const double yb = firstAnchorY(problems[b]);
            if (std::abs(ya - yb) > 1e-6)
                return ya < yb;
        }
        return problems[a].priority < problems[b].priority;
    });

    double v = -kInfinity;
    bool haveLastSide = false;
    int lastSide = 0;
    const auto clean = [&](const ScreenLeaderCandidate& c) {
        return !collisions.meetsLot(c) && !collisions.lotContains(c.textRect.center()) &&
               collisions.obstaclesMet(c, true) == 0;
    };

    for (const qsizetype pi : order) {
        const ScreenLeaderProblem& problem = problems[pi];
        ScreenLeaderPlacement placement;
        placement.id = problem.id;
        Choice choice;
        const QList<ScreenLeaderCandidate>& alts = problem.alternatives;
        const bool anyAltValid =
            std::any_of(alts.begin(), alts.end(), [](const auto& c) { return c.valid; });
        if (alts.isEmpty()) {
            if (!clean(problem.outward) && clean(problem.inward)) {
                choice.outward = false;
                choice.candidate = problem.inward;
            } else {
                choice.candidate = problem.outward;
            }
        } else if (!anyAltValid) {
            qsizetype pick = 0;
            for (qsizetype j = 0; j < alts.size(); ++j) {
                if (clean(alts[j])) {
                    pick = j;
                    break;
                }
            }
            choice.index = int(pick);
            choice.outward = pick % 2 == 0;
            choice.candidate = alts[pick];
        } else {
            const int side = sides[pi];
            if (!haveLastSide || side != lastSide)
                v = -kInfinity;
            const QRectF first = alts.first().textRect;
            const double base = std::max(v, first.top());
            const double firstCentreY = first.top() + first.height() / 2;

            // Cleanliness and side per alternative, computed once for all passes.
            QList<char> isClean(alts.size());
            QList<char> onSide(alts.size());
            for (qsizetype j = 0; j < alts.size(); ++j) {
                isClean[j] = clean(alts[j]);
                onSide[j] = alts[j].valid && screenLeaderCandidateSide(alts[j]) == side;
            }
            struct Pass {
                bool sideOnly, keepOrder, requireClean;
            };
            const std::array<Pass, 6> passes{{{true, true, true},
                                              {true, false, true},
                                              {false, true, true},
                                              {false, false, true},
                                              {true, true, false},
                                              {false, false, false}}};
            qsizetype winner = -1;
            for (const Pass& pass : passes) {
                double bestScore = kInfinity;
                qsizetype best = -1;
                for (qsizetype j = 0; j < alts.size(); ++j) {
                    const QRectF r = alts[j].textRect;
                    const bool aboveColumn = v - r.top() > 1e-6;
                    if (pass.sideOnly && side != 0 && !onSide[j])
                        continue;
                    if (pass.keepOrder && aboveColumn)
                        continue;
                    if (pass.requireClean && !isClean[j])
                        continue;
                    double score = 0.12 * std::abs(r.top() + r.height() / 2 - firstCentreY) +
                                   std::abs(r.top() - base);
                    if (side != 0 && !onSide[j])
                        score += 100000.0;
                    if (aboveColumn)
                        score += 100.0 * (v - r.top()) + 50000.0;
                    if (!isClean[j])
                        score += 1000000.0;
                    if (best < 0 || score < bestScore) {
                        best = j;
                        bestScore = score;
                    }
                }
                if (best >= 0) {
                    winner = best;
                    break;
                }
            }
            // The last pass filters nothing, so a winner exists for a non-empty list.
            choice.index = int(winner);
            choice.outward = winner % 2 == 0;
            choice.candidate = alts[winner];
            const QRectF r = alts[winner].textRect;
            v = r.bottom() + std::max(2.0, 0.65 * r.height());
            lastSide = side;
            haveLastSide = true;
        }
        placement.outward = choice.outward;
        placement.candidateIndex = choice.index;
        placement.candidate = choice.candidate;
        collisions.reserve(choice.candidate);
        result << placement;
    }
    return result;
}

double screenPolygonAreaInsideRect(const QList<QPointF>& polygon, const QRectF& rect)
{
    if (polygon.size() < 3)
        return 0.0;
    const QRectF r = rect.normalized();
    QList<QPointF> ring = polygon;
    // Clip stages: x >= left, x <= right, y >= top, y <= bottom.
    for (int stage = 0; stage < 4; ++stage) {
        const auto inside = [&](const QPointF& p) {
            switch (stage) {
            case 0:
                return p.x() >= r.left();
            case 1:
                return p.x() <= r.right();
            case 2:
                return p.y() >= r.top();
            default:
                return p.y() <= r.bottom();
            }
        };
        const auto crossing = [&](const QPointF& a, const QPointF& b) {
            const bool vertical = stage < 2;
            const double line = stage == 0   ? r.left()
                                : stage == 1 ? r.right()
                                : stage == 2 ? r.top()
                                             : r.bottom();
            const double t =
                vertical ? (line - a.x()) / (b.x() - a.x()) : (line - a.y()) / (b.y() - a.y());
            QPointF p = a + (b - a) * t;
            if (vertical)
                p.setX(line);
            else
                p.setY(line);
            return p;
        };
        QList<QPointF> out;
        QPointF previous = ring.last();
        for (const QPointF& current : ring) {
            const bool curIn = inside(current);
            if (curIn != inside(previous))
                out << crossing(previous, current);
            if (curIn)
                out << current;
            previous = current;
        }
        if (out.size() < 3)
            return 0.0;
        ring = out;
    }
    double sum = 0.0;
    for (qsizetype i = 0; i < ring.size(); ++i) {
        const QPointF& a = ring[i];
        const QPointF& b = ring[(i + 1) % ring.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(sum) / 2;
}

int screenRectOutsideCornerCount(const QRectF& rect, const QList<QPointF>& polygon)
{
    const QPointF c = rect.center();
    const std::array<QPointF, 9> samples{rect.topLeft(),
                                         rect.topRight(),
                                         rect.bottomRight(),
                                         rect.bottomLeft(),
                                         QPointF(c.x(), rect.top()),
                                         QPointF(rect.right(), c.y()),
                                         QPointF(c.x(), rect.bottom()),
                                         QPointF(rect.left(), c.y()),
                                         c};
    if (polygon.size() < 3)
        return 9;
    const auto onBoundary = [&](const QPointF& p) {
        QPointF a = polygon.last();
        for (const QPointF& b : polygon) {
            const QPointF ab = b - a;
            const QPointF ap = p - a;
            const double len2 = QPointF::dotProduct(ab, ab);
            if (len2 <= 1e-14) {
                if (std::hypot(ap.x(), ap.y()) <= 1e-7)
                    return true;
            } else {
                const double cross = ab.x() * ap.y() - ab.y() * ap.x();
                const double dot = QPointF::dotProduct(ap, ab);
                if (std::abs(cross) <= std::sqrt(len2) * 1e-7 && dot >= -1e-7 && dot <= len2 + 1e-7)
                    return true;
            }
            a = b;
        }
        return false;
    };
    const auto evenOdd = [&](const QPointF& p) {
        bool inside = false;
        QPointF a = polygon.last();
        for (const QPointF& b : polygon) {
            if ((a.y() > p.y()) != (b.y() > p.y())) {
                const double x = a.x() + (p.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
                if (p.x() <= x)
                    inside = !inside;
            }
            a = b;
        }
        return inside;
    };
    int outside = 0;
    for (const QPointF& p : samples) {
        if (!onBoundary(p) && !evenOdd(p))
            ++outside;
    }
    return outside;
}

} // namespace Velmo
