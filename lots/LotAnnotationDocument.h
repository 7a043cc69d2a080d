#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>

#include <memory>

namespace Velmo
{

// The committed manual label edits of one lot (Lot::annotationDocument).
//
// The edits travel in the lot record as two objects: "qa_annotations_v1" (the edit state
// together with the snapshot of the vertex ring it was made for) and, when the lot has
// moved angle labels, "qa_annotation_angles_v1" (those placements). A document is made
// only from objects that pass every check of the stored form: exact key sets and value
// types, ids of at most 128 code units without control characters, a snapshot of 3 to
// 100000 vertices with finite numbers and distinct UUID keys whose SHA-256 geometry
// fingerprint equals the state's, a state naming the lot it is read for, one edit vertex
// id per snapshot vertex, and placements that are valid for their label kind, address a
// label of this ring and are not stored twice for the same label and scope.
//
// The document keeps both objects exactly as read, so a lot that is loaded and saved
// again writes its edits back unchanged.
//
// Immutable: lots share it through std::shared_ptr<const LotAnnotationDocument> and a
// change replaces it whole. Pure; safe on any thread.
class LotAnnotationDocument
{
public:
    // Reads a "qa_annotations_v1" object for the lot whose uuid text is `lotUuid`
    // (compared exactly). Null when the object fails any check above; an empty object
    // (no edits) is null too.
    static std::shared_ptr<const LotAnnotationDocument> fromJson(const QJsonObject& annotations,
                                                                 const QString& lotUuid);

    // This document with the angle-label placements of a "qa_annotation_angles_v1" value
    // added, all or nothing: {"schema": 1, "placements": [...]} holding at most 100000
    // angle placements, each valid, addressing a vertex of the state and not stored yet.
    // Null when the value fails; an empty "placements" array gives a document without
    // angle placements.
    std::shared_ptr<const LotAnnotationDocument> withAngles(const QJsonValue& angles) const;

    // The "qa_annotations_v1" object as read.
    QJsonObject toJson() const { return m_annotations; }
    // The "qa_annotation_angles_v1" object as read; empty when there are no angle
    // placements.
    QJsonObject anglesJson() const { return m_angles; }
    // The uuid text of the lot the edits belong to.
    QString lotUuid() const { return m_lot; }

private:
    LotAnnotationDocument() = default;

    QJsonObject m_annotations;
    QJsonObject m_angles;
    QString m_lot;
    QHash<QString, int> m_vertexPositions; // edit vertex id -> position in the ring
    QSet<QString> m_placementKeys;         // label and scope of every stored placement
};

} // namespace Velmo
