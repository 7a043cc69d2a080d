#pragma once

namespace Velmo
{

// Raised by the settings window around a page's dialog factory: the first card chrome
// built on this thread meanwhile takes the embedded variant and lowers it again.
bool& settingsEmbedRequestFlag();

} // namespace Velmo
