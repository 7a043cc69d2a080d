#include "lots/lotizacion/engine/LotizacionAportePlacement.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRingCuts.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo::lotengine
{

namespace
{

constexpr double kUnlimited = std::numeric_limits<double>::max();

// Processing rank of a type: recreation first, then education (next to the park), other
// purposes (next to education), zonal parks and the rest. Types outside the known ones
// behave as "otro".
int typeRank(LotizacionAporteTipo tipo)
{
    switch (tipo) {
    case LotizacionAporteTipo::Recreacion:
        return 0;
    case LotizacionAporteTipo::Educacion:
        return 1;
    case LotizacionAporteTipo::OtrosFines:
        return 2;
    case LotizacionAporteTipo::ParquesZonales:
        return 3;
    default:
        return 4;
    }
}

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

QPointF meanOf(const QList<Vec3>& points)
{
    if (points.isEmpty())
        return {};
    double x = 0.0, y = 0.0;
    for (const Vec3& p : points) {
        x += p.x;
        y += p.y;
    }
    return {x / double(points.size()), y / double(points.size())};
}

QString noDecimals(double value)
{
    return QString::number(value, 'f', 0);
}

int firstBlockContaining(const LotizacionSession& session, const Vec3& point)
{
    for (qsizetype b = 0; b < session.blocks.size(); ++b) {
        if (pointInRing(point, session.blocks[b].ring))
            return static_cast<int>(b);
    }
    return -1;
}

// What one aporte has got so far in this call.
struct AporteProgress {
    double designatedArea = 0.0; // blocks the user gave to the aporte's use
    int designatedCount = 0;
    QList<Vec3> designatedAnchors;
    bool placed = false;
    QPointF point; // where the aporte stands, for the aportes placed next to it
};

// The candidate records of every block, in the layout frame (d, n).
void measureBlocks(AportePlacementContext& context, const Vec3& d)
{
    const LotizacionSession& session = context.session;
    const Vec3 n{-d.y, d.x, 0};
    const double lotArea = context.lotArea;
    for (const LotizacionBlock& block : session.blocks) {
        AporteBlockInfo info;
        info.centroid = block.centroid();
        const QList<Vec3> ring = lotizacionNormalizeRing(block.ring);
        if (ring.size() < 3) {
            context.blocks.append(info);
            continue;
        }
        const double ed = projectedExtent(ring, d).length();
        const double en = projectedExtent(ring, n).length();
        info.axis = ed >= en ? d : n;
        info.width = std::min(ed, en);
        info.fill = ed * en > 1e-9 ? block.area / (ed * en) : 0.0;
        info.eligible = block.lotizable && block.rigid_block_index < 0 &&
                        block.lot_guide.size() != 2 && block.uso_entry_index < 0 &&
                        !std::isfinite(block.lot_line_angle_deg) &&
                        LotizacionEngine::borderStripOfBlock(session, block) == -1 &&
                        info.fill >= 0.6 && block.area >= 2 * lotArea;
        info.availableRing = ring;
        info.availableArea = block.area;
        context.blocks.append(info);
    }
}

QPointF siteCentreOf(const LotizacionSession& session)
{
    double sum = 0.0, x = 0.0, y = 0.0;
    for (const LotizacionBlock& block : session.blocks) {
        const QPointF c = block.centroid();
        x += c.x() * block.area;
        y += c.y() * block.area;
        sum += block.area;
    }
    if (sum > 1e-9)
        return {x / sum, y / sum};
    return lotizacionPolygonCentroid(session.base_ring);
}

std::optional<QPointF> accessPointOf(const LotizacionSession& session)
{
    const QList<Vec3> land = lotizacionNormalizeRing(session.base_ring);
    const qsizetype m = land.size();
    double longest = 0.0;
    std::optional<QPointF> access;
    for (int i : session.street_front_base_edge_indices) {
        if (i < 0 || i >= m)
            continue;
        const Vec3& a = land[i];
        const Vec3& b = land[(i + 1) % m];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length > longest) {
            longest = length;
            access = QPointF((a.x + b.x) / 2, (a.y + b.y) / 2);
        }
    }
    return access;
}

// Blocks the user gave to an aporte use as one whole lot count towards that aporte.
void collectDesignatedBlocks(const LotizacionSession& session, QList<AporteProgress>& progress)
{
    const QList<LotizacionAporte>& aportes = session.auto_layout.aportes.lista;
    for (const LotizacionBlock& block : session.blocks) {
        LotizacionAporteTipo tipo = LotizacionAporteTipo::Otro;
        if (block.uso_entry_index < 0 || !block.has_rule ||
            block.rule.mode != LotizacionLotMode::LoteUnico ||
            !lotizacionAporteTipoDeUso(block.uso, &tipo))
            continue;
        const QString uso = block.uso.trimmed();
        qsizetype found = -1;
        for (qsizetype i = 0; i < aportes.size() && found < 0; ++i) {
            if (aportes[i].activo && aportes[i].uso().compare(uso, Qt::CaseInsensitive) == 0)
                found = i;
        }
        for (qsizetype i = 0; i < aportes.size() && found < 0; ++i) {
            if (aportes[i].activo && typeRank(aportes[i].tipo) == typeRank(tipo))
                found = i;
        }
        if (found < 0)
            continue;
        AporteProgress& p = progress[found];
        p.designatedArea += block.area;
        ++p.designatedCount;
        p.designatedAnchors.append(interiorPointOfRing(lotizacionNormalizeRing(block.ring)));
    }
}

// The user pointed at blocks: each gets a share of what is missing, whatever its shape.
double placeByAnchors(AportePlacementContext& context, int index, double missing)
{
    LotizacionSession& session = context.session;
    LotizacionAporte& aporte = session.auto_layout.aportes.lista[index];
    QList<int> chosen;
    for (const Vec3& anchor : aporte.anclas) {
        const int b = firstBlockContaining(session, anchor);
        if (b >= 0 && !chosen.contains(b) && context.blocks[b].availableArea > 1e-9)
            chosen.append(b);
    }
    if (chosen.isEmpty()) {
        aporte.aviso = QStringLiteral("Las manzanas elegidas ya no existen: vuelve a ubicarlo.");
        return 0.0;
    }
    double placed = 0.0;
    const qsizetype m = chosen.size();
    for (qsizetype j = 0; j < m; ++j) {
        const int b = chosen[j];
        placed += placePiece(context.blocks[b], session.blocks[b], aporte, index,
                             (missing - placed) / double(m - j), context.siteCentre,
                             context.lotFront, context.lotArea);
    }
    return placed;
}

// Education, other purposes, zonal parks and other aportes: the best block near the
// aporte's reference point, then the blocks nearest to it until the area is reached.
double placeAutomatically(AportePlacementContext& context, int index, double missing,
                          const QList<Vec3>& oldAnchors, const QList<AporteProgress>& progress)
{
    LotizacionSession& session = context.session;
    QList<LotizacionAporte>& aportes = session.auto_layout.aportes.lista;
    LotizacionAporte& aporte = aportes[index];
    const int rank = typeRank(aporte.tipo);
    const bool zonalPark = rank == typeRank(LotizacionAporteTipo::ParquesZonales);

    const auto placedPointOf = [&](LotizacionAporteTipo tipo) -> std::optional<QPointF> {
        for (qsizetype k = 0; k < aportes.size(); ++k) {
            if (typeRank(aportes[k].tipo) == typeRank(tipo) && progress[k].placed)
                return progress[k].point;
        }
        return std::nullopt;
    };
    QPointF reference = context.siteCentre;
    if (zonalPark) {
        if (context.access)
            reference = *context.access;
    } else if (rank == typeRank(LotizacionAporteTipo::OtrosFines)) {
        if (const auto p = placedPointOf(LotizacionAporteTipo::Educacion))
            reference = *p;
        else if (const auto q = placedPointOf(LotizacionAporteTipo::Recreacion))
            reference = *q;
    } else if (const auto p = placedPointOf(LotizacionAporteTipo::Recreacion)) {
        reference = *p;
    }

    // Zonal parks keep away from the blocks of public recreation and those facing them.
    QSet<int> shadow;
    if (zonalPark) {
        for (qsizetype b = 0; b < session.blocks.size(); ++b) {
            bool holdsRecreation = false;
            for (const auto& piece : session.blocks[b].aporte_pieces) {
                if (piece.first >= 0 && piece.first < aportes.size() &&
                    typeRank(aportes[piece.first].tipo) == 0)
                    holdsRecreation = true;
            }
            if (!holdsRecreation)
                continue;
            shadow.insert(static_cast<int>(b));
            for (int neighbour :
                 LotizacionEngine::neighborBlocksAcrossRoad(session, static_cast<int>(b)))
                shadow.insert(neighbour);
        }
    }

    const double accessWeight = zonalPark ? 1.0 : 0.6;
    QList<QPair<double, int>> candidates;
    for (qsizetype b = 0; b < context.blocks.size(); ++b) {
        const AporteBlockInfo& info = context.blocks[b];
        if (!info.eligible || info.availableArea <= 1e-9 || info.width < aporte.ancho_minimo)
            continue;
        double score = distance(info.centroid, reference);
        if (context.access)
            score += accessWeight * distance(info.centroid, *context.access);
        score -= 20 * info.fill;
        if (missing > info.availableArea)
            score += 150;
        if (zonalPark && shadow.contains(static_cast<int>(b)))
            score += 250;
        candidates.append(qMakePair(score, static_cast<int>(b)));
    }
    int first = pickCandidate(candidates, 160, index + 1, context.variante);

    // A single piece of the previous placement keeps the aporte in its block while the
    // block can still hold it all, and is still wide enough for it (the minimum width may
    // have been raised since).
    if (oldAnchors.size() == 1) {
        const int b = firstBlockContaining(session, oldAnchors.first());
        if (b >= 0 && context.blocks[b].eligible && context.blocks[b].availableArea >= missing &&
            context.blocks[b].width >= aporte.ancho_minimo)
            first = b;
    }
    if (first < 0)
        return 0.0;

    const double smallRest = 0.05 * context.lotArea;
    QSet<int> used;
    double placed = 0.0;
    int current = first;
    for (int round = 0; round < 16; ++round) {
        if (missing - placed <= smallRest)
            break;
        used.insert(current);
        const QList<Vec3> piece =
            carveStrip(context.blocks[current], std::max(aporte.area_minima, missing - placed),
                       aporte.ancho_minimo, reference, context.lotFront, context.lotArea);
        placed += recordAportePiece(session.blocks[current], aporte, index, piece);

        int next = -1;
        double nearest = kUnlimited;
        for (qsizetype b = 0; b < context.blocks.size(); ++b) {
            const AporteBlockInfo& info = context.blocks[b];
            if (used.contains(static_cast<int>(b)) || !info.eligible ||
                info.availableArea <= context.lotArea || info.width < aporte.ancho_minimo ||
                info.availableArea < aporte.area_minima)
                continue;
            const double dist = distance(info.centroid, context.blocks[first].centroid);
            if (dist < nearest) {
                nearest = dist;
                next = static_cast<int>(b);
            }
        }
        if (next < 0)
            break;
        current = next;
    }
    return placed;
}

} // namespace

