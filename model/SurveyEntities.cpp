#include "model/SurveyEntities.h"

#include "model/Uuid.h"

namespace Velmo
{

SurveyPoint::SurveyPoint() : uuid(newUuidText()) {}

} // namespace Velmo
