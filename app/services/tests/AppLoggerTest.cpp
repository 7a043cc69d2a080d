#include "app/services/AppLogger.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using Velmo::formatLogLine;
using Velmo::kLogRotateBytes;
using Velmo::logLevelText;
using Velmo::rotateLogFile;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void writeFileOfSize(const QString& path, qint64 size, char fill)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(QByteArray(size, fill)), size);
}

// What a child process left behind: how it ended, its log file and its standard error.
struct ChildRun {
    int status = 0;
    QString logPath;
    QByteArray log;
    QByteArray stderrBytes;
    QByteArray olderLog; // the ".1" generation
};

// Runs `body` in a forked child whose application data location is a fresh folder (test
// mode under a temporary HOME), with standard error going to a file. The child ends with
// _exit(0) unless `body` kills it first. Logging is process-wide and cannot be undone, so
// each case gets its own process.
ChildRun runInChild(const std::function<void()>& body)
{
    ChildRun run;
    QTemporaryDir home;
    if (!home.isValid()) {
        ADD_FAILURE() << "no temporary folder";
        return run;
    }
    const QByteArray homePath = QFile::encodeName(home.path());
    const QByteArray stderrPath = homePath + "/stderr.txt";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return run;
    }
    if (pid == 0) {
        const int fd = ::open(stderrPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0)
            ::dup2(fd, STDERR_FILENO);
        qputenv("HOME", homePath);
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("VelmoPruebas"));
        QCoreApplication::setApplicationName(QStringLiteral("Registro"));
        body();
        std::fflush(nullptr);
        ::_exit(0);
    }
    ::waitpid(pid, &run.status, 0);
    QDirIterator it(home.path(), {QStringLiteral("velmaroscan.log")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    if (it.hasNext()) {
        run.logPath = it.next();
        run.log = readAll(run.logPath);
        run.olderLog = readAll(run.logPath + QStringLiteral(".1"));
    }
    run.stderrBytes = readAll(QFile::decodeName(stderrPath));
    return run;
}

QString appLogFolderInChild()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/logs");
}

