#include "lots/LotAnnotationEditing.h"

#include <QChar>
#include <QJsonArray>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cmath>
#include <limits>

namespace Velmo::LotAnnotationEditing
{
namespace
{

const QString kAnnotationsKey = QStringLiteral("qa_annotations_v1");
const QString kAnglesKey = QStringLiteral("qa_annotation_angles_v1");

constexpr qsizetype kMaxIdLength = 128;          // UTF-16 code units
constexpr qsizetype kMaxVertexNameLength = 4096; // UTF-16 code units, in the fingerprint
constexpr qsizetype kMaxPlacements = 100000;
constexpr qsizetype kMaxSnapshotElements = 1000000;
constexpr qsizetype kMinFingerprintVertices = 3;
constexpr qsizetype kMaxFingerprintVertices = 100000;
constexpr qsizetype kFingerprintLength = 64; // SHA-256 as lowercase hexadecimal
constexpr int kLastStateKind = 7;            // kinds 0..7 live in the state object
constexpr int kAngleKind = 8;                // angle labels live in the extended array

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

bool isPoint(const QJsonValue& value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    return array.size() == 2 && isFiniteNumber(array.at(0)) && isFiniteNumber(array.at(1));
}

bool isLowerHex(const QString& text, qsizetype length)
{
    if (text.size() != length)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f')))
            return false;
    }
    return true;
}

QUuid parseUuid(const QJsonValue& value)
{
    if (!value.isString())
        return QUuid();
    return QUuid::fromString(value.toString());
}

// The form of one placement object. On success `key` identifies the label and scope it
// applies to, so that a second placement for the same label and scope can be refused.
bool placementWellFormed(const QJsonValue& value, int maximumKind, bool hiddenAllowed, QString* key)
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

    const QJsonValue start = object.value(QLatin1String("start"));
    const QJsonValue end = object.value(QLatin1String("end"));
    const QJsonValue profile = object.value(QLatin1String("profile"));
    const QJsonValue viewport = object.value(QLatin1String("viewport"));
    if (!start.isString() || !end.isString() || !profile.isString() || !viewport.isString())
        return false;

    int kind = -1;
    if (!readInt32(object.value(QLatin1String("kind")), &kind) || kind < 0 || kind > maximumKind)
        return false;

    const QJsonValue mode = object.value(QLatin1String("mode"));
    if (!mode.isDouble() || (mode.toDouble() != 0.0 && mode.toDouble() != 1.0))
        return false;

    if (object.contains(QLatin1String("hidden"))) {
        if (!hiddenAllowed || !object.value(QLatin1String("hidden")).isBool())
            return false;
    }
    if (object.contains(QLatin1String("position")) &&
        !isPoint(object.value(QLatin1String("position"))))
        return false;
    if (object.contains(QLatin1String("rotation")) &&
        !object.value(QLatin1String("rotation")).isDouble())
        return false;
    if (object.contains(QLatin1String("directrix"))) {
        const QJsonValue directrixValue = object.value(QLatin1String("directrix"));
        if (!directrixValue.isObject())
            return false;
        const QJsonObject directrix = directrixValue.toObject();
        if (!hasExactKeys(directrix, directrixKeys) ||
            !directrix.value(QLatin1String("anchor")).isString() ||
            !directrix.value(QLatin1String("pinned")).isBool() ||
            !isPoint(directrix.value(QLatin1String("elbow"))) ||
            !isPoint(directrix.value(QLatin1String("text"))))
            return false;
    }
    if (object.contains(QLatin1String("arc_radius")) &&
        !object.value(QLatin1String("arc_radius")).isDouble())
        return false;
    if (object.contains(QLatin1String("leader")) && !object.value(QLatin1String("leader")).isBool())
        return false;

    // Length-prefixed parts keep the key unambiguous whatever the ids contain.
    const auto part = [](const QString& text) {
        return QString::number(text.size()) + QLatin1Char(':') + text;
    };
    *key = part(profile.toString()) + part(viewport.toString()) + QString::number(kind) +
           QLatin1Char(':') + part(start.toString()) + end.toString();
    return true;
}

// The vertex snapshot the state was made for; returns its length, or -1 when malformed.
qsizetype snapshotVertexCount(const QJsonArray& geometry)
{
    static const QStringList keys = {QStringLiteral("id"), QStringLiteral("key"),
                                     QStringLiteral("x"),  QStringLiteral("y"),
                                     QStringLiteral("z"),  QStringLiteral("bulge")};
    if (geometry.size() > kMaxSnapshotElements)
        return -1;
    QSet<QUuid> seen;
    for (const QJsonValue& element : geometry) {
        if (!element.isObject())
            return -1;
        const QJsonObject vertex = element.toObject();
        if (!hasExactKeys(vertex, keys))
            return -1;
        const QJsonValue id = vertex.value(QLatin1String("id"));
        const QJsonValue key = vertex.value(QLatin1String("key"));
        if (!id.isString() || !key.isString())
            return -1;
        for (const QString& coordinate : {QStringLiteral("x"), QStringLiteral("y"),
                                          QStringLiteral("z"), QStringLiteral("bulge")}) {
            if (!isFiniteNumber(vertex.value(coordinate)))
                return -1;
        }
        const QUuid uuid = parseUuid(key);
        if (uuid.isNull() || seen.contains(uuid))
            return -1;
        seen.insert(uuid);
        // The geometry fingerprint exists only for names of bounded length.
        if (id.toString().size() > kMaxVertexNameLength)
            return -1;
    }
    // Nor for rings too small or too large to carry edits.
    if (geometry.size() < kMinFingerprintVertices || geometry.size() > kMaxFingerprintVertices)
        return -1;
    return geometry.size();
}

