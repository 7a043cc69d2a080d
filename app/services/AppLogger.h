#pragma once

// The program's log: every Qt message (qDebug .. qFatal) goes, one line each, to
// "velmaroscan.log" in the folder "logs" of the writable application data location and
// to standard error. The previous run's file is kept as one ".1" generation when it grew
// beyond kLogRotateBytes. Crash reports (fatal signals, std::terminate) go to the same
// file through a descriptor opened in advance, so the handlers neither lock nor allocate.

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace Velmo
{

// A log larger than this (bytes) is moved to the ".1" generation at start; a log of
// exactly this size is continued.
inline constexpr qint64 kLogRotateBytes = 5 * 1024 * 1024;

// Prepares the log folder and file (rotating it) and installs the message handler. Needs
// the application and organization names (they are part of the folder). Without a data
// location, or when the file cannot be opened, logging stays inactive and silent and
// messages keep going to the handler that was installed before.
void installAppLogging();

// Installs the std::terminate handler and the fatal-signal handlers (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT). Call after installAppLogging() so that reports reach the file.
void installCrashHandler();

// The path of the open log file, or an empty text while logging is not active.
QString appLogFilePath();

// "DEBUG", "INFO ", "WARN ", "ERROR", "FATAL" (five characters each), "?????" otherwise.
QString logLevelText(QtMsgType type);

// One log line: "yyyy-MM-dd HH:mm:ss.zzz [LEVEL] message\n" with `time` in local time.
QString formatLogLine(const QDateTime& time, QtMsgType type, const QString& message);

// Moves `logPath` to `logPath` + ".1" (replacing an older one) when it is larger than
// `limitBytes`. Returns true when it rotated. Failures of the delete or rename are ignored.
bool rotateLogFile(const QString& logPath, qint64 limitBytes = kLogRotateBytes);

} // namespace Velmo
