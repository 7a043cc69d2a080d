#include "lots/LotAnnotationEditing.h"

#include "dxf_export/entities/DxfMultileaderGeometry.h"
#include "model/JsonValues.h"

#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QtDebug>

#include <cmath>
#include <list>

namespace Velmo::LotAnnotationEditing
{
namespace
{

const QString kAnnotationsKey = QStringLiteral("qa_annotations_v1");
const QString kAnglesKey = QStringLiteral("qa_annotation_angles_v1");
constexpr qsizetype kMaxPreparedLots = 128;
constexpr double kTransformTolerance = 1e-6; // m, caller's rounding of t(old vertices)

// Whether the record holds the optional key with something in it. An empty object under
// either key carries nothing and reads as if the key were absent: refusing it would make
// the whole document unopenable over a key that holds no edits.
bool holds(const QJsonObject& lotJson, const QString& key)
{
    const auto it = lotJson.constFind(key);
    if (it == lotJson.constEnd())
        return false;
    const QJsonValue value = it.value();
    return !(value.isObject() && value.toObject().isEmpty());
}

// Identity, not content: a list that still shares the document's storage cannot have
// changed, because any edit of the lot's ring detaches it first.
bool sameStorage(const QList<Vertex>& a, const QList<Vertex>& b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

bool distinctUuids(const QList<Vertex>& ring)
{
    QSet<QUuid> seen;
    for (const Vertex& v : ring) {
        if (v.qa_vertex_id.isNull() || seen.contains(v.qa_vertex_id))
            return false;
        seen.insert(v.qa_vertex_id);
    }
    return true;
}

struct Prepared {
    QList<Vertex> vertices;
    std::shared_ptr<const LotAnnotationDocument> source;
    std::shared_ptr<const LotAnnotationDocument> result;
};

// Per-thread state: derived documents, the preview of a drag and the export guard depth.
struct ThreadState {
    std::list<std::pair<QString, Prepared>> prepared; // most recently used first
    QHash<QString, std::list<std::pair<QString, Prepared>>::iterator> preparedIndex;
    int committedOnlyDepth = 0;
    QPointer<QObject> previewOwner;
    std::weak_ptr<const LotAnnotationDocument> previewBase;
    std::optional<LotAnnotationEditState> preview;
};

ThreadState& threadState()
{
    thread_local ThreadState state;
    return state;
}

const Prepared* findPrepared(ThreadState& ts, const QString& uuid)
{
    const auto it = ts.preparedIndex.constFind(uuid);
    if (it == ts.preparedIndex.cend())
        return nullptr;
    ts.prepared.splice(ts.prepared.begin(), ts.prepared, it.value());
    return &ts.prepared.front().second;
}

void storePrepared(ThreadState& ts, const QString& uuid, Prepared entry)
{
    const auto it = ts.preparedIndex.constFind(uuid);
    if (it != ts.preparedIndex.cend()) {
        ts.prepared.erase(it.value());
        ts.preparedIndex.remove(uuid);
    }
    ts.prepared.emplace_front(uuid, std::move(entry));
    ts.preparedIndex.insert(uuid, ts.prepared.begin());
    while (qsizetype(ts.prepared.size()) > kMaxPreparedLots) {
        ts.preparedIndex.remove(ts.prepared.back().first);
        ts.prepared.pop_back();
    }
}

// The state of `document` carried onto the lot's present vertices.
std::optional<LotAnnotationEditState> derive(const Lot& lot, const LotAnnotationDocument* document)
{
    if (!document) {
        std::optional<LotAnnotationEditState> created =
            LotAnnotationEditState::create(lot.uuid, lot.vertices);
        // Edit ids taken from the vertex uuids stay the same on every thread and in every
        // later derivation, as long as no document is committed.
        if (created && distinctUuids(lot.vertices)) {
            QStringList ids;
            for (const Vertex& v : lot.vertices)
                ids.append(v.qa_vertex_id.toString(QUuid::WithoutBraces));
            created->vertices = ids;
            created->vertexLookup.clear();
            for (qsizetype i = 0; i < ids.size(); ++i)
                created->vertexLookup.insert(ids.at(i), int(i));
        }
        return created;
    }

    LotAnnotationEditState state = document->state;
    const QList<Vertex>& old = document->vertices;
    QList<int> mapping;
    QStringList ids;
    QHash<QUuid, int> oldPositions;
    for (qsizetype i = 0; i < old.size(); ++i) {
        const QUuid& uuid = old.at(i).qa_vertex_id;
        if (uuid.isNull() || oldPositions.contains(uuid))
            return std::nullopt;
        oldPositions.insert(uuid, int(i));
    }
    QSet<QUuid> seen;
    for (const Vertex& v : lot.vertices) {
        if (v.qa_vertex_id.isNull() || seen.contains(v.qa_vertex_id))
            return std::nullopt;
        seen.insert(v.qa_vertex_id);
        mapping.append(oldPositions.value(v.qa_vertex_id, -1));
        ids.append(v.qa_vertex_id.toString(QUuid::WithoutBraces));
    }
    if (!state.remap(old, lot.vertices, mapping, ids))
        return std::nullopt;
    return state;
}

// The preview when it applies to this document on this thread, else the document's state.
const LotAnnotationEditState& effectiveState(const std::shared_ptr<const LotAnnotationDocument>& d)
{
    ThreadState& ts = threadState();
    if (ts.committedOnlyDepth != 0 || !ts.preview || ts.previewOwner.isNull())
        return d->state;
    const std::shared_ptr<const LotAnnotationDocument> base = ts.previewBase.lock();
    if (!base || base != d)
        return d->state;
    return *ts.preview;
}

// The document an encoder writes: current(lot), or the committed one when it cannot be
// carried onto the present ring.
std::shared_ptr<const LotAnnotationDocument> documentToWrite(const Lot& lot)
{
    if (!lot.annotationDocument)
        return nullptr;
    std::shared_ptr<const LotAnnotationDocument> document = current(lot);
    if (!document)
        document = lot.annotationDocument;
    // The integrity check reads the edits back against this lot's uuid and its vertices'
    // uuids; edits that cannot pass it (a copy under a new uuid, a vertex duplicated with
    // its uuid) are left out so that the rest of the document still saves.
    if (document->state.lot != lot.uuid || !distinctUuids(lot.vertices))
        return nullptr;
    return document;
}

bool exportLotChecked(const QJsonObject& lotJson, Lot* lot)
{
    *lot = Lot();
    if (!holds(lotJson, kAnnotationsKey))
        return !holds(lotJson, kAnglesKey);
    const QJsonValue uuid = lotJson.value(QLatin1String("uuid"));
    if (uuid.isString() && !uuid.toString().isEmpty())
        lot->uuid = uuid.toString();
    QList<Vertex> ring;
    for (const QJsonValue& element : lotJson.value(QLatin1String("vertices")).toArray()) {
        const QJsonObject o = element.toObject();
        const QJsonValue pos = o.value(QLatin1String("pos"));
        const QJsonArray xyz = pos.toArray();
        if (!pos.isArray() || xyz.size() < 2) {
            *lot = Lot();
            return false;
        }
        Vertex v;
        v.pos = Vec3{xyz.at(0).toDouble(), xyz.at(1).toDouble(),
                     xyz.size() > 2 ? xyz.at(2).toDouble() : 0.0};
        v.id = jsonValueToString(o.value(QLatin1String("id")));
        const QJsonValue bulge = o.value(QLatin1String("bulge"));
        v.bulge = bulge.isDouble() ? bulge.toDouble() : 0.0;
        const QJsonValue qa = o.value(QLatin1String("qa_vertex_id"));
        v.qa_vertex_id = qa.isString() ? QUuid::fromString(qa.toString()) : QUuid();
        ring.append(v);
    }
    lot->vertices = ring;
    lot->metricsDirty = true;
    return decodeLotJson(*lot, lotJson) && lot->annotationDocument != nullptr;
}

} // namespace

// ---- current document, commit, transform, preview

std::shared_ptr<const LotAnnotationDocument> current(const Lot& lot)
{
    // The document the lot holds: its committed one, else the one derived for it earlier.
    const std::shared_ptr<const LotAnnotationDocument>& committed = lot.annotationDocument;
    if (committed && sameStorage(committed->vertices, lot.vertices) &&
        committed->state.lot == lot.uuid)
        return committed;
    std::shared_ptr<const LotAnnotationDocument> held =
        committed ? committed : lot.derivedAnnotationDocument.load();
    if (!committed && held && sameStorage(held->vertices, lot.vertices) &&
        held->state.lot == lot.uuid)
        return held;

    ThreadState& ts = threadState();
    if (const Prepared* entry = findPrepared(ts, lot.uuid)) {
        if (sameStorage(entry->vertices, lot.vertices) && entry->source == held)
            return entry->result;
    }

    // Without committed edits there is nothing to carry but the edit ids, which are the
    // vertices' uuid texts: a fresh empty state gives what a remap of the previous
    // derivation would, and also suits a lot copied under a new uuid.
    const std::optional<LotAnnotationEditState> derived = derive(lot, committed.get());
    std::shared_ptr<const LotAnnotationDocument> result;
    if (derived) {
        if (held && derived->revision == held->state.revision)
            result = held;
        else
            result = std::make_shared<const LotAnnotationDocument>(*derived, lot.vertices);
    }
    std::shared_ptr<const LotAnnotationDocument> source = committed;
    if (!committed) {
        // Another thread may have filled the slot since it was read; its document was
        // derived from the same vertices and is taken instead, so that every thread hands
        // out the same object.
        std::shared_ptr<const LotAnnotationDocument> expected = held;
        if (!lot.derivedAnnotationDocument.publish(expected, result) && expected &&
            sameStorage(expected->vertices, lot.vertices) && expected->state.lot == lot.uuid)
            result = expected;
        source = lot.derivedAnnotationDocument.load();
    }
    storePrepared(ts, lot.uuid, Prepared{lot.vertices, source, result});
    return result;
}

void apply(Lot& lot, const LotAnnotationEditState& state)
{
    lot.metricsDirty = true;
    if (state.matches(lot.uuid, lot.vertices))
        lot.annotationDocument = std::make_shared<const LotAnnotationDocument>(state, lot.vertices);
}

bool transform(Lot& lot, const QList<Vertex>& newVertices, const QTransform& t)
{
    const double det = t.determinant();
    if (t.type() == QTransform::TxProject || !(std::abs(det) > 1e-12))
        return false;
    for (const double m : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()}) {
        if (!std::isfinite(m))
            return false;
    }
    if (!lot.annotationDocument) {
        lot.vertices = newVertices;
        lot.metricsDirty = true;
        return true;
    }
    const std::shared_ptr<const LotAnnotationDocument> document = current(lot);
    if (!document)
        return false;
    LotAnnotationEditState state = document->state;
    lot.metricsDirty = true;
    if (newVertices.size() != lot.vertices.size())
        return false;

