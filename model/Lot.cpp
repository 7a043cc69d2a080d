#include "model/Lot.h"

#include "model/Uuid.h"

namespace Velmo {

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

int affectationRoleFromString(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (ok)
        return (n >= 1 && n <= 3) ? n : 0;
    static const QStringList matriz = {QStringLiteral("matriz_afectada"),
                                       QStringLiteral("matriz original"),
                                       QStringLiteral("area matriz afectada"),
                                       QStringLiteral("área matriz afectada")};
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

} // namespace Velmo
