// Annotation profiles: named sets of annotation style defaults kept in the project,
// and the per-lot annotation styles that the active profile's snapshot carries.

#include "model/JsonValues.h"
#include "model/Project.h"

#include <QJsonArray>

namespace Velmo
{

void removeLegacyCentroidTextRotationStyleKeys(QJsonObject& object)
{
    object.remove(QLatin1String("centroid_text_rotate_with_central"));
    object.remove(QLatin1String("centroid_text_rotation_deg"));
}

bool Project::hasAnnotationProfile(const QString& id) const
{
    for (const QJsonObject& profile : annotation_profiles) {
        const QJsonValue stored = profile.value(QLatin1String("id"));
        if (stored.isString() && stored.toString() == id)
            return true;
    }
    return false;
}

QJsonObject Project::annotationStyleJson(const Lot& lot) const
{
    QJsonObject style;
    style.insert(QLatin1String("labels_hidden"), lot.labels_hidden);
    if (lot.central_label_offset.x() != 0.0 || lot.central_label_offset.y() != 0.0)
        style.insert(QLatin1String("central_label_offset"), pointArray(lot.central_label_offset));
    if (!lot.directrix_overrides.isEmpty())
        style.insert(QLatin1String("directrix_overrides"),
                     directrixOverridesToJson(lot.directrix_overrides));
    return style;
}

QJsonObject Project::annotationProfileSnapshot(const QString& id) const
{
    for (const QJsonObject& profile : annotation_profiles) {
        const QJsonValue stored = profile.value(QLatin1String("id"));
        if (!stored.isString() || stored.toString() != id)
            continue;
        QJsonObject snapshot = profile;
        if (id == active_annotation_profile_id) {
            QJsonObject perLot;
            for (int i = 0; i < lots.size(); ++i) {
                const QString uuid = lots.at(i).uuid.trimmed();
                perLot.insert(uuid.isEmpty() ? stableLotRef(i) : uuid,
                              annotationStyleJson(lots.at(i)));
            }
            snapshot.insert(QLatin1String("lots"), perLot);
        }
        return snapshot;
    }
    return QJsonObject();
}

QJsonArray Project::annotationProfiles() const
{
    QJsonArray snapshots;
    for (const QJsonObject& profile : annotation_profiles)
        snapshots.append(annotationProfileSnapshot(profile.value(QLatin1String("id")).toString()));
    return snapshots;
}

} // namespace Velmo
