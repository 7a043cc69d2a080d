#include "lots/lotizacion/LotizacionPreviews.h"

#include "lots/lotizacion/LotizacionAportes.h"
#include "lots/lotizacion/LotizacionBlocks.h"
#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/LotizacionJson.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace Velmo
{

using namespace lotizacion;

namespace
{

constexpr double kPi = 3.141592653589793;

// A positive measure, else `fallback` (missing, mistyped, non-finite or ≤ 0).
double positiveOr(const QJsonValue& v, double fallback)
{
    const double d = numberOr(v, fallback);
    return std::isfinite(d) && d > 0.0 ? d : fallback;
}

QList<double> matchingBulges(const QJsonValue& v, qsizetype points)
{
    QList<double> b = numberListFromArray(v);
    if (!b.isEmpty() && b.size() != points)
        b.clear();
    return b;
}

struct Turn {
    double cx, cy, c, s;

    Vec3 apply(const Vec3& p) const
    {
        const double dx = p.x - cx;
        const double dy = p.y - cy;
        return Vec3{cx + c * dx - s * dy, cy + s * dx + c * dy, p.z};
    }
};

Turn turnOf(const LotizacionRigidBlock& r)
{
    const double a = r.angle_deg * kPi / 180.0;
    return Turn{r.pivot.x, r.pivot.y, std::cos(a), std::sin(a)};
}

} // namespace

// ---- lot preview

QJsonObject LotizacionLotPreview::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("block_id"), block_id);
    o.insert(QStringLiteral("block_name"), block_name);
    o.insert(QStringLiteral("uso"), uso);
    o.insert(QStringLiteral("servicio_equipamiento"), servicio_equipamiento);
    o.insert(QStringLiteral("ring"), vec3ListArray(ring));
    if (!bulges.isEmpty())
        o.insert(QStringLiteral("bulges"), numberListArray(bulges));
    o.insert(QStringLiteral("area"), area);
    o.insert(QStringLiteral("perimeter"), perimeter);
    const QString warning = quality_warning.trimmed();
    if (!warning.isEmpty())
        o.insert(QStringLiteral("quality_warning"), warning);
    if (merge_group >= 0)
        o.insert(QStringLiteral("merge_group"), merge_group);
    if (!aporte_id.isEmpty())
        o.insert(QStringLiteral("aporte_id"), aporte_id);
    if (std::isfinite(label_angle_deg))
        o.insert(QStringLiteral("label_angle_deg"), label_angle_deg);
    return o;
}

LotizacionLotPreview LotizacionLotPreview::fromJson(const QJsonObject& o)
{
    LotizacionLotPreview l;
    l.id = stringOr(o, QStringLiteral("id"));
    l.name = stringOr(o, QStringLiteral("name"));
    l.block_id = stringOr(o, QStringLiteral("block_id"));
    l.block_name = stringOr(o, QStringLiteral("block_name"));
    l.uso = stringOr(o, QStringLiteral("uso"));
    l.servicio_equipamiento = stringOr(o, QStringLiteral("servicio_equipamiento"));
    l.ring = lotizacionNormalizeRing(vec3ArrayFromJson(o.value(QStringLiteral("ring"))));
    l.bulges = matchingBulges(o.value(QStringLiteral("bulges")), l.ring.size());
    l.area = positiveOr(o.value(QStringLiteral("area")), std::abs(lotizacionPolygonArea(l.ring)));
    l.perimeter =
        positiveOr(o.value(QStringLiteral("perimeter")), lotizacionPolygonPerimeter(l.ring));
    l.quality_warning = stringOr(o, QStringLiteral("quality_warning")).trimmed();
    l.merge_group = wholeNumberOr(o.value(QStringLiteral("merge_group")), -1);
    l.aporte_id = stringOr(o, QStringLiteral("aporte_id"));
    const QJsonValue angle = o.value(QStringLiteral("label_angle_deg"));
    if (angle.isDouble())
        l.label_angle_deg = angle.toDouble();
    return l;
}

QPointF LotizacionLotPreview::centroid() const
{
    return lotizacionPolygonCentroid(ring);
}

bool operator==(const LotizacionLotPreview& a, const LotizacionLotPreview& b)
{
    return a.id == b.id && a.name == b.name && a.block_id == b.block_id &&
           a.block_name == b.block_name && a.uso == b.uso &&
           a.servicio_equipamiento == b.servicio_equipamiento && a.ring == b.ring &&
           a.bulges == b.bulges && a.area == b.area && a.perimeter == b.perimeter &&
           a.quality_warning == b.quality_warning && a.merge_group == b.merge_group &&
           a.aporte_id == b.aporte_id &&
           lotizacionSameNumber(a.label_angle_deg, b.label_angle_deg) &&
           a.area_before_chamfer == b.area_before_chamfer;
}

// ---- road preview

