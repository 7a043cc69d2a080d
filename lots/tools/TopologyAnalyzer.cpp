#include "lots/tools/TopologyAnalyzer.h"

#include "lots/tools/TopologyGeometry.h"
#include "model/Project.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace Velmo
{

using namespace TopologyDetail;

TopologyTolerances::TopologyTolerances(const TopologySettings& settings)
    : vertexRadius(std::max(settings.vertexRadius, 1e-6)),
      nodeTolerance(std::max(1e-7, std::min(0.001, 0.1 * settings.vertexRadius))),
      gapRadius(std::max(settings.gapRadius, 1e-6)),
      polygonDuplicateTolerance(std::max(settings.polygonDuplicateTolerance, 1e-6)),
      parallelLimit(std::sin(std::clamp(settings.collinearityDeg, 0.1, 15.0) * M_PI / 180.0))
{
}

double TopologyTolerances::gridTolerance(double radius)
{
    return radius * 1.000000001 + 1e-9;
}

namespace
{

struct TypeInfo {
    const char* label;
    TopologyIssue::Severity severity;
    const char* phrase;
};

const TypeInfo kTypes[10] = {
    {"DUP", TopologyIssue::Warning, "%1 vértices duplicados"},
    {"APROX", TopologyIssue::Error, "%1 vértices aprox. sin tocar"},
    {"GAP", TopologyIssue::Error, "%1 gaps"},
    {"T-GAP", TopologyIssue::Error, "%1 extremos cerca de segmento"},
    {"OPEN", TopologyIssue::Warning, "%1 contornos abiertos"},
    {"POLY DUP", TopologyIssue::Warning, "%1 polígonos duplicados"},
    {"AREA", TopologyIssue::Error, "%1 áreas inválidas"},
    {"SELF", TopologyIssue::Error, "%1 autointersecciones"},
    {"OVERLAP", TopologyIssue::Warning, "%1 segmentos superpuestos"},
    {"SEG-GAP", TopologyIssue::Error, "%1 segmentos próximos sin coincidir"},
};

bool validType(int type)
{
    return type >= 0 && type < 10;
}

// The report's counters in the order of the types.
int TopologyReport::*const kCounters[10] = {
    &TopologyReport::duplicateVertices,   &TopologyReport::nodeMismatches,
    &TopologyReport::openEndpointGaps,    &TopologyReport::endpointSegmentGaps,
    &TopologyReport::openContours,        &TopologyReport::duplicatePolygons,
    &TopologyReport::degeneratePolygons,  &TopologyReport::selfIntersections,
    &TopologyReport::overlappingSegments, &TopologyReport::nearParallelSegments};

QString metres(const char* prefix, double value, int decimals = 3)
{
    return QStringLiteral("%1 %2 m").arg(QLatin1String(prefix),
                                         QString::number(value, 'f', decimals));
}

TopologyIssue makeIssue(TopologyIssue::Type type)
{
    TopologyIssue issue;
    issue.type = type;
    issue.severity = kTypes[type].severity;
    return issue;
}

double squaredDistance(const QPointF& a, const QPointF& b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

double length(const QPointF& v)
{
    return std::sqrt(v.x() * v.x() + v.y() * v.y());
}

double dot(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

bool sameEntity(const QString& kindA, int indexA, const QString& kindB, int indexB)
{
    return indexA == indexB && kindA == kindB;
}

QPointF closestPointOnSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF d = b - a;
    const double len2 = dot(d, d);
    if (len2 < 1e-18)
        return a;
    const double t = std::clamp(dot(p - a, d) / len2, 0.0, 1.0);
    return a + t * d;
}

double pointSegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b)
{
    return std::sqrt(squaredDistance(p, closestPointOnSegment(p, a, b)));
}

// The foot of p on the segment when it falls clear of both ends (by the end tolerance):
// a vertex there needs a node on the segment.
bool projectPointToSegmentInterior(const QPointF& p, const QPointF& a, const QPointF& b,
                                   double endTolerance, QPointF* foot, double* distance)
{
    const QPointF d = b - a;
    const double len2 = dot(d, d);
    if (len2 < 1e-18)
        return false;
    const double t = dot(p - a, d) / len2;
    const double len = std::sqrt(len2);
    const double margin = len <= 1e-12 ? 0.05 : std::clamp(endTolerance / len, 1e-6, 0.45);
    if (t <= margin || t >= 1.0 - margin)
        return false;
    *foot = a + t * d;
    *distance = std::sqrt(squaredDistance(p, *foot));
    return true;
}

QString pairKey(int a, int b)
{
    return QStringLiteral("%1:%2").arg(a).arg(b);
}

QString cellKeyOf(qint64 x, qint64 y)
{
    return QStringLiteral("%1:%2").arg(x).arg(y);
}

struct NearPair {
    int a;
    int b;
    double distanceSquared;
};

// Fills the pair issue fields from two vertices.
TopologyIssue vertexPairIssue(TopologyIssue::Type type, const VertexRef& a, const VertexRef& b,
                              double distance, const char* detail)
{
    TopologyIssue issue = makeIssue(type);
    issue.entityKind = a.kind;
    issue.entityIndex = a.entityIndex;
    issue.vertexIndex = a.vertexIndex;
    issue.otherEntityKind = b.kind;
    issue.otherEntityIndex = b.entityIndex;
    issue.otherVertexIndex = b.vertexIndex;
    issue.position = a.point;
    issue.otherPosition = b.point;
    issue.value = distance;
    issue.label = metres(kTypes[type].label, distance);
    issue.detail = QString::fromUtf8(detail);
    return issue;
}

const char* const kDupDetail = "Vértices coincidentes dentro de la tolerancia exacta del nodo.";
const char* const kAproxPairDetail =
    "Vértices próximos que deberían coincidir, pero no se tocan exactamente.";
const char* const kAproxNodeDetail = "Hay un nodo con varios vértices coincidentes y este "
                                     "vértice quedó aproximado, pero no toca exactamente.";

class Analysis
{
public:
    Analysis(const TopologySettings& settings) : m_settings(settings), m_tol(settings) {}

    TopologyReport run(const Project& project)
    {
        collectGeometry(project, m_settings, V, E, S, P);
        if (m_settings.checkDuplicateVertices || m_settings.checkNodeMismatches) {
            Dsu dsu(V.size());
            const QList<NearPair> pairs = nearPairs(dsu);
            if (m_settings.checkDuplicateVertices)
                duplicateVertices(pairs);
            if (m_settings.checkNodeMismatches)
                nodeMismatches(pairs, dsu);
        }
        if (m_settings.checkOpenEndpointGaps)
            openEndpointGaps();
        if (m_settings.checkEndpointSegmentGaps)
            endpointSegmentGaps();
        if (m_settings.checkOpenContours)
            openContours();
        for (const PolygonRef& polygon : std::as_const(P)) {
            if (m_settings.checkDegeneratePolygons)
                degeneratePolygon(polygon);
            if (m_settings.checkSelfIntersections)
                selfIntersection(polygon);
        }
        if (m_settings.checkDuplicatePolygons)
            duplicatePolygons();
        if (m_settings.checkNearParallelSegments)
            nearParallelSegments();
        if (m_settings.checkOverlappingSegments)
            overlappingSegments();
        return m_report;
    }

private:
    QList<NearPair> nearPairs(Dsu& dsu)
    {
        const double r = m_tol.vertexRadius;
        QHash<QString, QList<int>> cells;
        for (int i = 0; i < V.size(); ++i)
            cells[cellKey(V[i].point, r)].append(i);
        QList<NearPair> pairs;
        QSet<QString> seen;
        for (int i = 0; i < V.size(); ++i) {
            const VertexRef& vi = V[i];
            const qint64 ix = static_cast<qint64>(std::floor(vi.point.x() / r));
            const qint64 iy = static_cast<qint64>(std::floor(vi.point.y() / r));
            for (qint64 dx = -1; dx <= 1; ++dx) {
                for (qint64 dy = -1; dy <= 1; ++dy) {
                    const auto it = cells.constFind(cellKeyOf(ix + dx, iy + dy));
                    if (it == cells.constEnd())
                        continue;
                    for (int j : it.value()) {
                        if (j <= i)
                            continue;
                        const VertexRef& vj = V[j];
                        if (sameEntity(vi.kind, vi.entityIndex, vj.kind, vj.entityIndex) &&
                            std::abs(vi.vertexIndex - vj.vertexIndex) <= 1)
                            continue;
                        const double d2 = squaredDistance(vi.point, vj.point);
                        if (d2 > r * r)
                            continue;
                        dsu.unite(i, j);
                        const QString key = pairKey(i, j);
                        if (seen.contains(key))
                            continue;
                        seen.insert(key);
                        pairs.append(NearPair{i, j, d2});
                    }
                }
            }
        }
        return pairs;
    }

    void duplicateVertices(const QList<NearPair>& pairs)
    {
        const double mt2 = m_tol.nodeTolerance * m_tol.nodeTolerance;
        for (const NearPair& pair : pairs) {
            if (pair.distanceSquared <= mt2)
                m_report.add(vertexPairIssue(TopologyIssue::DuplicateVertex, V[pair.a], V[pair.b],
                                             std::sqrt(pair.distanceSquared), kDupDetail));
        }
    }

    void nodeMismatches(const QList<NearPair>& pairs, Dsu& dsu)
    {
        const double mt2 = m_tol.nodeTolerance * m_tol.nodeTolerance;
        // Groups in the order of their smallest member, so that a second run reports the
        // same issues in the same order.
        QList<int> roots;
        QHash<int, QList<int>> groups;
        for (int k = 0; k < V.size(); ++k) {
            const int root = dsu.find(k);
            auto it = groups.find(root);
            if (it == groups.end()) {
                roots.append(root);
                it = groups.insert(root, {});
            }
            it->append(k);
        }
        for (int root : std::as_const(roots)) {
            const QList<int>& group = groups[root];
            if (group.size() < 2)
                continue;
            QList<QList<int>> clusters;
            for (int member : group) {
                bool joined = false;
                for (QList<int>& cluster : clusters) {
                    if (squaredDistance(V[cluster.first()].point, V[member].point) <= mt2) {
                        cluster.append(member);
                        joined = true;
                        break;
                    }
                }
                if (!joined)
                    clusters.append(QList<int>{member});
            }
            int dominant = -1;
            for (int c = 0; c < clusters.size(); ++c) {
                if (clusters[c].size() >= 2 &&
                    (dominant < 0 || clusters[c].size() > clusters[dominant].size()))
                    dominant = c;
            }
            if (dominant >= 0) {
                const QList<int>& cluster = clusters[dominant];
                if (cluster.size() == group.size())
                    continue;
                QPointF mean(0, 0);
                for (int member : cluster)
                    mean += V[member].point;
                mean /= cluster.size();
                for (int member : group) {
                    const double d2 = squaredDistance(V[member].point, mean);
                    if (d2 <= mt2)
                        continue;
                    const VertexRef& v = V[member];
                    TopologyIssue issue = makeIssue(TopologyIssue::NodeMismatch);
                    issue.entityKind = v.kind;
                    issue.entityIndex = v.entityIndex;
                    issue.vertexIndex = v.vertexIndex;
                    issue.position = v.point;
                    issue.otherPosition = mean;
                    issue.value = std::sqrt(d2);
                    issue.label = metres("APROX", issue.value);
                    issue.detail = QString::fromUtf8(kAproxNodeDetail);
                    m_report.add(issue);
                }
                continue;
            }
            for (const NearPair& pair : pairs) {
                if (pair.distanceSquared > mt2 && dsu.find(pair.a) == root &&
                    dsu.find(pair.b) == root)
                    m_report.add(vertexPairIssue(TopologyIssue::NodeMismatch, V[pair.a], V[pair.b],
                                                 std::sqrt(pair.distanceSquared),
                                                 kAproxPairDetail));
            }
        }
    }

    void openEndpointGaps()
    {
        const double g = m_tol.gapRadius;
        QHash<QString, QList<int>> cells;
        for (int i = 0; i < E.size(); ++i)
            cells[cellKey(E[i].point, g)].append(i);
        for (int i = 0; i < E.size(); ++i) {
            const qint64 ix = static_cast<qint64>(std::floor(E[i].point.x() / g));
            const qint64 iy = static_cast<qint64>(std::floor(E[i].point.y() / g));
            QList<int> near;
            for (qint64 dx = -1; dx <= 1; ++dx) {
                for (qint64 dy = -1; dy <= 1; ++dy) {
                    const auto it = cells.constFind(cellKeyOf(ix + dx, iy + dy));
                    if (it == cells.constEnd())
                        continue;
                    for (int j : it.value()) {
                        if (j > i)
                            near.append(j);
                    }
                }
            }
            std::sort(near.begin(), near.end());
            for (int j : std::as_const(near)) {
                const double d2 = squaredDistance(E[i].point, E[j].point);
                if (d2 > 1e-12 && d2 <= g * g)
                    m_report.add(vertexPairIssue(TopologyIssue::OpenEndpointGap, E[i], E[j],
                                                 std::sqrt(d2),
                                                 "Extremos abiertos dentro del radio de cierre."));
            }
        }
    }

    void endpointSegmentGaps()
    {
        const double g = m_tol.gapRadius;
        const double pad = TopologyTolerances::gridTolerance(g);
        SegmentGrid grid(S, pad);
        QSet<QString> reported;
        QList<int> candidates;
        for (const VertexRef& v : std::as_const(V)) {
            grid.candidates(v.point.x(), v.point.y(), v.point.x(), v.point.y(), pad, 0,
                            &candidates);
            for (int index : std::as_const(candidates)) {
                const SegmentRef& s = S[index];
                if (sameEntity(v.kind, v.entityIndex, s.kind, s.entityIndex))
                    continue;
                QPointF foot;
                double distance = 0.0;
                if (!projectPointToSegmentInterior(v.point, s.a, s.b, m_tol.nodeTolerance, &foot,
                                                   &distance) ||
                    distance > g)
                    continue;
                const QString key = QStringLiteral("%1:%2:%3|%4:%5:%6|%7:%8")
                                        .arg(v.kind)
                                        .arg(v.entityIndex)
                                        .arg(v.vertexIndex)
                                        .arg(s.kind)
                                        .arg(s.entityIndex)
                                        .arg(s.segmentIndex)
                                        .arg(std::llround(foot.x() * 1e6))
                                        .arg(std::llround(foot.y() * 1e6));
                if (reported.contains(key))
                    continue;
                reported.insert(key);
                TopologyIssue issue = makeIssue(TopologyIssue::EndpointSegmentGap);
                issue.entityKind = v.kind;
                issue.entityIndex = v.entityIndex;
                issue.vertexIndex = v.vertexIndex;
                issue.otherEntityKind = s.kind;
                issue.otherEntityIndex = s.entityIndex;
                issue.otherVertexIndex = s.segmentIndex;
                issue.position = v.point;
                issue.otherPosition = foot;
                issue.value = distance;
                issue.label = metres("T-GAP", distance);
                issue.detail = QString::fromUtf8("Vértice cercano a un segmento sin tocarlo "
                                                 "exactamente; requiere partir el segmento.");
                m_report.add(issue);
            }
        }
    }

    void openContours()
    {
        const double g = m_tol.gapRadius;
        for (const VertexRef& e : std::as_const(E)) {
            if (e.vertexIndex != 0)
                continue;
            const VertexRef* other = nullptr;
            for (const VertexRef& o : std::as_const(E)) {
                if (sameEntity(e.kind, e.entityIndex, o.kind, o.entityIndex) &&
                    o.vertexIndex != 0) {
                    other = &o;
                    break;
                }
            }
            if (!other)
                continue;
            const double d = std::sqrt(squaredDistance(e.point, other->point));
            if (!(d > 1e-9 && d <= g))
                continue;
            TopologyIssue issue = makeIssue(TopologyIssue::OpenContour);
            issue.entityKind = e.kind;
            issue.entityIndex = e.entityIndex;
            issue.vertexIndex = 0;
            issue.otherVertexIndex = other->vertexIndex;
            issue.position = e.point;
            issue.otherPosition = other->point;
            issue.value = d;
            issue.label = metres("OPEN", d);
            issue.detail = QString::fromUtf8(
                "La polilínea parece cerrada, pero sus extremos no coinciden exactamente.");
            m_report.add(issue);
        }
    }

    void degeneratePolygon(const PolygonRef& polygon)
    {
        if (!(m_settings.minValidArea > polygon.area))
            return;
        TopologyIssue issue = makeIssue(TopologyIssue::DegeneratePolygon);
        issue.entityKind = polygon.kind;
        issue.entityIndex = polygon.entityIndex;
        issue.position = polygon.centroid;
        issue.outline = polygon.points;
        issue.value = polygon.area;
        issue.label = QStringLiteral("AREA %1 m²").arg(QString::number(polygon.area, 'f', 4));
        issue.detail = QString::fromUtf8("Polígono con área menor al mínimo válido.");
        m_report.add(issue);
    }

    void selfIntersection(const PolygonRef& polygon)
    {
        const QList<QPointF>& p = polygon.points;
        const int n = p.size();
        for (int i = 0; i < n; ++i) {
            for (int j = i + 2; j < n; ++j) {
                if (i == 0 && j == n - 1)
                    continue;
                const QPointF d1 = p[(i + 1) % n] - p[i];
                const QPointF d2 = p[(j + 1) % n] - p[j];
                const QPointF w = p[j] - p[i];
                const double c = d1.x() * d2.y() - d1.y() * d2.x();
                if (std::fabs(c) < 1e-12)
                    continue;
                const double t = (w.x() * d2.y() - w.y() * d2.x()) / c;
                const double u = (w.x() * d1.y() - w.y() * d1.x()) / c;
                if (!(t > 1e-9 && t < 0.999999999 && u > 1e-9 && u < 0.999999999))
                    continue;
                TopologyIssue issue = makeIssue(TopologyIssue::SelfIntersection);
                issue.entityKind = polygon.kind;
                issue.entityIndex = polygon.entityIndex;
                issue.vertexIndex = i;
                issue.otherVertexIndex = j;
                issue.position = p[i] + t * d1;
                issue.outline = p;
                issue.label = QStringLiteral("SELF");
                issue.detail = QString::fromUtf8("Polígono con segmentos cruzados.");
                m_report.add(issue);
                return;
            }
        }
    }

    void duplicatePolygons()
    {
        const double tp = m_tol.polygonDuplicateTolerance;
        for (int i = 0; i < P.size(); ++i) {
            const PolygonRef& a = P[i];
            for (int j = i + 1; j < P.size(); ++j) {
                const PolygonRef& b = P[j];
                if (std::sqrt(squaredDistance(a.centroid, b.centroid)) > tp)
                    continue;
                if (std::fabs(a.area - b.area) > std::max(tp * tp, 0.001 * a.area))
                    continue;
                if (std::fabs(a.bounds.left() - b.bounds.left()) > tp ||
                    std::fabs(a.bounds.right() - b.bounds.right()) > tp)
                    continue;
                if (std::fabs(a.bounds.top() - b.bounds.top()) > tp ||
                    std::fabs(a.bounds.bottom() - b.bounds.bottom()) > tp)
                    continue;
                TopologyIssue issue = makeIssue(TopologyIssue::DuplicatePolygon);
                issue.entityKind = a.kind;
                issue.entityIndex = a.entityIndex;
                issue.otherEntityKind = b.kind;
                issue.otherEntityIndex = b.entityIndex;
                issue.position = (a.centroid + b.centroid) / 2.0;
                issue.outline = b.points;
                issue.value = b.area;
                issue.label = QStringLiteral("POLY DUP");
                issue.detail = QString::fromUtf8("Polígono duplicado o prácticamente coincidente.");
                m_report.add(issue);
            }
        }
    }

    // Visits every pair of segments k < q whose boxes, padded by `pad`, share a grid
    // cell, in the order of k and then of the grid's candidates.
    template <typename Visit> void forSegmentPairs(double pad, Visit visit)
    {
        SegmentGrid grid(S, pad);
        QList<int> candidates;
        for (int k = 0; k < S.size(); ++k) {
            const QPointF A = S[k].a;
            const QPointF B = S[k].b;
            grid.candidates(std::min(A.x(), B.x()), std::min(A.y(), B.y()), std::max(A.x(), B.x()),
                            std::max(A.y(), B.y()), pad, k + 1, &candidates);
            for (int q : std::as_const(candidates))
                visit(S[k], S[q]);
        }
    }

    // The stretch [lo, hi] of segment AB (stations from A along its unit direction u)
    // that segment CD covers when projected onto it.
    struct Overlap {
        QPointF u;
        double lo = 0.0;
        double hi = 0.0;
    };
    static Overlap projectedOverlap(const QPointF& A, const QPointF& B, double lk, const QPointF& C,
                                    const QPointF& D)
    {
        const QPointF u = (B - A) / lk;
        const double tC = dot(C - A, u);
        const double tD = dot(D - A, u);
        return {u, std::max(0.0, std::min(tC, tD)), std::min(lk, std::max(tC, tD))};
    }

    TopologyIssue pairIssue(TopologyIssue::Type type, const SegmentRef& sk,
                            const SegmentRef& sq) const
    {
        TopologyIssue issue = makeIssue(type);
        issue.entityKind = sk.kind;
        issue.entityIndex = sk.entityIndex;
        issue.vertexIndex = sk.segmentIndex;
        issue.otherEntityKind = sq.kind;
        issue.otherEntityIndex = sq.entityIndex;
        issue.otherVertexIndex = sq.segmentIndex;
        return issue;
    }

    void nearParallelSegments()
    {
        const double g = m_tol.gapRadius;
        const double mt = m_tol.nodeTolerance;
        forSegmentPairs(
            TopologyTolerances::gridTolerance(g), [&](const SegmentRef& sk, const SegmentRef& sq) {
                if (sameEntity(sk.kind, sk.entityIndex, sq.kind, sq.entityIndex))
                    return;
                const QPointF A = sk.a;
                const QPointF B = sk.b;
                const QPointF C = sq.a;
                const QPointF D = sq.b;
                const double lk = length(B - A);
                const double lq = length(D - C);
                if (lk < g || lq < g)
                    return;
                const Overlap o = projectedOverlap(A, B, lk, C, D);
                if (!(o.hi - o.lo > std::max(0.1 * std::min(lk, lq), 2.0 * g)))
                    return;
                const QPointF P1 = A + o.lo * o.u;
                const QPointF P2 = A + o.hi * o.u;
                const QPointF Q1 = closestPointOnSegment(P1, C, D);
                const QPointF Q2 = closestPointOnSegment(P2, C, D);
                const double d1 = length(P1 - Q1);
                const double d2 = length(P2 - Q2);
                if (std::max(d1, d2) > g || (d1 + d2) / 2.0 <= mt)
                    return;
                const bool vShape = std::min(d1, d2) <= mt && mt < std::max(d1, d2);
                if (!vShape) {
                    const QPointF v = (D - C) / lq;
                    if (std::fabs(o.u.x() * v.y() - o.u.y() * v.x()) > m_tol.parallelLimit)
                        return;
                }
                const QPointF M = A + ((o.lo + o.hi) / 2.0) * o.u;
                const QPointF Qm = closestPointOnSegment(M, C, D);
                const double dm = length(M - Qm);
                if (!(mt < dm && dm <= g))
                    return;
                TopologyIssue issue = pairIssue(TopologyIssue::NearParallelSegments, sk, sq);
                issue.position = M;
                issue.otherPosition = Qm;
                issue.outline = {P1, P2, Q2, Q1};
                issue.value = dm;
                issue.label = metres("SEG-GAP", dm);
                issue.detail = QString::fromUtf8(
                    "Segmentos cercanos que parecen compartir borde, pero están separados o "
                    "abren una V mínima en lugar de alinearse.");
                m_report.add(issue);
            });
    }

    void overlappingSegments()
    {
        const double mt = m_tol.nodeTolerance;
        forSegmentPairs(
            TopologyTolerances::gridTolerance(mt), [&](const SegmentRef& sk, const SegmentRef& sq) {
                if (sameEntity(sk.kind, sk.entityIndex, sq.kind, sq.entityIndex) &&
                    std::abs(sk.segmentIndex - sq.segmentIndex) <= 1)
                    return;
                const QPointF A = sk.a;
                const QPointF B = sk.b;
                const QPointF C = sq.a;
                const QPointF D = sq.b;
                const double lk = length(B - A);
                const double lq = length(D - C);
                if (lk < mt || lq < mt)
                    return;
                if (pointSegmentDistance(C, A, B) > mt || pointSegmentDistance(D, A, B) > mt)
                    return;
                const Overlap o = projectedOverlap(A, B, lk, C, D);
                if (!(o.hi - o.lo > mt))
                    return;
                TopologyIssue issue = pairIssue(TopologyIssue::OverlappingSegments, sk, sq);
                issue.position = A + ((o.lo + o.hi) / 2.0) * o.u;
                issue.otherPosition = issue.position;
                issue.label = QStringLiteral("OVERLAP");
                issue.detail = QString::fromUtf8("Segmentos colineales superpuestos.");
                m_report.add(issue);
            });
    }

    const TopologySettings& m_settings;
    const TopologyTolerances m_tol;
    QList<VertexRef> V;
    QList<VertexRef> E;
    QList<SegmentRef> S;
    QList<PolygonRef> P;
    TopologyReport m_report;
};

} // namespace

bool TopologyReport::hasErrors() const
{
    return std::any_of(issues.begin(), issues.end(), [](const TopologyIssue& issue) {
        return issue.severity == TopologyIssue::Error;
    });
}

int TopologyReport::count(int type) const
{
    return validType(type) ? this->*kCounters[type] : 0;
}

void TopologyReport::add(const TopologyIssue& issue)
{
    if (validType(issue.type))
        ++(this->*kCounters[issue.type]);
    issues.append(issue);
}

QString TopologyReport::summary() const
{
    if (issues.isEmpty())
        return QString::fromUtf8("Topología CAD: sin errores detectados.");
    QStringList phrases;
    for (int type = 0; type < 10; ++type) {
        const int n = count(type);
        if (n > 0)
            phrases.append(QString::fromUtf8(kTypes[type].phrase).arg(n));
    }
    return QString::fromUtf8("Topología CAD: %1 problema(s): %2")
        .arg(issues.size())
        .arg(phrases.join(QStringLiteral(", ")));
}

QString TopologyAnalyzer::issueTypeLabel(TopologyIssue::Type type)
{
    return validType(type) ? QString::fromLatin1(kTypes[type].label) : QStringLiteral("TOPO");
}

TopologyReport TopologyAnalyzer::analyze(const Project& project, const TopologySettings& settings)
{
    return Analysis(settings).run(project);
}

} // namespace Velmo
