// The project's paper sheets: layout entries, their ids and the coordinate-system
// snapshot that every sheet design carries.

#include "model/Project.h"

#include <QSet>
#include <QUuid>

namespace Velmo
{

void repairLayoutEntryIds(QList<ProjectLayoutEntry>* entries)
{
    if (!entries)
        return;
    QSet<QString> seen;
    seen.reserve(entries->size());
    for (ProjectLayoutEntry& entry : *entries) {
        QString candidate;
        const QUuid parsed = QUuid::fromString(entry.layout_id.trimmed());
        if (!parsed.isNull())
            candidate = uuidText(parsed);
        while (candidate.isEmpty() || seen.contains(candidate))
            candidate = newUuidText();
        entry.layout_id = candidate;
        seen.insert(candidate);
    }
}

namespace
{

const QLatin1String kProfileKey("annotation_profile_id");

bool hasActiveProfile(const Project& project)
{
    return !project.active_annotation_profile_id.isEmpty() &&
           project.hasAnnotationProfile(project.active_annotation_profile_id);
}

bool namesExistingProfile(const Project& project, const QJsonObject& design)
{
    const QJsonValue id = design.value(kProfileKey);
    return id.isString() && project.hasAnnotationProfile(id.toString());
}

} // namespace

int Project::addLayoutEntry(const LayoutEntry& entry)
{
    LayoutEntry added = entry;
    if (hasActiveProfile(*this) && !namesExistingProfile(*this, added.data))
        added.data.insert(kProfileKey, active_annotation_profile_id);
    layouts.append(added);
    repairLayoutEntryIds(&layouts);
    return layouts.size() - 1;
}

void Project::setLayoutEntryName(int index, const QString& name)
{
    if (index < 0 || index >= layouts.size())
        return;
    layouts[index].name = name;
    repairLayoutEntryIds(&layouts);
}

void Project::setLayoutEntryData(int index, const QJsonObject& design)
{
    if (index < 0 || index >= layouts.size())
        return;
    repairLayoutEntryIds(&layouts);
    QJsonObject replaced = design;
    if (hasActiveProfile(*this) && !namesExistingProfile(*this, replaced)) {
        const QJsonObject& previous = layouts.at(index).data;
        replaced.insert(kProfileKey, namesExistingProfile(*this, previous)
                                         ? previous.value(kProfileKey).toString()
                                         : active_annotation_profile_id);
    }
    layouts[index].data = replaced;
}

void Project::setLayoutDesignData(const QJsonObject& design)
{
    if (layouts.isEmpty()) {
        LayoutEntry first;
        first.name = QStringLiteral("Layout 1");
        layouts.append(first);
    }
    layouts[0].data = design;
    repairLayoutEntryIds(&layouts);
}

void Project::setLayoutDesignPath(const QString& path)
{
    if (layouts.isEmpty()) {
        LayoutEntry first;
        first.name = QStringLiteral("Layout 1");
        layouts.append(first);
    }
    layouts[0].file_path = path;
    repairLayoutEntryIds(&layouts);
}

void Project::syncLayoutProjectCrsSnapshots()
{
    const CoordSystemParams& cs = coordSystem;
    const bool local = cs.isLocal();
    QJsonObject snapshot;
    if (local || (cs.zone >= 1 && cs.zone <= 60)) {
        snapshot.insert(QLatin1String("utm_zone"), cs.zone);
        snapshot.insert(QLatin1String("hemisphere"), QString(cs.hemisphere));
        snapshot.insert(QLatin1String("datum_id"), cs.normalizedDatumId());
        snapshot.insert(QLatin1String("datum_label"), cs.resolvedDatumLabel());
        snapshot.insert(QLatin1String("is_projected"), true);
        snapshot.insert(QLatin1String("projection_family"), cs.projectionFamily());
        snapshot.insert(QLatin1String("coordinate_mode"),
                        local ? QStringLiteral("local") : QStringLiteral("utm"));
        if (!local && !cs.projected_system_id.isEmpty())
            snapshot.insert(QLatin1String("projected_system_id"), cs.projected_system_id);
        snapshot.insert(QLatin1String("datum_delta_e"), datum_delta_e);
        snapshot.insert(QLatin1String("datum_delta_n"), datum_delta_n);
        if (datum_pivot && datum_pivot->isValid())
            snapshot.insert(QLatin1String("datum_pivot"), datum_pivot->toJson());
    }

    for (LayoutEntry& entry : layouts) {
        QJsonObject& design = entry.data;
        if (design.isEmpty())
            continue;
        const bool hasContent = design.value(QLatin1String("blank")).toBool(false) ||
                                design.contains(QLatin1String("elements")) ||
                                design.contains(QLatin1String("additional_pages"));
        if (!hasContent)
            continue;
        if (snapshot.isEmpty())
            design.remove(QLatin1String("project_crs"));
        else
            design.insert(QLatin1String("project_crs"), snapshot);
    }
}

} // namespace Velmo
