#include "ui/SettingsEmbedRequest.h"

namespace Velmo
{

bool& settingsEmbedRequestFlag()
{
    thread_local bool flag = false;
    return flag;
}

} // namespace Velmo
