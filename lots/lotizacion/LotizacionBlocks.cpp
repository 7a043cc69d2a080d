#include "lots/lotizacion/LotizacionBlocks.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/LotizacionJson.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace Velmo
{

using namespace lotizacion;

namespace
{

QString foldedId(const QString& text)
{
    return text.trimmed().toLower();
}

// A number read with `fallback` for a missing, mistyped or non-finite value, then cut
// to [lo, hi].
double clampedNumber(const QJsonValue& v, double fallback, double lo, double hi)
{
    double d = numberOr(v, fallback);
    if (!std::isfinite(d))
        d = fallback;
    return std::clamp(d, lo, hi);
}

// A value kept only when finite and > 0 (else 0), then at most `hi`.
double positiveOrZero(const QJsonValue& v, double hi)
{
    const double d = numberOr(v, 0.0);
    if (!std::isfinite(d) || !(d > 0.0))
        return 0.0;
    return std::min(d, hi);
}

} // namespace

QString lotizacionLotModeToString(LotizacionLotMode mode)
{
    switch (mode) {
    case LotizacionLotMode::DesdeBorde:
        return QStringLiteral("desde_borde");
    case LotizacionLotMode::DesdeEje:
        return QStringLiteral("desde_eje");
    case LotizacionLotMode::LoteUnico:
        return QStringLiteral("lote_unico");
    default:
        return QStringLiteral("auto");
    }
}

LotizacionLotMode lotizacionLotModeFromString(const QString& text)
{
    const QString t = foldedId(text);
    if (t == QLatin1String("desde_borde"))
        return LotizacionLotMode::DesdeBorde;
    if (t == QLatin1String("desde_eje"))
        return LotizacionLotMode::DesdeEje;
    if (t == QLatin1String("lote_unico"))
        return LotizacionLotMode::LoteUnico;
    return LotizacionLotMode::Auto;
}

QString lotizacionRemainderPolicyToString(LotizacionRemainderPolicy policy)
{
    switch (policy) {
    case LotizacionRemainderPolicy::Keep:
        return QStringLiteral("keep");
    case LotizacionRemainderPolicy::AsLot:
        return QStringLiteral("as_lot");
    default:
        return QStringLiteral("merge_to_nearest");
    }
}

LotizacionRemainderPolicy lotizacionRemainderPolicyFromString(const QString& text)
{
    const QString t = foldedId(text);
    if (t == QLatin1String("keep"))
        return LotizacionRemainderPolicy::Keep;
    if (t == QLatin1String("as_lot"))
        return LotizacionRemainderPolicy::AsLot;
    return LotizacionRemainderPolicy::MergeToNearest;
}

QString lotizacionLotSizingPriorityToString(LotizacionLotSizingPriority priority)
{
    switch (priority) {
    case LotizacionLotSizingPriority::FrenteFondo:
        return QStringLiteral("frente_fondo");
    case LotizacionLotSizingPriority::SoloFrente:
        return QStringLiteral("solo_frente");
    case LotizacionLotSizingPriority::SoloArea:
        return QStringLiteral("solo_area");
    case LotizacionLotSizingPriority::AreaIgual:
        return QStringLiteral("area_igual");
    default:
        return QStringLiteral("frente_area");
    }
}

LotizacionLotSizingPriority lotizacionLotSizingPriorityFromString(const QString& text)
{
    const QString t = foldedId(text);
    if (t == QLatin1String("frente_fondo"))
        return LotizacionLotSizingPriority::FrenteFondo;
    if (t == QLatin1String("solo_frente") || t == QLatin1String("frente"))
        return LotizacionLotSizingPriority::SoloFrente;
    if (t == QLatin1String("solo_area") || t == QLatin1String("area"))
        return LotizacionLotSizingPriority::SoloArea;
    if (t == QLatin1String("area_igual"))
        return LotizacionLotSizingPriority::AreaIgual;
    return LotizacionLotSizingPriority::FrenteArea;
}

// ---- lot rule

QJsonObject LotizacionLotRule::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("mode"), lotizacionLotModeToString(mode));
    o.insert(QStringLiteral("frente_ideal"), frente_ideal);
    o.insert(QStringLiteral("fondo_ideal"), fondo_ideal);
    o.insert(QStringLiteral("area_ideal"), area_ideal);
    o.insert(QStringLiteral("sizing_priority"),
             lotizacionLotSizingPriorityToString(sizing_priority));
    o.insert(QStringLiteral("angle_deg"), angle_deg);
    o.insert(QStringLiteral("selected_edge_index"), selected_edge_index);
    o.insert(QStringLiteral("start_number"), start_number);
    // Numbering always runs clockwise.
    o.insert(QStringLiteral("clockwise"), true);
    o.insert(QStringLiteral("both_sides"), both_sides);
    o.insert(QStringLiteral("remainder_policy"),
             lotizacionRemainderPolicyToString(remainder_policy));
    o.insert(QStringLiteral("anchor"), pointArray(anchor));
    o.insert(QStringLiteral("axis_points"), vec3ListArray(axis_points));
    o.insert(QStringLiteral("uso"), uso);
    o.insert(QStringLiteral("servicio_equipamiento"), servicio_equipamiento);
    if (lot_count > 0)
        o.insert(QStringLiteral("lot_count"), lot_count);
    if (!proportions.isEmpty())
        o.insert(QStringLiteral("proportions"), numberListArray(proportions));
    if (frente_minimo > 0)
        o.insert(QStringLiteral("frente_minimo"), frente_minimo);
    if (area_minima > 0)
        o.insert(QStringLiteral("area_minima"), area_minima);
    if (cabeceras)
        o.insert(QStringLiteral("cabeceras"), true);
    if (igualar_filas)
        o.insert(QStringLiteral("igualar_filas"), true);
    if (area_exacta)
        o.insert(QStringLiteral("area_exacta"), true);
    if (cantidad_exacta > 0)
        o.insert(QStringLiteral("cantidad_exacta"), cantidad_exacta);
    if (repartir_sobrante)
        o.insert(QStringLiteral("repartir_sobrante"), true);
    if (sobrante_al_inicio)
        o.insert(QStringLiteral("sobrante_al_inicio"), true);
    if (filas != 0)
        o.insert(QStringLiteral("filas"), filas);
    return o;
}

