#include "lots/DistanceDirectrices.h"

#include "lots/GroupedScreenLeaderResolver.h"
#include "lots/LeaderCollisions.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo
{

namespace
{

using leadershapes::ObstacleView;
using leadershapes::Overlap;
using leadershapes::PathRegionIndex;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kLengthMultipliers[] = {1.45, 1.9, 2.35, 2.8, 3.4, 4.1, 4.9};
constexpr double kLateralSteps[] = {0.0, 1.4, -1.4, 2.8, -2.8, 4.2, -4.2};

struct Pending {
    QString text;
    QSizeF textSize; // measured once per call
    OrthogonalLeaderCandidate outward;
    OrthogonalLeaderCandidate inward;
    QList<OrthogonalLeaderCandidate> alternatives;
};

double length(const QPointF& p)
{
    return std::hypot(p.x(), p.y());
}

QRectF padded(const QRectF& rect, double h)
{
    return rect.adjusted(-h / 4, -h / 4, h / 4, h / 4);
}

// Width of the band around touching that is left to Qt's path booleans: far above the
// rounding of the coordinates (relative 1e-9 of their magnitude) and of the text height,
// far below any distance that a layout tells apart.
double touchingMargin(double textHeight, const QPainterPath& lotPath,
                      const QList<DirectrixSegmentInput>& segments)
{
    double magnitude = 1.0;
    const QRectF b = lotPath.boundingRect();
    for (const double v : {b.left(), b.right(), b.top(), b.bottom()})
        if (std::isfinite(v))
            magnitude = std::max(magnitude, std::abs(v));
    for (const DirectrixSegmentInput& s : segments)
        for (const double v : {s.anchor.x(), s.anchor.y()})
            if (std::isfinite(v))
                magnitude = std::max(magnitude, std::abs(v));
    return 1e-6 * textHeight + 1e-9 * magnitude;
}

// The obstacles of the plan loop: the view's paths, tested as exact shapes.
class PlanObstacles
{
public:
    PlanObstacles(ObstacleView view, double margin) : m_view(view), m_margin(margin) {}

    // A path meets the rectangle (QPainterPath::intersects(QRectF)).
    bool hit(const QRectF& rect)
    {
        const leadershapes::BandShape band = leadershapes::rectBand(rect);
        m_view.query(rect.adjusted(-m_margin, -m_margin, m_margin, m_margin), &m_hits);
        for (const qsizetype i : m_hits) {
            const Overlap o = m_view.index->overlap(i, band, m_margin);
            if (o == Overlap::Yes ||
                (o == Overlap::Unsure && m_view.index->path(i).intersects(rect)))
                return true;
        }
        return false;
    }

    // Area where `rect` meets the obstacles' bounding rectangles, summed in list order.
    double overlap(const QRectF& rect)
    {
        m_view.query(rect, &m_hits);
        double sum = 0.0;
        for (const qsizetype i : m_hits) {
            const QRectF common = rect.intersected(m_view.index->bounds(i));
            if (common.isValid())
                sum += common.width() * common.height();
        }
        return sum;
    }

private:
    ObstacleView m_view;
    double m_margin;
    std::vector<qsizetype> m_hits;
};

// Plans against the paths of `index`, or, when `list` is given, against those of its
// paths that lie within reach (taken into `index` first). Every plan appends its
// reserved path to `index`, and to `list` when given.
QList<DirectrixPlan> planInto(const QList<DirectrixSegmentInput>& segments,
                              const DirectrixEngineConfig& config, const QPainterPath& lotPath,
                              const QList<QPointF>& lotPoints, PathRegionIndex& index,
                              QList<QPainterPath>* list)
{
    QList<DirectrixPlan> plans;
    const double h = config.textHeight;
    const double ll = config.leaderLength;
    if (segments.isEmpty() || !(h > 1e-9) || !(ll > 1e-9))
        return plans;

    // 1. Candidates per segment (shapes are built only for the leaders kept).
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
        const QSizeF ts = directrixTextSize(h, segment.text);

        Pending record;
        record.text = segment.text;
        record.textSize = ts;
        record.outward = leadershapes::orthogonalLeaderGeometry(segment.anchor, outward, h, ll, ts,
                                                                minWidth, 0.0);
        record.inward = leadershapes::orthogonalLeaderGeometry(segment.anchor, inward, h, ll, ts,
                                                               minWidth, 0.0);
        if (config.laneCount >= 1) {
            const double step = std::max(1e-6, std::max(1.45, 0.45 * ll) * h);
            record.alternatives.reserve(2 * qsizetype(config.laneCount));
            for (int lane = 0; lane < config.laneCount; ++lane) {
                // 0, -s, +s, -2s, +2s, ...
                const int k = (lane + 1) / 2;
                const double offset = lane == 0 ? 0.0 : (lane % 2 == 1 ? -k * step : k * step);
                record.alternatives << leadershapes::orthogonalLeaderGeometry(
                    segment.anchor, outward, h, ll, ts, minWidth, offset);
                record.alternatives << leadershapes::orthogonalLeaderGeometry(
                    segment.anchor, inward, h, ll, ts, minWidth, offset);
            }
        }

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

    // A grid cell holds a few reserved paths: a leader with its text is about
    // 2.25 × leg + text width long.
    index.suggestCellSize(2.0 * (2.25 * ll * h + widestText + 2.0 * h));
    if (list != nullptr)
        index.load(*list, region);
    const double margin = touchingMargin(h, lotPath, segments);
    const leadershapes::PathRegion lot(lotPath);
    const qsizetype callStart = index.size();
    const ObstacleView before(&index, callStart, region, callStart);
    const ObstacleView working(&index, callStart, region, -1);
    PlanObstacles obstacles(working, margin);
    leadershapes::ShapeDoglegQuestions doglegQuestions(lot, working, margin);

    // 2. Screen resolution.
    QList<ScreenLeaderPlacement> placements;
    {
        leadershapes::ShapeLeaderCollisions collisions(lot, before, h, margin);
        placements = leadershapes::resolveScreenLeaderProblemsImproved(problems, collisions);
    }
    std::stable_sort(placements.begin(), placements.end(),
                     [](const auto& a, const auto& b) { return a.id < b.id; });

    // The inside flag, landing direction and rendered text of a leader at factor f.
    struct Layout {
        bool inside = false;
        QPointF dogleg;
        QRectF rect;
    };
    // The landing direction depends on the anchor, the leg's direction, f, the text's
    // length and the obstacles: the lanes of one side share it, so it is remembered
    // until the next reserved path changes the obstacles.
    struct Dogleg {
        QPointF anchor;
        QPointF unit;
        double f;
        qint64 textLength;
        QPointF direction;
    };
    std::vector<Dogleg> doglegs;
    qsizetype doglegsFor = index.size();
    const auto doglegOf = [&](const QPointF& anchor, const QPointF& unit, double f,
                              qint64 textLength) {
        if (doglegsFor != index.size()) {
            doglegs.clear();
            doglegsFor = index.size();
        }
        for (const Dogleg& d : doglegs)
            if (d.anchor.x() == anchor.x() && d.anchor.y() == anchor.y() &&
                d.unit.x() == unit.x() && d.unit.y() == unit.y() && d.f == f &&
                d.textLength == textLength)
                return d.direction;
        const QPointF direction = leadershapes::chooseBestDoglegDirection(
            anchor, unit, h, f, textLength, lotPath, lotPoints, doglegQuestions);
        doglegs.push_back(Dogleg{anchor, unit, f, textLength, direction});
        return direction;
    };
    const auto layoutOf = [&](const OrthogonalLeaderCandidate& leader, double f,
                              const Pending& record) {
        Layout out;
        out.inside = leadershapes::regionContains(lot, leader.elbow, margin);
        if (out.inside) {
            const QPointF leg = leader.elbow - leader.anchor;
            const double legLength = length(leg);
            const QPointF unit = legLength > 1e-9 ? leg / legLength : QPointF(1.0, 0.0);
            out.dogleg = doglegOf(leader.anchor, unit, f, record.text.size());
        }
        out.rect = leadershapes::directrixRenderedTextRect(leader, out.inside, out.dogleg, h, f,
                                                           record.text.size(), record.textSize);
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
        Layout current = layoutOf(plan.leader, ll, record);

        // 4. Search for a free leader when the text collides.
        if (obstacles.hit(padded(current.rect, h)) && !record.alternatives.isEmpty()) {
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
                const Layout layout = layoutOf(candidate, f, record);
                if (!obstacles.hit(padded(layout.rect, h))) {
                    plan.leader = candidate;
                    plan.leaderLength = f;
                    current = layout;
                    return true;
                }
                const double overlap = obstacles.overlap(layout.rect);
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
            const auto tryIndex = [&](qsizetype at) {
                return at >= 0 && at < count && trial(record.alternatives[at], ll);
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
                            done = trial(leadershapes::orthogonalLeaderGeometry(
                                             from, dir, h, f, record.textSize, minWidth, step * h),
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
                bestOverlap < obstacles.overlap(current.rect)) {
                plan.leader = bestLeader;
                plan.leaderLength = bestFactor;
                current = bestLayout;
            }
        }
        plan.elbowInside = current.inside;
        plan.doglegDirection = current.dogleg;
        if (plan.leader.screen.valid)
            plan.leader.screen.shape = leadershapes::orthogonalLeaderShape(plan.leader.screen, h);

        QPainterPath reserved;
        reserved.addRect(padded(current.rect, h));
        reserved = reserved.united(plan.leader.screen.shape);
        if (plan.leader.screen.valid) {
            const OrthogonalLeaderCandidate& l = plan.leader;
            const double hh = l.textRect.height();
            const leadershapes::BandShape band = leadershapes::reservedBand(
                l.anchor, l.elbow, l.shelfEnd,
                l.textRect.adjusted(-hh / 2, -hh / 2, hh / 2, hh / 2), padded(current.rect, h),
                leadershapes::leaderStrokeWidth(h) / 2);
            index.append(reserved, &band);
        } else {
            index.append(reserved);
        }
        if (list != nullptr)
            list->append(reserved);
        plans << plan;
    }
    return plans;
}

} // namespace

DirectrixReservedAreas::DirectrixReservedAreas(const QList<QPainterPath>& paths)
{
    for (const QPainterPath& path : paths)
        m_index.append(path);
}

QList<QPainterPath> DirectrixReservedAreas::paths() const
{
    QList<QPainterPath> out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out << at(i);
    return out;
}

QList<DirectrixPlan> planDistanceDirectrices(const QList<DirectrixSegmentInput>& segments,
                                             const DirectrixEngineConfig& config,
                                             const QPainterPath& lotPath,
                                             const QList<QPointF>& lotPoints,
                                             DirectrixReservedAreas& reserved)
{
    return planInto(segments, config, lotPath, lotPoints, reserved.m_index, nullptr);
}

QList<DirectrixPlan> planDistanceDirectrices(const QList<DirectrixSegmentInput>& segments,
                                             const DirectrixEngineConfig& config,
                                             const QPainterPath& lotPath,
                                             const QList<QPointF>& lotPoints,
                                             QList<QPainterPath>* reservedPaths)
{
    leadershapes::PathRegionIndex index;
    return planInto(segments, config, lotPath, lotPoints, index, reservedPaths);
}

} // namespace Velmo
