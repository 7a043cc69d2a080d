#pragma once

#include <QJsonObject>

namespace Velmo
{

// Removes the retired centroid-text rotation keys "centroid_text_rotate_with_central"
// and "centroid_text_rotation_deg" from a style object (annotation style defaults,
// a design's global styles, the UI state) wherever an older document left them.
void removeLegacyCentroidTextRotationStyleKeys(QJsonObject& object);

} // namespace Velmo
