// The whole regeneration on the sample design: what a surveyor gets (named blocks,
// named streets, chamfers, aporte lots, numbered lots), the invariants every result
// must hold, the lot cache across regenerations, the stored layout search and bad input.

#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/tests/LotizacionEngineFixtures.h"
#include "testing/model/LotizacionDesigns.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <functional>
#include <numbers>
#include <numeric>

using namespace Velmo;
using namespace Velmo::lotfixtures;
using VelmoTest::lotizacionPoint;
using VelmoTest::lotizacionSampleDesign;

namespace
{

LotizacionSession regenerated(LotizacionSession session,
                              const LotizacionEngineOptions& options = {})
{
    LotizacionEngine::regenerate(session, options);
    return session;
}

// The ring with every bulged side replaced by points on its arc, so that polygon
// booleans see the lot as drawn. A bulge b on the side p → q turns by 4·atan(b).
QList<Vec3> densified(const QList<Vec3>& ring, const QList<double>& bulges)
{
    if (bulges.size() != ring.size())
        return ring;
    QList<Vec3> out;
    for (qsizetype i = 0; i < ring.size(); ++i) {
        const Vec3 p = ring[i];
        const Vec3 q = ring[(i + 1) % ring.size()];
        out.append(p);
        const double b = bulges[i];
        if (std::abs(b) < 1e-9)
            continue;
        const double sweep = 4.0 * std::atan(b);
        const double chord = std::hypot(q.x - p.x, q.y - p.y);
        const double radius = chord / (2.0 * std::sin(std::abs(sweep) / 2.0));
        // Centre: on the chord's normal, to the left for a counter-clockwise arc.
        const double mx = (p.x + q.x) / 2.0;
        const double my = (p.y + q.y) / 2.0;
        const double ux = (q.x - p.x) / chord;
        const double uy = (q.y - p.y) / chord;
        const double h = std::sqrt(std::max(0.0, radius * radius - chord * chord / 4.0));
        const double side = (std::abs(sweep) < std::numbers::pi) == (sweep > 0) ? 1.0 : -1.0;
        const double cx = mx - uy * h * side;
        const double cy = my + ux * h * side;
        const double a0 = std::atan2(p.y - cy, p.x - cx);
        for (int k = 1; k < 16; ++k) {
            const double a = a0 + sweep * k / 16.0;
            out.append(Vec3{cx + radius * std::cos(a), cy + radius * std::sin(a), 0.0});
        }
    }
    return out;
}

QList<Vec3> drawn(const LotizacionLotPreview& lot)
{
    return densified(lot.ring, lot.bulges);
}

QList<QList<Vec3>> roadRings(const LotizacionSession& session)
{
    QList<QList<Vec3>> out;
    for (const LotizacionRoadPreview& road : session.road_polygons)
        out.append(densified(road.polygon, road.bulges));
    return out;
}

bool finite(const QList<Vec3>& ring)
{
    return std::all_of(ring.begin(), ring.end(),
                       [](const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

// Stamps every lot with a mark a regeneration can only keep by reusing the lot.
void markLots(LotizacionSession& session)
{
    for (LotizacionLotPreview& lot : session.lots)
        if (lot.aporte_id.isEmpty())
            lot.quality_warning = QStringLiteral("marca de prueba");
}

bool lotsOfBlockMarked(const LotizacionSession& session, const QString& blockId)
{
    bool any = false;
    for (const LotizacionLotPreview& lot : session.lots) {
        if (lot.block_id != blockId || !lot.aporte_id.isEmpty())
            continue;
        if (lot.quality_warning != QStringLiteral("marca de prueba"))
            return false;
        any = true;
    }
    return any;
}

const LotizacionBlock* blockById(const LotizacionSession& session, const QString& id)
{
    for (const LotizacionBlock& block : session.blocks)
        if (block.id == id)
            return &block;
    return nullptr;
}

// Blocks whose lots a pass may take from its cache: rigid blocks always lay their frozen
// lots again, and a block with an aporte lot is laid anew because the aportes may fall
// elsewhere this time.
bool cacheable(const LotizacionSession& session, const LotizacionBlock& block)
{
    if (!block.lotizable || block.rigid_block_index >= 0)
        return false;
    return std::none_of(session.lots.begin(), session.lots.end(),
                        [&block](const LotizacionLotPreview& lot) {
                            return lot.block_id == block.id && !lot.aporte_id.isEmpty();
                        });
}

} // namespace

TEST(LotizacionRegenerate, SampleDesignBecomesANamedNumberedSubdivision)
{
    const LotizacionSession design = lotizacionSampleDesign();
    const LotizacionSession s = regenerated(design);
    ASSERT_TRUE(s.validation_messages.isEmpty()) << s.validation_messages.join('\n').toStdString();

    // Blocks: four quarters (one cut again by the curved street) and the rigid block.
    ASSERT_GE(s.blocks.size(), 5);
    QSet<QString> names;
    int rigid = 0;
    for (const LotizacionBlock& block : s.blocks) {
        EXPECT_FALSE(block.name.isEmpty()) << block.id.toStdString();
        names.insert(block.name);
        if (block.rigid_block_index == 0)
            ++rigid;
    }
    EXPECT_EQ(names.size(), s.blocks.size()) << "block names repeat";
    EXPECT_EQ(rigid, 1);

    // Streets: every road piece of an axis carries its street's name; the curved axis is
    // back as drawn; labels sit on the named streets.
    QSet<QString> roadIds;
    for (const LotizacionRoadPreview& road : s.road_polygons) {
        roadIds.insert(road.id);
        if (road.id.startsWith(QStringLiteral("eje_"))) {
            EXPECT_FALSE(road.name.trimmed().isEmpty()) << road.id.toStdString();
        }
    }
    EXPECT_TRUE(roadIds.contains(QStringLiteral("eje_ew")));
    EXPECT_TRUE(roadIds.contains(QStringLiteral("giro_1")));
    EXPECT_TRUE(roadIds.contains(QStringLiteral("ochavo")));
    const auto curved =
        std::find_if(s.road_axes.begin(), s.road_axes.end(), [](const LotizacionRoadAxis& a) {
            return a.id == QStringLiteral("eje_curvo");
        });
    ASSERT_NE(curved, s.road_axes.end());
    EXPECT_EQ(curved->bulges, design.road_axes.at(2).bulges);
    EXPECT_FALSE(s.street_labels.isEmpty());

    // Rounded chamfers at the crossing.
    EXPECT_GE(s.ochavo_arcs.size(), 4);
    EXPECT_TRUE(std::any_of(s.blocks.begin(), s.blocks.end(),
                            [](const LotizacionBlock& b) { return !b.arc_bulges.isEmpty(); }));

    // The 8 % aporte: required from the computable area, placed as aporte lots.
    const LotizacionAporte& aporte = s.auto_layout.aportes.lista.first();
    EXPECT_NEAR(aporte.area_requerida, 0.08 * s.auto_layout.area_computable, 1.0);
    EXPECT_GT(aporte.area_ubicada, 0.0);
    double aporteLotArea = 0.0;
    for (const LotizacionLotPreview& lot : s.lots) {
        if (lot.aporte_id == QStringLiteral("of")) {
            aporteLotArea += lot.area;
            EXPECT_TRUE(lot.id.contains(QStringLiteral("_ap_"))) << lot.id.toStdString();
        }
    }
    EXPECT_NEAR(aporteLotArea, aporte.area_ubicada, 0.01 * aporte.area_ubicada + 1.0);

    // Lots numbered "<block>_lot_1..n" in each block.
    const QRegularExpression lotId(QStringLiteral("^(.+)_lot_(\\d+)$"));
    QHash<QString, QList<int>> numbers;
    for (const LotizacionLotPreview& lot : s.lots) {
        if (!lot.aporte_id.isEmpty())
            continue;
        const QRegularExpressionMatch m = lotId.match(lot.id);
        ASSERT_TRUE(m.hasMatch()) << lot.id.toStdString();
        EXPECT_EQ(m.captured(1), lot.block_id);
        numbers[lot.block_id].append(m.captured(2).toInt());
    }
    EXPECT_GE(numbers.size(), 4);
    for (auto it = numbers.begin(); it != numbers.end(); ++it) {
        QList<int> expected(it->size());
        std::iota(expected.begin(), expected.end(), 1);
        EXPECT_EQ(*it, expected) << it.key().toStdString();
    }
}

TEST(LotizacionRegenerate, SampleDesignHoldsTheSubdivisionInvariants)
{
    const LotizacionSession s = regenerated(lotizacionSampleDesign());
    ASSERT_TRUE(s.validation_messages.isEmpty());
    const QList<QList<Vec3>> land{s.base_ring};
    const QList<QList<Vec3>> roads = roadRings(s);

    for (qsizetype i = 0; i < s.blocks.size(); ++i) {
        const LotizacionBlock& block = s.blocks[i];
        SCOPED_TRACE(block.id.toStdString());
        ASSERT_TRUE(finite(block.ring));
        EXPECT_LE(clippedArea(PolygonBooleanOp::Difference, {block.ring}, land), 0.05);
        EXPECT_LE(clippedArea(PolygonBooleanOp::Intersection, {block.ring}, roads), 0.5);
        for (qsizetype j = i + 1; j < s.blocks.size(); ++j)
            EXPECT_LE(clippedArea(PolygonBooleanOp::Intersection, {block.ring}, {s.blocks[j].ring}),
                      0.05)
                << "with " << s.blocks[j].id.toStdString();

        QList<LotizacionLotPreview> lots;
        QList<LotizacionLotPreview> rest;
        for (const LotizacionLotPreview& lot : s.lots) {
            if (lot.block_id != block.id)
                continue;
            LotizacionLotPreview shown = lot;
            shown.ring = drawn(lot);
            lots.append(shown);
        }
        for (const LotizacionLotPreview& remainder : s.remainders) {
            if (remainder.block_id != block.id)
                continue;
            LotizacionLotPreview shown = remainder;
            shown.ring = drawn(remainder);
            rest.append(shown);
        }
        // The block as drawn (with its chamfer arcs) is what its pieces cover.
        const QList<Vec3> outline =
            block.arc_ring.isEmpty() ? block.ring : densified(block.arc_ring, block.arc_bulges);
        EXPECT_TRUE(holdsBlockInvariants(outline, lots, &rest,
                                         std::max(0.002 * std::abs(block.area), 1.0)));
    }
}

TEST(LotizacionRegenerate, UnchangedDesignRegeneratesToTheSameResultFromItsCache)
{
    LotizacionSession first = regenerated(lotizacionSampleDesign());
    LotizacionSession again = regenerated(first);
    again.updated_at = first.updated_at;
    EXPECT_EQ(again, first);

    markLots(first);
    const LotizacionSession reused = regenerated(first);
    int cached = 0;
    for (const LotizacionBlock& block : reused.blocks) {
        if (!cacheable(first, block)) {
            EXPECT_FALSE(lotsOfBlockMarked(reused, block.id)) << block.id.toStdString();
            continue;
        }
        ++cached;
        EXPECT_TRUE(lotsOfBlockMarked(reused, block.id))
            << block.id.toStdString() << " generated its lots again";
    }
    EXPECT_GE(cached, 3);
}

TEST(LotizacionRegenerate, MovingARoadEndRegeneratesOnlyTheBlocksItReshapes)
{
    LotizacionSession before = regenerated(lotizacionSampleDesign());
    markLots(before);
    LotizacionSession moved = before;
    // The north end of the north-south axis moves 4 m east: the northern blocks beside it
    // change shape, the southern ones do not.
    for (LotizacionRoadAxis& axis : moved.road_axes)
        if (axis.id == QStringLiteral("eje_ns"))
            axis.points.last() = lotizacionPoint(94, 145);
    LotizacionEngine::regenerate(moved, {});
    ASSERT_TRUE(moved.validation_messages.isEmpty());

    int kept = 0;
    int redone = 0;
    for (const LotizacionBlock& block : moved.blocks) {
        const LotizacionBlock* old = blockById(before, block.id);
        if (!old || !cacheable(before, *old))
            continue;
        const bool same =
            old && old->name == block.name && old->rule == block.rule &&
            old->ring.size() == block.ring.size() &&
            std::equal(old->ring.begin(), old->ring.end(), block.ring.begin(),
                       [](const Vec3& a, const Vec3& b) {
                           return std::abs(a.x - b.x) <= 1e-9 && std::abs(a.y - b.y) <= 1e-9;
                       });
        const bool marked = lotsOfBlockMarked(moved, block.id);
        if (same) {
            ++kept;
            EXPECT_TRUE(marked) << block.id.toStdString() << " kept its ring but lost its lots";
        } else if (old) {
            ++redone;
            EXPECT_FALSE(marked) << block.id.toStdString() << " changed but kept stale lots";
        }
    }
    EXPECT_GE(kept, 1);
    EXPECT_GE(redone, 1);
}

TEST(LotizacionRegenerate, BadInputLeavesTheMessagesAndEmptyOutputs)
{
    struct Case {
        const char* name;
        std::function<void(LotizacionSession&)> spoil;
        QStringList messages;
    };
    const QList<Case> cases{
        {"land of two distinct points",
         [](LotizacionSession& s) {
             s.base_ring = {lotizacionPoint(0, 0), lotizacionPoint(0, 0), lotizacionPoint(50, 0)};
         },
         {QStringLiteral("Matriz: El contorno debe tener al menos tres vértices distintos.")}},
        {"overlapping seed blocks",
         [](LotizacionSession& s) {
             LotizacionBlock a = blockWith(QStringLiteral("mz1"), {});
             a.name = QStringLiteral("A");
             a.ring = {lotizacionPoint(10, 10), lotizacionPoint(60, 10), lotizacionPoint(60, 60),
                       lotizacionPoint(10, 60)};
             LotizacionBlock b = a;
             b.id = QStringLiteral("mz2");
             b.name = QStringLiteral("B");
             b.ring = {lotizacionPoint(55, 10), lotizacionPoint(100, 10), lotizacionPoint(100, 60),
                       lotizacionPoint(55, 60)};
             s.seed_blocks = {a, b};
         },
         {QStringLiteral(
             "Las manzanas A y B se superponen (250.000000 m²). Corrija sus linderos.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A design that was regenerated before: the failed call must clear its outputs.
        LotizacionSession s = regenerated(lotizacionSampleDesign());
        ASSERT_FALSE(s.lots.isEmpty());
        c.spoil(s);
        const LotizacionSession inputs = s;
        LotizacionEngine::regenerate(s, {});
        EXPECT_EQ(s.validation_messages, c.messages);
        EXPECT_TRUE(s.blocks.isEmpty());
        EXPECT_TRUE(s.lots.isEmpty());
        EXPECT_TRUE(s.remainders.isEmpty());
        EXPECT_TRUE(s.road_polygons.isEmpty());
        EXPECT_TRUE(s.ochavo_arcs.isEmpty());
        EXPECT_TRUE(s.street_labels.isEmpty());
        EXPECT_EQ(s.auto_layout.aportes.lista.first().area_ubicada, 0.0);
        EXPECT_EQ(s.auto_layout.aportes.lista.first().piezas_ubicadas, 0);
        EXPECT_EQ(s.base_ring, inputs.base_ring);
        EXPECT_EQ(s.road_axes, inputs.road_axes);
        EXPECT_EQ(s.seed_blocks, inputs.seed_blocks);
        EXPECT_EQ(s.rigid_blocks, inputs.rigid_blocks);
    }
}

TEST(LotizacionRegenerate, PlainModeKeepsNoLayoutSearch)
{
    LotizacionSession s = lotizacionSampleDesign();
    s.auto_layout.resolved_grid_key = QStringLiteral("stale");
    s.auto_layout.green_area_count = 3;
    s.auto_layout.search_shift_long = 7.0;
    LotizacionEngine::regenerate(s, {});
    EXPECT_TRUE(s.auto_layout.resolved_grid_key.isEmpty());
    EXPECT_EQ(s.auto_layout.green_area_count, 0);
    EXPECT_EQ(s.auto_layout.search_shift_long, 0.0);
}

TEST(LotizacionRegenerate, AdaptiveLayoutStoresItsSearchAndReusesIt)
{
    LotizacionSession s;
    s.base_ring = {lotizacionPoint(0, 0), lotizacionPoint(200, 0), lotizacionPoint(200, 150),
                   lotizacionPoint(0, 150)};
    s.street_front_base_edge_indices = {0};
    LotizacionAutoLayout& layout = s.auto_layout;
    layout.auto_streets = true;
    layout.block_style = 1; // "adaptado"
    layout.end_style = 1;   // "tipicos": no head strips, one choice per grid position
    layout.lots_per_row = 8;
    layout.lot_rule.frente_ideal = 8.0;
    layout.lot_rule.fondo_ideal = 20.0;
    layout.lot_rule.area_ideal = 160.0;

    LotizacionEngine::regenerate(s, {});
    ASSERT_TRUE(s.validation_messages.isEmpty());
    const QString key = s.auto_layout.resolved_grid_key;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(key).hasMatch());
    EXPECT_FALSE(s.lots.isEmpty());
    // The winner is one of the 3 × 3 grid positions the search tries.
    const double w = 11.4;
    const double pitchAlong = std::max({2 * w, 10.0, 8 * 8.0}) + w;
    const double pitchAcross = w + 2 * 20.0;
    const double i = s.auto_layout.adaptive_shift_long / (pitchAlong / 3.0);
    const double j = s.auto_layout.adaptive_shift_trans / (pitchAcross / 3.0);
    EXPECT_NEAR(i, std::round(i), 1e-9);
    EXPECT_NEAR(j, std::round(j), 1e-9);
    EXPECT_EQ(s.auto_layout.search_shift_long, s.auto_layout.adaptive_shift_long);

    // A second call with the same key applies the stored result instead of searching:
    // a stored shift no search would produce is taken as it is.
    s.auto_layout.adaptive_shift_long = 1.25;
    LotizacionEngine::regenerate(s, {});
    EXPECT_EQ(s.auto_layout.search_shift_long, 1.25);
    EXPECT_EQ(s.auto_layout.resolved_grid_key, key);

    // A changed layout input searches again, unless the caller asks to reuse (a drag).
    s.auto_layout.road_width = 12.0;
    LotizacionEngineOptions drag;
    drag.reuseAdaptiveSearch = true;
    LotizacionEngine::regenerate(s, drag);
    EXPECT_EQ(s.auto_layout.search_shift_long, 1.25);
    EXPECT_EQ(s.auto_layout.resolved_grid_key, key);
    LotizacionEngine::regenerate(s, {});
    EXPECT_NE(s.auto_layout.resolved_grid_key, key);
    EXPECT_NE(s.auto_layout.search_shift_long, 1.25);
}

TEST(LotizacionRegenerate, DegenerateDesignsGiveNoNaN)
{
    struct Case {
        const char* name;
        std::function<void(LotizacionSession&)> change;
    };
    const QList<Case> cases{
        {"axis of one repeated point",
         [](LotizacionSession& s) {
             s.road_axes[0].points = {lotizacionPoint(40, 40), lotizacionPoint(40, 40)};
         }},
        {"axis along a land edge",
         [](LotizacionSession& s) {
             s.road_axes[0].points = {lotizacionPoint(0, 0), lotizacionPoint(180, 0)};
         }},
        {"sliver land",
         [](LotizacionSession& s) {
             s.base_ring = {lotizacionPoint(0, 0), lotizacionPoint(180, 0),
                            lotizacionPoint(180, 0.6)};
             s.seed_blocks.clear();
         }},
        {"axes far outside the land",
         [](LotizacionSession& s) {
             for (LotizacionRoadAxis& a : s.road_axes)
                 for (Vec3& p : a.points)
                     p.x += 5000.0;
         }},
        {"rule of a tiny lot",
         [](LotizacionSession& s) {
             // Thousands of lots of 0.1 m² would only slow the test: a 20 × 10 m land.
             s.base_ring = {lotizacionPoint(0, 0), lotizacionPoint(20, 0), lotizacionPoint(20, 10),
                            lotizacionPoint(0, 10)};
             s.seed_blocks[0].ring = s.base_ring;
             s.seed_blocks[0].area = 200.0;
             s.road_axes.clear();
             s.rigid_blocks.clear();
             s.seed_blocks[0].rule.frente_ideal = 0.1;
             s.seed_blocks[0].rule.fondo_ideal = 0.1;
             s.seed_blocks[0].rule.area_ideal = 0.1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LotizacionSession s = lotizacionSampleDesign();
        c.change(s);
        LotizacionEngine::regenerate(s, {});
        for (const QList<LotizacionLotPreview>* list : {&s.lots, &s.remainders}) {
            for (const LotizacionLotPreview& lot : *list) {
                EXPECT_TRUE(finite(lot.ring)) << lot.id.toStdString();
                EXPECT_TRUE(std::isfinite(lot.area)) << lot.id.toStdString();
                EXPECT_TRUE(std::isfinite(lot.perimeter)) << lot.id.toStdString();
            }
        }
        for (const LotizacionBlock& block : s.blocks)
            EXPECT_TRUE(finite(block.ring) && std::isfinite(block.area)) << block.id.toStdString();
    }
}

TEST(LotizacionRegenerate, RectangularLandLaysTheStreetGridItsSignatureNames)
{
    LotizacionSession s;
    s.base_ring = {lotizacionPoint(0, 0), lotizacionPoint(220, 0), lotizacionPoint(220, 160),
                   lotizacionPoint(0, 160)};
    s.street_front_base_edge_indices = {0};
    LotizacionBlock seed;
    seed.id = QStringLiteral("semilla");
    seed.ring = s.base_ring;
    seed.area = 220.0 * 160.0;
    seed.has_rule = true;
    seed.custom_rule = true;
    seed.rule = rule8x20();
    s.seed_blocks = {seed};
    LotizacionAutoLayout& layout = s.auto_layout;
    layout.auto_streets = true;
    layout.auto_orientation = false;
    layout.orientation_deg = 0.0;
    layout.lots_per_row = 10;
    layout.lot_rule = rule8x20();

    LotizacionEngine::regenerate(s, {});
    ASSERT_TRUE(s.validation_messages.isEmpty());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^R(\\d+)C(\\d+)P0$")).match(layout.grid_signature);
    ASSERT_TRUE(m.hasMatch()) << layout.grid_signature.toStdString();
    const int rows = m.captured(1).toInt();
    const int columns = m.captured(2).toInt();
    ASSERT_GE(rows * columns, 2);

    // One keyed street between consecutive rows ("L%1") and between columns ("T%1").
    QSet<QString> longitudinal;
    QSet<QString> transversal;
    for (const LotizacionRoadAxis& axis : s.road_axes) {
        if (axis.auto_key.startsWith('L'))
            longitudinal.insert(axis.auto_key.section('.', 0, 0));
        else if (axis.auto_key.startsWith('T'))
            transversal.insert(axis.auto_key.section('.', 0, 0));
    }
    EXPECT_EQ(longitudinal.size(), rows - 1);
    EXPECT_EQ(transversal.size(), columns - 1);

    // A block in every cell of the grid, each with its lots, none reaching a street.
    int lotted = 0;
    for (const LotizacionBlock& block : s.blocks) {
        const bool hasLots =
            std::any_of(s.lots.begin(), s.lots.end(),
                        [&block](const LotizacionLotPreview& l) { return l.block_id == block.id; });
        lotted += hasLots ? 1 : 0;
    }
    EXPECT_GE(lotted, rows * columns);
    QList<QList<Vec3>> lotRings;
    for (const LotizacionLotPreview& lot : s.lots)
        lotRings.append(drawn(lot));
    EXPECT_LE(clippedArea(PolygonBooleanOp::Intersection, lotRings, roadRings(s)), 0.5);
}