bool stateWellFormed(const QJsonObject& state, const QString& lotUuid, qsizetype vertexCount,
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
    const bool hiddenAllowed = schema.toDouble() == 2.0;

    const QJsonValue lot = state.value(QLatin1String("lot"));
    if (!lot.isString() || lot.toString() != lotUuid || !idValid(lotUuid, false))
        return false;

    const QJsonValue geometry = state.value(QLatin1String("geometry"));
    const QJsonValue vertices = state.value(QLatin1String("vertices"));
    const QJsonValue placements = state.value(QLatin1String("placements"));
    if (!geometry.isString() || !vertices.isArray() || !placements.isArray())
        return false;
    if (!isLowerHex(geometry.toString(), kFingerprintLength))
        return false;

    const QJsonArray vertexIds = vertices.toArray();
    const QJsonArray placementList = placements.toArray();
    if (vertexIds.size() != vertexCount || placementList.size() > kMaxPlacements)
        return false;

    QSet<QString> seenIds;
    for (const QJsonValue& element : vertexIds) {
        if (!element.isString())
            return false;
        const QString id = element.toString();
        if (!idValid(id, false) || seenIds.contains(id))
            return false;
        seenIds.insert(id);
    }

    for (const QJsonValue& element : placementList) {
        QString key;
        if (!placementWellFormed(element, kLastStateKind, hiddenAllowed, &key) ||
            placementKeys->contains(key))
            return false;
        placementKeys->insert(key);
    }
    return true;
}

bool anglePlacementsWellFormed(const QJsonValue& value, QSet<QString>* placementKeys)
{
    static const QStringList keys = {QStringLiteral("schema"), QStringLiteral("placements")};
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    if (!hasExactKeys(object, keys))
        return false;
    const QJsonValue schema = object.value(QLatin1String("schema"));
    if (!schema.isDouble() || schema.toDouble() != 1.0)
        return false;
    const QJsonValue placements = object.value(QLatin1String("placements"));
    if (!placements.isArray())
        return false;
    const QJsonArray list = placements.toArray();
    if (list.size() > kMaxPlacements)
        return false;
    for (const QJsonValue& element : list) {
        QString key;
        if (!placementWellFormed(element, kAngleKind, true, &key))
            return false;
        if (element.toObject().value(QLatin1String("kind")).toDouble() != double(kAngleKind))
            return false;
        if (placementKeys->contains(key))
            return false;
        placementKeys->insert(key);
    }
    return true;
}

} // namespace

bool validateLotJson(const QJsonObject& lotJson)
{
    if (!lotJson.contains(kAnnotationsKey))
        return !lotJson.contains(kAnglesKey);

    const QJsonValue annotationsValue = lotJson.value(kAnnotationsKey);
    if (!annotationsValue.isObject())
        return false;

    // The edits follow the lot's vertices by these uuids.
    const QJsonArray vertices = lotJson.value(QLatin1String("vertices")).toArray();
    QSet<QUuid> vertexUuids;
    for (const QJsonValue& element : vertices) {
        const QJsonObject vertex = element.toObject();
        const QUuid uuid = parseUuid(vertex.value(QLatin1String("qa_vertex_id")));
        if (uuid.isNull() || vertexUuids.contains(uuid))
            return false;
        vertexUuids.insert(uuid);
        const QJsonValue pos = vertex.value(QLatin1String("pos"));
        if (!pos.isArray() || pos.toArray().size() < 2)
            return false;
    }

    // A state can only name the lot it is stored in; without a usable "uuid" the record
    // has no identity the state could match.
    const QJsonValue uuidValue = lotJson.value(QLatin1String("uuid"));
    if (!uuidValue.isString() || uuidValue.toString().isEmpty())
        return false;
    const QString lotUuid = uuidValue.toString();

    // An empty object reads as "no edits", but a record that claims edits must hold some.
    const QJsonObject annotations = annotationsValue.toObject();
    static const QStringList wrapperKeys = {QStringLiteral("schema"), QStringLiteral("state"),
                                            QStringLiteral("geometry")};
    if (annotations.isEmpty() || !hasExactKeys(annotations, wrapperKeys))
        return false;
    const QJsonValue schema = annotations.value(QLatin1String("schema"));
    if (!schema.isDouble() || schema.toDouble() != 1.0)
        return false;
    const QJsonValue state = annotations.value(QLatin1String("state"));
    const QJsonValue geometry = annotations.value(QLatin1String("geometry"));
    if (!state.isObject() || !geometry.isArray())
        return false;

    const qsizetype vertexCount = snapshotVertexCount(geometry.toArray());
    if (vertexCount < 0)
        return false;

    QSet<QString> placementKeys;
    if (!stateWellFormed(state.toObject(), lotUuid, vertexCount, &placementKeys))
        return false;

    if (lotJson.contains(kAnglesKey))
        return anglePlacementsWellFormed(lotJson.value(kAnglesKey), &placementKeys);
    return true;
}

} // namespace Velmo::LotAnnotationEditing