int pickCandidate(QList<QPair<double, int>> candidates, double tolerance, int k, int variante)
{
    if (candidates.isEmpty())
        return -1;
    std::sort(candidates.begin(), candidates.end());
    if (variante <= 0)
        return candidates.first().second;
    const double limit = candidates.first().first + tolerance;
    QList<int> collected;
    for (const auto& candidate : candidates) {
        if (collected.size() >= 6 || candidate.first > limit)
            break;
        collected.append(candidate.second);
    }
    if (collected.size() == 1)
        return collected.first();
    const int others = static_cast<int>(collected.size()) - 1;
    const int turn = ((k + variante - 1) % others + others) % others;
    return collected[1 + turn];
}

double coverageRadius(const AportePlacementContext& context, const QList<int>& chosen)
{
    if (context.blocks.isEmpty())
        return 0.0;
    if (chosen.isEmpty())
        return kUnlimited;
    double worst = 0.0;
    for (const AporteBlockInfo& info : context.blocks) {
        double nearest = kUnlimited;
        for (int c : chosen) {
            if (c >= 0 && c < context.blocks.size())
                nearest = std::min(nearest, distance(info.centroid, context.blocks[c].centroid));
        }
        worst = std::max(worst, nearest);
    }
    return worst;
}

void placeAportes(LotizacionSession& session, const Vec3& direction)
{
    LotizacionAutoLayout& layout = session.auto_layout;
    QList<LotizacionAporte>& aportes = layout.aportes.lista;

    for (LotizacionBlock& block : session.blocks) {
        block.aporte_pieces.clear();
        block.ring_after_aportes.clear();
    }
    layout.area_computable = std::max(0.0, std::abs(lotizacionPolygonArea(session.base_ring)) -
                                               layout.aportes.descuento);
    for (LotizacionAporte& aporte : aportes) {
        aporte.area_requerida = 0.0;
        aporte.area_ubicada = 0.0;
        aporte.piezas_ubicadas = 0;
        aporte.aviso.clear();
    }
    if (layout.dividir_manzana || !layout.aportes.activos || aportes.isEmpty() ||
        session.blocks.isEmpty())
        return;

    // The strips are cut with the path booleans; keep them exact at survey coordinates
    // when no caller set a frame.
    const LocalPathFrame frame(session.base_ring);

    // A direction without length (or not a number) falls back to the x axis.
    const double length = std::hypot(direction.x, direction.y);
    const Vec3 d = length > 1e-12 && std::isfinite(length)
                       ? Vec3{direction.x / length, direction.y / length, 0}
                       : Vec3{1, 0, 0};

    AportePlacementContext context(session);
    const double distanceMax = layout.normativa.recreacion_distancia_max;
    context.maxDistance = distanceMax > 1e-9 ? distanceMax : kUnlimited;
    const double frontScale = layout.auto_streets ? layout.lot_front_scale : 1.0;
    context.lotFront = std::max(1.0, layout.lot_rule.frente_ideal * frontScale);
    context.lotArea = std::max(1.0, layout.lot_rule.frente_ideal * layout.lot_rule.fondo_ideal);
    measureBlocks(context, d);
    context.siteCentre = siteCentreOf(session);
    context.access = accessPointOf(session);
    context.variante = std::max(0, layout.aportes.variante);
    const double smallRest = 0.05 * context.lotArea;

    QList<int> order;
    for (int i = 0; i < aportes.size(); ++i)
        order.append(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return typeRank(aportes[a].tipo) < typeRank(aportes[b].tipo);
    });

    QList<AporteProgress> progress(aportes.size());
    collectDesignatedBlocks(session, progress);

    for (int i : order) {
        LotizacionAporte& aporte = aportes[i];
        AporteProgress& mine = progress[i];
        const QList<Vec3> oldAnchors = aporte.anclas_resueltas;
        aporte.anclas_resueltas.clear();
        aporte.area_requerida = aporte.area_fija > 1e-9
                                    ? aporte.area_fija
                                    : layout.area_computable * aporte.porcentaje / 100.0;
        if (!aporte.activo || aporte.area_requerida <= 1e-9)
            continue;
        if (aporte.redimir) {
            aporte.aviso = QStringLiteral("Se redime en dinero (no se ubica en el terreno).");
            continue;
        }
        aporte.piezas_ubicadas = mine.designatedCount;
        if (mine.designatedArea > 1e-9) {
            mine.placed = true;
            mine.point = meanOf(mine.designatedAnchors);
        }
        const double missing = aporte.area_requerida - mine.designatedArea;
        if (missing <= smallRest) {
            aporte.area_ubicada = mine.designatedArea;
            continue;
        }
        if (aporte.area_minima > 1e-9 && aporte.area_minima > aporte.area_requerida) {
            aporte.aviso =
                QStringLiteral("Menor que el mínimo de %1 m²: puede redimirse en dinero.")
                    .arg(noDecimals(aporte.area_minima));
            continue;
        }

        double placed = 0.0;
        if (!aporte.anclas.isEmpty())
            placed = placeByAnchors(context, i, missing);
        else if (aporte.tipo == LotizacionAporteTipo::Recreacion)
            placed = placeRecreationAporte(context, i, missing, oldAnchors);
        else
            placed = placeAutomatically(context, i, missing, oldAnchors, progress);

        aporte.area_ubicada = mine.designatedArea + placed;
        if (placed > 1e-9) {
            mine.placed = true;
            mine.point = meanOf(aporte.anclas_resueltas);
        }
        if (missing > placed + smallRest && aporte.aviso.isEmpty())
            aporte.aviso =
                QStringLiteral("Se ubicaron %1 de %2 m²: faltan manzanas disponibles.")
                    .arg(noDecimals(aporte.area_ubicada), noDecimals(aporte.area_requerida));
    }

    for (qsizetype b = 0; b < session.blocks.size(); ++b) {
        LotizacionBlock& block = session.blocks[b];
        if (block.aporte_pieces.isEmpty())
            continue;
        QList<Vec3> rest = context.blocks[b].availableRing;
        removeDegenerateSpikes(rest);
        block.ring_after_aportes = rest;
    }
}

} // namespace Velmo::lotengine
