#pragma once

#include "model/AtomicSharedSlot.h"
#include "model/LotCentralCallout.h"
#include "model/Vec3.h"
#include "model/Vertex.h"
#include "model/VertexCircleFill.h"

#include <QColor>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace Velmo
{

class LotAnnotationDocument; // manual label edits; see lots/LotAnnotationDocument.h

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
    QString tipo_colindante; // "manual", "ai" or empty
    QString start_id;
    QString end_id;
    double distancia = 0.0; // m
    int tramos = 0;         // number of ring edges
    bool colindante_locked = false;
    QString colindante_locked_reason;
    qint64 colindante_locked_ts = 0; // ms since 1970-01-01 UTC, 0 = none
    QList<SubtramoInfo> subtramos;

    friend bool operator==(const LinderoInfo&, const LinderoInfo&) = default;
};

// The registry and report texts of a lot. The empty string means "not given"; a lot
// read from a record without a block name gets the block "S/M" (sin manzana).
struct ReportData {
    QString codigo_plano;
    QString propietario;
    QString uso;
    QString servicio_equipamiento;
    QString manzana;
    QString calle;
    QString nombre;
    double area_reporte = 0.0;                   // not stored in the document
    double perimetro_reporte = 0.0;              // not stored in the document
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
    int estado_comercial = 0; // 0 none, 1 available ("Disponible"), 2 reserved, 3 sold

    friend bool operator==(const ReportData&, const ReportData&) = default;
};

// The older per-vertex form of a manual distance directrix (the leader line of a
// distance label). Points are in the lot's coordinates.
struct DirectrixOverride {
    QString anchorVertexId; // name (Vertex::id) of the vertex the leader starts from
    QPointF elbow;          // the leader's bend
    QPointF textAnchor;     // where the leader meets the text
    bool pinned = true;     // the text is held at textAnchor

    friend bool operator==(const DirectrixOverride&, const DirectrixOverride&) = default;
};

// The "directrix_overrides" array of the lot record and of the annotation style:
// {"anchor_vertex_id", "elbow" [x, y], "text_anchor" [x, y], "pinned"} per override,
// in anchor order, so that equal lots always write equal documents.
QJsonArray directrixOverridesToJson(const QHash<QString, DirectrixOverride>& overrides);
// Elements without a non-empty anchor are skipped; a later element with the same
// anchor replaces an earlier one; "pinned" defaults to true.
QHash<QString, DirectrixOverride> directrixOverridesFromJson(const QJsonValue& value);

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
class Lot
{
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
    QString uuid; // 36-character UUID text without braces
    QString display_name;
    QString layer; // physical layer name, canonical ("0" for none)
    QString id_lote;
    QString handle; // CAD handle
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
    double stroke_width = 0.0;  // mm
    int linetype_override = -1; // CadLinetype code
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
    int subdivision_role = 0;                         // 0 none, 1 matrix, 2 sub-lot, 3 remainder
    int affectation_role = 0; // 0 none, 1 matriz afectada, 2 area afectada, 3 remanente

    // Matrix-layer tracking
    QString matrix_original_layer;
    QString matrix_managed_layer;
    bool matrix_layer_auto_created = false;
    QMap<QString, bool> matrix_semantic_visibility_before;

    // Label and annotation overrides of this lot. An unset override follows the
    // annotation style; heights, distances and radii are in the units of the annotation
    // layout and stored unchanged. The seventeen overrides with a minimum are reached
    // through their accessors below.
    std::optional<bool> central_label_outside;
    QPointF central_label_offset; // displacement of the central label; (0, 0) = none
    std::optional<LotCentralCallout::Style> central_callout_style;
    std::optional<double> central_callout_gap_factor;   // > 0
    std::optional<double> central_callout_arrow_factor; // > 0
    std::optional<int> central_callout_segment;         // ring side index, >= 0
    std::optional<double> central_label_rotation_deg;   // degrees, 0..360
    std::optional<bool> central_label_show_owner;
    std::optional<bool> central_label_show_name;
    std::optional<bool> central_label_show_area;
    std::optional<bool> central_label_show_perimeter;
    std::optional<bool> show_vertices;
    std::optional<VertexCircleFill> vertex_circle_fill;
    std::optional<bool> show_angles;
    std::optional<bool> angle_leader;
    std::optional<bool> use_directrices;
    QHash<QString, DirectrixOverride> directrix_overrides; // anchor vertex name -> override

    // Committed manual label edits, replaced whole and never changed in place; null
    // when the lot has none. Vertex QA ids (Vertex::qa_vertex_id) are kept stable across
    // save and load only while this is set.
    std::shared_ptr<const LotAnnotationDocument> annotationDocument;
    // The edit document that LotAnnotationEditing::current() derived for a lot without
    // committed edits (an empty state bound to the present vertices), kept so that every
    // later lookup, on any thread, takes the fast path instead of deriving it again.
    // Filled through a constant lot, hence mutable and atomic; copied with the lot, never
    // stored in the project file and not consulted while annotationDocument is set.
    mutable AtomicSharedSlot<const LotAnnotationDocument> derivedAnnotationDocument;