    // The exact images of the old vertices; the caller's list may differ by rounding.
    QList<Vertex> mapped = lot.vertices;
    QList<int> identity;
    for (qsizetype i = 0; i < mapped.size(); ++i) {
        Vertex& m = mapped[i];
        const QPointF p = t.map(QPointF(m.pos.x, m.pos.y));
        m.pos.x = p.x();
        m.pos.y = p.y();
        if (det < 0)
            m.bulge = -m.bulge;
        const Vertex& n = newVertices.at(i);
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) ||
            std::hypot(n.pos.x - p.x(), n.pos.y - p.y()) > kTransformTolerance ||
            n.qa_vertex_id != m.qa_vertex_id || n.id != m.id || n.pos.z != m.pos.z ||
            n.bulge != m.bulge)
            return false;
        identity.append(int(i));
    }
    if (!state.transform(lot.vertices, mapped, t) ||
        !state.remap(mapped, newVertices, identity, QStringList()))
        return false;
    lot.vertices = newVertices;
    lot.metricsDirty = true;
    apply(lot, state);
    return true;
}

void setPreview(QObject* owner, const Lot& lot, std::optional<LotAnnotationEditState> state)
{
    if (!owner || !state) {
        clearPreview(owner);
        return;
    }
    ThreadState& ts = threadState();
    ts.previewOwner = owner;
    ts.previewBase = current(lot);
    ts.preview = std::move(state);
}

