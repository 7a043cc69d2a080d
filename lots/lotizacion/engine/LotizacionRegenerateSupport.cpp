#include "lots/lotizacion/engine/LotizacionRegenerateSupport.h"

#include "lots/lotizacion/LotizacionAportes.h"
#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/LotizacionStreetNaming.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Velmo
{

namespace
{

// Stored type values outside the known ones behave as Otro.
LotizacionAporteTipo effectiveTipo(LotizacionAporteTipo tipo)
{
    const int v = static_cast<int>(tipo);
    return v >= 0 && v <= 3 ? tipo : LotizacionAporteTipo::Otro;
}

// The aporte a placed lot counts for: by its aporte id when it has one (none when no
// aporte carries that id), else for an aporte use by the aporte's use text, else by the
// type the use names; −1 for none.
int aporteOfLot(const LotizacionLotPreview& lot, const QList<LotizacionAporte>& aportes)
{
    if (!lot.aporte_id.isEmpty()) {
        for (qsizetype i = 0; i < aportes.size(); ++i) {
            if (aportes[i].id == lot.aporte_id)
                return static_cast<int>(i);
        }
        return -1;
    }
    LotizacionAporteTipo tipo = LotizacionAporteTipo::Otro;
    if (!lotizacionAporteTipoDeUso(lot.uso, &tipo))
        return -1;
    const QString uso = lot.uso.trimmed();
    for (qsizetype i = 0; i < aportes.size(); ++i) {
        if (aportes[i].uso().compare(uso, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    for (qsizetype i = 0; i < aportes.size(); ++i) {
        if (effectiveTipo(aportes[i].tipo) == effectiveTipo(tipo))
            return static_cast<int>(i);
    }
    return -1;
}

// The achieved figures of the aportes, recounted from the lots, when the session was
// loaded without them; figures already present are kept.
void restoreAporteFigures(LotizacionSession& session)
{
    LotizacionAutoLayout& layout = session.auto_layout;
    QList<LotizacionAporte>& aportes = layout.aportes.lista;
    if (layout.dividir_manzana || !layout.aportes.activos || aportes.isEmpty())
        return;
    const bool holdsResults = std::any_of(aportes.cbegin(), aportes.cend(), [](const auto& a) {
        return a.area_ubicada > 1e-9 || a.area_requerida > 1e-9;
    });
    if (holdsResults)
        return;
    layout.area_computable = std::max(
        std::abs(lotizacionPolygonArea(session.base_ring)) - layout.aportes.descuento, 0.0);
    for (LotizacionAporte& a : aportes) {
        a.area_requerida =
            a.area_fija > 1e-9 ? a.area_fija : layout.area_computable * a.porcentaje / 100.0;
        a.area_ubicada = 0.0;
        a.piezas_ubicadas = 0;
    }
    for (const LotizacionLotPreview& lot : std::as_const(session.lots)) {
        const int k = aporteOfLot(lot, aportes);
        if (k < 0)
            continue;
        aportes[k].area_ubicada += lot.area;
        aportes[k].piezas_ubicadas += 1;
    }
}

} // namespace

void LotizacionEngine::restoreResolvedResults(LotizacionSession& session)
{
    if (!session.active)
        return;
    if (session.street_labels.isEmpty() && session.auto_layout.nombres_vias.rotular &&
        !session.road_axes.isEmpty())
        session.street_labels = lotizacionStreetNameLabels(session);
    lotengine::fillDefaultLotServices(session);
    restoreAporteFigures(session);
}

namespace lotengine
{

QString adaptiveSearchKey(const LotizacionSession& session)
{
    QJsonObject layout = session.auto_layout.toJson();
    static const char* const decorations[] = {
        "offset_long",   "offset_trans",      "axis_shifts",    "axis_widths",
        "detached_keys", "drag_moves_blocks", "grid_signature", "rotated_cells",
        "aportes",       "nombres_vias",      "usos_manzana",
    };
    for (const char* key : decorations)
        layout.remove(QLatin1String(key));
    if (session.auto_layout.auto_orientation)
        layout.remove(QStringLiteral("orientation_deg"));
    const QStringList keys = layout.keys();
    for (const QString& key : keys) {
        if (key.startsWith(QLatin1String("resolved")))
            layout.remove(key);
    }

    QJsonArray ring;
    for (const Vec3& p : session.base_ring)
        ring.append(QJsonArray{p.x, p.y});
    QJsonArray fronts;
    for (int i : session.street_front_base_edge_indices)
        fronts.append(i);
    QJsonArray manualRoads;
    for (const LotizacionRoadAxis& axis : session.road_axes) {
        if (axis.auto_key.isEmpty() && axis.origin_key.isEmpty())
            manualRoads.append(axis.toJson());
    }
    // QJsonObject keeps its members sorted by key, so the compact text is canonical.
    const QJsonObject inputs{{QStringLiteral("layout"), layout},
                             {QStringLiteral("ring"), ring},
                             {QStringLiteral("fronts"), fronts},
                             {QStringLiteral("manual_roads"), manualRoads}};
    const QByteArray text = QJsonDocument(inputs).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex());
}

LabelStreets::~LabelStreets()
{
    // A destructor that may run while an exception unwinds must not throw; losing the
    // labels of one run is better than ending the program.
    try {
        m_session.street_labels = lotizacionStreetNameLabels(m_session);
        fillDefaultLotServices(m_session);
    } catch (...) {
    }
}

void fillDefaultLotServices(LotizacionSession& session)
{
    for (LotizacionLotPreview& lot : session.lots) {
        if (lot.servicio_equipamiento.trimmed().isEmpty())
            lot.servicio_equipamiento = servicioEquipamientoParaUso(lot.uso);
    }
}

void addCandidateOnce(QList<int>& list, int value)
{
    if (value >= 0 && !list.contains(value))
        list.append(value);
}

} // namespace lotengine

} // namespace Velmo
