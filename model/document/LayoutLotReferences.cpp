#include "model/document/LayoutLotReferences.h"

#include "layout/model/LotVariantKey.h"
#include "model/AnnotationProfiles.h"

#include <QJsonArray>

#include <algorithm>

namespace Velmo
{

namespace
{

const QLatin1String kVariants("layout_lot_variants");
const QLatin1String kEnabledRefs("layout_lot_variants_enabled_refs");
const QLatin1String kDisabledRefs("layout_lot_variants_disabled_refs");
const QLatin1String kSchema("layout_lot_variants_schema");
const QLatin1String kScaleTextMode("scale_text_mode");
const QLatin1String kDriversByRef("drivers_by_lot_ref");
const QLatin1String kAppliedScalesByRef("applied_scales_by_lot_ref");

// An object keyed by lot reference, its entries moved to the canonical keys.
QJsonObject migratedKeyedObject(const QJsonObject& keyed, const QStringList& oldRefs,
                                const QStringList& canonicalKeys)
{
    if (keyed.isEmpty() || oldRefs.size() != canonicalKeys.size())
        return keyed;
    QStringList distinctOld;
    QSet<QString> canonicalSet;
    for (int i = 0; i < oldRefs.size(); ++i) {
        const QString o = oldRefs.at(i).trimmed();
        if (!o.isEmpty() && !distinctOld.contains(o))
            distinctOld.append(o);
        if (const QString c = canonicalKeys.at(i).trimmed(); !c.isEmpty())
            canonicalSet.insert(c);
    }

    QJsonObject result = keyed;
    for (const QString& oldKey : std::as_const(distinctOld)) {
        if (!keyed.contains(oldKey))
            continue;
        QStringList targets;
        for (int i = 0; i < oldRefs.size(); ++i) {
            if (oldRefs.at(i).trimmed() != oldKey)
                continue;
            const QString target = canonicalKeys.at(i).trimmed();
            if (!target.isEmpty() && !targets.contains(target))
                targets.append(target);
        }
        if (targets.isEmpty())
            continue;
        for (const QString& target : std::as_const(targets))
            if (target != oldKey && !result.contains(target))
                result.insert(target, keyed.value(oldKey));
        if (!canonicalSet.contains(oldKey))
            result.remove(oldKey);
    }
    return result;
}

// The trimmed, non-empty strings of a JSON array; other entries are ignored.
QStringList refList(const QJsonValue& value)
{
    QStringList refs;
    for (const QJsonValue& v : value.toArray())
        if (const QString t = v.isString() ? v.toString().trimmed() : QString(); !t.isEmpty())
            refs.append(t);
    return refs;
}

QJsonArray sortedArray(QStringList refs)
{
    refs.removeDuplicates();
    std::sort(refs.begin(), refs.end());
    return QJsonArray::fromStringList(refs);
}

QStringList migratedRefList(const QStringList& refs, const QStringList& oldRefs,
                            const QStringList& canonicalKeys)
{
    if (oldRefs.size() != canonicalKeys.size())
        return refs;
    QStringList result;
    for (const QString& ref : refs) {
        bool matched = false;
        for (int i = 0; i < oldRefs.size(); ++i) {
            const QString target = canonicalKeys.at(i).trimmed();
            if (oldRefs.at(i).trimmed() == ref && !target.isEmpty()) {
                result.append(target);
                matched = true;
            }
        }
        if (!matched)
            result.append(ref);
    }
    return result;
}

void migrateKeyedMember(QJsonObject& holder, QLatin1String key, const QStringList& oldRefs,
                        const QStringList& canonicalKeys)
{
    const QJsonValue value = holder.value(key);
    if (value.isObject())
        holder.insert(key, migratedKeyedObject(value.toObject(), oldRefs, canonicalKeys));
}

void migrateRefListMember(QJsonObject& holder, QLatin1String key, const QStringList& oldRefs,
                          const QStringList& canonicalKeys)
{
    const QJsonValue value = holder.value(key);
    if (value.isArray())
        holder.insert(key, sortedArray(migratedRefList(refList(value), oldRefs, canonicalKeys)));
}

} // namespace

void appendLayoutLotReferenceMigration(const QList<Lot>& lots, QStringList& oldRefs,
                                       QStringList& canonicalKeys)
{
    for (int i = 0; i < lots.size(); ++i) {
        const Lot& lot = lots.at(i);
        const QString key = lotVariantKey(lot.handle, lot.uuid, i).trimmed();
        auto add = [&](const QString& prefix, const QString& value) {
            const QString v = value.trimmed();
            if (v.isEmpty())
                return;
            const QString oldRef = (prefix + v).trimmed();
            if (oldRef.isEmpty() || key.isEmpty())
                return;
            oldRefs.append(oldRef);
            canonicalKeys.append(key);
        };
        add(QStringLiteral("H:"), lot.handle);
        add(QStringLiteral("ID:"), lot.id_lote);
        add(QStringLiteral("UUID:"), lot.uuid);
        const QString index = QString::number(i);
        add(QStringLiteral("OBJ:"), index);
        add(QStringLiteral("IDX:"), index);
        add(QStringLiteral("INDEX:"), index);
    }
}

QJsonObject layoutDesignWithCanonicalLotVariantRefs(const QJsonObject& design,
                                                    const QStringList& oldRefs,
                                                    const QStringList& canonicalKeys)
{
    if (oldRefs.isEmpty() || oldRefs.size() != canonicalKeys.size())
        return design;
    QJsonObject result = design;
    migrateKeyedMember(result, kVariants, oldRefs, canonicalKeys);
    migrateRefListMember(result, kEnabledRefs, oldRefs, canonicalKeys);
    migrateRefListMember(result, kDisabledRefs, oldRefs, canonicalKeys);
    // The scale-text maps live in the design's scale-text state; designs written
    // before that state existed kept them at the top level.
    migrateKeyedMember(result, kDriversByRef, oldRefs, canonicalKeys);
    migrateKeyedMember(result, kAppliedScalesByRef, oldRefs, canonicalKeys);
    if (const QJsonValue mode = result.value(kScaleTextMode); mode.isObject()) {
        QJsonObject scaleText = mode.toObject();
        migrateKeyedMember(scaleText, kDriversByRef, oldRefs, canonicalKeys);
        migrateKeyedMember(scaleText, kAppliedScalesByRef, oldRefs, canonicalKeys);
        result.insert(kScaleTextMode, scaleText);
    }
    return result;
}

QJsonObject layoutDesignWithoutLegacyCentroidTextRotationStyles(QJsonObject design)
{
    const QJsonValue styles = design.value(QLatin1String("global_styles"));
    if (!styles.isObject())
        return design;
    QJsonObject globalStyles = styles.toObject();
    removeLegacyCentroidTextRotationStyleKeys(globalStyles);
    if (globalStyles.isEmpty())
        design.remove(QLatin1String("global_styles"));
    else
        design.insert(QLatin1String("global_styles"), globalStyles);
    return design;
}

QJsonObject layoutDesignWithoutOrphanLotVariants(const QJsonObject& design,
                                                 const QSet<QString>& liveLotKeys)
{
    QJsonObject result = layoutDesignWithoutLegacyCentroidTextRotationStyles(design);
    const QJsonValue variantsValue = result.value(kVariants);
    if (variantsValue.isUndefined() && !result.contains(kEnabledRefs) &&
        !result.contains(kDisabledRefs))
        return result;
    // A variants member of another type is not ours to interpret; leave the design.
    if (!variantsValue.isUndefined() && !variantsValue.isObject())
        return result;

    QJsonObject variants = variantsValue.toObject();
    for (auto it = variants.begin(); it != variants.end();) {
        if (liveLotKeys.contains(it.key()))
            ++it;
        else
            it = variants.erase(it);
    }
    QStringList enabled;
    for (const QString& ref : refList(result.value(kEnabledRefs)))
        if (liveLotKeys.contains(ref))
            enabled.append(ref);
    QStringList disabled;
    for (const QString& ref : refList(result.value(kDisabledRefs)))
        if (variants.contains(ref))
            disabled.append(ref);

    if (variants.isEmpty()) {
        result.remove(kVariants);
        result.remove(kDisabledRefs);
    } else {
        result.insert(kVariants, variants);
        if (disabled.isEmpty())
            result.remove(kDisabledRefs);
        else
            result.insert(kDisabledRefs, sortedArray(disabled));
    }
    if (enabled.isEmpty())
        result.remove(kEnabledRefs);
    else
        result.insert(kEnabledRefs, sortedArray(enabled));
    if (variants.isEmpty() && enabled.isEmpty())
        result.remove(kSchema);
    else
        result.insert(kSchema, 3);
    return result;
}

} // namespace Velmo