void clearPreview(const QObject* owner)
{
    ThreadState& ts = threadState();
    if (!ts.previewOwner.isNull() && ts.previewOwner.data() != owner)
        return;
    ts.previewOwner.clear();
    ts.previewBase.reset();
    ts.preview.reset();
}

CommittedOnly::CommittedOnly()
{
    ++threadState().committedOnlyDepth;
}

CommittedOnly::~CommittedOnly()
{
    --threadState().committedOnlyDepth;
}

// ---- label queries

std::optional<AnnotationManualPlacement> placement(const Lot& lot, AnnotationEditKind kind,
                                                   int index, const AnnotationEditScope& scope)
{
    const std::shared_ptr<const LotAnnotationDocument> document = current(lot);
    if (!document)
        return std::nullopt;
    const LotAnnotationEditState& effective = effectiveState(document);
    if (effective.placements.isEmpty())
        return std::nullopt;
    const std::optional<AnnotationEditTarget> target = document->state.target(kind, index);
    if (!target)
        return std::nullopt;
    return effective.effectivePlacement(*target, scope);
}

QPointF adjustedPosition(const Lot& lot, AnnotationEditKind kind, int index,
                         const AnnotationEditScope& scope, const QPointF& automaticPosition)
{
    const std::optional<AnnotationManualPlacement> p = placement(lot, kind, index, scope);
    if (!p)
        return automaticPosition;
    if (p->directrix && p->directrix->pinned)
        return p->directrix->text;
    if (p->position) {
        const QPointF candidate = p->mode == AnnotationPlacementMode::Absolute
                                      ? *p->position
                                      : automaticPosition + *p->position;
        if (std::isfinite(candidate.x()) && std::isfinite(candidate.y()))
            return candidate;
    }
    return automaticPosition;
}