LotizacionLotRule LotizacionLotRule::fromJson(const QJsonObject& o)
{
    LotizacionLotRule r;
    r.id = stringOr(o, QStringLiteral("id"));
    r.mode = lotizacionLotModeFromString(stringOr(o, QStringLiteral("mode")));
    r.frente_ideal = clampedNumber(o.value(QStringLiteral("frente_ideal")), 8.0, 0.1, 10000.0);
    r.fondo_ideal = clampedNumber(o.value(QStringLiteral("fondo_ideal")), 20.0, 0.1, 10000.0);
    r.area_ideal = clampedNumber(o.value(QStringLiteral("area_ideal")),
                                 r.frente_ideal * r.fondo_ideal, 0.1, 1e8);
    r.sizing_priority =
        lotizacionLotSizingPriorityFromString(stringOr(o, QStringLiteral("sizing_priority")));
    r.angle_deg = clampedNumber(o.value(QStringLiteral("angle_deg")), 90.0, 15.0, 165.0);
    r.selected_edge_index = wholeNumberOr(o.value(QStringLiteral("selected_edge_index")), -1);
    r.start_number = std::max(1, wholeNumberOr(o.value(QStringLiteral("start_number")), 1));
    r.clockwise = true;
    r.both_sides = boolOr(o.value(QStringLiteral("both_sides")), true);
    r.remainder_policy =
        lotizacionRemainderPolicyFromString(stringOr(o, QStringLiteral("remainder_policy")));
    const QJsonArray anchor = o.value(QStringLiteral("anchor")).toArray();
    if (anchor.size() >= 2) {
        const double x = numberOr(anchor.at(0), 0.0);
        const double y = numberOr(anchor.at(1), 0.0);
        if (std::isfinite(x) && std::isfinite(y))
            r.anchor = QPointF(x, y);
    }
    r.axis_points = cleanPointSequence(vec3ArrayFromJson(o.value(QStringLiteral("axis_points"))));
    r.uso = stringOr(o, QStringLiteral("uso"));
    r.servicio_equipamiento = stringOr(o, QStringLiteral("servicio_equipamiento"));
    r.lot_count = std::clamp(wholeNumberOr(o.value(QStringLiteral("lot_count")), 0), 0, 500);
    for (double v : numberListFromArray(o.value(QStringLiteral("proportions")))) {
        if (std::isfinite(v) && v > 0.0)
            r.proportions.append(v);
    }
    r.frente_minimo = positiveOrZero(o.value(QStringLiteral("frente_minimo")), 10000.0);
    r.area_minima = positiveOrZero(o.value(QStringLiteral("area_minima")), 1e8);
    r.cabeceras = boolOr(o.value(QStringLiteral("cabeceras")), false);
    r.igualar_filas = boolOr(o.value(QStringLiteral("igualar_filas")), false);
    r.area_exacta = boolOr(o.value(QStringLiteral("area_exacta")), false);
    r.cantidad_exacta =
        std::clamp(wholeNumberOr(o.value(QStringLiteral("cantidad_exacta")), 0), 0, 100000);
    r.repartir_sobrante = boolOr(o.value(QStringLiteral("repartir_sobrante")), false);
    r.sobrante_al_inicio = boolOr(o.value(QStringLiteral("sobrante_al_inicio")), false);
    const int filas = wholeNumberOr(o.value(QStringLiteral("filas")), 0);
    r.filas = filas < 0 ? -1 : std::min(filas, 2);
    return r;
}

