#include "lots/LotAnnotationDocument.h"

#include <QByteArray>
#include <QChar>
#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>
#include <QJsonArray>
#include <QList>
#include <QPointF>
#include <QStringList>
#include <QUuid>

#include <cmath>
#include <limits>

namespace Velmo
{
namespace
{

constexpr qsizetype kMaxIdLength = 128;          // UTF-16 code units
constexpr qsizetype kMaxVertexNameLength = 4096; // UTF-16 code units, in the fingerprint
constexpr qsizetype kMaxPlacements = 100000;
constexpr qsizetype kMaxSnapshotElements = 1000000;
constexpr qsizetype kMinFingerprintVertices = 3;
constexpr qsizetype kMaxFingerprintVertices = 100000;

// Label kinds: 0 vertex label, 1 segment distance, 2..5 central stack blocks, 6 central
// callout, 7 its leader, 8 interior angle. Kinds 0..7 live in the state object, angle
// labels in the separate angle object.
constexpr int kVertexKind = 0;
constexpr int kSegmentKind = 1;
constexpr int kFirstCentralKind = 2;
constexpr int kCalloutLeaderKind = 7;
constexpr int kLastStateKind = 7;
constexpr int kAngleKind = 8;

bool hasExactKeys(const QJsonObject& object, const QStringList& required,
                  const QStringList& optional = {})
{
    for (const QString& key : required) {
        if (!object.contains(key))
            return false;
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!required.contains(it.key()) && !optional.contains(it.key()))
            return false;
    }
    return true;
}

bool hasNoControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() == 0 || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool idValid(const QString& id, bool allowEmpty)
{
    if (id.size() > kMaxIdLength || (!allowEmpty && id.isEmpty()))
        return false;
    return hasNoControlCharacter(id);
}

bool isFiniteNumber(const QJsonValue& value)
{
    return value.isDouble() && std::isfinite(value.toDouble());
}

// A number with an integral value that fits a 32-bit signed integer.
bool readInt32(const QJsonValue& value, int* out)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d || d < double(std::numeric_limits<int>::min()) ||
        d > double(std::numeric_limits<int>::max()))
        return false;
    *out = int(d);
    return true;
}

// [x, y]: exactly two finite numbers.
bool readPoint(const QJsonValue& value, QPointF* out)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    if (array.size() != 2 || !isFiniteNumber(array.at(0)) || !isFiniteNumber(array.at(1)))
        return false;
    *out = QPointF(array.at(0).toDouble(), array.at(1).toDouble());
    return true;
}

// Qt's fuzzy point comparison, coordinate by coordinate: where either value is 0 the two
// are equal within 1e-12, otherwise within a relative 1e-12.
bool fuzzyEqual(double a, double b)
{
    return (a == 0.0 || b == 0.0) ? qFuzzyIsNull(a - b) : qFuzzyCompare(a, b);
}

bool fuzzyEqual(const QPointF& a, const QPointF& b)
{
    return fuzzyEqual(a.x(), b.x()) && fuzzyEqual(a.y(), b.y());
}

QUuid parseUuid(const QJsonValue& value)
{
    if (!value.isString())
        return QUuid();
    return QUuid::fromString(value.toString());
}

// One vertex of the ring the state was made for.
struct SnapshotVertex {
    QString name;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double bulge = 0.0;
};

bool readSnapshot(const QJsonArray& geometry, QList<SnapshotVertex>* out)
{
    static const QStringList keys = {QStringLiteral("id"), QStringLiteral("key"),
                                     QStringLiteral("x"),  QStringLiteral("y"),
                                     QStringLiteral("z"),  QStringLiteral("bulge")};
    if (geometry.size() > kMaxSnapshotElements)
        return false;
    QList<SnapshotVertex> ring;
    ring.reserve(geometry.size());
    QSet<QUuid> seen;
    for (const QJsonValue& element : geometry) {
        if (!element.isObject())
            return false;
        const QJsonObject vertex = element.toObject();
        if (!hasExactKeys(vertex, keys))
            return false;
        const QJsonValue id = vertex.value(QLatin1String("id"));
        const QJsonValue key = vertex.value(QLatin1String("key"));
        if (!id.isString() || !key.isString())
            return false;
        for (const QString& coordinate : {QStringLiteral("x"), QStringLiteral("y"),
                                          QStringLiteral("z"), QStringLiteral("bulge")}) {
            if (!isFiniteNumber(vertex.value(coordinate)))
                return false;
        }
        const QUuid uuid = parseUuid(key);
        if (uuid.isNull() || seen.contains(uuid))
            return false;
        seen.insert(uuid);
        ring.append(SnapshotVertex{id.toString(), vertex.value(QLatin1String("x")).toDouble(),
                                   vertex.value(QLatin1String("y")).toDouble(),
                                   vertex.value(QLatin1String("z")).toDouble(),
                                   vertex.value(QLatin1String("bulge")).toDouble()});
    }
    *out = ring;
    return true;
}