const QRegularExpression kLinePattern(QStringLiteral(
    R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[(DEBUG|INFO |WARN |ERROR|FATAL)\] )"));

TEST(AppLogger, LevelTextsAreFiveCharacters)
{
    const struct {
        QtMsgType type;
        const char* text;
    } rows[] = {{QtDebugMsg, "DEBUG"},    {QtInfoMsg, "INFO "},  {QtWarningMsg, "WARN "},
                {QtCriticalMsg, "ERROR"}, {QtFatalMsg, "FATAL"}, {QtMsgType(42), "?????"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(logLevelText(row.type), QString::fromLatin1(row.text));
    }
}

TEST(AppLogger, LineHasMillisecondsBracketedLevelAndUnchangedText)
{
    const QDateTime time(QDate(2026, 3, 7), QTime(9, 5, 4, 32), Qt::LocalTime);
    EXPECT_EQ(formatLogLine(time, QtWarningMsg, QStringLiteral("Lote %1 sin área ñ")),
              QStringLiteral("2026-03-07 09:05:04.032 [WARN ] Lote %1 sin área ñ\n"));
}

TEST(AppLogger, RotationMovesOnlyALogLargerThanTheLimit)
{
    const struct {
        const char* name;
        qint64 size;
        bool rotates;
    } rows[] = {{"exactly_the_limit_is_continued", kLogRotateBytes, false},
                {"one_byte_more_rotates", kLogRotateBytes + 1, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString log = dir.filePath(QStringLiteral("velmaroscan.log"));
        writeFileOfSize(log, row.size, 'n');
        writeFileOfSize(log + QStringLiteral(".1"), 10, 'o');
        EXPECT_EQ(rotateLogFile(log), row.rotates);
        if (row.rotates) {
            EXPECT_FALSE(QFileInfo::exists(log));
            EXPECT_EQ(QFileInfo(log + QStringLiteral(".1")).size(), row.size);
        } else {
            EXPECT_EQ(QFileInfo(log).size(), row.size);
            EXPECT_EQ(QFileInfo(log + QStringLiteral(".1")).size(), 10);
        }
    }
}

TEST(AppLogger, MissingLogDoesNotRotate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(rotateLogFile(dir.filePath(QStringLiteral("velmaroscan.log"))));
}

TEST(AppLogger, FirstStartCreatesTheFolderAndBeginsWithTheBanner)
{
    const ChildRun run = runInChild([] {
        Velmo::installAppLogging();
        qWarning("Capa sin nombre");
        // The path the program reports is the file that was written.
        qInfo().noquote() << Velmo::appLogFilePath();
    });
    ASSERT_TRUE(WIFEXITED(run.status));
    ASSERT_FALSE(run.logPath.isEmpty());
    EXPECT_TRUE(run.logPath.endsWith(QStringLiteral("/VelmoPruebas/Registro/logs/velmaroscan.log")))
        << run.logPath.toStdString();
    const QStringList lines = QString::fromUtf8(run.log).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4); // three lines and the empty text after the last line end
    EXPECT_TRUE(kLinePattern.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(
        QRegularExpression(QStringLiteral(R"(\[INFO \] ==== Velmaroscan iniciado )"
                                          R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d ====$)"))))
        << lines[0].toStdString();
    EXPECT_TRUE(kLinePattern.match(lines[1]).hasMatch());
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" [WARN ] Capa sin nombre")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("] ") + run.logPath)) << lines[2].toStdString();
    // The same lines went to standard error.
    EXPECT_TRUE(run.stderrBytes.contains(lines[1].toUtf8() + '\n'));
}

TEST(AppLogger, StartRotatesALargeLogAndReplacesTheOlderGeneration)
{
    const ChildRun run = runInChild([] {
        const QString folder = appLogFolderInChild();
        QDir().mkpath(folder);
        writeFileOfSize(folder + QStringLiteral("/velmaroscan.log"), kLogRotateBytes + 1, 'x');
        writeFileOfSize(folder + QStringLiteral("/velmaroscan.log.1"), 3, 'o');
        Velmo::installAppLogging();
    });
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(run.olderLog.size(), kLogRotateBytes + 1);
    EXPECT_TRUE(run.log.contains("==== Velmaroscan iniciado"));
    EXPECT_EQ(run.log.count('\n'), 1) << run.log.constData();
}

TEST(AppLogger, StartContinuesALogOfExactlyTheLimit)
{
    const ChildRun run = runInChild([] {
        const QString folder = appLogFolderInChild();
        QDir().mkpath(folder);
        writeFileOfSize(folder + QStringLiteral("/velmaroscan.log"), kLogRotateBytes, 'x');
        Velmo::installAppLogging();
    });
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_TRUE(run.olderLog.isEmpty());
    EXPECT_TRUE(run.log.startsWith(QByteArray(64, 'x')));
    EXPECT_TRUE(run.log.mid(kLogRotateBytes).contains("==== Velmaroscan iniciado"));
}

TEST(AppLogger, LinesFromManyThreadsStayWhole)
{
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 200;
    const ChildRun run = runInChild([] {
        Velmo::installAppLogging();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < kLinesEach; ++i)
                    qWarning("hilo %d linea %d con un texto algo largo para cruzar escrituras", t,
                             i);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    });
    ASSERT_TRUE(WIFEXITED(run.status));
    QStringList lines = QString::fromUtf8(run.log).split(QLatin1Char('\n'));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.takeLast().isEmpty());
    ASSERT_EQ(lines.size(), 1 + kThreads * kLinesEach);
    const QRegularExpression whole(QStringLiteral(
        R"(\[WARN \] hilo \d linea \d+ con un texto algo largo para cruzar escrituras$)"));
    for (int i = 1; i < lines.size(); ++i) {
        ASSERT_TRUE(kLinePattern.match(lines[i]).hasMatch()) << lines[i].toStdString();
        ASSERT_TRUE(whole.match(lines[i]).hasMatch()) << lines[i].toStdString();
    }
}

