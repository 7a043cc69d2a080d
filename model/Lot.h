#pragma once

#include "model/Vec3.h"
#include "model/Vertex.h"

#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>

namespace Velmo {

class LotAnnotationDocument; // the manual annotation edit state; defined with the lot annotations

// One sub-segment of a boundary side with its own neighbour.
struct SubtramoInfo {
    QString start_id;
    QString end_id;
    QString colindante;
    double distancia = 0.0; // m

    friend bool operator==(const SubtramoInfo&, const SubtramoInfo&) = default;
};

// One boundary side ("lindero") of a lot: its neighbour and the ring edges it spans.
struct LinderoInfo {
    QString colindante;
    QString tipo_colindante;       // "manual", "ai" or empty
    QString start_id;
    QString end_id;
    double distancia = 0.0;        // m
    int tramos = 0;                // number of ring edges
    bool colindante_locked = false;
    QString colindante_locked_reason;
    qint64 colindante_locked_ts = 0; // ms since 1970-01-01 UTC, 0 = none
    QList<SubtramoInfo> subtramos;

    friend bool operator==(const LinderoInfo&, const LinderoInfo&) = default;
};

// The registry and report texts of a lot.
struct ReportData {
    QString codigo_plano;
    QString propietario;
    QString uso;
    QString servicio_equipamiento;
    QString manzana;
    QString calle;
    QString nombre;
    double area_reporte = 0.0;      // not stored in the document
    double perimetro_reporte = 0.0; // not stored in the document
    QMap<QString, LinderoInfo> linderos_reporte; // not stored in the document
    QString tipo_predio;
    QString ubicacion;
    QString departamento;
    QString provincia;
    QString distrito;
    QString sector;
    QString lote;
    QString sublote;
    QString lote_matriz;
    QString lote_matriz_ref;
    QString uc;
    QString uc_ref;
    int estado_comercial = 0; // 0 none, 1 available, 2 reserved, 3 sold

    friend bool operator==(const ReportData&, const ReportData&) = default;
};

// The older per-vertex form of a manual distance directrix.
struct DirectrixOverride {
    QString anchorVertexId;
    QPointF elbow;
    QPointF textAnchor;
    bool pinned = true;

    friend bool operator==(const DirectrixOverride&, const DirectrixOverride&) = default;
};

// One parcel ("lote").
//
// The ring is `vertices` in order, closed implicitly (the first vertex is not repeated
// at the end); side i runs from vertex i to vertex (i + 1) mod n with the bulge of
// vertex i. Coordinates are those of the project's coordinate system (metres).
//
// The metrics cache is derived state: any change of the ring must set `metricsDirty`,
// and readers call `recalcMetrics()` first when it is set. `recalcMetrics` is const
// because the cache may be refreshed through a read-only lot (the document writer
// does so); a lot must therefore not be shared between threads while it is stale.
class Lot {
public:
    Lot();

    // One row of the lot's technical data table (CDT).
    struct CDTRow {
        QString vertexId;
        QString sideLabel;
        QString este;
        QString norte;
        QString distancia;
        QString angulo;
        QString rumbo;
        QString este_alt;
        QString norte_alt;

        friend bool operator==(const CDTRow&, const CDTRow&) = default;
    };

    // Identity
    QString uuid;          // 36-character UUID text without braces
    QString display_name;
    QString layer;         // physical layer name, canonical ("0" for none)
    QString id_lote;
    QString handle;        // CAD handle
    QString source_type = QStringLiteral("dxf");

    // Display flags
    bool is_visible = true;
    bool archived = false;
    bool es_servidumbre = false;
    bool es_calle = false;
    bool labels_hidden = false;
    bool sent_to_background = false;

    // Style overrides (-1 / 0 = follow the layer)
    int color_r = -1;
    int color_g = -1;
    int color_b = -1;
    double stroke_width = 0.0;            // mm
    int linetype_override = -1;           // CadLinetype code
    double linetype_scale_override = 0.0;

    // Fill
    QJsonObject fill_hatch_pattern;
    bool solid_fill = false;
    int fill_r = 200;
    int fill_g = 200;
    int fill_b = 200;
    int fill_a = 255;

    // Geometry
    QString frente_hacia = QStringLiteral("Norte");
    QList<Vertex> vertices;
    QString datum_pre_conversion;

    // Metrics cache (planar, arcs included). See the class comment.
    mutable bool metricsDirty = true;
    mutable double perimetro = 0.0;
    mutable double area = 0.0;
    mutable double minX = 0.0;
    mutable double maxX = 0.0;
    mutable double minY = 0.0;
    mutable double maxY = 0.0;
    mutable Vec3 centro;
    mutable bool is_ccw = false;

    // Registry data, boundaries and roles
    ReportData report_data;
    QMap<QString, LinderoInfo> linderos;
    QStringList gis_attr_names;
    QStringList gis_attr_values;
    QMap<QString, QStringList> colindantes_por_tramo; // "start-end" vertex ids -> neighbours
    int subdivision_role = 0;  // 0 none, 1 matrix, 2 sub-lot, 3 remainder
    int affectation_role = 0;  // 0 none, 1 matriz afectada, 2 area afectada, 3 remanente

    // Matrix-layer tracking
    QString matrix_original_layer;
    QString matrix_managed_layer;
    bool matrix_layer_auto_created = false;
    QMap<QString, bool> matrix_semantic_visibility_before;

    // Manual label placement
    QPointF central_label_offset;
    QHash<QString, DirectrixOverride> directrix_overrides;
    std::shared_ptr<const LotAnnotationDocument> annotationDocument; // null: no manual edits

    // Recomputes the metrics cache from the ring and clears `metricsDirty`.
    void recalcMetrics() const;
    // Brings the cache up to date when it is stale.
    void ensureMetrics() const
    {
        if (metricsDirty)
            recalcMetrics();
    }

    // Moves a vertex (and forgets its pre-conversion position); marks metrics stale.
    void moveVertex(int index, const Vec3& position);
    // Inserts before `index` (index == count appends) with a fresh vertex UUID.
    void insertVertex(int index, const Vertex& vertex);

    // The opaque colour override when all three channels are within 0..255.
    QColor colorOverride() const;
    void setColorOverride(const QColor& color);
    QColor fillColor() const { return QColor(fill_r, fill_g, fill_b, fill_a); }
    void setFillColor(const QColor& color);

    bool hasMatrixLayerTracking() const;
};

// 0..3 from a role text or number; see Lot::affectation_role.
int affectationRoleFromString(const QString& text);

// Positions of every vertex of every lot, in lot order.
QList<Vec3> collectAllLotVertices(const QList<Lot>& lots);

QString normalizedManzanaToken(const QString& token);

} // namespace Velmo
