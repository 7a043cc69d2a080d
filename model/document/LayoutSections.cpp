// The layout sections of the project document: "layout_designs" (with the single-
// layout keys of older documents) and the subdivision auto-layout keys.

#include "layout/model/LotVariantKey.h"
#include "model/JsonValues.h"
#include "model/Project.h"
#include "model/document/DocumentSections.h"
#include "model/document/LayoutLotReferences.h"

#include <QJsonArray>
#include <QSet>

namespace Velmo
{

namespace
{

const QLatin1String kLayoutDesigns("layout_designs");
const QLatin1String kLayoutDesignData("layout_design_data");
const QLatin1String kLayoutDesignPath("layout_design_path");
const QLatin1String kAutoLayouts("subdivision_auto_layouts");
const QLatin1String kAutoLayoutsDismissed("subdivision_auto_layouts_dismissed");

QJsonObject layoutEntryToJson(const Project::LayoutEntry& entry, const QJsonObject& design)
{
    QJsonObject record;
    record.insert(QLatin1String("layout_id"), entry.layout_id);
    record.insert(QLatin1String("name"), entry.name);
    record.insert(QLatin1String("data"), design);
    if (!entry.file_path.isEmpty())
        record.insert(QLatin1String("file_path"), entry.file_path);
    if (!entry.auto_role.isEmpty())
        record.insert(QLatin1String("auto_role"), entry.auto_role);
    if (!entry.auto_target_lot_ref.isEmpty())
        record.insert(QLatin1String("auto_target_lot_ref"), entry.auto_target_lot_ref);
    return record;
}

Project::LayoutEntry layoutEntryFromJson(const QJsonObject& record)
{
    Project::LayoutEntry entry;
    // A missing id stays empty here; the id repair after reading gives it a fresh one.
    entry.layout_id = stringOr(record, QLatin1String("layout_id"));
    entry.name = stringOr(record, QLatin1String("name"));
    entry.data = layoutDesignWithoutLegacyCentroidTextRotationStyles(
        record.value(QLatin1String("data")).toObject());
    entry.file_path = stringOr(record, QLatin1String("file_path"));
    entry.auto_role = stringOr(record, QLatin1String("auto_role")).trimmed();
    entry.auto_target_lot_ref = stringOr(record, QLatin1String("auto_target_lot_ref")).trimmed();
    return entry;
}

} // namespace

void writeLayoutSections(const Project& project, QJsonObject& doc, const DocumentContext&)
{
    if (!project.layouts.isEmpty()) {
        QStringList oldRefs;
        QStringList canonicalKeys;
        appendLayoutLotReferenceMigration(project.lots, oldRefs, canonicalKeys);

        // Every form by which a design may still name a lot that exists.
        QSet<QString> liveKeys;
        for (int i = 0; i < project.lots.size(); ++i) {
            const Lot& lot = project.lots.at(i);
            liveKeys.insert(lotVariantKey(lot.handle, lot.uuid, i));
            if (const QString stable = project.stableLotRef(i).trimmed(); !stable.isEmpty())
                liveKeys.insert(stable);
            liveKeys.insert(QStringLiteral("OBJ:%1").arg(i));
        }
        for (const QString& ref : std::as_const(oldRefs))
            if (!ref.trimmed().isEmpty())
                liveKeys.insert(ref);

        // Only the written copy is cleaned: the designs in memory keep their variants
        // until the next load.
        QJsonArray records;
        QJsonObject firstDesign;
        for (int i = 0; i < project.layouts.size(); ++i) {
            const Project::LayoutEntry& entry = project.layouts.at(i);
            const QJsonObject design = layoutDesignWithoutOrphanLotVariants(
                layoutDesignWithCanonicalLotVariantRefs(entry.data, oldRefs, canonicalKeys),
                liveKeys);
            if (i == 0)
                firstDesign = design;
            records.append(layoutEntryToJson(entry, design));
        }
        doc.insert(kLayoutDesigns, records);
        doc.insert(kLayoutDesignData, firstDesign);
        if (const QString& path = project.layouts.first().file_path; !path.isEmpty())
            doc.insert(kLayoutDesignPath, path);
    }

    doc.insert(kAutoLayouts, project.subdivision_auto_layouts);
    if (!project.subdivision_auto_layouts_dismissed.isEmpty())
        doc.insert(kAutoLayoutsDismissed,
                   QJsonArray::fromStringList(project.subdivision_auto_layouts_dismissed));
}

void readLayoutSections(Project& project, const QJsonObject& doc, const DocumentContext&)
{
    project.layouts.clear();
    if (doc.contains(kLayoutDesigns)) {
        const QJsonArray records = doc.value(kLayoutDesigns).toArray();
        project.layouts.reserve(records.size());
        for (const QJsonValue& record : records)
            if (record.isObject())
                project.layouts.append(layoutEntryFromJson(record.toObject()));
    } else if (doc.contains(kLayoutDesignData)) {
        // A document from before several sheets per project: its one design.
        Project::LayoutEntry entry;
        entry.name = QStringLiteral("Layout 1");
        entry.data = layoutDesignWithoutLegacyCentroidTextRotationStyles(
            doc.value(kLayoutDesignData).toObject());
        entry.file_path = stringOr(doc, kLayoutDesignPath);
        project.layouts.append(entry);
    }

    // The migration table lists every lot; without designs there is nothing to migrate.
    if (!project.layouts.isEmpty()) {
        QStringList oldRefs;
        QStringList canonicalKeys;
        appendLayoutLotReferenceMigration(project.lots, oldRefs, canonicalKeys);
        for (Project::LayoutEntry& entry : project.layouts)
            entry.data =
                layoutDesignWithCanonicalLotVariantRefs(entry.data, oldRefs, canonicalKeys);
    }
    repairLayoutEntryIds(&project.layouts);

    project.subdivision_auto_layouts = boolOr(doc, kAutoLayouts, false);
    project.subdivision_auto_layouts_dismissed.clear();
    for (const QJsonValue& value : doc.value(kAutoLayoutsDismissed).toArray()) {
        const QString role = value.toString().trimmed();
        if (!role.isEmpty() && !project.subdivision_auto_layouts_dismissed.contains(role))
            project.subdivision_auto_layouts_dismissed.append(role);
    }
}

} // namespace Velmo
