#pragma once

#include <QString>

namespace Velmo
{

// The key under which layout designs store what belongs to one lot of the project
// (per-lot sheet variants, scale-text drivers): "UUID:<uuid>" when the trimmed UUID is
// not empty, else "H:<handle>" with the trimmed CAD handle, else "OBJ:<index>" with
// the lot's position in the project's lot list (from 0).
//
// Preferring the UUID keeps the key of a lot unchanged when lots are renumbered; only
// lots without UUID and handle are keyed by position.
QString lotVariantKey(const QString& handle, const QString& uuid, int index);

} // namespace Velmo