// ---- zone

QJsonObject LotizacionBlockZone::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("anchor"), pointArray(QPointF(anchor.x, anchor.y)));
    o.insert(QStringLiteral("rule"), rule.toJson());
    if (has_front_point)
        o.insert(QStringLiteral("front_point"), pointArray(QPointF(front_point.x, front_point.y)));
    return o;
}

LotizacionBlockZone LotizacionBlockZone::fromJson(const QJsonObject& o)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    LotizacionBlockZone z;
    const QJsonArray anchor = o.value(QStringLiteral("anchor")).toArray();
    if (anchor.size() >= 2)
        z.anchor = Vec3{numberOr(anchor.at(0), nan), numberOr(anchor.at(1), nan), 0.0};
    else
        z.anchor = Vec3{nan, nan, 0.0};
    z.rule = LotizacionLotRule::fromJson(o.value(QStringLiteral("rule")).toObject());
    const QJsonArray front = o.value(QStringLiteral("front_point")).toArray();
    if (front.size() >= 2 && front.at(0).isDouble() && front.at(1).isDouble()) {
        z.has_front_point = true;
        z.front_point = Vec3{front.at(0).toDouble(), front.at(1).toDouble(), 0.0};
    }
    return z;
}

bool operator==(const LotizacionBlockZone& a, const LotizacionBlockZone& b)
{
    return lotizacionSamePoint(a.anchor, b.anchor) && a.rule == b.rule &&
           a.has_front_point == b.has_front_point &&
           lotizacionSamePoint(a.front_point, b.front_point);
}

// ---- block

QPointF LotizacionBlock::centroid() const
{
    return lotizacionPolygonCentroid(ring);
}

