#include "app/services/AppLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmo
{

namespace
{

QString g_logPath;
QFile* g_logFile = nullptr; // never closed: messages may come until the process ends
// A raw descriptor on the same file, for the crash handlers: write() is async-signal-safe.
volatile int g_logFd = -1;
QMutex g_logMutex;
QtMessageHandler g_previousHandler = nullptr;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_logMutex.lock();
    const QByteArray line = formatLogLine(QDateTime::currentDateTime(), type, message).toUtf8();
    if (g_logFile != nullptr && g_logFile->isOpen()) {
        g_logFile->write(line);
        g_logFile->flush();
    }
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
    if (g_previousHandler != nullptr)
        g_previousHandler(type, context, message);
    if (type == QtFatalMsg)
        std::abort(); // the lock is never released: the process ends here
    g_logMutex.unlock();
}

// --- Crash reports: raw writes and a stack buffer only; no lock, no allocation. ---

void writeRaw(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void writeReport(const char* data, size_t size)
{
    const int fd = g_logFd;
    if (fd >= 0)
        writeRaw(fd, data, size);
    writeRaw(STDERR_FILENO, data, size);
}

template <size_t N> void writeReport(const char (&text)[N])
{
    writeReport(text, N - 1);
}

// Appends `text` to buf at pos, staying inside the buffer.
size_t appendText(char* buf, size_t cap, size_t pos, const char* text)
{
    while (*text != '\0' && pos + 1 < cap)
        buf[pos++] = *text++;
    return pos;
}

// Upper-case hexadecimal, at least `minDigits` digits.
size_t appendHex(char* buf, size_t cap, size_t pos, unsigned long long value, int minDigits)
{
    char digits[2 * sizeof(value)];
    int count = 0;
    do {
        digits[count++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0 && count < static_cast<int>(sizeof(digits)));
    while (count < minDigits && count < static_cast<int>(sizeof(digits)))
        digits[count++] = '0';
    while (count > 0 && pos + 1 < cap)
        buf[pos++] = digits[--count];
    return pos;
}

bool hasFaultAddress(int sig)
{
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
}

void crashSignalHandler(int sig, siginfo_t* info, void* /*context*/)
{
    writeReport("\n==== VELMAROSCAN CRASH ====\n");
    char buf[128];
    size_t n = appendText(buf, sizeof buf, 0, "código de excepción: 0x");
    n = appendHex(buf, sizeof buf, n, static_cast<unsigned long long>(sig), 8);
    n = appendText(buf, sizeof buf, n, "\n");
    writeReport(buf, n);
    // Only a fault the system detected (si_code > 0) carries an address; a raised or sent
    // signal does not.
    if (info != nullptr && info->si_code > 0 && hasFaultAddress(sig)) {
        n = appendText(buf, sizeof buf, 0, "dirección: 0x");
        n = appendHex(buf, sizeof buf, n, reinterpret_cast<unsigned long long>(info->si_addr), 1);
        n = appendText(buf, sizeof buf, n, "\n");
        writeReport(buf, n);
    }
    writeReport("==== FIN CRASH ====\n");
    // The handler was installed one-shot (SA_RESETHAND): the default action now applies.
    // A raised signal would otherwise return into the caller, so raise it again; it stays
    // blocked until this handler returns, then ends the process as the system would.
    ::raise(sig);
}

[[noreturn]] void terminateHandler()
{
    writeReport("\n==== VELMAROSCAN std::terminate (excepción no capturada) ====\n");
    // The report above is the whole story; keep the abort from adding a signal report.
    struct sigaction plain;
    std::memset(&plain, 0, sizeof plain);
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(SIGABRT, &plain, nullptr);
    std::abort();
}

} // namespace

QString logLevelText(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("DEBUG");
    case QtInfoMsg:
        return QStringLiteral("INFO ");
    case QtWarningMsg:
        return QStringLiteral("WARN ");
    case QtCriticalMsg:
        return QStringLiteral("ERROR");
    case QtFatalMsg:
        return QStringLiteral("FATAL");
    }
    return QStringLiteral("?????");
}

QString formatLogLine(const QDateTime& time, QtMsgType type, const QString& message)
{
    return QStringLiteral("%1 [%2] %3\n")
        .arg(time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
             logLevelText(type), message);
}

bool rotateLogFile(const QString& logPath, qint64 limitBytes)
{
    const QFileInfo info(logPath);
    if (!info.exists() || info.size() <= limitBytes)
        return false;
    const QString older = logPath + QStringLiteral(".1");
    QFile::remove(older);
    QFile::rename(logPath, older);
    return true;
}

void installAppLogging()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty())
        return;
    const QString folder = base + QStringLiteral("/logs");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/velmaroscan.log");
    rotateLogFile(path);

    auto* file = new QFile(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        delete file;
        return;
    }
    {
        QMutexLocker lock(&g_logMutex);
        g_logPath = path;
        g_logFile = file;
    }
    g_logFd = ::open(QFile::encodeName(QDir::toNativeSeparators(path)).constData(),
                     O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    g_previousHandler = qInstallMessageHandler(messageHandler);
    qInfo().noquote() << QStringLiteral("==== Velmaroscan iniciado %1 ====")
                             .arg(QDateTime::currentDateTime().toString(Qt::ISODate));
}

void installCrashHandler()
{
    std::set_terminate(terminateHandler);

    // An alternate stack lets the report be written after a stack overflow on this thread.
    static char* altStack = nullptr;
    if (altStack == nullptr) {
        const size_t size = 64 * 1024;
        altStack = static_cast<char*>(std::malloc(size));
        if (altStack != nullptr) {
            stack_t stack;
            std::memset(&stack, 0, sizeof stack);
            stack.ss_sp = altStack;
            stack.ss_size = size;
            ::sigaltstack(&stack, nullptr);
        }
    }

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = crashSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    for (int sig : kCrashSignals)
        ::sigaction(sig, &action, nullptr);
}

QString appLogFilePath()
{
    QMutexLocker lock(&g_logMutex);
    return g_logPath;
}

} // namespace Velmo