    // Overrides with a minimum: for each stem a test has…Override(), a getter …Override()
    // (0 when unset), a setter set…Override(value) and a reset clear…Override(). A setter
    // ignores a non-finite value and otherwise stores the larger of the value and the
    // stem's minimum; the lot record applies the same rule when it reads them.

    // Central label and centroid text heights (minimum 0.1)
    bool hasCentralLabelOwnerTextHeightOverride() const;
    double centralLabelOwnerTextHeightOverride() const;
    void setCentralLabelOwnerTextHeightOverride(double value);
    void clearCentralLabelOwnerTextHeightOverride();
    bool hasCentralLabelNameTextHeightOverride() const;
    double centralLabelNameTextHeightOverride() const;
    void setCentralLabelNameTextHeightOverride(double value);
    void clearCentralLabelNameTextHeightOverride();
    bool hasCentralLabelAreaPerimeterTextHeightOverride() const;
    double centralLabelAreaPerimeterTextHeightOverride() const;
    void setCentralLabelAreaPerimeterTextHeightOverride(double value);
    void clearCentralLabelAreaPerimeterTextHeightOverride();
    bool hasCentroidTextHeightOverride() const;
    double centroidTextHeightOverride() const;
    void setCentroidTextHeightOverride(double value);
    void clearCentroidTextHeightOverride();

    // Vertex labels and circles: text height (minimum 0.1), label distance (minimum 0),
    // circle radius (minimum 0.01)
    bool hasVertexLabelTextHeightOverride() const;
    double vertexLabelTextHeightOverride() const;
    void setVertexLabelTextHeightOverride(double value);
    void clearVertexLabelTextHeightOverride();
    bool hasVertexLabelDistanceOverride() const;
    double vertexLabelDistanceOverride() const;
    void setVertexLabelDistanceOverride(double value);
    void clearVertexLabelDistanceOverride();
    bool hasVertexCircleRadiusOverride() const;
    double vertexCircleRadiusOverride() const;
    void setVertexCircleRadiusOverride(double value);
    void clearVertexCircleRadiusOverride();

    // Segment distance labels: text height (minimum 0.1), label distance (minimum 0)
    bool hasSegmentDistanceTextHeightOverride() const;
    double segmentDistanceTextHeightOverride() const;
    void setSegmentDistanceTextHeightOverride(double value);
    void clearSegmentDistanceTextHeightOverride();
    bool hasSegmentDistanceLabelDistanceOverride() const;
    double segmentDistanceLabelDistanceOverride() const;
    void setSegmentDistanceLabelDistanceOverride(double value);
    void clearSegmentDistanceLabelDistanceOverride();

    // Bearing labels: text height (minimum 0.1), label distance (minimum 0)
    bool hasBearingTextHeightOverride() const;
    double bearingTextHeightOverride() const;
    void setBearingTextHeightOverride(double value);
    void clearBearingTextHeightOverride();
    bool hasBearingLabelDistanceOverride() const;
    double bearingLabelDistanceOverride() const;
    void setBearingLabelDistanceOverride(double value);
    void clearBearingLabelDistanceOverride();

    // Angle labels: text height (minimum 0.1), arc radius, arrow size and leader length
    // (minimum 0.01 each)
    bool hasAngleTextHeightOverride() const;
    double angleTextHeightOverride() const;
    void setAngleTextHeightOverride(double value);
    void clearAngleTextHeightOverride();
    bool hasAngleArcRadiusOverride() const;
    double angleArcRadiusOverride() const;
    void setAngleArcRadiusOverride(double value);
    void clearAngleArcRadiusOverride();
    bool hasAngleArrowSizeOverride() const;
    double angleArrowSizeOverride() const;
    void setAngleArrowSizeOverride(double value);
    void clearAngleArrowSizeOverride();
    bool hasAngleLeaderLengthOverride() const;
    double angleLeaderLengthOverride() const;
    void setAngleLeaderLengthOverride(double value);
    void clearAngleLeaderLengthOverride();

    // Directrices: threshold and length (minimum 0.1 each)
    bool hasDirectricesThresholdOverride() const;
    double directricesThresholdOverride() const;
    void setDirectricesThresholdOverride(double value);
    void clearDirectricesThresholdOverride();
    bool hasDirectrixLengthOverride() const;
    double directrixLengthOverride() const;
    void setDirectrixLengthOverride(double value);
    void clearDirectrixLengthOverride();

    // Recomputes the metrics cache from the ring and clears `metricsDirty`.
    void recalcMetrics() const;
    // Brings the cache up to date when it is stale.
    void ensureMetrics() const
    {
        if (metricsDirty)
            recalcMetrics();
    }

    // ---- Boundary geometry and report texts -------------------------------------
    // Declared here, defined in the lot engines (velmo_lots, lots/LotBearings.cpp,
    // lots/LotLinderos.cpp, lots/LotCdtRows.cpp): only code that links velmo_lots may
    // call them; the model library itself never does.