QJsonObject LotizacionBlock::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("uso"), uso);
    o.insert(QStringLiteral("servicio_equipamiento"), servicio_equipamiento);
    o.insert(QStringLiteral("source_type"), source_type);
    o.insert(QStringLiteral("source_id"), source_id);
    o.insert(QStringLiteral("ring"), vec3ListArray(ring));
    o.insert(QStringLiteral("manual_ring"), vec3ListArray(manual_ring));
    if (has_manual_ring && !manual_reference_ring.isEmpty())
        o.insert(QStringLiteral("manual_reference_ring"), vec3ListArray(manual_reference_ring));
    o.insert(QStringLiteral("rule"), rule.toJson());
    o.insert(QStringLiteral("has_rule"), has_rule);
    o.insert(QStringLiteral("custom_rule"), custom_rule);
    o.insert(QStringLiteral("custom_name"), custom_name);
    if (lots_rotated)
        o.insert(QStringLiteral("lots_rotated"), true);
    if (cabeceras >= 0)
        o.insert(QStringLiteral("cabeceras"), cabeceras != 0);
    if (std::isfinite(lot_line_angle_deg))
        o.insert(QStringLiteral("lot_line_angle_deg"), lot_line_angle_deg);
    if (lot_guide.size() == 2)
        o.insert(QStringLiteral("lot_guide"), vec3ListArray(lot_guide));
    o.insert(QStringLiteral("has_manual_ring"), has_manual_ring);
    o.insert(QStringLiteral("lotizable"), lotizable);
    o.insert(QStringLiteral("remnant"), remnant);
    o.insert(QStringLiteral("remnant_reason"), remnant_reason);
    o.insert(QStringLiteral("street_front_edge_indices"), intListArray(street_front_edge_indices));
    o.insert(QStringLiteral("area"), area);
    return o;
}

LotizacionBlock LotizacionBlock::fromJson(const QJsonObject& o)
{
    LotizacionBlock b;
    b.id = stringOr(o, QStringLiteral("id"));
    b.name = stringOr(o, QStringLiteral("name"));
    b.uso = stringOr(o, QStringLiteral("uso"));
    b.servicio_equipamiento = stringOr(o, QStringLiteral("servicio_equipamiento"));
    b.source_type = stringOr(o, QStringLiteral("source_type"));
    b.source_id = stringOr(o, QStringLiteral("source_id"));
    b.ring = lotizacionNormalizeRing(vec3ArrayFromJson(o.value(QStringLiteral("ring"))));
    b.manual_ring =
        lotizacionNormalizeRing(vec3ArrayFromJson(o.value(QStringLiteral("manual_ring"))));
    b.manual_reference_ring = lotizacionNormalizeRing(
        vec3ArrayFromJson(o.value(QStringLiteral("manual_reference_ring"))));
    if (o.contains(QStringLiteral("rule")))
        b.rule = LotizacionLotRule::fromJson(o.value(QStringLiteral("rule")).toObject());
    b.has_rule = boolOr(o.value(QStringLiteral("has_rule")), false);
    b.custom_rule = boolOr(o.value(QStringLiteral("custom_rule")), false);
    b.custom_name = boolOr(o.value(QStringLiteral("custom_name")), false);
    b.lots_rotated = boolOr(o.value(QStringLiteral("lots_rotated")), false);
    if (o.contains(QStringLiteral("cabeceras")))
        b.cabeceras = boolOr(o.value(QStringLiteral("cabeceras")), false) ? 1 : 0;
    const QJsonValue angle = o.value(QStringLiteral("lot_line_angle_deg"));
    if (angle.isDouble() && std::isfinite(angle.toDouble()))
        b.lot_line_angle_deg = angle.toDouble();
    b.lot_guide = vec3ArrayFromJson(o.value(QStringLiteral("lot_guide")));
    if (b.lot_guide.size() != 2)
        b.lot_guide.clear();
    b.has_manual_ring =
        boolOr(o.value(QStringLiteral("has_manual_ring")), false) && b.manual_ring.size() > 2;
    b.lotizable = boolOr(o.value(QStringLiteral("lotizable")), true);
    b.remnant = boolOr(o.value(QStringLiteral("remnant")), false);
    b.remnant_reason = stringOr(o, QStringLiteral("remnant_reason"));
    b.street_front_edge_indices = normalizedEdgeIndices(
        intListFromArray(o.value(QStringLiteral("street_front_edge_indices")), -1),
        static_cast<int>(b.ring.size()));
    const double ringArea = std::abs(lotizacionPolygonArea(b.ring));
    const double area = numberOr(o.value(QStringLiteral("area")), ringArea);
    b.area = std::isfinite(area) && area > 0.0 ? area : ringArea;
    return b;
}

