#pragma once

#include <QString>
#include <QUuid>

namespace Velmo
{

// A random version-4 UUID from a per-thread generator seeded once per thread from
// the system random source. Cheap enough to give every vertex its own identity;
// safe to call from several threads at once without a lock.
QUuid fastRandomUuid();

// The 36-character lower-case form without braces ("xxxxxxxx-xxxx-...").
QString uuidText(const QUuid& uuid);

// A fresh random UUID as text in the form above.
QString newUuidText();

} // namespace Velmo