    // Measures the side from its first vertex to its second (m), with the first
    // vertex's bulge. An empty function means "measure in the plane" (arc length of a
    // valid arc, else the chord) unless the caller says otherwise.
    using SegmentLengthFn = std::function<double(const Vertex&, const Vertex&)>;

    // The quadrant bearing of the direction from `from` to `to` as the reports print
    // it, for example N 45°00'00.00" E; "-" for coincident points. `language` "en"
    // (exactly) writes W for west, anything else O. Same as formatBearingLikePython.
    static QString calcBearing(const Vec3& from, const Vec3& to, const QString& language);

    // A boundary side from vertex `startId` to vertex `endId` (trimmed; ids compared
    // exactly, the last vertex with an id wins) along the shorter way round the ring
    // (planar walk lengths; ties walk forward). `distancia` is the sum of the sides'
    // lengths, each rounded by report rounding to `decimals` places first (negative:
    // no rounding); sides are measured by `lengthFn`, else the injected measuring
    // context's function, else in the plane. Empty when an id is blank or missing,
    // both ids are equal, or the ring has fewer than two vertices.
    std::optional<LinderoInfo> buildLinderoInfo(const QString& startId, const QString& endId,
                                                const QString& colindante, int decimals,
                                                const SegmentLengthFn& lengthFn) const;
    // Vertex-id paths (start id, every vertex passed, end id; k + 1 ids for k sides).
    // Equal ids give the whole ring, ending with the start id again. Empty when an id is
    // blank or missing or the ring has fewer than two vertices.
    // Along the shorter planar way round (ties forward):
    QStringList computePathIds(const QString& startId, const QString& endId) const;
    // Following the ring's own direction:
    QStringList computePathIdsFollowingRing(const QString& startId, const QString& endId) const;
    // The path of the stored lindero `name`: the way round with `tramos` sides; when
    // both ways have that many, the one whose length (injected measure) is closer to
    // `distancia`, the forward one when `distancia` <= 0 or on a tie. Empty when there
    // is no such lindero.
    QStringList computeLinderoPathIds(const QString& name) const;
    // Fits proposed subtramos to a lindero's vertex-id path: keeps those whose ids lie on
    // the path start before end (text trimmed, else `defaultColindante`; length 0), in
    // path order; when they do not chain from the first id to the last, one subtramo
    // over the whole path with the default text. Empty for fewer than two ids.
    QList<SubtramoInfo> normalizeSubtramosList(const QStringList& pathIds,
                                               const QList<SubtramoInfo>& subtramos,
                                               const QString& defaultColindante) const;
    // Gives the whole lindero `name` the trimmed neighbour text, locks it as "manual"
    // at `timestampMs` (ms since the epoch), drops its subtramos and writes the text
    // for every side of its path into `colindantes_por_tramo`. `severalSubtramos`
    // (may be null) is set to whether more than one subtramo was dropped. False, with
    // the lot unchanged, for a blank text, a missing lindero or one without a path.
    bool assignWholeLinderoColindante(const QString& name, const QString& colindante,
                                      long long timestampMs, bool* severalSubtramos);

    // The rows of the technical data table (CDT), one per vertex in ring order from
    // the first vertex; none for two vertices or fewer. Texts in fixed notation with
    // the given decimals (negative counts as 0; `angleDecimals` are the seconds'
    // decimals); `rumbo` only when `withBearing`; `este_alt` and `norte_alt` empty.
    // An arc side shows "⌒length" and its curve ("∠sweep° Rradius", without the ∠ when
    // `plainCurveText`) instead of the interior angle. Sides are measured by
    // `lengthFn`, else the injected measuring context's function, else in the plane.
    // Brings a stale metrics cache up to date first (orientation decides the angles).
    QList<CDTRow> generateCDTData(int coordinateDecimals, int distanceDecimals, int angleDecimals,
                                  bool withBearing, const QString& bearingLanguage,
                                  bool plainCurveText, const SegmentLengthFn& lengthFn) const;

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

private:
    std::optional<double> m_centralLabelOwnerTextHeight;
    std::optional<double> m_centralLabelNameTextHeight;
    std::optional<double> m_centralLabelAreaPerimeterTextHeight;
    std::optional<double> m_centroidTextHeight;
    std::optional<double> m_vertexLabelTextHeight;
    std::optional<double> m_vertexLabelDistance;
    std::optional<double> m_vertexCircleRadius;
    std::optional<double> m_segmentDistanceTextHeight;
    std::optional<double> m_segmentDistanceLabelDistance;
    std::optional<double> m_bearingTextHeight;
    std::optional<double> m_bearingLabelDistance;
    std::optional<double> m_angleTextHeight;
    std::optional<double> m_angleArcRadius;
    std::optional<double> m_angleArrowSize;
    std::optional<double> m_angleLeaderLength;
    std::optional<double> m_directricesThreshold;
    std::optional<double> m_directrixLength;
};

// 0..3 from a role text or number; see Lot::affectation_role.
int affectationRoleFromString(const QString& text);

// Positions of every vertex of every lot, in lot order.
QList<Vec3> collectAllLotVertices(const QList<Lot>& lots);

QString normalizedManzanaToken(const QString& token);

} // namespace Velmo