bool operator==(const LotizacionBlock& a, const LotizacionBlock& b)
{
    return a.id == b.id && a.name == b.name && a.uso == b.uso &&
           a.servicio_equipamiento == b.servicio_equipamiento && a.source_type == b.source_type &&
           a.source_id == b.source_id && a.ring == b.ring && a.manual_ring == b.manual_ring &&
           a.manual_reference_ring == b.manual_reference_ring && a.rule == b.rule &&
           a.has_rule == b.has_rule && a.custom_rule == b.custom_rule &&
           a.custom_name == b.custom_name && a.lots_rotated == b.lots_rotated &&
           a.cabeceras == b.cabeceras &&
           lotizacionSameNumber(a.lot_line_angle_deg, b.lot_line_angle_deg) &&
           a.lot_guide == b.lot_guide && a.has_manual_ring == b.has_manual_ring &&
           a.lotizable == b.lotizable && a.remnant == b.remnant &&
           a.remnant_reason == b.remnant_reason &&
           a.street_front_edge_indices == b.street_front_edge_indices && a.area == b.area &&
           a.rigid_block_index == b.rigid_block_index && a.lot_cache_key == b.lot_cache_key &&
           a.street_edge_segments == b.street_edge_segments &&
           a.front_polyline == b.front_polyline && a.road_frontages == b.road_frontages &&
           a.unchamfered_ring == b.unchamfered_ring && a.uso_entry_index == b.uso_entry_index &&
           a.street_edge_segments_known == b.street_edge_segments_known &&
           a.arc_ring == b.arc_ring && a.arc_bulges == b.arc_bulges &&
           a.aporte_pieces == b.aporte_pieces && a.ring_after_aportes == b.ring_after_aportes;
}

// ---- naming

QString lotizacionBlockSeriesName(int index)
{
    if (index < 0)
        return QStringLiteral("A");
    if (index <= 25)
        return QString(QChar(u'A' + index));
    return QStringLiteral("A%1").arg(index - 25);
}

QString lotizacionBlockSeriesMigratedName(const QString& name)
{
    if (name.size() != 2)
        return name;
    const char16_t first = name.at(0).unicode();
    const char16_t second = name.at(1).unicode();
    const auto upper = [](char16_t c) { return c >= u'A' && c <= u'Z'; };
    if (!upper(first) || !upper(second))
        return name;
    return lotizacionBlockSeriesName(26 + 26 * (first - u'A') + (second - u'A'));
}

QString lotizacionBlockIdentifier(const QString& name)
{
    static const QRegularExpression prefix(
        QStringLiteral("^\\s*(?:manzana|mzna|mz)(?:\\.\\s*|\\s+)(?=\\S)"),
        QRegularExpression::CaseInsensitiveOption);
    QString id = name.trimmed();
    id.remove(prefix);
    return id.trimmed();
}

QString lotizacionBlockDisplayName(const QString& name, const QString& prefix)
{
    const QString id = lotizacionBlockIdentifier(name);
    const QString p = prefix.trimmed();
    if (id.isEmpty())
        return name.trimmed();
    if (p.isEmpty())
        return id;
    return p + QLatin1Char(' ') + id;
}

QList<double> lotizacionProportionsFromText(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[:;,\\s/]+"));
    QList<double> values;
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    const QLocale c = QLocale::c();
    for (QString part : parts) {
        part.remove(QLatin1Char('%'));
        bool ok = false;
        const double v = c.toDouble(part.trimmed(), &ok);
        if (ok && std::isfinite(v) && v > 0.0) {
            values.append(v);
            if (values.size() == 500)
                break;
        }
    }
    return values;
}

QString lotizacionProportionsToText(const QList<double>& values)
{
    QStringList parts;
    parts.reserve(values.size());
    for (double v : values)
        parts.append(QString::number(v, 'g', 6));
    return parts.join(QLatin1Char(':'));
}

} // namespace Velmo
