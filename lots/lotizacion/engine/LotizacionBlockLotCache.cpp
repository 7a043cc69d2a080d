#include "lots/lotizacion/engine/LotizacionBlockLotCache.h"

#include "lots/lotizacion/engine/LotizacionPaths.h"

#include <QLocale>
#include <QTextStream>

#include <cmath>

namespace Velmo::lotengine
{

QString blockLotCacheKey(const LotizacionBlock& block, bool edgeChosenInPass,
                         const QList<QList<Vec3>>& lotMerges, const QList<Vec3>& numberingStarts)
{
    const LotizacionLotRule& r = block.rule;
    QString key;
    QTextStream out(&key);
    out.setLocale(QLocale::c());
    out.setRealNumberPrecision(12);
    const auto flag = [](bool b) { return b ? 1 : 0; };
    out << block.name << '|' << block.uso << '|' << block.servicio_equipamiento << '|'
        << flag(block.lotizable) << '|';
    out << static_cast<int>(r.mode) << '|' << r.frente_ideal << '|' << r.fondo_ideal << '|'
        << r.area_ideal << '|' << static_cast<int>(r.sizing_priority) << '|' << r.angle_deg << '|'
        << r.start_number << '|' << flag(r.both_sides) << '|'
        << static_cast<int>(r.remainder_policy) << '|' << r.lot_count << '|' << r.uso << '|'
        << r.servicio_equipamiento << '|';
    const bool edgeCounts = r.mode != LotizacionLotMode::Auto || edgeChosenInPass;
    out << (edgeCounts ? r.selected_edge_index : -2) << '|';
    out << r.frente_minimo << '|' << r.area_minima << '|' << flag(r.cabeceras) << '|'
        << flag(r.igualar_filas) << '|' << flag(r.area_exacta) << '|' << r.cantidad_exacta << '|'
        << flag(r.repartir_sobrante) << '|' << r.filas << '|' << flag(r.sobrante_al_inicio) << '|';
    for (const auto& segment : block.street_edge_segments)
        out << segment.first.x << ',' << segment.first.y << ';';
    out << '|';
    for (double p : r.proportions)
        out << p << ',';
    out << '|';
    for (const Vec3& p : r.axis_points)
        out << p.x << ',' << p.y << ';';
    out << '|';
    for (int e : block.street_front_edge_indices)
        out << e << ',';
    out << '|';
    for (int k = 0; k < lotMerges.size(); ++k) {
        for (const Vec3& p : lotMerges[k]) {
            if (pointInRing(p, block.ring))
                out << k << ':' << p.x << ',' << p.y << ';';
        }
    }
    out << '|';
    for (const Vec3& p : numberingStarts) {
        if (pointInRing(p, block.ring))
            out << p.x << ',' << p.y << ';';
    }
    // The lot guide and the lot-line angle decide the front, the cutting direction and
    // the guide of the block's lots as well: without them a changed guide or angle would
    // keep stale lots.
    out << '|';
    if (std::isnan(block.lot_line_angle_deg))
        out << "nan";
    else
        out << block.lot_line_angle_deg;
    out << '|';
    for (const Vec3& p : block.lot_guide)
        out << p.x << ',' << p.y << ';';
    out.flush();
    return key;
}

} // namespace Velmo::lotengine