// SHA-256, as 64 lower-case hexadecimal characters, of the ring serialised in order with
// Qt's data stream (version 20, little-endian): per vertex its name as a Qt string (byte
// count, then UTF-16LE) and x, y, z and bulge as 64-bit doubles, -0 written as +0.
// Empty for rings of fewer than 3 or more than 100000 vertices and for over-long names;
// the state binds its edits to exactly this ring.
QByteArray geometryFingerprint(const QList<SnapshotVertex>& ring)
{
    if (ring.size() < kMinFingerprintVertices || ring.size() > kMaxFingerprintVertices)
        return {};
    QByteArray buffer;
    QDataStream stream(&buffer, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_0);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    const auto positiveZero = [](double d) { return d == 0.0 ? 0.0 : d; };
    for (const SnapshotVertex& v : ring) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) ||
            !std::isfinite(v.bulge) || v.name.size() > kMaxVertexNameLength)
            return {};
        stream << v.name << positiveZero(v.x) << positiveZero(v.y) << positiveZero(v.z)
               << positiveZero(v.bulge);
    }
    return QCryptographicHash::hash(buffer, QCryptographicHash::Sha256).toHex();
}

// One manual placement as stored: the label it addresses (kind, start, end), the scope
// (profile, viewport), the mode and the overrides present.
struct Placement {
    int kind = -1;
    QString start;
    QString end;
    QString profile;
    QString viewport;
    bool hasHidden = false;
    bool hasPosition = false;
    bool hasRotation = false;
    bool hasDirectrix = false;
    bool hasArcRadius = false;
    bool hasLeader = false;
    double rotation = 0.0;
    double arcRadius = 0.0;
    QString anchor;
    QPointF elbow;
    QPointF text;
};

// The stored form of one placement: keys, value types and the kind range. Whether the
// placement makes sense is placementValid's question.
bool readPlacement(const QJsonValue& value, int maximumKind, bool hiddenAllowed, Placement* out)
{
    static const QStringList required = {QStringLiteral("kind"),     QStringLiteral("start"),
                                         QStringLiteral("end"),      QStringLiteral("profile"),
                                         QStringLiteral("viewport"), QStringLiteral("mode")};
    static const QStringList optional = {QStringLiteral("position"),   QStringLiteral("rotation"),
                                         QStringLiteral("directrix"),  QStringLiteral("hidden"),
                                         QStringLiteral("arc_radius"), QStringLiteral("leader")};
    static const QStringList directrixKeys = {QStringLiteral("anchor"), QStringLiteral("elbow"),
                                              QStringLiteral("text"), QStringLiteral("pinned")};

    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    if (!hasExactKeys(object, required, optional))
        return false;

    Placement p;
    const QJsonValue start = object.value(QLatin1String("start"));
    const QJsonValue end = object.value(QLatin1String("end"));
    const QJsonValue profile = object.value(QLatin1String("profile"));
    const QJsonValue viewport = object.value(QLatin1String("viewport"));
    if (!start.isString() || !end.isString() || !profile.isString() || !viewport.isString())
        return false;
    p.start = start.toString();
    p.end = end.toString();
    p.profile = profile.toString();
    p.viewport = viewport.toString();

    if (!readInt32(object.value(QLatin1String("kind")), &p.kind) || p.kind < 0 ||
        p.kind > maximumKind)
        return false;

    const QJsonValue mode = object.value(QLatin1String("mode"));
    if (!mode.isDouble() || (mode.toDouble() != 0.0 && mode.toDouble() != 1.0))
        return false;

    if (object.contains(QLatin1String("hidden"))) {
        if (!hiddenAllowed || !object.value(QLatin1String("hidden")).isBool())
            return false;
        p.hasHidden = true;
    }
    if (object.contains(QLatin1String("position"))) {
        QPointF position;
        if (!readPoint(object.value(QLatin1String("position")), &position))
            return false;
        p.hasPosition = true;
    }
    if (object.contains(QLatin1String("rotation"))) {
        const QJsonValue rotation = object.value(QLatin1String("rotation"));
        if (!rotation.isDouble())
            return false;
        p.hasRotation = true;
        p.rotation = rotation.toDouble();
    }
    if (object.contains(QLatin1String("directrix"))) {
        const QJsonValue directrixValue = object.value(QLatin1String("directrix"));
        if (!directrixValue.isObject())
            return false;
        const QJsonObject directrix = directrixValue.toObject();
        if (!hasExactKeys(directrix, directrixKeys) ||
            !directrix.value(QLatin1String("anchor")).isString() ||
            !directrix.value(QLatin1String("pinned")).isBool() ||
            !readPoint(directrix.value(QLatin1String("elbow")), &p.elbow) ||
            !readPoint(directrix.value(QLatin1String("text")), &p.text))
            return false;
        p.hasDirectrix = true;
        p.anchor = directrix.value(QLatin1String("anchor")).toString();
    }
    if (object.contains(QLatin1String("arc_radius"))) {
        const QJsonValue radius = object.value(QLatin1String("arc_radius"));
        if (!radius.isDouble())
            return false;
        p.hasArcRadius = true;
        p.arcRadius = radius.toDouble();
    }
    if (object.contains(QLatin1String("leader"))) {
        if (!object.value(QLatin1String("leader")).isBool())
            return false;
        p.hasLeader = true;
    }
    *out = p;
    return true;
}

