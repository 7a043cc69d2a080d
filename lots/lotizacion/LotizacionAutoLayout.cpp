#include "lots/lotizacion/LotizacionAutoLayout.h"

#include "lots/lotizacion/LotizacionJson.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace Velmo
{

using namespace lotizacion;

namespace
{

// Default when absent or mistyped, then non-finite → default, then cut to [lo, hi].
double readNumber(const QJsonObject& o, const char* key, double fallback, double lo, double hi)
{
    double v = numberOr(o.value(QString::fromLatin1(key)), fallback);
    if (!std::isfinite(v))
        v = fallback;
    return std::clamp(v, lo, hi);
}

double readUnbounded(const QJsonObject& o, const char* key)
{
    const double v = numberOr(o.value(QString::fromLatin1(key)), 0.0);
    return std::isfinite(v) ? v : 0.0;
}

// A whole JSON number (default otherwise), cut to [lo, hi] even when it lies beyond
// the 32-bit range.
int readClampedInt(const QJsonValue& v, int fallback, int lo, int hi)
{
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d))
        return fallback;
    return static_cast<int>(std::clamp(d, static_cast<double>(lo), static_cast<double>(hi)));
}

bool readBool(const QJsonObject& o, const char* key, bool fallback)
{
    return boolOr(o.value(QString::fromLatin1(key)), fallback);
}

QJsonObject mapToJson(const QMap<QString, double>& map)
{
    QJsonObject o;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

} // namespace

QStringList lotizacionEndStyles()
{
    return {QStringLiteral("automatico"), QStringLiteral("tipicos"), QStringLiteral("ambos"),
            QStringLiteral("inicio"), QStringLiteral("fin")};
}

QJsonObject LotizacionAutoLayout::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("auto_streets"), auto_streets);
    o.insert(QStringLiteral("auto_orientation"), auto_orientation);
    o.insert(QStringLiteral("orientation_deg"), orientation_deg);
    o.insert(QStringLiteral("road_width"), road_width);
    o.insert(QStringLiteral("lots_per_row"), lots_per_row);
    o.insert(QStringLiteral("double_loaded"), double_loaded);
    o.insert(QStringLiteral("perimeter_road"), perimeter_road);
    o.insert(QStringLiteral("perimeter_road_width"), perimeter_road_width);
    o.insert(QStringLiteral("fit_to_matrix"), fit_to_matrix);
    if (edge_to_edge_blocks)
        o.insert(QStringLiteral("edge_to_edge_blocks"), true);
    if (block_by_area)
        o.insert(QStringLiteral("block_by_area"), true);
    o.insert(QStringLiteral("offset_long"), offset_long);
    o.insert(QStringLiteral("offset_trans"), offset_trans);
    o.insert(QStringLiteral("drag_moves_blocks"), drag_moves_blocks);
    if (dividir_manzana)
        o.insert(QStringLiteral("dividir_manzana"), true);
    o.insert(QStringLiteral("block_style"),
             block_style == 1 ? QStringLiteral("adaptado") : QStringLiteral("uniforme"));
    const QStringList ends = lotizacionEndStyles();
    o.insert(QStringLiteral("end_style"),
             end_style >= 0 && end_style < ends.size() ? ends[end_style] : ends.first());
    o.insert(QStringLiteral("axis_shifts"), mapToJson(axis_shifts));
    o.insert(QStringLiteral("axis_widths"), mapToJson(axis_widths));
    o.insert(QStringLiteral("detached_keys"), QJsonArray::fromStringList(detached_keys));
    o.insert(QStringLiteral("grid_signature"), grid_signature);
    o.insert(QStringLiteral("chamfer_corners"), chamfer_corners);
    o.insert(QStringLiteral("chamfer_size"), chamfer_size);
    o.insert(QStringLiteral("chamfer_curved"), chamfer_curved);
    o.insert(QStringLiteral("sidewalks"), sidewalks);
    o.insert(QStringLiteral("sidewalk_width"), sidewalk_width);
    o.insert(QStringLiteral("crosswalks"), crosswalks);
    o.insert(QStringLiteral("uniform_lots"), uniform_lots);
    o.insert(QStringLiteral("lot_rule"), lot_rule.toJson());
    o.insert(QStringLiteral("resolved_orientation_deg"), resolved_orientation_deg);
    if (!rotated_cells.isEmpty())
        o.insert(QStringLiteral("rotated_cells"), vec3ListArray(rotated_cells));
    if (!usos_manzana.isEmpty()) {
        QJsonArray usos;
        for (const LotizacionUsoManzana& u : usos_manzana) {
            usos.append(QJsonObject{{QStringLiteral("x"), u.point.x},
                                    {QStringLiteral("y"), u.point.y},
                                    {QStringLiteral("uso"), u.uso},
                                    {QStringLiteral("pieza_unica"), u.pieza_unica}});
        }
        o.insert(QStringLiteral("usos_manzana"), usos);
    }
    // The aportes object is also written when only its template settings differ from a
    // new record's, so that a chosen template, deduction or variant is never lost.
    const LotizacionAportesSettings fresh;
    if (aportes.activos || !aportes.lista.isEmpty() || aportes.plantilla != fresh.plantilla ||
        aportes.descuento != fresh.descuento || aportes.variante != fresh.variante) {
        QJsonArray lista;
        for (const LotizacionAporte& a : aportes.lista)
            lista.append(a.toJson());
        o.insert(QStringLiteral("aportes"),
                 QJsonObject{{QStringLiteral("activos"), aportes.activos},
                             {QStringLiteral("plantilla"), aportes.plantilla},
                             {QStringLiteral("descuento"), aportes.descuento},
                             {QStringLiteral("variante"), aportes.variante},
                             {QStringLiteral("lista"), lista}});
    }
    o.insert(QStringLiteral("normativa"), normativa.toJson());
    o.insert(QStringLiteral("nombres_vias"), nombres_vias.toJson());
    return o;
}

