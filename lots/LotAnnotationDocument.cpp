#include "lots/LotAnnotationDocument.h"

#include "model/JsonValues.h"

#include <QChar>
#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>
#include <QSet>
#include <QUuid>

#include <algorithm>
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
constexpr qsizetype kMaxDirectrixImports = 100000;
constexpr int kLastStateKind = 7;
constexpr int kAngleKind = 8;

int kindNumber(AnnotationEditKind kind)
{
    return int(kind);
}

bool isCentral(int kind)
{
    return kind >= 2 && kind <= 7;
}

QString centralId(int kind)
{
    return QStringLiteral("central:%1").arg(kind);
}

std::shared_ptr<const bool> newRevision()
{
    return std::make_shared<const bool>(false);
}

QString freshId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool finitePoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

bool sameDouble(const std::optional<double>& a, const std::optional<double>& b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

bool samePoint(const QPointF& a, const QPointF& b)
{
    return a.x() == b.x() && a.y() == b.y();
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

double positiveZero(double d)
{
    return d == 0.0 ? 0.0 : d;
}

} // namespace

// ---- ids, keys, rules

bool editIdValid(const QString& id, bool allowEmpty)
{
    if (id.size() > kMaxIdLength || (!allowEmpty && id.isEmpty()))
        return false;
    for (const QChar c : id) {
        if (c.unicode() == 0 || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool editScopeValid(const AnnotationEditScope& scope)
{
    return editIdValid(scope.profile, true) && editIdValid(scope.viewport, true) &&
           !(scope.profile.isEmpty() && !scope.viewport.isEmpty());
}

bool editPlacementValid(const AnnotationManualPlacement& p)
{
    const int kind = kindNumber(p.target.kind);
    if (!editScopeValid(p.scope) || !editIdValid(p.target.start, false))
        return false;
    if (kind == 1) {
        // Ordinal UTF-16 comparison: the smaller id comes first.
        if (!editIdValid(p.target.end, false) || !(p.target.start < p.target.end))
            return false;
    } else if (kind >= 0 && kind <= kAngleKind) {
        if (!p.target.end.isEmpty())
            return false;
    } else {
        return false;
    }
    if (p.mode != AnnotationPlacementMode::Offset && p.mode != AnnotationPlacementMode::Absolute)
        return false;
    if (p.position && !finitePoint(*p.position))
        return false;
    if (p.rotation && !std::isfinite(*p.rotation))
        return false;
    if (p.hidden && kind != 0 && kind != 1 && kind != kAngleKind)
        return false;
    if (p.arcRadius && (kind != kAngleKind || !std::isfinite(*p.arcRadius) || *p.arcRadius <= 0.0))
        return false;
    if (p.leader && kind != kAngleKind)
        return false;
    if (kind == 7 && !p.directrix)
        return false;
    if (p.directrix) {
        const AnnotationDirectrix& d = *p.directrix;
        if ((kind != 1 && kind != 7) || p.position || !editIdValid(d.anchor, false) ||
            !finitePoint(d.elbow) || !finitePoint(d.text) || fuzzyEqual(d.elbow, d.text))
            return false;
    }
    return p.hidden || p.position || p.rotation || p.directrix || p.arcRadius || p.leader;
}

bool editPlacementEqual(const AnnotationManualPlacement& a, const AnnotationManualPlacement& b)
{
    if (!(a.target == b.target) || !(a.scope == b.scope) || a.mode != b.mode)
        return false;
    if (a.position.has_value() != b.position.has_value() ||
        (a.position && !samePoint(*a.position, *b.position)))
        return false;
    if (!sameDouble(a.rotation, b.rotation) || !sameDouble(a.arcRadius, b.arcRadius))
        return false;
    if (a.hidden != b.hidden || a.leader != b.leader)
        return false;
    if (a.directrix.has_value() != b.directrix.has_value())
        return false;
    if (a.directrix) {
        const AnnotationDirectrix& x = *a.directrix;
        const AnnotationDirectrix& y = *b.directrix;
        if (x.anchor != y.anchor || x.pinned != y.pinned || !samePoint(x.elbow, y.elbow) ||
            !samePoint(x.text, y.text))
            return false;
    }
    return true;
}

QString editTargetKey(const AnnotationEditTarget& target)
{
    return QString::number(kindNumber(target.kind)) + QLatin1Char(':') +
           QString::number(target.start.size()) + QLatin1Char(':') + target.start + target.end;
}

QString editPlacementKey(const AnnotationEditTarget& target, const AnnotationEditScope& scope)
{
    return QString::number(scope.profile.size()) + QLatin1Char(':') + scope.profile +
           QString::number(scope.viewport.size()) + QLatin1Char(':') + scope.viewport +
           editTargetKey(target);
}

QByteArray editGeometryFingerprint(const QList<Vertex>& vertices)
{
    if (vertices.size() < kMinFingerprintVertices || vertices.size() > kMaxFingerprintVertices)
        return {};
    QByteArray buffer;
    QDataStream stream(&buffer, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_0); // stream version 20
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    for (const Vertex& v : vertices) {
        if (!std::isfinite(v.pos.x) || !std::isfinite(v.pos.y) || !std::isfinite(v.pos.z) ||
            !std::isfinite(v.bulge) || v.id.size() > kMaxVertexNameLength)
            return {};
        // A name read from a record without "id" is a null string, the same name written
        // and read again an empty one; both hash as the empty name (length 0), or the
        // edits of a lot with unnamed vertices would never read back after a save.
        if (v.id.isEmpty())
            stream << quint32(0);
        else
            stream << v.id;
        stream << positiveZero(v.pos.x) << positiveZero(v.pos.y) << positiveZero(v.pos.z)
               << positiveZero(v.bulge);
    }
    return QCryptographicHash::hash(buffer, QCryptographicHash::Sha256).toHex();
}

// ---- JSON helpers

bool editKeysExactly(const QJsonObject& object, const QStringList& required,
                     const QStringList& optional)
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

QJsonObject editPlacementJson(const AnnotationManualPlacement& p)
{
    QJsonObject o{{QStringLiteral("kind"), kindNumber(p.target.kind)},
                  {QStringLiteral("start"), p.target.start},
                  {QStringLiteral("end"), p.target.end},
                  {QStringLiteral("profile"), p.scope.profile},
                  {QStringLiteral("viewport"), p.scope.viewport},
                  {QStringLiteral("mode"), int(p.mode)}};
    if (p.hidden)
        o.insert(QStringLiteral("hidden"), *p.hidden);
    if (p.position)
        o.insert(QStringLiteral("position"), pointArray(*p.position));
    if (p.rotation)
        o.insert(QStringLiteral("rotation"), *p.rotation);
    if (p.directrix) {
        o.insert(QStringLiteral("directrix"),
                 QJsonObject{{QStringLiteral("anchor"), p.directrix->anchor},
                             {QStringLiteral("elbow"), pointArray(p.directrix->elbow)},
                             {QStringLiteral("text"), pointArray(p.directrix->text)},
                             {QStringLiteral("pinned"), p.directrix->pinned}});
    }
    if (p.arcRadius)
        o.insert(QStringLiteral("arc_radius"), *p.arcRadius);
    if (p.leader)
        o.insert(QStringLiteral("leader"), *p.leader);
    return o;
}

std::optional<AnnotationManualPlacement> editPlacementFromJson(const QJsonValue& value,
                                                               int maximumKind, bool hiddenAllowed)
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
        return std::nullopt;
    const QJsonObject o = value.toObject();
    if (!editKeysExactly(o, required, optional))
        return std::nullopt;
    const QJsonValue start = o.value(QLatin1String("start"));
    const QJsonValue end = o.value(QLatin1String("end"));
    const QJsonValue profile = o.value(QLatin1String("profile"));
    const QJsonValue viewport = o.value(QLatin1String("viewport"));
    if (!start.isString() || !end.isString() || !profile.isString() || !viewport.isString())
        return std::nullopt;

    const QJsonValue kindValue = o.value(QLatin1String("kind"));
    if (!kindValue.isDouble())
        return std::nullopt;
    const double kind = kindValue.toDouble();
    // An integer that fits 32 bits: the value read as an integer equals it read as a double.
    if (!(kind >= 0.0) || kind > double(maximumKind) || std::trunc(kind) != kind)
        return std::nullopt;

    const QJsonValue mode = o.value(QLatin1String("mode"));
    if (!mode.isDouble() || (mode.toDouble() != 0.0 && mode.toDouble() != 1.0))
        return std::nullopt;

    AnnotationManualPlacement p;
    p.target = {AnnotationEditKind(int(kind)), start.toString(), end.toString()};
    p.scope = {profile.toString(), viewport.toString()};
    p.mode = mode.toDouble() == 1.0 ? AnnotationPlacementMode::Absolute
                                    : AnnotationPlacementMode::Offset;

    if (o.contains(QLatin1String("hidden"))) {
        const QJsonValue hidden = o.value(QLatin1String("hidden"));
        if (!hiddenAllowed || !hidden.isBool())
            return std::nullopt;
        p.hidden = hidden.toBool();
    }
    if (o.contains(QLatin1String("position"))) {
        p.position =
            finitePointFromPair(o.value(QLatin1String("position")), PairElements::NumbersOnly);
        if (!p.position)
            return std::nullopt;
    }
    if (o.contains(QLatin1String("rotation"))) {
        const QJsonValue rotation = o.value(QLatin1String("rotation"));
        if (!rotation.isDouble())
            return std::nullopt;
        p.rotation = rotation.toDouble();
    }
    if (o.contains(QLatin1String("directrix"))) {
        const QJsonValue dv = o.value(QLatin1String("directrix"));
        if (!dv.isObject())
            return std::nullopt;
        const QJsonObject d = dv.toObject();
        if (!editKeysExactly(d, directrixKeys) || !d.value(QLatin1String("anchor")).isString() ||
            !d.value(QLatin1String("pinned")).isBool())
            return std::nullopt;
        const std::optional<QPointF> elbow =
            finitePointFromPair(d.value(QLatin1String("elbow")), PairElements::NumbersOnly);
        const std::optional<QPointF> text =
            finitePointFromPair(d.value(QLatin1String("text")), PairElements::NumbersOnly);
        if (!elbow || !text)
            return std::nullopt;
        p.directrix = AnnotationDirectrix{d.value(QLatin1String("anchor")).toString(), *elbow,
                                          *text, d.value(QLatin1String("pinned")).toBool()};
    }
    if (o.contains(QLatin1String("arc_radius"))) {
        const QJsonValue radius = o.value(QLatin1String("arc_radius"));
        if (!radius.isDouble())
            return std::nullopt;
        p.arcRadius = radius.toDouble();
    }
    if (o.contains(QLatin1String("leader"))) {
        const QJsonValue leader = o.value(QLatin1String("leader"));
        if (!leader.isBool())
            return std::nullopt;
        p.leader = leader.toBool();
    }
    return p;
}

// ---- state queries

bool LotAnnotationEditState::matches(const QString& lotUuid, const QList<Vertex>& ring) const
{
    if (geometry.isEmpty() || lotUuid != lot || ring.size() != vertices.size())
        return false;
    return editGeometryFingerprint(ring) == geometry;
}

std::optional<AnnotationEditTarget> LotAnnotationEditState::target(AnnotationEditKind kind,
                                                                   int index) const
{
    const int k = kindNumber(kind);
    const int n = int(vertices.size());
    if (isCentral(k)) {
        if (index != 0)
            return std::nullopt;
        return AnnotationEditTarget{kind, centralId(k), QString()};
    }
    if (k != 0 && k != 1 && k != kAngleKind)
        return std::nullopt;
    if (index < 0 || index >= n)
        return std::nullopt;
    if (k != 1)
        return AnnotationEditTarget{kind, vertices.at(index), QString()};
    const QString& a = vertices.at(index);
    const QString& b = vertices.at((index + 1) % n);
    if (b < a)
        return AnnotationEditTarget{kind, b, a};
    return AnnotationEditTarget{kind, a, b};
}

bool LotAnnotationEditState::contains(const AnnotationEditTarget& t) const
{
    const int k = kindNumber(t.kind);
    if (isCentral(k))
        return t.start == centralId(k) && t.end.isEmpty();
    const auto start = vertexLookup.constFind(t.start);
    if (start == vertexLookup.cend())
        return false;
    if (k == 0 || k == kAngleKind)
        return t.end.isEmpty();
    if (k != 1)
        return false;
    const auto end = vertexLookup.constFind(t.end);
    if (end == vertexLookup.cend() || !(t.start < t.end))
        return false;
    const int n = int(vertices.size());
    const int i = start.value();
    const int j = end.value();
    return j == (i + 1) % n || i == (j + 1) % n;
}

namespace
{

// The scopes tried for a requested one, most specific first.
QList<AnnotationEditScope> candidateScopes(const AnnotationEditScope& scope)
{
    return {scope, AnnotationEditScope{scope.profile, QString()}, AnnotationEditScope{}};
}

} // namespace

std::optional<AnnotationManualPlacement>
LotAnnotationEditState::effectivePlacement(const AnnotationEditTarget& t,
                                           const AnnotationEditScope& scope) const
{
    if (!editScopeValid(scope))
        return std::nullopt;
    for (const AnnotationEditScope& candidate : candidateScopes(scope)) {
        const int at = placementLookup.value(editPlacementKey(t, candidate), -1);
        if (at >= 0 && at < placements.size())
            return placements.at(at);
    }
    return std::nullopt;
}

bool LotAnnotationEditState::isHidden(const AnnotationEditTarget& t,
                                      const AnnotationEditScope& scope) const
{
    if (!editScopeValid(scope))
        return false;
    for (const AnnotationEditScope& candidate : candidateScopes(scope)) {
        const int at = placementLookup.value(editPlacementKey(t, candidate), -1);
        if (at >= 0 && at < placements.size() && placements.at(at).hidden)
            return *placements.at(at).hidden;
    }
    return false;
}

// ---- state operations

std::optional<LotAnnotationEditState> LotAnnotationEditState::create(const QString& lotId,
                                                                     const QList<Vertex>& ring)
{
    const QByteArray fingerprint = editGeometryFingerprint(ring);
    if (!editIdValid(lotId, false) || fingerprint.isEmpty())
        return std::nullopt;
    LotAnnotationEditState s;
    s.revision = newRevision();
    s.lot = lotId;
    s.geometry = fingerprint;
    for (qsizetype i = 0; i < ring.size(); ++i) {
        s.vertices.append(freshId());
        s.vertexLookup.insert(s.vertices.last(), int(i));
    }
    return s;
}

bool LotAnnotationEditState::remap(const QList<Vertex>& oldRing, const QList<Vertex>& newRing,
                                   const QList<int>& mapping, const QStringList& ids)
{
    const QByteArray fingerprint = editGeometryFingerprint(newRing);
    if (!matches(lot, oldRing) || fingerprint.isEmpty() || mapping.size() != newRing.size() ||
        (!ids.isEmpty() && ids.size() != mapping.size()))
        return false;

    QStringList chosen;
    QHash<QString, int> lookup;
    QSet<int> usedOld;
    for (qsizetype i = 0; i < mapping.size(); ++i) {
        const int from = mapping.at(i);
        QString id;
        if (from < -1 || from >= vertices.size())
            return false;
        if (from == -1) {
            id = ids.isEmpty() ? freshId() : ids.at(i);
        } else {
            if (usedOld.contains(from))
                return false;
            usedOld.insert(from);
            id = vertices.at(from);
        }
        if (!editIdValid(id, false) || lookup.contains(id))
            return false;
        lookup.insert(id, int(i));
        chosen.append(id);
    }
    if (fingerprint == geometry && chosen == vertices)
        return true;

    LotAnnotationEditState copy = *this;
    copy.revision = newRevision();
    copy.vertices = chosen;
    copy.vertexLookup = lookup;
    copy.geometry = fingerprint;
    QList<AnnotationManualPlacement> kept;
    for (const AnnotationManualPlacement& p : std::as_const(placements)) {
        if (copy.contains(p.target))
            kept.append(p);
    }
    copy.placements = kept;
    copy.reindexPlacements();
    *this = copy;
    return true;
}

bool LotAnnotationEditState::transform(const QList<Vertex>& oldRing, const QList<Vertex>& newRing,
                                       const QTransform& t)
{
    if (geometry.isEmpty() || !matches(lot, oldRing) || vertices.size() != oldRing.size() ||
        newRing.size() != oldRing.size())
        return false;
    const double det = t.determinant();
    if (t.type() == QTransform::TxProject || !(std::abs(det) > 1e-12))
        return false;
    for (const double m : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()}) {
        if (!std::isfinite(m))
            return false;
    }
    const QByteArray fingerprint = editGeometryFingerprint(newRing);
    if (fingerprint.isEmpty())
        return false;

    const double s = t.m11() * t.m11() + t.m12() * t.m12();
    const double u = t.m21() * t.m21() + t.m22() * t.m22();
    const double tol = 1e-12 * std::max(s, u);
    const bool similarity =
        std::abs(s - u) <= tol && std::abs(t.m11() * t.m21() + t.m12() * t.m22()) <= tol;
    for (qsizetype i = 0; i < oldRing.size(); ++i) {
        const Vertex& a = oldRing.at(i);
        const Vertex& b = newRing.at(i);
        if (!fuzzyEqual(t.map(QPointF(a.pos.x, a.pos.y)), QPointF(b.pos.x, b.pos.y)) ||
            a.id != b.id || a.pos.z != b.pos.z || b.bulge != (det < 0 ? -a.bulge : a.bulge))
            return false;
        if (a.bulge != 0.0 && !similarity)
            return false;
    }

    const QTransform linear(t.m11(), t.m12(), t.m21(), t.m22(), 0.0, 0.0);
    LotAnnotationEditState copy = *this;
    bool changed = fingerprint != geometry;
    for (AnnotationManualPlacement& p : copy.placements) {
        const AnnotationManualPlacement before = p;
        if (p.position) {
            p.position = p.mode == AnnotationPlacementMode::Absolute ? t.map(*p.position)
                                                                     : linear.map(*p.position);
        }
        // A translation keeps angles exactly; the cos/atan2 round trip would not.
        if (p.rotation && !linear.isIdentity()) {
            const double r = std::remainder(*p.rotation, 360.0) * M_PI / 180.0;
            const QPointF v = linear.map(QPointF(std::cos(r), std::sin(r)));
            if (!finitePoint(v) || (v.x() == 0.0 && v.y() == 0.0))
                return false;
            p.rotation = std::atan2(v.y(), v.x()) * 180.0 / M_PI;
        }
        if (p.directrix) {
            p.directrix->elbow = t.map(p.directrix->elbow);
            p.directrix->text = t.map(p.directrix->text);
        }
        if (p.arcRadius)
            p.arcRadius = *p.arcRadius * std::sqrt(std::abs(det));
        if (!editPlacementValid(p))
            return false;
        changed = changed || !editPlacementEqual(p, before);
    }
    if (!changed)
        return true;
    copy.geometry = fingerprint;
    copy.revision = newRevision();
    *this = copy;
    return true;
}

bool LotAnnotationEditState::setPlacement(const AnnotationManualPlacement& placement)
{
    if (!editPlacementValid(placement) || !contains(placement.target))
        return false;
    const QString key = editPlacementKey(placement.target, placement.scope);
    const int at = placementLookup.value(key, -1);
    if (at < 0) {
        if (placements.size() >= kMaxPlacements)
            return false;
        revision = newRevision();
        placementLookup.insert(key, int(placements.size()));
        placements.append(placement);
        return true;
    }
    if (editPlacementEqual(placements.at(at), placement))
        return true;
    revision = newRevision();
    placements[at] = placement;
    return true;
}

bool LotAnnotationEditState::setHidden(const AnnotationEditTarget& t,
                                       const AnnotationEditScope& scope, bool hidden)
{
    const int k = kindNumber(t.kind);
    if (k != 0 && k != 1 && k != kAngleKind)
        return false;
    AnnotationManualPlacement p =
        effectivePlacement(t, scope).value_or(AnnotationManualPlacement{});
    p.target = t;
    p.scope = scope;
    p.hidden = hidden;
    return setPlacement(p);
}

bool LotAnnotationEditState::reset(const AnnotationEditTarget& t, const AnnotationEditScope& scope)
{
    const qsizetype removed = placements.removeIf(
        [&](const AnnotationManualPlacement& p) { return p.target == t && p.scope == scope; });
    if (removed == 0)
        return false;
    revision = newRevision();
    reindexPlacements();
    return true;
}

void LotAnnotationEditState::resetScope(const AnnotationEditScope& scope)
{
    const qsizetype removed =
        placements.removeIf([&](const AnnotationManualPlacement& p) { return p.scope == scope; });
    if (removed == 0)
        return;
    revision = newRevision();
    reindexPlacements();
}

bool LotAnnotationEditState::importDirectrices(const QList<Vertex>& ring,
                                               const QHash<QString, DirectrixOverride>& overrides,
                                               const AnnotationEditScope& scope)
{
    if (!matches(lot, ring) || !editScopeValid(scope) || overrides.size() > kMaxDirectrixImports)
        return false;
    QHash<QString, int> byName;
    QSet<QString> repeated;
    for (qsizetype i = 0; i < ring.size(); ++i) {
        if (byName.contains(ring.at(i).id))
            repeated.insert(ring.at(i).id);
        byName.insert(ring.at(i).id, int(i));
    }
    LotAnnotationEditState copy = *this;
    QStringList keys = overrides.keys();
    std::sort(keys.begin(), keys.end());
    for (const QString& key : std::as_const(keys)) {
        const DirectrixOverride& o = overrides.value(key);
        if (o.anchorVertexId != key || repeated.contains(key) || !byName.contains(key))
            return false;
        const std::optional<AnnotationEditTarget> side =
            copy.target(AnnotationEditKind::SegmentDistance, byName.value(key));
        if (!side)
            return false;
        AnnotationManualPlacement p;
        p.target = *side;
        p.scope = scope;
        p.mode = AnnotationPlacementMode::Absolute;
        p.directrix = AnnotationDirectrix{o.anchorVertexId, o.elbow, o.textAnchor, o.pinned};
        if (!copy.setPlacement(p))
            return false;
    }
    *this = copy;
    return true;
}

void LotAnnotationEditState::reindexPlacements()
{
    placementLookup.clear();
    for (qsizetype i = 0; i < placements.size(); ++i)
        placementLookup.insert(editPlacementKey(placements.at(i).target, placements.at(i).scope),
                               int(i));
}

// ---- state JSON

QJsonObject LotAnnotationEditState::toJson() const
{
    QJsonArray list;
    bool anyHidden = false;
    for (const AnnotationManualPlacement& p : placements) {
        if (kindNumber(p.target.kind) == kAngleKind)
            continue;
        anyHidden = anyHidden || p.hidden.has_value();
        list.append(editPlacementJson(p));
    }
    return QJsonObject{{QStringLiteral("schema"), anyHidden ? 2 : 1},
                       {QStringLiteral("lot"), lot},
                       {QStringLiteral("geometry"), QString::fromLatin1(geometry)},
                       {QStringLiteral("vertices"), QJsonArray::fromStringList(vertices)},
                       {QStringLiteral("placements"), list}};
}

QJsonArray LotAnnotationEditState::extendedPlacementsJson() const
{
    QJsonArray list;
    for (const AnnotationManualPlacement& p : placements) {
        if (kindNumber(p.target.kind) == kAngleKind)
            list.append(editPlacementJson(p));
    }
    return list;
}

std::optional<LotAnnotationEditState> LotAnnotationEditState::fromJson(const QJsonObject& json,
                                                                       const QString& lotUuid,
                                                                       const QList<Vertex>& ring)
{
    static const QStringList keys = {QStringLiteral("schema"), QStringLiteral("lot"),
                                     QStringLiteral("geometry"), QStringLiteral("vertices"),
                                     QStringLiteral("placements")};
    if (!editKeysExactly(json, keys))
        return std::nullopt;
    const QJsonValue schema = json.value(QLatin1String("schema"));
    if (!schema.isDouble() || (schema.toDouble() != 1.0 && schema.toDouble() != 2.0))
        return std::nullopt;
    // Schema 1 predates hidden labels.
    const bool hiddenAllowed = schema.toDouble() == 2.0;
    const QJsonValue lotValue = json.value(QLatin1String("lot"));
    if (!lotValue.isString() || lotValue.toString() != lotUuid || !editIdValid(lotUuid, false))
        return std::nullopt;
    const QJsonValue geometryValue = json.value(QLatin1String("geometry"));
    const QJsonValue vertexValue = json.value(QLatin1String("vertices"));
    const QJsonValue placementValue = json.value(QLatin1String("placements"));
    if (!geometryValue.isString() || !vertexValue.isArray() || !placementValue.isArray())
        return std::nullopt;
    const QByteArray fingerprint = editGeometryFingerprint(ring);
    if (fingerprint.isEmpty() || geometryValue.toString().toLatin1() != fingerprint)
        return std::nullopt;
    const QJsonArray ids = vertexValue.toArray();
    const QJsonArray list = placementValue.toArray();
    if (ids.size() != ring.size() || list.size() > kMaxPlacements)
        return std::nullopt;

    LotAnnotationEditState s;
    s.revision = newRevision();
    s.lot = lotUuid;
    s.geometry = fingerprint;
    for (const QJsonValue& element : ids) {
        if (!element.isString())
            return std::nullopt;
        const QString id = element.toString();
        if (!editIdValid(id, false) || s.vertexLookup.contains(id))
            return std::nullopt;
        s.vertexLookup.insert(id, int(s.vertices.size()));
        s.vertices.append(id);
    }
    for (const QJsonValue& element : list) {
        const std::optional<AnnotationManualPlacement> p =
            editPlacementFromJson(element, kLastStateKind, hiddenAllowed);
        // A repeated label and scope would replace instead of add: refused.
        const qsizetype before = s.placements.size();
        if (!p || !s.setPlacement(*p) || s.placements.size() != before + 1)
            return std::nullopt;
    }
    return s;
}

bool LotAnnotationEditState::importExtendedPlacements(const QJsonArray& array)
{
    if (array.size() > kMaxPlacements)
        return false;
    LotAnnotationEditState copy = *this;
    for (const QJsonValue& element : array) {
        const std::optional<AnnotationManualPlacement> p =
            editPlacementFromJson(element, kAngleKind, true);
        const qsizetype before = copy.placements.size();
        if (!p || kindNumber(p->target.kind) != kAngleKind || !copy.setPlacement(*p) ||
            copy.placements.size() != before + 1)
            return false;
    }
    if (!array.isEmpty())
        *this = copy;
    return true;
}

// ---- document

namespace
{

// The vertex snapshot stored with the state: exactly "id", "key", "x", "y", "z", "bulge",
// finite numbers, and distinct non-null uuid keys.
std::optional<QList<Vertex>> readSnapshot(const QJsonArray& geometry)
{
    static const QStringList keys = {QStringLiteral("id"), QStringLiteral("key"),
                                     QStringLiteral("x"),  QStringLiteral("y"),
                                     QStringLiteral("z"),  QStringLiteral("bulge")};
    if (geometry.size() > kMaxSnapshotElements)
        return std::nullopt;
    QList<Vertex> ring;
    ring.reserve(geometry.size());
    QSet<QUuid> seen;
    for (const QJsonValue& element : geometry) {
        if (!element.isObject())
            return std::nullopt;
        const QJsonObject o = element.toObject();
        if (!editKeysExactly(o, keys))
            return std::nullopt;
        const QJsonValue id = o.value(QLatin1String("id"));
        const QJsonValue key = o.value(QLatin1String("key"));
        if (!id.isString() || !key.isString())
            return std::nullopt;
        double numbers[4];
        int at = 0;
        for (const char* name : {"x", "y", "z", "bulge"}) {
            const QJsonValue v = o.value(QLatin1String(name));
            if (!v.isDouble() || !std::isfinite(v.toDouble()))
                return std::nullopt;
            numbers[at++] = v.toDouble();
        }
        const QUuid uuid = QUuid::fromString(key.toString());
        if (uuid.isNull() || seen.contains(uuid))
            return std::nullopt;
        seen.insert(uuid);
        Vertex v;
        v.id = id.toString();
        v.qa_vertex_id = uuid;
        v.pos = Vec3{numbers[0], numbers[1], numbers[2]};
        v.bulge = numbers[3];
        ring.append(v);
    }
    return ring;
}

} // namespace

std::shared_ptr<const LotAnnotationDocument>
LotAnnotationDocument::fromJson(const QJsonObject& annotations, const QString& lotUuid)
{
    static const QStringList wrapperKeys = {QStringLiteral("schema"), QStringLiteral("state"),
                                            QStringLiteral("geometry")};
    if (annotations.isEmpty() || annotations.size() != 3 ||
        !editKeysExactly(annotations, wrapperKeys))
        return nullptr;
    const QJsonValue schema = annotations.value(QLatin1String("schema"));
    const QJsonValue state = annotations.value(QLatin1String("state"));
    const QJsonValue geometry = annotations.value(QLatin1String("geometry"));
    if (!schema.isDouble() || schema.toDouble() != 1.0 || !state.isObject() || !geometry.isArray())
        return nullptr;
    const std::optional<QList<Vertex>> snapshot = readSnapshot(geometry.toArray());
    if (!snapshot)
        return nullptr;
    std::optional<LotAnnotationEditState> read =
        LotAnnotationEditState::fromJson(state.toObject(), lotUuid, *snapshot);
    if (!read)
        return nullptr;
    return std::make_shared<const LotAnnotationDocument>(std::move(*read), *snapshot);
}

std::shared_ptr<const LotAnnotationDocument>
LotAnnotationDocument::withAngles(const QJsonValue& angles) const
{
    static const QStringList keys = {QStringLiteral("schema"), QStringLiteral("placements")};
    if (!angles.isObject())
        return nullptr;
    const QJsonObject o = angles.toObject();
    if (!editKeysExactly(o, keys))
        return nullptr;
    const QJsonValue schema = o.value(QLatin1String("schema"));
    const QJsonValue placements = o.value(QLatin1String("placements"));
    if (!schema.isDouble() || schema.toDouble() != 1.0 || !placements.isArray())
        return nullptr;
    LotAnnotationEditState extended = state;
    if (!extended.importExtendedPlacements(placements.toArray()))
        return nullptr;
    auto document = std::make_shared<LotAnnotationDocument>(std::move(extended), vertices);
    document->m_storedKeys = m_storedKeys;
    return document;
}

std::shared_ptr<const LotAnnotationDocument>
LotAnnotationDocument::boundTo(const QList<Vertex>& ring) const
{
    if (ring.size() != vertices.size() || editGeometryFingerprint(ring) != state.geometry)
        return nullptr;
    QSet<QUuid> seen;
    for (const Vertex& v : ring) {
        if (v.qa_vertex_id.isNull() || seen.contains(v.qa_vertex_id))
            return nullptr;
        seen.insert(v.qa_vertex_id);
    }
    auto document = std::make_shared<LotAnnotationDocument>(state, ring);
    document->m_storedKeys = m_storedKeys;
    if (document->m_storedKeys.isEmpty()) {
        for (const Vertex& v : vertices)
            document->m_storedKeys.append(v.qa_vertex_id);
    }
    return document;
}

QJsonObject LotAnnotationDocument::toJson() const
{
    QJsonArray snapshot;
    const bool storedKeys = m_storedKeys.size() == vertices.size();
    for (qsizetype i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices.at(i);
        const QUuid key = storedKeys ? m_storedKeys.at(i) : v.qa_vertex_id;
        snapshot.append(QJsonObject{{QStringLiteral("id"), v.id},
                                    {QStringLiteral("key"), key.toString(QUuid::WithoutBraces)},
                                    {QStringLiteral("x"), v.pos.x},
                                    {QStringLiteral("y"), v.pos.y},
                                    {QStringLiteral("z"), v.pos.z},
                                    {QStringLiteral("bulge"), v.bulge}});
    }
    return QJsonObject{{QStringLiteral("schema"), 1},
                       {QStringLiteral("state"), state.toJson()},
                       {QStringLiteral("geometry"), snapshot}};
}

QJsonObject LotAnnotationDocument::anglesJson() const
{
    const QJsonArray angles = state.extendedPlacementsJson();
    if (angles.isEmpty())
        return {};
    return QJsonObject{{QStringLiteral("schema"), 1}, {QStringLiteral("placements"), angles}};
}

} // namespace Velmo
