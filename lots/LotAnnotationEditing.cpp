#include "lots/LotAnnotationEditing.h"

#include "lots/LotAnnotationDocument.h"
#include "model/Lot.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QUuid>

namespace Velmo::LotAnnotationEditing
{
namespace
{

const QString kAnnotationsKey = QStringLiteral("qa_annotations_v1");
const QString kAnglesKey = QStringLiteral("qa_annotation_angles_v1");

// The edits follow the lot's vertices by these uuids, so each must be usable and unique.
bool recordVerticesCarryQaIds(const QJsonObject& lotJson)
{
    const QJsonArray vertices = lotJson.value(QLatin1String("vertices")).toArray();
    QSet<QUuid> vertexUuids;
    for (const QJsonValue& element : vertices) {
        const QJsonObject vertex = element.toObject();
        const QJsonValue id = vertex.value(QLatin1String("qa_vertex_id"));
        const QUuid uuid = id.isString() ? QUuid::fromString(id.toString()) : QUuid();
        if (uuid.isNull() || vertexUuids.contains(uuid))
            return false;
        vertexUuids.insert(uuid);
        const QJsonValue pos = vertex.value(QLatin1String("pos"));
        if (!pos.isArray() || pos.toArray().size() < 2)
            return false;
    }
    return true;
}

bool lotVerticesCarryQaIds(const Lot& lot)
{
    QSet<QUuid> seen;
    for (const Vertex& v : lot.vertices) {
        if (v.qa_vertex_id.isNull() || seen.contains(v.qa_vertex_id))
            return false;
        seen.insert(v.qa_vertex_id);
    }
    return true;
}

} // namespace

void writeLotJson(QJsonObject& lotJson, const Lot& lot)
{
    const std::shared_ptr<const LotAnnotationDocument> document = lot.annotationDocument;
    if (!document || document->lotUuid() != lot.uuid || !lotVerticesCarryQaIds(lot))
        return;
    const QJsonObject annotations = document->toJson();
    if (annotations.isEmpty())
        return;
    lotJson.insert(kAnnotationsKey, annotations);
    const QJsonObject angles = document->anglesJson();
    if (!angles.isEmpty())
        lotJson.insert(kAnglesKey, angles);
}

bool decodeLotJson(Lot& lot, const QJsonObject& lotJson)
{
    if (!lotJson.contains(kAnnotationsKey))
        return !lotJson.contains(kAnglesKey);

    const QJsonObject annotations = lotJson.value(kAnnotationsKey).toObject();
    if (!annotations.isEmpty()) {
        if (!recordVerticesCarryQaIds(lotJson))
            return false;
        std::shared_ptr<const LotAnnotationDocument> document =
            LotAnnotationDocument::fromJson(annotations, lot.uuid);
        if (!document)
            return false;
        lot.annotationDocument = std::move(document);
    }

    if (!lotJson.contains(kAnglesKey))
        return true;
    // Angle placements are added to the edits just read (or held already).
    if (!lot.annotationDocument)
        return false;
    std::shared_ptr<const LotAnnotationDocument> withAngles =
        lot.annotationDocument->withAngles(lotJson.value(kAnglesKey));
    if (!withAngles)
        return false;
    lot.annotationDocument = std::move(withAngles);
    return true;
}

bool validateLotJson(const QJsonObject& lotJson)
{
    if (!lotJson.contains(kAnnotationsKey))
        return !lotJson.contains(kAnglesKey);

    const QJsonValue annotationsValue = lotJson.value(kAnnotationsKey);
    if (!annotationsValue.isObject())
        return false;
    if (!recordVerticesCarryQaIds(lotJson))
        return false;

    // A state can only name the lot it is stored in; without a usable "uuid" the record
    // has no identity the state could match.
    const QJsonValue uuidValue = lotJson.value(QLatin1String("uuid"));
    if (!uuidValue.isString() || uuidValue.toString().isEmpty())
        return false;

    // An empty object reads as "no edits", but a record that claims edits must hold some.
    const QJsonObject annotations = annotationsValue.toObject();
    if (annotations.isEmpty())
        return false;
    const std::shared_ptr<const LotAnnotationDocument> document =
        LotAnnotationDocument::fromJson(annotations, uuidValue.toString());
    if (!document)
        return false;
    return !lotJson.contains(kAnglesKey) || document->withAngles(lotJson.value(kAnglesKey));
}

} // namespace Velmo::LotAnnotationEditing