// What each kind can carry: vertex labels a position, rotation or hidden flag; segment
// labels a position or a directrix, rotation, hidden flag; central blocks and the callout
// a position and rotation; the callout leader its directrix (required) and rotation;
// angle labels a position, rotation, hidden flag, arc radius and leader switch. A
// placement that overrides nothing is not stored.
bool placementValid(const Placement& p)
{
    if (!idValid(p.profile, true) || !idValid(p.viewport, true) ||
        (p.profile.isEmpty() && !p.viewport.isEmpty()) || !idValid(p.start, false))
        return false;
    if (p.kind == kSegmentKind) {
        // Ordinal UTF-16 comparison: the smaller id comes first.
        if (!idValid(p.end, false) || !(p.start < p.end))
            return false;
    } else if (!p.end.isEmpty()) {
        return false;
    }
    if (p.hasRotation && !std::isfinite(p.rotation))
        return false;
    if (p.hasHidden && p.kind != kVertexKind && p.kind != kSegmentKind && p.kind != kAngleKind)
        return false;
    if (p.hasArcRadius &&
        (p.kind != kAngleKind || !std::isfinite(p.arcRadius) || p.arcRadius <= 0.0))
        return false;
    if (p.hasLeader && p.kind != kAngleKind)
        return false;
    if (p.kind == kCalloutLeaderKind && !p.hasDirectrix)
        return false;
    if (p.hasDirectrix) {
        if ((p.kind != kSegmentKind && p.kind != kCalloutLeaderKind) || p.hasPosition ||
            !idValid(p.anchor, false) || fuzzyEqual(p.elbow, p.text))
            return false;
    }
    return p.hasHidden || p.hasPosition || p.hasRotation || p.hasDirectrix || p.hasArcRadius ||
           p.hasLeader;
}

// Whether the placement addresses a label of the ring whose edit vertex ids are given.
bool targetContained(const Placement& p, const QHash<QString, int>& vertexPositions)
{
    if (p.kind >= kFirstCentralKind && p.kind <= kCalloutLeaderKind)
        return p.start == QStringLiteral("central:%1").arg(p.kind) && p.end.isEmpty();
    const auto start = vertexPositions.constFind(p.start);
    if (start == vertexPositions.cend())
        return false;
    if (p.kind == kVertexKind || p.kind == kAngleKind)
        return p.end.isEmpty();
    if (p.kind != kSegmentKind)
        return false;
    const auto end = vertexPositions.constFind(p.end);
    if (end == vertexPositions.cend() || !(p.start < p.end))
        return false;
    const int n = int(vertexPositions.size());
    const int i = start.value();
    const int j = end.value();
    return j == (i + 1) % n || i == (j + 1) % n;
}

// Label and scope; length prefixes keep the key unambiguous whatever the ids contain.
QString placementKey(const Placement& p)
{
    const auto part = [](const QString& text) {
        return QString::number(text.size()) + QLatin1Char(':') + text;
    };
    return part(p.profile) + part(p.viewport) + QString::number(p.kind) + QLatin1Char(':') +
           part(p.start) + p.end;
}

// Stores a placement as a new one: valid, addressing a label of the ring, and not a
// second placement for a label and scope already stored.
bool storePlacement(const Placement& p, const QHash<QString, int>& vertexPositions,
                    QSet<QString>* keys)
{
    if (!placementValid(p) || !targetContained(p, vertexPositions))
        return false;
    const QString key = placementKey(p);
    if (keys->contains(key))
        return false;
    keys->insert(key);
    return true;
}

