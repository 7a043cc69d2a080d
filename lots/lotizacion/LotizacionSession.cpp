#include "lots/lotizacion/LotizacionSession.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/LotizacionJson.h"

#include <QJsonArray>

#include <cmath>

namespace Velmo
{

using namespace lotizacion;

namespace
{

// ISO 8601 date and time to whole seconds with the value's zone designator; an invalid
// time is the empty text.
QString timestampText(const QDateTime& t)
{
    return t.isValid() ? t.toString(Qt::ISODate) : QString();
}

QDateTime timestampFrom(const QJsonValue& v)
{
    const QString text = stringOr(v);
    return text.isEmpty() ? QDateTime() : QDateTime::fromString(text, Qt::ISODate);
}

QJsonArray pointListsToJson(const QList<QList<Vec3>>& lists)
{
    QJsonArray out;
    for (const QList<Vec3>& l : lists)
        out.append(vec3ListArray(l));
    return out;
}

// Each entry read as a ring (normalised), kept when at least three points remain.
QList<QList<Vec3>> ringsFromJson(const QJsonValue& v)
{
    QList<QList<Vec3>> out;
    for (const QJsonValue& entry : v.toArray()) {
        QList<Vec3> ring = lotizacionNormalizeRing(vec3ArrayFromJson(entry));
        if (ring.size() >= 3)
            out.append(std::move(ring));
    }
    return out;
}

template <typename Record> QJsonArray recordsToJson(const QList<Record>& records)
{
    QJsonArray out;
    for (const Record& r : records)
        out.append(r.toJson());
    return out;
}

// Every entry becomes one record; an entry that is not an object gives the defaults.
template <typename Record> QList<Record> recordsFromJson(const QJsonValue& v)
{
    QList<Record> out;
    for (const QJsonValue& entry : v.toArray())
        out.append(Record::fromJson(entry.toObject()));
    return out;
}

// Every key the session reads or deliberately never stores; other keys are preserved.
bool isSessionKey(const QString& key)
{
    static const QStringList keys{"id",
                                  "active",
                                  "archived",
                                  "base_source_type",
                                  "base_source_id",
                                  "base_display_name",
                                  "base_ring",
                                  "street_front_base_edge_indices",
                                  "created_at",
                                  "updated_at",
                                  "road_axes",
                                  "road_polygons",
                                  "seed_blocks",
                                  "blocks",
                                  "lots",
                                  "remainders",
                                  "auto_layout",
                                  "sidewalk_rings",
                                  "sidewalk_curbs",
                                  "sidewalk_curb_bulges",
                                  "ochavo_arcs",
                                  "lot_merges",
                                  "numbering_starts",
                                  "block_order_trace",
                                  "block_cuts",
                                  "block_cut_flags",
                                  "block_zones",
                                  "block_merges",
                                  "rigid_blocks",
                                  "crosswalk_stripes",
                                  "street_labels",
                                  "validation_messages"};
    return keys.contains(key);
}

void shift(Vec3& p, double dx, double dy)
{
    p.x += dx;
    p.y += dy;
}

void shift(QList<Vec3>& points, double dx, double dy)
{
    for (Vec3& p : points)
        shift(p, dx, dy);
}

void shift(QList<QList<Vec3>>& lists, double dx, double dy)
{
    for (QList<Vec3>& l : lists)
        shift(l, dx, dy);
}

void shift(LotizacionLotRule& rule, double dx, double dy)
{
    rule.anchor += QPointF(dx, dy);
    shift(rule.axis_points, dx, dy);
}

void shift(LotizacionBlock& b, double dx, double dy)
{
    shift(b.ring, dx, dy);
    shift(b.manual_ring, dx, dy);
    shift(b.manual_reference_ring, dx, dy);
    shift(b.lot_guide, dx, dy);
    shift(b.rule, dx, dy);
    shift(b.front_polyline, dx, dy);
    shift(b.unchamfered_ring, dx, dy);
    for (QPair<Vec3, Vec3>& s : b.street_edge_segments) {
        shift(s.first, dx, dy);
        shift(s.second, dx, dy);
    }
    for (LotizacionIndexedPoints& chain : b.road_frontages)
        shift(chain.points, dx, dy);
    if (!b.lot_cache_key.isEmpty())
        b.lot_cache_key.clear();
}

} // namespace

void LotizacionSession::clear()
{
    *this = LotizacionSession();
}

bool LotizacionSession::isEmpty() const
{
    return base_ring.isEmpty() && road_axes.isEmpty() && road_polygons.isEmpty() &&
           seed_blocks.isEmpty() && blocks.isEmpty() && lots.isEmpty() && remainders.isEmpty();
}

bool LotizacionSession::hasVisibleOverlay() const
{
    return active && !archived && !base_ring.isEmpty();
}

void LotizacionSession::translate(double dx, double dy)
{
    shift(base_ring, dx, dy);
    for (LotizacionRoadAxis& a : road_axes)
        shift(a.points, dx, dy);
    for (LotizacionRoadPreview& r : road_polygons)
        shift(r.polygon, dx, dy);
    for (LotizacionBlock& b : seed_blocks)
        shift(b, dx, dy);
    for (LotizacionBlock& b : blocks)
        shift(b, dx, dy);
    for (LotizacionLotPreview& l : lots)
        shift(l.ring, dx, dy);
    for (LotizacionLotPreview& l : remainders)
        shift(l.ring, dx, dy);
    shift(sidewalk_rings, dx, dy);
    shift(sidewalk_curbs, dx, dy);
    shift(crosswalk_stripes, dx, dy);
    for (LotizacionArc& a : ochavo_arcs)
        shift(a.center, dx, dy);
    for (LotizacionStreetLabel& l : street_labels)
        shift(l.position, dx, dy);
    shift(lot_merges, dx, dy);
    shift(numbering_starts, dx, dy);
    shift(block_order_trace, dx, dy);
    shift(block_cuts, dx, dy);
    for (LotizacionBlockZone& z : block_zones) {
        shift(z.anchor, dx, dy);
        if (z.has_front_point)
            shift(z.front_point, dx, dy);
        shift(z.rule, dx, dy);
    }
    for (LotizacionRigidBlock& r : rigid_blocks) {
        shift(r.base_ring, dx, dy);
        shift(r.pivot, dx, dy);
        for (LotizacionLotPreview& l : r.base_lots)
            shift(l.ring, dx, dy);
    }
    for (QPair<Vec3, Vec3>& m : block_merges) {
        shift(m.first, dx, dy);
        shift(m.second, dx, dy);
    }
    LotizacionAutoLayout& l = auto_layout;
    shift(l.lot_rule, dx, dy);
    shift(l.rotated_cells, dx, dy);
    for (LotizacionUsoManzana& u : l.usos_manzana)
        shift(u.point, dx, dy);
    for (LotizacionAporte& a : l.aportes.lista) {
        shift(a.anclas, dx, dy);
        shift(a.anclas_resueltas, dx, dy);
    }
    shift(l.resolved_grid_origin, dx, dy);
    shift(l.resolved_grid_boundary, dx, dy);
    shift(l.resolved_grid_cells, dx, dy);
    shift(l.rotated_cells_current, dx, dy);
    shift(l.border_strip_rings, dx, dy);
    if (!l.resolved_grid_key.isNull())
        l.resolved_grid_key = QString();
}

QJsonObject LotizacionSession::toJson() const
{
    QJsonObject o;
    for (auto it = preserved_fields.constBegin(); it != preserved_fields.constEnd(); ++it) {
        if (!isSessionKey(it.key()))
            o.insert(it.key(), it.value());
    }
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("active"), active);
    o.insert(QStringLiteral("archived"), archived);
    o.insert(QStringLiteral("base_source_type"), base_source_type);
    o.insert(QStringLiteral("base_source_id"), base_source_id);
    o.insert(QStringLiteral("base_display_name"), base_display_name);
    o.insert(QStringLiteral("base_ring"), vec3ListArray(base_ring));
    o.insert(QStringLiteral("street_front_base_edge_indices"),
             intListArray(street_front_base_edge_indices));
    o.insert(QStringLiteral("created_at"), timestampText(created_at));
    o.insert(QStringLiteral("updated_at"), timestampText(updated_at));
    o.insert(QStringLiteral("road_axes"), recordsToJson(road_axes));
    o.insert(QStringLiteral("road_polygons"), recordsToJson(road_polygons));
    o.insert(QStringLiteral("seed_blocks"), recordsToJson(seed_blocks));
    o.insert(QStringLiteral("blocks"), recordsToJson(blocks));
    o.insert(QStringLiteral("lots"), recordsToJson(lots));
    o.insert(QStringLiteral("remainders"), recordsToJson(remainders));