std::optional<double> adjustedAngle(const Lot& lot, AnnotationEditKind kind, int index,
                                    const AnnotationEditScope& scope)
{
    const std::optional<AnnotationManualPlacement> p = placement(lot, kind, index, scope);
    return p ? p->rotation : std::nullopt;
}

std::optional<double> adjustedArcRadius(const Lot& lot, int index, const AnnotationEditScope& scope)
{
    const std::optional<AnnotationManualPlacement> p =
        placement(lot, AnnotationEditKind::VertexAngle, index, scope);
    return p ? p->arcRadius : std::nullopt;
}

std::optional<bool> adjustedLeader(const Lot& lot, int index, const AnnotationEditScope& scope)
{
    const std::optional<AnnotationManualPlacement> p =
        placement(lot, AnnotationEditKind::VertexAngle, index, scope);
    return p ? p->leader : std::nullopt;
}

bool isHidden(const Lot& lot, AnnotationEditKind kind, int index, const AnnotationEditScope& scope)
{
    const std::shared_ptr<const LotAnnotationDocument> document = current(lot);
    if (!document)
        return false;
    const LotAnnotationEditState& effective = effectiveState(document);
    if (effective.placements.isEmpty())
        return false;
    const std::optional<AnnotationEditTarget> target = document->state.target(kind, index);
    return target && effective.isHidden(*target, scope);
}

std::optional<std::array<QPointF, 3>> manualLeader(const Lot& lot, const AnnotationEditScope& scope,
                                                   const ManualLeaderRequest& plan,
                                                   double textHeight)
{
    const std::optional<AnnotationManualPlacement> p =
        placement(lot, AnnotationEditKind::SegmentDistance, plan.segmentIndex, scope);
    if (!p)
        return std::nullopt;
    const bool pinned = p->directrix && p->directrix->pinned;
    if ((!p->position && !pinned) || !std::isfinite(textHeight) || !(textHeight > 0.0))
        return std::nullopt;
    const double side = plan.fixedDirection ? 0.0 : (plan.end.x() < plan.elbow.x() ? -1.0 : 1.0);
    const QPointF a = plan.anchor;
    const DxfMultileaderGeometry g =
        buildDxfMultileaderGeometry(a, plan.elbow - a, a, textHeight, plan.landingFactor,
                                    plan.textLength, side, plan.preferredDirection);
    if (!g.valid)
        return std::nullopt;
    QPointF elbow;
    QPointF text;
    if (pinned) {
        elbow = p->directrix->elbow;
        text = p->directrix->text;
    } else {
        elbow = g.bendPoint;
        // The text starts one landing gap (a quarter of the text height) past the dogleg.
        const QPointF automaticText = g.doglegEnd + g.landingDirection * (0.25 * textHeight);
        text = adjustedPosition(lot, AnnotationEditKind::SegmentDistance, plan.segmentIndex, scope,
                                automaticText);
    }
    for (const QPointF& q : {a, elbow, text}) {
        if (!std::isfinite(q.x()) || !std::isfinite(q.y()))
            return std::nullopt;
    }
    return std::array<QPointF, 3>{a, elbow, text};
}

