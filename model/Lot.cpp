#include "model/Lot.h"

#include "model/JsonValues.h"
#include "model/Uuid.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace Velmo
{

Lot::Lot() : uuid(newUuidText()) {}

void Lot::moveVertex(int index, const Vec3& position)
{
    if (index < 0 || index >= vertices.size())
        return;
    Vertex& v = vertices[index];
    v.pos = position;
    v.has_pos_pre_conversion = false;
    v.pos_pre_conversion = Vec3{};
    metricsDirty = true;
}

void Lot::insertVertex(int index, const Vertex& vertex)
{
    if (index < 0 || index > vertices.size())
        return;
    Vertex v = vertex;
    v.qa_vertex_id = QUuid::createUuid();
    vertices.insert(index, v);
    metricsDirty = true;
}

QColor Lot::colorOverride() const
{
    auto inRange = [](int c) { return c >= 0 && c <= 255; };
    if (inRange(color_r) && inRange(color_g) && inRange(color_b))
        return QColor(color_r, color_g, color_b);
    return QColor();
}

void Lot::setColorOverride(const QColor& color)
{
    if (!color.isValid()) {
        color_r = color_g = color_b = -1;
        return;
    }
    color_r = color.red();
    color_g = color.green();
    color_b = color.blue();
}

void Lot::setFillColor(const QColor& color)
{
    fill_r = color.red();
    fill_g = color.green();
    fill_b = color.blue();
    fill_a = color.alpha();
}

bool Lot::hasMatrixLayerTracking() const
{
    return !matrix_original_layer.trimmed().isEmpty() ||
           !matrix_managed_layer.trimmed().isEmpty() ||
           !matrix_semantic_visibility_before.isEmpty();
}

namespace
{

void storeOverride(std::optional<double>& slot, double value, double minimum)
{
    if (std::isfinite(value))
        slot = std::max(value, minimum);
}

} // namespace

bool Lot::hasCentralLabelOwnerTextHeightOverride() const
{
    return m_centralLabelOwnerTextHeight.has_value();
}
double Lot::centralLabelOwnerTextHeightOverride() const
{
    return m_centralLabelOwnerTextHeight.value_or(0.0);
}
void Lot::setCentralLabelOwnerTextHeightOverride(double value)
{
    storeOverride(m_centralLabelOwnerTextHeight, value, 0.1);
}
void Lot::clearCentralLabelOwnerTextHeightOverride()
{
    m_centralLabelOwnerTextHeight.reset();
}

bool Lot::hasCentralLabelNameTextHeightOverride() const
{
    return m_centralLabelNameTextHeight.has_value();
}
double Lot::centralLabelNameTextHeightOverride() const
{
    return m_centralLabelNameTextHeight.value_or(0.0);
}
void Lot::setCentralLabelNameTextHeightOverride(double value)
{
    storeOverride(m_centralLabelNameTextHeight, value, 0.1);
}
void Lot::clearCentralLabelNameTextHeightOverride()
{
    m_centralLabelNameTextHeight.reset();
}

bool Lot::hasCentralLabelAreaPerimeterTextHeightOverride() const
{
    return m_centralLabelAreaPerimeterTextHeight.has_value();
}
double Lot::centralLabelAreaPerimeterTextHeightOverride() const
{
    return m_centralLabelAreaPerimeterTextHeight.value_or(0.0);
}
void Lot::setCentralLabelAreaPerimeterTextHeightOverride(double value)
{
    storeOverride(m_centralLabelAreaPerimeterTextHeight, value, 0.1);
}
void Lot::clearCentralLabelAreaPerimeterTextHeightOverride()
{
    m_centralLabelAreaPerimeterTextHeight.reset();
}

bool Lot::hasCentroidTextHeightOverride() const
{
    return m_centroidTextHeight.has_value();
}
double Lot::centroidTextHeightOverride() const
{
    return m_centroidTextHeight.value_or(0.0);
}
void Lot::setCentroidTextHeightOverride(double value)
{
    storeOverride(m_centroidTextHeight, value, 0.1);
}
void Lot::clearCentroidTextHeightOverride()
{
    m_centroidTextHeight.reset();
}

bool Lot::hasVertexLabelTextHeightOverride() const
{
    return m_vertexLabelTextHeight.has_value();
}
double Lot::vertexLabelTextHeightOverride() const
{
    return m_vertexLabelTextHeight.value_or(0.0);
}
void Lot::setVertexLabelTextHeightOverride(double value)
{
    storeOverride(m_vertexLabelTextHeight, value, 0.1);
}
void Lot::clearVertexLabelTextHeightOverride()
{
    m_vertexLabelTextHeight.reset();
}

bool Lot::hasVertexLabelDistanceOverride() const
{
    return m_vertexLabelDistance.has_value();
}
double Lot::vertexLabelDistanceOverride() const
{
    return m_vertexLabelDistance.value_or(0.0);
}
void Lot::setVertexLabelDistanceOverride(double value)
{
    storeOverride(m_vertexLabelDistance, value, 0.0);
}
void Lot::clearVertexLabelDistanceOverride()
{
    m_vertexLabelDistance.reset();
}

bool Lot::hasVertexCircleRadiusOverride() const
{
    return m_vertexCircleRadius.has_value();
}
double Lot::vertexCircleRadiusOverride() const
{
    return m_vertexCircleRadius.value_or(0.0);
}
void Lot::setVertexCircleRadiusOverride(double value)
{
    storeOverride(m_vertexCircleRadius, value, 0.01);
}
void Lot::clearVertexCircleRadiusOverride()
{
    m_vertexCircleRadius.reset();
}

bool Lot::hasSegmentDistanceTextHeightOverride() const
{
    return m_segmentDistanceTextHeight.has_value();
}
double Lot::segmentDistanceTextHeightOverride() const
{
    return m_segmentDistanceTextHeight.value_or(0.0);
}
void Lot::setSegmentDistanceTextHeightOverride(double value)
{
    storeOverride(m_segmentDistanceTextHeight, value, 0.1);
}
void Lot::clearSegmentDistanceTextHeightOverride()
{
    m_segmentDistanceTextHeight.reset();
}

bool Lot::hasSegmentDistanceLabelDistanceOverride() const
{
    return m_segmentDistanceLabelDistance.has_value();
}
double Lot::segmentDistanceLabelDistanceOverride() const
{
    return m_segmentDistanceLabelDistance.value_or(0.0);
}
void Lot::setSegmentDistanceLabelDistanceOverride(double value)
{
    storeOverride(m_segmentDistanceLabelDistance, value, 0.0);
}
void Lot::clearSegmentDistanceLabelDistanceOverride()
{
    m_segmentDistanceLabelDistance.reset();
}

bool Lot::hasBearingTextHeightOverride() const
{
    return m_bearingTextHeight.has_value();
}
double Lot::bearingTextHeightOverride() const
{
    return m_bearingTextHeight.value_or(0.0);
}
void Lot::setBearingTextHeightOverride(double value)
{
    storeOverride(m_bearingTextHeight, value, 0.1);
}
void Lot::clearBearingTextHeightOverride()
{
    m_bearingTextHeight.reset();
}

bool Lot::hasBearingLabelDistanceOverride() const
{
    return m_bearingLabelDistance.has_value();
}
double Lot::bearingLabelDistanceOverride() const
{
    return m_bearingLabelDistance.value_or(0.0);
}
void Lot::setBearingLabelDistanceOverride(double value)
{
    storeOverride(m_bearingLabelDistance, value, 0.0);
}
void Lot::clearBearingLabelDistanceOverride()
{
    m_bearingLabelDistance.reset();
}

bool Lot::hasAngleTextHeightOverride() const
{
    return m_angleTextHeight.has_value();
}
double Lot::angleTextHeightOverride() const
{
    return m_angleTextHeight.value_or(0.0);
}
void Lot::setAngleTextHeightOverride(double value)
{
    storeOverride(m_angleTextHeight, value, 0.1);
}
void Lot::clearAngleTextHeightOverride()
{
    m_angleTextHeight.reset();
}

bool Lot::hasAngleArcRadiusOverride() const
{
    return m_angleArcRadius.has_value();
}
double Lot::angleArcRadiusOverride() const
{
    return m_angleArcRadius.value_or(0.0);
}
void Lot::setAngleArcRadiusOverride(double value)
{
    storeOverride(m_angleArcRadius, value, 0.01);
}
void Lot::clearAngleArcRadiusOverride()
{
    m_angleArcRadius.reset();
}

bool Lot::hasAngleArrowSizeOverride() const
{
    return m_angleArrowSize.has_value();
}
double Lot::angleArrowSizeOverride() const
{
    return m_angleArrowSize.value_or(0.0);
}
void Lot::setAngleArrowSizeOverride(double value)
{
    storeOverride(m_angleArrowSize, value, 0.01);
}
void Lot::clearAngleArrowSizeOverride()
{
    m_angleArrowSize.reset();
}

bool Lot::hasAngleLeaderLengthOverride() const
{
    return m_angleLeaderLength.has_value();
}
double Lot::angleLeaderLengthOverride() const
{
    return m_angleLeaderLength.value_or(0.0);
}
void Lot::setAngleLeaderLengthOverride(double value)
{
    storeOverride(m_angleLeaderLength, value, 0.01);
}
void Lot::clearAngleLeaderLengthOverride()
{
    m_angleLeaderLength.reset();
}

bool Lot::hasDirectricesThresholdOverride() const
{
    return m_directricesThreshold.has_value();
}
double Lot::directricesThresholdOverride() const
{
    return m_directricesThreshold.value_or(0.0);
}
void Lot::setDirectricesThresholdOverride(double value)
{
    storeOverride(m_directricesThreshold, value, 0.1);
}
void Lot::clearDirectricesThresholdOverride()
{
    m_directricesThreshold.reset();
}

bool Lot::hasDirectrixLengthOverride() const
{
    return m_directrixLength.has_value();
}
double Lot::directrixLengthOverride() const
{
    return m_directrixLength.value_or(0.0);
}
void Lot::setDirectrixLengthOverride(double value)
{
    storeOverride(m_directrixLength, value, 0.1);
}
void Lot::clearDirectrixLengthOverride()
{
    m_directrixLength.reset();
}

int affectationRoleFromString(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (ok)
        return (n >= 1 && n <= 3) ? n : 0;
    static const QStringList matriz = {
        QStringLiteral("matriz_afectada"), QStringLiteral("matriz original"),
        QStringLiteral("area matriz afectada"), QStringLiteral("área matriz afectada")};
    static const QStringList afectada = {QStringLiteral("area_afectada"),
                                         QStringLiteral("área afectada"),
                                         QStringLiteral("area afectada")};
    static const QStringList remanente = {QStringLiteral("area_remanente"),
                                          QStringLiteral("área remanente"),
                                          QStringLiteral("area remanente")};
    if (matriz.contains(t))
        return 1;
    if (afectada.contains(t))
        return 2;
    if (remanente.contains(t))
        return 3;
    return 0;
}

QList<Vec3> collectAllLotVertices(const QList<Lot>& lots)
{
    QList<Vec3> out;
    qsizetype count = 0;
    for (const Lot& lot : lots)
        count += lot.vertices.size();
    out.reserve(count);
    for (const Lot& lot : lots)
        for (const Vertex& v : lot.vertices)
            out.append(v.pos);
    return out;
}

QString normalizedManzanaToken(const QString& token)
{
    const QString t = token.trimmed().toUpper();
    return t.isEmpty() ? QStringLiteral("S/M") : t;
}

QJsonArray directrixOverridesToJson(const QHash<QString, DirectrixOverride>& overrides)
{
    // In anchor order, so that equal lots always write equal documents.
    QStringList anchors = overrides.keys();
    std::sort(anchors.begin(), anchors.end());
    QJsonArray array;
    for (const QString& anchor : anchors) {
        const DirectrixOverride& d = overrides[anchor];
        array.append(QJsonObject{{QLatin1String("anchor_vertex_id"), d.anchorVertexId},
                                 {QLatin1String("elbow"), pointArray(d.elbow)},
                                 {QLatin1String("text_anchor"), pointArray(d.textAnchor)},
                                 {QLatin1String("pinned"), d.pinned}});
    }
    return array;
}

QHash<QString, DirectrixOverride> directrixOverridesFromJson(const QJsonValue& value)
{
    QHash<QString, DirectrixOverride> overrides;
    for (const QJsonValue& element : value.toArray()) {
        const QJsonObject o = element.toObject();
        DirectrixOverride d;
        d.anchorVertexId = stringOr(o, QLatin1String("anchor_vertex_id"));
        if (d.anchorVertexId.isEmpty())
            continue;
        d.elbow = pointFromArray(o.value(QLatin1String("elbow")));
        d.textAnchor = pointFromArray(o.value(QLatin1String("text_anchor")));
        d.pinned = boolOr(o, QLatin1String("pinned"), true);
        overrides.insert(d.anchorVertexId, d);
    }
    return overrides;
}

} // namespace Velmo
