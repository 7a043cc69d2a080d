#include "model/ProjectData.h"

namespace Velmo
{

bool ProjectDataAttachment::isEmpty() const
{
    return title.trimmed().isEmpty() && path.trimmed().isEmpty() &&
           media_type.trimmed().isEmpty() && description.trimmed().isEmpty() && metadata.isEmpty();
}

bool ProjectDataStore::isEmpty() const
{
    return general_fields.isEmpty() && expediente_template_path.trimmed().isEmpty() &&
           geodetic_support_points.isEmpty() && attachments.isEmpty();
}

} // namespace Velmo
