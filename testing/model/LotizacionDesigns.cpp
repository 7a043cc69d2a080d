#include "testing/model/LotizacionDesigns.h"

namespace VelmoTest
{

using namespace Velmo;

Vec3 lotizacionPoint(double x, double y)
{
    return Vec3{kLotizacionE + x, kLotizacionN + y, 0.0};
}

namespace
{

QList<Vec3> rect(double x0, double y0, double x1, double y1)
{
    return {lotizacionPoint(x0, y0), lotizacionPoint(x1, y0), lotizacionPoint(x1, y1),
            lotizacionPoint(x0, y1)};
}

LotizacionRoadAxis roadAxis(const QString& id, const QList<Vec3>& points)
{
    LotizacionRoadAxis axis;
    axis.id = id;
    axis.points = points;
    axis.width = 11.4;
    return axis;
}

LotizacionLotPreview rigidLot(const QString& id, const QString& name, const QList<Vec3>& ring)
{
    LotizacionLotPreview lot;
    lot.id = id;
    lot.name = name;
    lot.block_name = QStringLiteral("R");
    lot.ring = ring;
    lot.area = 400.0;
    lot.perimeter = 80.0;
    return lot;
}

} // namespace

LotizacionSession lotizacionSampleDesign()
{
    LotizacionSession session;
    session.id = QStringLiteral("lotizacion_muestra");
    session.active = true;
    session.base_ring = rect(0, 0, 180, 140);
    session.street_front_base_edge_indices = {0};

    session.road_axes.append(
        roadAxis(QStringLiteral("eje_ew"), {lotizacionPoint(-5, 70), lotizacionPoint(185, 70)}));
    session.road_axes.append(
        roadAxis(QStringLiteral("eje_ns"), {lotizacionPoint(90, -5), lotizacionPoint(90, 145)}));
    LotizacionRoadAxis curved =
        roadAxis(QStringLiteral("eje_curvo"), {lotizacionPoint(-5, 108), lotizacionPoint(90, 108)});
    curved.bulges = {-0.12, 0.0}; // bows north by about 5.7 m
    session.road_axes.append(curved);

    // The user's block outline over the whole land carries the lot rule the generated
    // blocks take.
    LotizacionBlock seed;
    seed.id = QStringLiteral("semilla");
    seed.ring = session.base_ring;
    seed.area = 180.0 * 140.0;
    seed.has_rule = true;
    seed.custom_rule = true;
    seed.rule.frente_ideal = 8.0;
    seed.rule.fondo_ideal = 20.0;
    seed.rule.area_ideal = 160.0;
    session.seed_blocks.append(seed);

    LotizacionRigidBlock rigid;
    rigid.name = QStringLiteral("R");
    rigid.base_ring = rect(120, 15, 160, 35);
    rigid.base_lots = {
        rigidLot(QStringLiteral("R_lot_1"), QStringLiteral("1"), rect(120, 15, 140, 35)),
        rigidLot(QStringLiteral("R_lot_2"), QStringLiteral("2"), rect(140, 15, 160, 35))};
    rigid.pivot = lotizacionPoint(140, 25);
    rigid.angle_deg = 10.0;
    session.rigid_blocks.append(rigid);

    LotizacionAutoLayout& layout = session.auto_layout;
    layout.road_width = 11.4;
    layout.lot_rule.frente_ideal = 8.0;
    layout.lot_rule.fondo_ideal = 20.0;
    layout.lot_rule.area_ideal = 160.0;
    layout.chamfer_corners = true;
    layout.chamfer_size = 3.0;
    layout.chamfer_curved = true;

    LotizacionAporte aporte;
    aporte.id = QStringLiteral("of");
    aporte.tipo = LotizacionAporteTipo::OtrosFines;
    aporte.porcentaje = 8.0;
    layout.aportes.activos = true;
    layout.aportes.lista.append(aporte);
    return session;
}

} // namespace VelmoTest
