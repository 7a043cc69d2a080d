#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionBlockQueries.h"
#include "lots/lotizacion/engine/LotizacionFinishing.h"
#include "lots/lotizacion/engine/LotizacionLotServices.h"
#include "lots/lotizacion/engine/LotizacionManualRings.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRegeneratePass.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace Velmo::lotengine
{

namespace
{

// Whether at least half a square metre is left of the ring once its outline moved inward
// by depth/2: a narrower ring cannot hold a lot.
bool survivesErosion(const QList<Vec3>& ring, double depth)
{
    const QPainterPath path = pathFromRing(lotizacionNormalizeRing(ring));
    QPainterPathStroker stroker;
    stroker.setWidth(depth);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setCapStyle(Qt::FlatCap);
    QPainterPath stroke = stroker.createStroke(path);
    stroke.setFillRule(Qt::WindingFill);
    const QList<QList<Vec3>> pieces = ringsFromPath(robustSubtracted(path, stroke), 0.01);
    double sum = 0.0;
    for (const QList<Vec3>& piece : pieces)
        sum += std::abs(lotizacionPolygonArea(piece));
    return !pieces.isEmpty() && sum >= 0.5;
}

void markRemnant(LotizacionBlock& block, const QString& reason)
{
    block.lotizable = false;
    block.remnant = true;
    block.remnant_reason = reason;
}

// The rule a block inherits from a neighbour: laid out afresh on the new ring (no front
// edge, no guide, default turn) with the block's own use.
LotizacionLotRule inheritedRule(const LotizacionLotRule& source, const LotizacionBlock& block)
{
    LotizacionLotRule rule = source;
    if (rule.mode != LotizacionLotMode::LoteUnico)
        rule.mode = LotizacionLotMode::Auto;
    if (!(rule.frente_ideal >= 0.1))
        rule.frente_ideal = 0.1;
    if (!(rule.fondo_ideal >= 0.1))
        rule.fondo_ideal = 0.1;
    if (!(rule.area_ideal > 0.0))
        rule.area_ideal = std::max(rule.frente_ideal * rule.fondo_ideal, 0.1);
    rule.selected_edge_index = -1;
    rule.angle_deg = std::isfinite(rule.angle_deg) ? std::clamp(rule.angle_deg, 15.0, 165.0) : 90.0;
    rule.axis_points.clear();
    rule.clockwise = true;
    rule.uso = block.uso;
    rule.servicio_equipamiento = block.servicio_equipamiento;
    return rule;
}

} // namespace

void makeBlockRecords(RegeneratePass& pass)
{
    LotizacionSession& session = pass.session;
    const LotizacionEngineOptions& options = pass.options;
    const LotizacionAutoLayout& layout = session.auto_layout;
    session.blocks.clear();
    pass.manualRingPairs.clear();

    QSet<QString> namesInUse;
    for (const LotizacionRigidBlock& rigid : session.rigid_blocks)
        namesInUse.insert(rigid.name);
    int seriesIndex = 0;

    for (int n = 0; n < pass.generatedRings.size(); ++n) {
        const GeneratedBlockRing& g = pass.generatedRings[n];
        LotizacionBlock b;
        b.id = QStringLiteral("block_%1").arg(n + 1);

        if (g.rigidIndex >= 0) {
            b.rigid_block_index = g.rigidIndex;
            if (g.rigidIndex < session.rigid_blocks.size())
                b.name = session.rigid_blocks[g.rigidIndex].name;
            b.custom_name = true;
            b.ring = g.ring;
            b.area = std::abs(lotizacionPolygonArea(b.ring));
            b.lotizable = true;
            session.blocks.append(b);
            continue;
        }

        do {
            b.name = lotizacionBlockSeriesName(seriesIndex++);
        } while (namesInUse.contains(b.name));
        b.ring = g.ring;
        b.area = std::abs(lotizacionPolygonArea(b.ring));
        const QPointF c = b.centroid();

        const LotizacionBlock* seedTemplate =
            g.seed ? &*g.seed : bestMatchingBlock(session.seed_blocks, c);
        if (seedTemplate)
            applyBlockTemplate(b, *seedTemplate, namesInUse);
        if (!pass.previousBlocks.isEmpty()) {
            const LotizacionBlock* previous = bestMatchingBlock(pass.previousBlocks, c);
            applyBlockTemplate(b, *previous, namesInUse);
            // A use the automatic layout gave the old block does not stick to the new one.
            if (previous->uso_entry_index >= 0) {
                b.uso.clear();
                b.rule.uso.clear();
                if (b.rule.mode == LotizacionLotMode::LoteUnico) {
                    b.rule.mode = LotizacionLotMode::Auto;
                    b.has_rule = b.custom_rule;
                }
            }
        }

        if (b.has_manual_ring) {
            const QList<Vec3> manual = lotizacionNormalizeRing(b.manual_ring);
            QList<Vec3> clipped;
            if (clippedManualRingForGeneratedBlock(manual, b.manual_reference_ring, g.ring,
                                                   pass.landPath, pass.roadUnion, session.road_axes,
                                                   options, &clipped)) {
                if (b.manual_reference_ring.isEmpty())
                    b.manual_reference_ring = g.ring;
                pass.manualRingPairs.append({g.ring, clipped});
                b.ring = clipped;
                b.area = std::abs(lotizacionPolygonArea(b.ring));
                b.manual_ring = manual;
            } else {
                b.has_manual_ring = false;
                b.manual_ring.clear();
                b.manual_reference_ring.clear();
            }
        }

        b.street_front_edge_indices = streetFrontEdgesForBlock(
            b.ring, session.base_ring, session.street_front_base_edge_indices);

        b.lotizable = true;
        b.remnant = false;
        b.remnant_reason.clear();
        const double area = std::abs(lotizacionPolygonArea(b.ring));
        const double width = polygonMinimumWidth(b.ring);
        if (area < options.minBlockArea)
            markRemnant(b, QStringLiteral("area_minima"));
        else if (width > 0.0 && width < options.minBlockWidth)
            markRemnant(b, QStringLiteral("ancho_minimo"));

        if (b.lotizable && !layout.dividir_manzana) {
            const LotizacionLotRule& r = b.has_rule && b.custom_rule ? b.rule : layout.lot_rule;
            const double smallestLot =
                r.area_minima > 1e-9 ? 0.9 * r.area_minima : 0.5 * r.frente_ideal * r.fondo_ideal;
            const double depth =
                std::min(std::max(0.25 * r.fondo_ideal, options.minBlockWidth), 5.0);
            if (smallestLot > area)
                markRemnant(b, QStringLiteral("retazo_area"));
            else if (!survivesErosion(b.ring, depth))
                markRemnant(b, QStringLiteral("retazo_ancho"));
        }

        if (b.lotizable && !b.has_rule) {
            const LotizacionBlock* source = bestRuleSourceBlock(pass.previousBlocks, c);
            if (!source)
                source = bestRuleSourceBlock(session.seed_blocks, c);
            if (source) {
                b.has_rule = true;
                b.rule = inheritedRule(source->rule, b);
            }
        }

        b.lot_cache_key.clear();
        session.blocks.append(b);
        namesInUse.insert(b.name);
    }

    fitRoadsToEditedBlocks(session.road_polygons, pass.manualRingPairs);

    for (int k = 0; k < layout.usos_manzana.size(); ++k) {
        const LotizacionUsoManzana& entry = layout.usos_manzana[k];
        for (LotizacionBlock& b : session.blocks) {
            if (b.uso_entry_index >= 0 || !pointInRing(entry.point, b.ring))
                continue;
            b.uso_entry_index = k;
            b.uso = entry.uso;
            b.rule.uso = entry.uso;
            b.rule.servicio_equipamiento = b.servicio_equipamiento;
            if (entry.pieza_unica) {
                b.has_rule = true;
                b.rule.mode = LotizacionLotMode::LoteUnico;
                b.lotizable = true;
                b.remnant = false;
                b.remnant_reason.clear();
            } else if (b.rule.mode == LotizacionLotMode::LoteUnico) {
                b.rule.mode = LotizacionLotMode::Auto;
                b.has_rule = b.custom_rule;
            }
            b.lot_cache_key.clear();
            break;
        }
    }
}

} // namespace Velmo::lotengine