// ---- codec

QJsonObject encode(const Lot& lot)
{
    const std::shared_ptr<const LotAnnotationDocument> document = documentToWrite(lot);
    return document ? document->toJson() : QJsonObject();
}

QJsonObject encodeExtended(const Lot& lot)
{
    const std::shared_ptr<const LotAnnotationDocument> document = documentToWrite(lot);
    return document ? document->anglesJson() : QJsonObject();
}

void writeLotJson(QJsonObject& lotJson, const Lot& lot)
{
    const std::shared_ptr<const LotAnnotationDocument> document = documentToWrite(lot);
    if (!document)
        return;
    const QJsonObject annotations = document->toJson();
    const QJsonObject angles = document->anglesJson();
    // Write back only what reads back: the document's integrity check refuses the whole
    // file over one lot whose edits cannot be read, so edits that would not survive their
    // own reader are left out and the lot keeps its automatic labels.
    std::shared_ptr<const LotAnnotationDocument> readBack =
        lot.uuid.isEmpty() ? nullptr : LotAnnotationDocument::fromJson(annotations, lot.uuid);
    if (readBack && !angles.isEmpty())
        readBack = readBack->withAngles(angles);
    if (!readBack) {
        qWarning().noquote() << QStringLiteral("[Anotaciones] Lote %1: los ajustes de anotación "
                                               "no se pueden guardar; se conserva el cálculo "
                                               "automático")
                                    .arg(lot.uuid);
        return;
    }
    lotJson.insert(kAnnotationsKey, annotations);
    if (!angles.isEmpty())
        lotJson.insert(kAnglesKey, angles);
}

bool decode(Lot& lot, const QJsonObject& object)
{
    if (object.isEmpty())
        return true;
    std::shared_ptr<const LotAnnotationDocument> document =
        LotAnnotationDocument::fromJson(object, lot.uuid);
    if (!document)
        return false;
    // Stored edits bind to the snapshot's vertex keys; a lot read from the same record
    // has that very ring, so bind them to the lot's own vertices, which later ring edits
    // are followed by.
    if (std::shared_ptr<const LotAnnotationDocument> bound = document->boundTo(lot.vertices))
        document = std::move(bound);
    lot.annotationDocument = std::move(document);
    return true;
}

bool decodeExtended(Lot& lot, const QJsonValue& value)
{
    if (!value.isObject() || !lot.annotationDocument)
        return false;
    std::shared_ptr<const LotAnnotationDocument> document =
        lot.annotationDocument->withAngles(value);
    if (!document)
        return false;
    lot.annotationDocument = std::move(document);
    return true;
}

bool decodeLotJson(Lot& lot, const QJsonObject& lotJson)
{
    if (!holds(lotJson, kAnnotationsKey))
        return !holds(lotJson, kAnglesKey);
    if (!decode(lot, lotJson.value(kAnnotationsKey).toObject()))
        return false;
    if (holds(lotJson, kAnglesKey))
        return decodeExtended(lot, lotJson.value(kAnglesKey));
    return true;
}

bool validateLotJson(const QJsonObject& lotJson)
{
    if (!holds(lotJson, kAnnotationsKey))
        return !holds(lotJson, kAnglesKey);
    if (!lotJson.value(kAnnotationsKey).isObject())
        return false;
    QSet<QUuid> seen;
    for (const QJsonValue& element : lotJson.value(QLatin1String("vertices")).toArray()) {
        const QJsonValue qa = element.toObject().value(QLatin1String("qa_vertex_id"));
        const QUuid uuid = qa.isString() ? QUuid::fromString(qa.toString()) : QUuid();
        if (uuid.isNull() || seen.contains(uuid))
            return false;
        seen.insert(uuid);
    }
    Lot lot;
    return exportLotChecked(lotJson, &lot);
}

Lot exportLot(const QJsonObject& lotJson)
{
    Lot lot;
    exportLotChecked(lotJson, &lot);
    return lot;
}

} // namespace Velmo::LotAnnotationEditing
