#pragma once

// The two system steps of the atomic project save that tests swap out to simulate a
// destination that stays busy: the replacing rename and the wait between attempts.
// Internal to the project document library.

#include <QByteArray>

namespace Velmo::AtomicWriteSteps
{

// Renames `from` over `to` in one step (file names in the local 8-bit encoding);
// returns 0 on success, else the errno value.
using ReplaceFn = int (*)(const QByteArray& from, const QByteArray& to);
// Blocks the calling thread for `milliseconds`.
using PauseFn = void (*)(int milliseconds);

// The steps in use; by default POSIX rename() and a thread sleep. Only tests assign
// them, and never while a save is running.
extern ReplaceFn replaceFile;
extern PauseFn pauseBetweenAttempts;

} // namespace Velmo::AtomicWriteSteps