LotizacionAutoLayout LotizacionAutoLayout::fromJson(const QJsonObject& o)
{
    LotizacionAutoLayout l;
    l.auto_streets = readBool(o, "auto_streets", false);
    l.auto_orientation = readBool(o, "auto_orientation", true);
    l.orientation_deg = readUnbounded(o, "orientation_deg");
    l.road_width = readNumber(o, "road_width", 8.0, 0.5, 200.0);
    l.lots_per_row = readClampedInt(o.value(QStringLiteral("lots_per_row")), 10, 1, 200);
    l.double_loaded = readBool(o, "double_loaded", true);
    l.perimeter_road = readBool(o, "perimeter_road", false);
    l.perimeter_road_width = readNumber(o, "perimeter_road_width", 8.0, 0.5, 200.0);
    l.fit_to_matrix = readBool(o, "fit_to_matrix", true);
    l.edge_to_edge_blocks = readBool(o, "edge_to_edge_blocks", false);
    l.block_by_area = readBool(o, "block_by_area", false);
    l.offset_long = readUnbounded(o, "offset_long");
    l.offset_trans = readUnbounded(o, "offset_trans");
    l.drag_moves_blocks = readBool(o, "drag_moves_blocks", false);
    l.dividir_manzana = readBool(o, "dividir_manzana", false);
    l.block_style = stringOr(o, QStringLiteral("block_style")) == QLatin1String("adaptado") ? 1 : 0;
    const qsizetype end = lotizacionEndStyles().indexOf(stringOr(o, QStringLiteral("end_style")));
    l.end_style = end > 0 ? static_cast<int>(end) : 0;

    const QJsonObject shifts = o.value(QStringLiteral("axis_shifts")).toObject();
    for (auto it = shifts.constBegin(); it != shifts.constEnd(); ++it) {
        const double v = numberOr(it.value(), 0.0);
        if (std::isfinite(v) && std::abs(v) > 1e-9)
            l.axis_shifts.insert(it.key(), v);
    }
    const QJsonObject widths = o.value(QStringLiteral("axis_widths")).toObject();
    for (auto it = widths.constBegin(); it != widths.constEnd(); ++it) {
        const double v = numberOr(it.value(), 0.0);
        if (std::isfinite(v) && v >= 0.5)
            l.axis_widths.insert(it.key(), std::min(v, 200.0));
    }
    for (const QJsonValue& v : o.value(QStringLiteral("detached_keys")).toArray()) {
        const QString key = v.toString();
        if (!key.isEmpty() && !l.detached_keys.contains(key))
            l.detached_keys.append(key);
    }

    l.chamfer_corners = readBool(o, "chamfer_corners", false);
    l.chamfer_size = readNumber(o, "chamfer_size", 3.0, 0.1, 50.0);
    l.chamfer_curved = readBool(o, "chamfer_curved", false);
    l.sidewalks = readBool(o, "sidewalks", false);
    l.sidewalk_width = readNumber(o, "sidewalk_width", 1.2, 0.1, 20.0);
    l.crosswalks = readBool(o, "crosswalks", false);
    l.grid_signature = stringOr(o, QStringLiteral("grid_signature"));
    l.uniform_lots = readBool(o, "uniform_lots", false);
    if (o.contains(QStringLiteral("lot_rule")))
        l.lot_rule = LotizacionLotRule::fromJson(o.value(QStringLiteral("lot_rule")).toObject());
    l.resolved_orientation_deg = readUnbounded(o, "resolved_orientation_deg");
    l.rotated_cells = vec3ArrayFromJson(o.value(QStringLiteral("rotated_cells")));
    for (const QJsonValue& v : o.value(QStringLiteral("usos_manzana")).toArray()) {
        const QJsonObject u = v.toObject();
        LotizacionUsoManzana uso;
        uso.point = Vec3{readUnbounded(u, "x"), readUnbounded(u, "y"), 0.0};
        uso.uso = stringOr(u, QStringLiteral("uso"));
        uso.pieza_unica = readBool(u, "pieza_unica", false);
        l.usos_manzana.append(uso);
    }

    const QJsonObject a = o.value(QStringLiteral("aportes")).toObject();
    l.aportes.activos = readBool(a, "activos", false);
    if (a.contains(QStringLiteral("plantilla")))
        l.aportes.plantilla = stringOr(a, QStringLiteral("plantilla"));
    const double descuento = numberOr(a.value(QStringLiteral("descuento")), 0.0);
    l.aportes.descuento = std::isfinite(descuento) && descuento > 0.0 ? descuento : 0.0;
    l.aportes.variante = readClampedInt(a.value(QStringLiteral("variante")), 0, 0, 10000);
    for (const QJsonValue& v : a.value(QStringLiteral("lista")).toArray())
        l.aportes.lista.append(LotizacionAporte::fromJson(v.toObject()));

    l.normativa = LotizacionNormativa::fromJson(o.value(QStringLiteral("normativa")).toObject());
    l.nombres_vias =
        LotizacionNombresVias::fromJson(o.value(QStringLiteral("nombres_vias")).toObject());
    return l;
}

} // namespace Velmo