    // The layout is written when one of its drawing flags is on, and also whenever it
    // differs from a new layout: its lot rule, norms, aportes and naming settings must
    // survive a save even with every flag off.
    const LotizacionAutoLayout& l = auto_layout;
    const QJsonObject layout = l.toJson();
    if (l.auto_streets || l.uniform_lots || l.chamfer_corners || l.sidewalks || l.crosswalks ||
        layout != LotizacionAutoLayout().toJson())
        o.insert(QStringLiteral("auto_layout"), layout);

    if (!sidewalk_rings.isEmpty())
        o.insert(QStringLiteral("sidewalk_rings"), pointListsToJson(sidewalk_rings));
    if (!sidewalk_curbs.isEmpty()) {
        o.insert(QStringLiteral("sidewalk_curbs"), pointListsToJson(sidewalk_curbs));
        QJsonArray bulges;
        for (const QList<double>& b : sidewalk_curb_bulges)
            bulges.append(numberListArray(b));
        o.insert(QStringLiteral("sidewalk_curb_bulges"), bulges);
    }
    if (!ochavo_arcs.isEmpty()) {
        QJsonArray arcs;
        for (const LotizacionArc& a : ochavo_arcs)
            arcs.append(QJsonArray{a.center.x, a.center.y, a.radius, a.start_angle, a.sweep_angle});
        o.insert(QStringLiteral("ochavo_arcs"), arcs);
    }
    if (!lot_merges.isEmpty())
        o.insert(QStringLiteral("lot_merges"), pointListsToJson(lot_merges));
    if (!numbering_starts.isEmpty())
        o.insert(QStringLiteral("numbering_starts"), vec3ListArray(numbering_starts));
    if (block_order_trace.size() > 1)
        o.insert(QStringLiteral("block_order_trace"), vec3ListArray(block_order_trace));
    if (!block_cuts.isEmpty()) {
        o.insert(QStringLiteral("block_cuts"), pointListsToJson(block_cuts));
        bool anyFlag = false;
        QJsonArray flags;
        for (qsizetype i = 0; i < block_cuts.size(); ++i) {
            const int flag = i < block_cut_flags.size() ? block_cut_flags[i] : 0;
            anyFlag = anyFlag || flag != 0;
            flags.append(flag);
        }
        if (anyFlag)
            o.insert(QStringLiteral("block_cut_flags"), flags);
    }
    if (!block_zones.isEmpty())
        o.insert(QStringLiteral("block_zones"), recordsToJson(block_zones));
    if (!block_merges.isEmpty()) {
        QJsonArray merges;
        for (const QPair<Vec3, Vec3>& m : block_merges)
            merges.append(QJsonArray{m.first.x, m.first.y, m.second.x, m.second.y});
        o.insert(QStringLiteral("block_merges"), merges);
    }
    if (!rigid_blocks.isEmpty())
        o.insert(QStringLiteral("rigid_blocks"), recordsToJson(rigid_blocks));
    if (!crosswalk_stripes.isEmpty())
        o.insert(QStringLiteral("crosswalk_stripes"), pointListsToJson(crosswalk_stripes));
    return o;
}