QJsonObject LotizacionRoadPreview::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("polygon"), vec3ListArray(polygon));
    if (!bulges.isEmpty())
        o.insert(QStringLiteral("bulges"), numberListArray(bulges));
    o.insert(QStringLiteral("width"), width);
    if (owner_index >= 0)
        o.insert(QStringLiteral("owner_index"), owner_index);
    return o;
}

LotizacionRoadPreview LotizacionRoadPreview::fromJson(const QJsonObject& o)
{
    LotizacionRoadPreview r;
    r.id = stringOr(o, QStringLiteral("id"));
    r.name = stringOr(o, QStringLiteral("name"));
    r.polygon = lotizacionNormalizeRing(vec3ArrayFromJson(o.value(QStringLiteral("polygon"))));
    r.bulges = matchingBulges(o.value(QStringLiteral("bulges")), r.polygon.size());
    double w = numberOr(o.value(QStringLiteral("width")), 6.0);
    if (!std::isfinite(w))
        w = 6.0;
    r.width = std::clamp(w, 0.1, 500.0);
    r.owner_index = wholeNumberOr(o.value(QStringLiteral("owner_index")), -1);
    return r;
}

// ---- rigid block

QJsonObject LotizacionRigidBlock::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("base_ring"), vec3ListArray(base_ring));
    QJsonArray lots;
    for (const LotizacionLotPreview& l : base_lots)
        lots.append(l.toJson());
    o.insert(QStringLiteral("base_lots"), lots);
    o.insert(QStringLiteral("pivot"), pointArray(QPointF(pivot.x, pivot.y)));
    o.insert(QStringLiteral("angle_deg"), angle_deg);
    return o;
}

LotizacionRigidBlock LotizacionRigidBlock::fromJson(const QJsonObject& o)
{
    LotizacionRigidBlock r;
    r.name = stringOr(o, QStringLiteral("name"));
    r.base_ring = lotizacionNormalizeRing(vec3ArrayFromJson(o.value(QStringLiteral("base_ring"))));
    for (const QJsonValue& v : o.value(QStringLiteral("base_lots")).toArray())
        r.base_lots.append(LotizacionLotPreview::fromJson(v.toObject()));
    const QJsonArray pivot = o.value(QStringLiteral("pivot")).toArray();
    if (pivot.size() >= 2)
        r.pivot = Vec3{numberOr(pivot.at(0), 0.0), numberOr(pivot.at(1), 0.0), 0.0};
    r.angle_deg = numberOr(o.value(QStringLiteral("angle_deg")), 0.0);
    return r;
}

QList<Vec3> LotizacionRigidBlock::rotatedRing() const
{
    const Turn t = turnOf(*this);
    QList<Vec3> out;
    out.reserve(base_ring.size());
    for (const Vec3& p : base_ring)
        out.append(t.apply(p));
    return out;
}

QList<LotizacionLotPreview> LotizacionRigidBlock::rotatedLots() const
{
    const Turn t = turnOf(*this);
    QList<LotizacionLotPreview> out = base_lots;
    for (LotizacionLotPreview& lot : out) {
        for (Vec3& p : lot.ring)
            p = t.apply(p);
        if (std::isfinite(lot.label_angle_deg)) {
            double a = lot.label_angle_deg + angle_deg;
            // Fold by whole half turns: the loop count stays bounded for any stored angle.
            if (std::abs(a) > 1e6)
                a = std::fmod(a, 180.0);
            while (a > 90.0)
                a -= 180.0;
            while (a <= -90.0)
                a += 180.0;
            lot.label_angle_deg = a;
        }
    }
    return out;
}

// ---- lot class

LotizacionClaseDeLote lotizacionClaseDeLote(const LotizacionLotPreview& lot)
{
    if (!lot.aporte_id.isEmpty())
        return LotizacionClaseDeLote::Aporte;
    const QString u = lot.uso.trimmed();
    if (u.isEmpty())
        return LotizacionClaseDeLote::Vivienda;
    const QString l = u.toLower();
    if (l == QStringLiteral("área verde"))
        return LotizacionClaseDeLote::AreaVerde;
    if (lot.name.startsWith(QLatin1String("AV-")) && u == lotizacionGreenAreaUso())
        return LotizacionClaseDeLote::AreaVerde;
    if (lotizacionAporteTipoDeUso(u))
        return LotizacionClaseDeLote::Aporte;
    if (l.startsWith(QLatin1String("remanente")))
        return LotizacionClaseDeLote::Remanente;
    if (l.startsWith(QLatin1String("residencial")))
        return LotizacionClaseDeLote::Vivienda;
    if (l.startsWith(QLatin1String("vivienda")) || l.startsWith(QLatin1String("comerci")) ||
        l.startsWith(QLatin1String("industri")))
        return LotizacionClaseDeLote::UsoLote;
    return LotizacionClaseDeLote::OtroUso;
}

} // namespace Velmo