TEST(AppLogger, FatalMessageIsLoggedBeforeTheAbort)
{
    const ChildRun run = runInChild([] {
        Velmo::installAppLogging();
        qFatal("Proyecto ilegible");
    });
    ASSERT_TRUE(WIFSIGNALED(run.status));
    EXPECT_EQ(WTERMSIG(run.status), SIGABRT);
    EXPECT_TRUE(run.log.contains(" [FATAL] Proyecto ilegible\n")) << run.log.constData();
}

// A fault the compiler cannot see coming: a write through an address it does not know.
void writeToLowAddress()
{
    volatile std::uintptr_t address = 0x10;
    *reinterpret_cast<volatile int*>(address) = 1;
}

TEST(AppLogger, FatalSignalsWriteTheCrashBlockToTheLogAndStandardError)
{
    const struct {
        const char* name;
        void (*crash)();
        int signal;
        const char* block;
    } rows[] = {
        {"access_violation", writeToLowAddress, SIGSEGV,
         "\n==== VELMAROSCAN CRASH ====\ncódigo de excepción: 0x0000000B\n"
         "dirección: 0x10\n==== FIN CRASH ====\n"},
        // A raised signal carries no fault record: no address line.
        {"raised_bus_error", [] { std::raise(SIGBUS); }, SIGBUS,
         "\n==== VELMAROSCAN CRASH ====\ncódigo de excepción: 0x00000007\n"
         "==== FIN CRASH ====\n"},
        {"raised_floating_point", [] { std::raise(SIGFPE); }, SIGFPE,
         "\n==== VELMAROSCAN CRASH ====\ncódigo de excepción: 0x00000008\n"
         "==== FIN CRASH ====\n"},
        {"raised_illegal_instruction", [] { std::raise(SIGILL); }, SIGILL,
         "\n==== VELMAROSCAN CRASH ====\ncódigo de excepción: 0x00000004\n"
         "==== FIN CRASH ====\n"},
        {"abort", [] { std::abort(); }, SIGABRT,
         "\n==== VELMAROSCAN CRASH ====\ncódigo de excepción: 0x00000006\n"
         "==== FIN CRASH ====\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ChildRun run = runInChild([&row] {
            Velmo::installAppLogging();
            Velmo::installCrashHandler();
            row.crash();
            qWarning("sobrevivió");
        });
        ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
        EXPECT_EQ(WTERMSIG(run.status), row.signal);
        const QByteArray block(row.block);
        EXPECT_TRUE(run.log.endsWith(block)) << run.log.constData();
        EXPECT_TRUE(run.stderrBytes.endsWith(block)) << run.stderrBytes.constData();
        EXPECT_FALSE(run.log.contains("sobrevivió"));
    }
}

TEST(AppLogger, ExceptionEscapingAThreadWritesTheTerminateLineAndAborts)
{
    const ChildRun run = runInChild([] {
        Velmo::installAppLogging();
        Velmo::installCrashHandler();
        std::thread worker([] { throw std::runtime_error("sin capturar"); });
        worker.join();
    });
    ASSERT_TRUE(WIFSIGNALED(run.status));
    EXPECT_EQ(WTERMSIG(run.status), SIGABRT);
    const QByteArray line("\n==== VELMAROSCAN std::terminate (excepción no capturada) ====\n");
    EXPECT_EQ(line.size(), 64);
    EXPECT_TRUE(run.log.endsWith(line)) << run.log.constData();
    EXPECT_TRUE(run.stderrBytes.endsWith(line)) << run.stderrBytes.constData();
    EXPECT_FALSE(run.log.contains("VELMAROSCAN CRASH"));
}

TEST(AppLogger, CrashBeforeLoggingStillReachesStandardError)
{
    const ChildRun run = runInChild([] {
        Velmo::installCrashHandler();
        std::raise(SIGSEGV);
    });
    ASSERT_TRUE(WIFSIGNALED(run.status));
    EXPECT_EQ(WTERMSIG(run.status), SIGSEGV);
    EXPECT_TRUE(run.log.isEmpty());
    EXPECT_TRUE(run.stderrBytes.endsWith("\n==== VELMAROSCAN CRASH ====\n"
                                         "código de excepción: 0x0000000B\n"
                                         "==== FIN CRASH ====\n"))
        << run.stderrBytes.constData();
}

} // namespace