bool readState(const QJsonObject& state, const QString& lotUuid,
               const QList<SnapshotVertex>& snapshot, QHash<QString, int>* vertexPositions,
               QSet<QString>* placementKeys)
{
    static const QStringList keys = {QStringLiteral("schema"), QStringLiteral("lot"),
                                     QStringLiteral("geometry"), QStringLiteral("vertices"),
                                     QStringLiteral("placements")};
    if (!hasExactKeys(state, keys))
        return false;

    const QJsonValue schema = state.value(QLatin1String("schema"));
    if (!schema.isDouble() || (schema.toDouble() != 1.0 && schema.toDouble() != 2.0))
        return false;
    // Schema 1 predates hidden labels.
    const bool hiddenAllowed = schema.toDouble() == 2.0;

    const QJsonValue lot = state.value(QLatin1String("lot"));
    if (!lot.isString() || lot.toString() != lotUuid || !idValid(lotUuid, false))
        return false;

    const QJsonValue geometry = state.value(QLatin1String("geometry"));
    const QJsonValue vertices = state.value(QLatin1String("vertices"));
    const QJsonValue placements = state.value(QLatin1String("placements"));
    if (!geometry.isString() || !vertices.isArray() || !placements.isArray())
        return false;
    const QByteArray fingerprint = geometryFingerprint(snapshot);
    if (fingerprint.isEmpty() || geometry.toString().toLatin1() != fingerprint)
        return false;

    const QJsonArray vertexIds = vertices.toArray();
    const QJsonArray placementList = placements.toArray();
    if (vertexIds.size() != snapshot.size() || placementList.size() > kMaxPlacements)
        return false;

    QHash<QString, int> positions;
    for (const QJsonValue& element : vertexIds) {
        if (!element.isString())
            return false;
        const QString id = element.toString();
        if (!idValid(id, false) || positions.contains(id))
            return false;
        positions.insert(id, int(positions.size()));
    }

    QSet<QString> stored;
    for (const QJsonValue& element : placementList) {
        Placement p;
        if (!readPlacement(element, kLastStateKind, hiddenAllowed, &p) ||
            !storePlacement(p, positions, &stored))
            return false;
    }
    *vertexPositions = positions;
    *placementKeys = stored;
    return true;
}

} // namespace

std::shared_ptr<const LotAnnotationDocument>
LotAnnotationDocument::fromJson(const QJsonObject& annotations, const QString& lotUuid)
{
    static const QStringList wrapperKeys = {QStringLiteral("schema"), QStringLiteral("state"),
                                            QStringLiteral("geometry")};
    if (annotations.isEmpty() || !hasExactKeys(annotations, wrapperKeys))
        return nullptr;
    const QJsonValue schema = annotations.value(QLatin1String("schema"));
    if (!schema.isDouble() || schema.toDouble() != 1.0)
        return nullptr;
    const QJsonValue state = annotations.value(QLatin1String("state"));
    const QJsonValue geometry = annotations.value(QLatin1String("geometry"));
    if (!state.isObject() || !geometry.isArray())
        return nullptr;

    QList<SnapshotVertex> snapshot;
    if (!readSnapshot(geometry.toArray(), &snapshot))
        return nullptr;

    std::shared_ptr<LotAnnotationDocument> document(new LotAnnotationDocument());
    if (!readState(state.toObject(), lotUuid, snapshot, &document->m_vertexPositions,
                   &document->m_placementKeys))
        return nullptr;
    document->m_annotations = annotations;
    document->m_lot = lotUuid;
    return document;
}

std::shared_ptr<const LotAnnotationDocument>
LotAnnotationDocument::withAngles(const QJsonValue& angles) const
{
    static const QStringList keys = {QStringLiteral("schema"), QStringLiteral("placements")};
    if (!angles.isObject())
        return nullptr;
    const QJsonObject object = angles.toObject();
    if (!hasExactKeys(object, keys))
        return nullptr;
    const QJsonValue schema = object.value(QLatin1String("schema"));
    if (!schema.isDouble() || schema.toDouble() != 1.0)
        return nullptr;
    const QJsonValue placements = object.value(QLatin1String("placements"));
    if (!placements.isArray())
        return nullptr;
    const QJsonArray list = placements.toArray();
    if (list.size() > kMaxPlacements)
        return nullptr;

    QSet<QString> stored = m_placementKeys;
    for (const QJsonValue& element : list) {
        Placement p;
        if (!readPlacement(element, kAngleKind, true, &p) || p.kind != kAngleKind ||
            !storePlacement(p, m_vertexPositions, &stored))
            return nullptr;
    }

    std::shared_ptr<LotAnnotationDocument> document(new LotAnnotationDocument(*this));
    document->m_placementKeys = stored;
    if (m_angles.isEmpty()) {
        if (!list.isEmpty())
            document->m_angles = object;
    } else if (!list.isEmpty()) {
        QJsonArray merged = m_angles.value(QLatin1String("placements")).toArray();
        for (const QJsonValue& element : list)
            merged.append(element);
        document->m_angles.insert(QLatin1String("placements"), merged);
    }
    return document;
}

} // namespace Velmo