LotizacionSession LotizacionSession::fromJson(const QJsonObject& o)
{
    LotizacionSession s;
    s.id = stringOr(o, QStringLiteral("id"));
    s.active = o.value(QStringLiteral("active")) == QJsonValue(true);
    s.archived = o.value(QStringLiteral("archived")) == QJsonValue(true);
    s.base_source_type = stringOr(o, QStringLiteral("base_source_type"));
    s.base_source_id = stringOr(o, QStringLiteral("base_source_id"));
    s.base_display_name = stringOr(o, QStringLiteral("base_display_name"));
    s.base_ring = lotizacionNormalizeRing(vec3ArrayFromJson(o.value(QStringLiteral("base_ring"))));
    s.street_front_base_edge_indices = normalizedEdgeIndices(
        intListFromArray(o.value(QStringLiteral("street_front_base_edge_indices")), -1),
        static_cast<int>(s.base_ring.size()));
    s.created_at = timestampFrom(o.value(QStringLiteral("created_at")));
    s.updated_at = timestampFrom(o.value(QStringLiteral("updated_at")));
    s.road_axes = recordsFromJson<LotizacionRoadAxis>(o.value(QStringLiteral("road_axes")));
    s.road_polygons =
        recordsFromJson<LotizacionRoadPreview>(o.value(QStringLiteral("road_polygons")));
    s.seed_blocks = recordsFromJson<LotizacionBlock>(o.value(QStringLiteral("seed_blocks")));
    s.blocks = recordsFromJson<LotizacionBlock>(o.value(QStringLiteral("blocks")));
    s.lots = recordsFromJson<LotizacionLotPreview>(o.value(QStringLiteral("lots")));
    s.remainders = recordsFromJson<LotizacionLotPreview>(o.value(QStringLiteral("remainders")));

    s.sidewalk_rings = ringsFromJson(o.value(QStringLiteral("sidewalk_rings")));

    for (const QJsonValue& entry : o.value(QStringLiteral("block_merges")).toArray()) {
        const QJsonArray m = entry.toArray();
        if (m.size() < 4)
            continue;
        s.block_merges.append({Vec3{numberOr(m.at(0), 0.0), numberOr(m.at(1), 0.0), 0.0},
                               Vec3{numberOr(m.at(2), 0.0), numberOr(m.at(3), 0.0), 0.0}});
    }

    for (const QJsonValue& entry : o.value(QStringLiteral("rigid_blocks")).toArray()) {
        LotizacionRigidBlock r = LotizacionRigidBlock::fromJson(entry.toObject());
        if (r.base_ring.size() >= 3)
            s.rigid_blocks.append(std::move(r));
    }

    for (const QJsonValue& entry : o.value(QStringLiteral("ochavo_arcs")).toArray()) {
        const QJsonArray a = entry.toArray();
        if (a.size() < 5)
            continue;
        LotizacionArc arc;
        arc.center = Vec3{numberOr(a.at(0), 0.0), numberOr(a.at(1), 0.0), 0.0};
        arc.radius = numberOr(a.at(2), 0.0);
        arc.start_angle = numberOr(a.at(3), 0.0);
        arc.sweep_angle = numberOr(a.at(4), 0.0);
        if (std::isfinite(arc.center.x) && std::isfinite(arc.center.y) && arc.radius > 0.0)
            s.ochavo_arcs.append(arc);
    }

    s.numbering_starts = vec3ArrayFromJson(o.value(QStringLiteral("numbering_starts")));
    s.block_order_trace = vec3ArrayFromJson(o.value(QStringLiteral("block_order_trace")));
    if (s.block_order_trace.size() < 2)
        s.block_order_trace.clear();

    const QJsonArray flags = o.value(QStringLiteral("block_cut_flags")).toArray();
    const QJsonArray cuts = o.value(QStringLiteral("block_cuts")).toArray();
    for (qsizetype i = 0; i < cuts.size(); ++i) {
        QList<Vec3> cut = vec3ArrayFromJson(cuts.at(i));
        if (cut.size() < 2)
            continue;
        s.block_cuts.append(std::move(cut));
        s.block_cut_flags.append(i < flags.size() ? wholeNumberOr(flags.at(i), 0) : 0);
    }

    for (const QJsonValue& entry : o.value(QStringLiteral("block_zones")).toArray()) {
        LotizacionBlockZone z = LotizacionBlockZone::fromJson(entry.toObject());
        if (std::isfinite(z.anchor.x) && std::isfinite(z.anchor.y))
            s.block_zones.append(std::move(z));
    }

    for (const QJsonValue& entry : o.value(QStringLiteral("lot_merges")).toArray()) {
        QList<Vec3> merge = vec3ArrayFromJson(entry);
        if (merge.size() >= 2)
            s.lot_merges.append(std::move(merge));
    }

    const QJsonArray bulges = o.value(QStringLiteral("sidewalk_curb_bulges")).toArray();
    const QJsonArray curbs = o.value(QStringLiteral("sidewalk_curbs")).toArray();
    for (qsizetype i = 0; i < curbs.size(); ++i) {
        QList<Vec3> curb = vec3ArrayFromJson(curbs.at(i));
        if (curb.size() < 2)
            continue;
        QList<double> b = i < bulges.size() ? numberListFromArray(bulges.at(i)) : QList<double>();
        if (b.size() != curb.size())
            b.clear();
        s.sidewalk_curbs.append(std::move(curb));
        s.sidewalk_curb_bulges.append(std::move(b));
    }

    s.crosswalk_stripes = ringsFromJson(o.value(QStringLiteral("crosswalk_stripes")));

    if (o.contains(QStringLiteral("auto_layout")))
        s.auto_layout =
            LotizacionAutoLayout::fromJson(o.value(QStringLiteral("auto_layout")).toObject());

    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        if (!isSessionKey(it.key()))
            s.preserved_fields.insert(it.key(), it.value());
    }

    // Names of the older two-letter block series become names of the current series.
    for (LotizacionBlock& b : s.blocks)
        b.name = lotizacionBlockSeriesMigratedName(b.name);
    for (LotizacionRigidBlock& r : s.rigid_blocks)
        r.name = lotizacionBlockSeriesMigratedName(r.name);
    for (LotizacionLotPreview& l : s.lots)
        l.block_name = lotizacionBlockSeriesMigratedName(l.block_name);
    for (LotizacionLotPreview& l : s.remainders)
        l.block_name = lotizacionBlockSeriesMigratedName(l.block_name);
    return s;
}

} // namespace Velmo
