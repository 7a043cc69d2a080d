// The atomic save of the project document and the integrity check it shares with the
// loader: which bytes count as a restorable document, what a save leaves on the disk
// when it succeeds, and that a failed save leaves the previous document and its backup
// as they were and says why.

#include "model/Project.h"
#include "model/document/AtomicWrite.h"
#include "model/document/AtomicWriteSteps.h"
#include "model/document/RestorableDocument.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ostream>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using Velmo::Project;

// Three small documents that differ in their operation mode, so each save is told apart.
const QByteArray kFirstDocument = QByteArrayLiteral(
    R"({"version_guardado":"1.10","modo_operacion":"Perimétrico","poligonos_data":[]})");
const QByteArray kSecondDocument = QByteArrayLiteral(
    R"({"version_guardado":"1.10","modo_operacion":"Lotización","poligonos_data":[]})");
const QByteArray kEarlierDocument =
    QByteArrayLiteral(R"({"version_guardado":"1.9","modo_operacion":"Subdivisión","capas":[]})");

// Left in the error out-parameter to show that a successful save does not touch it.
const QString kUntouchedError = QStringLiteral("sin tocar");

// What a folder holds after a save, successful or not: no temporary file is left.
QStringList documentAndBackup()
{
    return {QStringLiteral("proyecto.vrk"), QStringLiteral("proyecto.vrk.bak")};
}

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// The unprivileged account that permission checks run under when the tests run as root.
struct UnprivilegedUser {
    uid_t uid = 65534;
    gid_t gid = 65534;
};

UnprivilegedUser unprivilegedUser()
{
    UnprivilegedUser user;
    if (const passwd* nobody = ::getpwnam("nobody")) {
        user.uid = nobody->pw_uid;
        user.gid = nobody->pw_gid;
    }
    return user;
}

// How a child process ended: its exit code, or the signal that ended it (the other -1),
// and what it wrote to the pipe it was given.
struct ChildRun {
    int exitCode = -1;
    int signal = -1;
    QByteArray output;
};

// Runs `body` in a forked child that writes its report to the descriptor it receives
// and exits with the code `body` returns.
template <typename Body> ChildRun runInChild(Body body)
{
    ChildRun run;
    int channel[2];
    if (::pipe(channel) != 0)
        return run;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return run;
    }
    if (child == 0) {
        ::close(channel[0]);
        const int code = body(channel[1]);
        ::close(channel[1]);
        ::_exit(code);
    }
    ::close(channel[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n > 0)
            run.output.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
}

void writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

// Exit code of a child that could not give up root.
constexpr int kCouldNotDropPrivileges = 3;

// What Project::writeJsonBytesAtomic returned.
struct SaveOutcome {
    bool saved = false;
    QString error;
};

// Project::writeJsonBytesAtomic(path, bytes) run by the unprivileged user, in a child
// process that gives up root first: root passes every permission check, so this is how
// a test running as root sees what any user sees. The files involved must be reachable
// by that user. Fails the test when the child cannot give up root.
SaveOutcome saveAsUnprivilegedUser(const QString& path, const QByteArray& bytes)
{
    const UnprivilegedUser user = unprivilegedUser();
    const ChildRun run = runInChild([&](int report) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0 ||
            ::geteuid() == 0 || ::setuid(0) == 0)
            return kCouldNotDropPrivileges;
        QString error;
        const bool saved = Project::writeJsonBytesAtomic(path, bytes, &error);
        writeAll(report,
                 (saved ? QByteArrayLiteral("1") : QByteArrayLiteral("0")) + error.toUtf8());
        return 0;
    });
    SaveOutcome outcome;
    EXPECT_NE(run.exitCode, kCouldNotDropPrivileges)
        << "the child could not switch to uid " << user.uid << " to run the save";
    EXPECT_EQ(run.exitCode, 0) << "signal " << run.signal;
    if (run.exitCode == 0 && !run.output.isEmpty()) {
        outcome.saved = run.output.startsWith('1');
        outcome.error = QString::fromUtf8(run.output.mid(1));
    }
    return outcome;
}

// Gives the folder tree at `root` (the folder and everything in it) to `user`.
void giveTreeTo(const QString& root, const UnprivilegedUser& user)
{
    ASSERT_EQ(::chown(QFile::encodeName(root).constData(), user.uid, user.gid), 0);
    const QStringList entries =
        QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const QString full = QDir(root).filePath(entry);
        if (QFileInfo(full).isDir() && !QFileInfo(full).isSymLink())
            giveTreeTo(full, user);
        else
            ASSERT_EQ(::lchown(QFile::encodeName(full).constData(), user.uid, user.gid), 0);
    }
}

void writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The file's bytes, or "<ausente>" when there is no readable file at `path`.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<ausente>");
    return file.readAll();
}

// Every entry of the folder, hidden ones included, sorted.
QStringList folderEntries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    names.sort();
    return names;
}

// Counts the calls of the replacing rename and of the pause between attempts, and
// fails the first `failuresLeft` renames with `failError` before doing the real one.
struct ReplaceRecorder {
    static inline int attempts = 0;
    static inline int failuresLeft = 0;
    static inline int failError = 0;
    static inline QList<int> pauses;

    static int replace(const QByteArray& from, const QByteArray& to)
    {
        ++attempts;
        if (failuresLeft > 0) {
            --failuresLeft;
            return failError;
        }
        return std::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    }
    static void pause(int milliseconds) { pauses.append(milliseconds); }
};

// Installs the recorder for one scope and puts the real steps back afterwards.
class ScopedReplaceRecorder
{
public:
    ScopedReplaceRecorder(int failures, int error)
        : m_replace(Velmo::AtomicWriteSteps::replaceFile),
          m_pause(Velmo::AtomicWriteSteps::pauseBetweenAttempts)
    {
        ReplaceRecorder::attempts = 0;
        ReplaceRecorder::failuresLeft = failures;
        ReplaceRecorder::failError = error;
        ReplaceRecorder::pauses.clear();
        Velmo::AtomicWriteSteps::replaceFile = &ReplaceRecorder::replace;
        Velmo::AtomicWriteSteps::pauseBetweenAttempts = &ReplaceRecorder::pause;
    }
    ~ScopedReplaceRecorder()
    {
        Velmo::AtomicWriteSteps::replaceFile = m_replace;
        Velmo::AtomicWriteSteps::pauseBetweenAttempts = m_pause;
    }
    ScopedReplaceRecorder(const ScopedReplaceRecorder&) = delete;
    ScopedReplaceRecorder& operator=(const ScopedReplaceRecorder&) = delete;

private:
    Velmo::AtomicWriteSteps::ReplaceFn m_replace;
    Velmo::AtomicWriteSteps::PauseFn m_pause;
};

// A disk that fills up after `bytes` bytes of any one file: the process's file size
// limit, with the signal that would otherwise end the process ignored.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~ScopedFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
    bool active() const { return m_active; }

private:
    rlimit m_saved{};
    void (*m_previousHandler)(int) = SIG_DFL;
    bool m_active = false;
};

// ---------------------------------------------------------------------------------
// Which bytes are a restorable project document

struct RestorableCase {
    const char* name;
    QByteArray bytes;
    bool restorable;
};

TEST(RestorableProject, RecognisesProjectDocumentsByTheirSections)
{
    const RestorableCase cases[] = {
        {"not_json", QByteArrayLiteral("{\"capas\": [ "), false},
        {"no_bytes", QByteArray(), false},
        {"top_level_array", QByteArrayLiteral(R"([{"capas":[]}])"), false},
        {"top_level_string", QByteArrayLiteral(R"("capas")"), false},
        {"empty_object", QByteArrayLiteral("{}"), false},
        {"unrelated_member_only", QByteArrayLiteral(R"({"a":1})"), false},
        {"array_section", QByteArrayLiteral(R"({"lineas_data":[]})"), true},
        {"array_section_holding_object", QByteArrayLiteral(R"({"lineas_data":{}})"), false},
        {"object_section", QByteArrayLiteral(R"({"ui_state":{}})"), true},
        {"object_section_holding_array", QByteArrayLiteral(R"({"ui_state":[]})"), false},
        {"header_strings_only",
         QByteArrayLiteral(R"({"version_guardado":"1.10","modo_operacion":"Perimétrico"})"), true},
        {"header_version_only", QByteArrayLiteral(R"({"version_guardado":"1.10"})"), false},
        {"header_mode_only", QByteArrayLiteral(R"({"modo_operacion":"Perimétrico"})"), false},
        {"header_version_as_number",
         QByteArrayLiteral(R"({"version_guardado":1.1,"modo_operacion":"Perimétrico"})"), false},
        {"minimal_saved_document", kFirstDocument, true},
        {"lot_without_label_edits",
         QByteArrayLiteral(R"({"poligonos_data":[{"uuid":"0b9d7c52-8f4a-4e1a-9d3e-2f6a1c7b5e40",)"
                           R"("vertices":[]}]})"),
         true},
        {"lot_edits_not_an_object",
         QByteArrayLiteral(R"({"poligonos_data":[{"qa_annotations_v1":"roto"}]})"), false},
        {"lot_angle_edits_without_state",
         QByteArrayLiteral(
             R"({"poligonos_data":[{"qa_annotation_angles_v1":{"schema":1,"placements":[]}}]})"),
         false},
        {"bad_lot_after_good_lot",
         QByteArrayLiteral(R"({"poligonos_data":[{"uuid":"x"},{"qa_annotations_v1":[]}]})"), false},
        // An element that is not an object reads as an empty lot record, which has no
        // label edits to lose.
        {"lot_element_not_an_object", QByteArrayLiteral(R"({"poligonos_data":[5]})"), true},
    };
    for (const RestorableCase& row : cases) {
        SCOPED_TRACE(row.name);
        const QJsonObject result = Velmo::readRestorableProject(row.bytes);
        if (row.restorable)
            EXPECT_EQ(result, QJsonDocument::fromJson(row.bytes).object());
        else
            EXPECT_TRUE(result.isEmpty()) << QJsonDocument(result).toJson().constData();
    }
}

TEST(RestorableProject, EverySectionKeyCountsOnlyWithItsOwnJsonType)
{
    const char* const arraySections[] = {
        "poligonos_data",
        "lineas_data",
        "puntos_topograficos",
        "polylines_data",
        "textos_cad_data",
        "cotas_data",
        "secciones_viales_data",
        "road_cross_sections",
        "support_point_callouts_data",
        "puntos_apoyo_data",
        "ortomosaicos_data",
        "orthomosaics_data",
        "terrain_rasters",
        "point_cloud_layers",
        "layout_designs",
        "capas",
        "capas_semanticas",
    };
    const char* const objectSections[] = {
        "project_data",     "coordinate_system_params", "project_crs",
        "basemap_settings", "lotizacion_dinamica",      "terrain_tin_surface",
        "terrain_contours", "datos_lote_matriz",        "layout_design_data",
        "ui_state",
    };
    const auto document = [](const char* key, const char* value) {
        return QByteArray("{\"") + key + "\":" + value + "}";
    };
    for (const char* key : arraySections) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(Velmo::readRestorableProject(document(key, "[]")).isEmpty());
        EXPECT_TRUE(Velmo::readRestorableProject(document(key, "{}")).isEmpty());
        EXPECT_TRUE(Velmo::readRestorableProject(document(key, "\"x\"")).isEmpty());
    }
    for (const char* key : objectSections) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(Velmo::readRestorableProject(document(key, "{}")).isEmpty());
        EXPECT_TRUE(Velmo::readRestorableProject(document(key, "[]")).isEmpty());
        EXPECT_TRUE(Velmo::readRestorableProject(document(key, "null")).isEmpty());
    }
}

TEST(RestorableProject, ReadsWholeFilesAndTreatsMissingFilesAsNotRestorable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("bueno.vrk"));
    const QString damaged = dir.filePath(QStringLiteral("roto.vrk"));
    writeFileBytes(good, kFirstDocument);
    writeFileBytes(damaged, kFirstDocument.left(kFirstDocument.size() - 1));

    EXPECT_EQ(Velmo::readRestorableProjectFile(good).value(QStringLiteral("modo_operacion")),
              QJsonValue(QStringLiteral("Perimétrico")));
    EXPECT_TRUE(Velmo::readRestorableProjectFile(damaged).isEmpty());
    EXPECT_TRUE(Velmo::readRestorableProjectFile(dir.filePath(QStringLiteral("no.vrk"))).isEmpty());
    EXPECT_TRUE(Velmo::readRestorableProjectFile(dir.path()).isEmpty());
}

// ---------------------------------------------------------------------------------
// Successful saves

TEST(ProjectAtomicWrite, CreatesMissingFoldersOnFirstSaveWithoutBackup)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("cliente/obra 1"));
    const QString path = folder + QStringLiteral("/proyecto.vrk");

    QString error = kUntouchedError;
    ASSERT_TRUE(Project::writeJsonBytesAtomic(path, kFirstDocument, &error)) << qPrintable(error);
    EXPECT_EQ(error, kUntouchedError);
    EXPECT_EQ(fileBytes(path), kFirstDocument);
    EXPECT_EQ(folderEntries(folder), QStringList{QStringLiteral("proyecto.vrk")});
}

TEST(ProjectAtomicWrite, EachSaveKeepsTheReplacedDocumentAsBackup)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("proyecto.vrk"));
    const QString backup = path + QStringLiteral(".bak");

    ASSERT_TRUE(Project::writeJsonBytesAtomic(path, kFirstDocument));
    EXPECT_FALSE(QFileInfo::exists(backup));

    ASSERT_TRUE(Project::writeJsonBytesAtomic(path, kSecondDocument));
    EXPECT_EQ(fileBytes(path), kSecondDocument);
    EXPECT_EQ(fileBytes(backup), kFirstDocument);

    ASSERT_TRUE(Project::writeJsonBytesAtomic(path, kEarlierDocument));
    EXPECT_EQ(fileBytes(path), kEarlierDocument);
    EXPECT_EQ(fileBytes(backup), kSecondDocument);

    EXPECT_EQ(folderEntries(dir.path()), documentAndBackup());
}

TEST(ProjectAtomicWrite, NonRestorableDestinationDoesNotOverwriteTheBackup)
{
    struct Case {
        const char* name;
        QByteArray destination;
    };
    const Case cases[] = {
        {"destination_not_json", QByteArrayLiteral("{\"version_guardado\":\"1.10\",\"capas\":[")},
        {"destination_not_a_project", QByteArrayLiteral(R"({"a":1})")},
        {"destination_empty_file", QByteArray()},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("proyecto.vrk"));
        writeFileBytes(path, row.destination);
        writeFileBytes(path + QStringLiteral(".bak"), kFirstDocument);

        QString error;
        EXPECT_TRUE(Project::writeJsonBytesAtomic(path, kSecondDocument, &error))
            << qPrintable(error);
        EXPECT_EQ(fileBytes(path), kSecondDocument);
        EXPECT_EQ(fileBytes(path + QStringLiteral(".bak")), kFirstDocument);
        EXPECT_EQ(folderEntries(dir.path()), documentAndBackup());
    }
}

// Guards against the temporary file's private mode (0600) leaking into saved documents.
TEST(ProjectAtomicWrite, SavedDocumentKeepsOrdinaryPermissions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("proyecto.vrk"));
    const mode_t mask = ::umask(022);
    ::umask(mask);

    ASSERT_TRUE(Project::writeJsonBytesAtomic(path, kFirstDocument));
    struct stat info {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);

    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(Project::writeJsonBytesAtomic(path, kSecondDocument));
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// ---------------------------------------------------------------------------------
// The replacing rename and its retries

TEST(ProjectAtomicWrite, RetriesOnlyABusyDestinationSixTimes)
{
    struct Case {
        const char* name;
        int error;    // errno of each failed rename
        int failures; // renames that fail before the real one runs
        bool saved;
        int attempts;
        int pauses;
    };
    const Case cases[] = {
        {"busy_for_three_attempts", EBUSY, 3, true, 4, 3},
        {"access_denied_twice", EACCES, 2, true, 3, 2},
        {"not_permitted_once", EPERM, 1, true, 2, 1},
        {"text_busy_until_last_attempt", ETXTBSY, 5, true, 6, 5},
        {"busy_throughout", EBUSY, 6, false, 6, 5},
        {"access_denied_throughout", EACCES, 100, false, 6, 5},
        {"other_device", EXDEV, 1, false, 1, 0},
        {"read_only_file_system", EROFS, 1, false, 1, 0},
        {"no_space", ENOSPC, 1, false, 1, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("proyecto.vrk"));
        writeFileBytes(path, kFirstDocument);
        writeFileBytes(path + QStringLiteral(".bak"), kEarlierDocument);

        QString error = kUntouchedError;
        bool saved = false;
        {
            ScopedReplaceRecorder recorder(row.failures, row.error);
            saved = Project::writeJsonBytesAtomic(path, kSecondDocument, &error);
        }
        EXPECT_EQ(saved, row.saved);
        EXPECT_EQ(ReplaceRecorder::attempts, row.attempts);
        EXPECT_EQ(ReplaceRecorder::pauses, QList<int>(row.pauses, 200));
        // The backup is written before the rename, so either way it holds the old document.
        EXPECT_EQ(fileBytes(path + QStringLiteral(".bak")), kFirstDocument);
        EXPECT_EQ(folderEntries(dir.path()), documentAndBackup());
        if (row.saved) {
            EXPECT_EQ(fileBytes(path), kSecondDocument);
            EXPECT_EQ(error, kUntouchedError);
        } else {
            EXPECT_EQ(fileBytes(path), kFirstDocument);
            const QString expectedStart = QStringLiteral("No se pudo reemplazar %1: ").arg(path);
            EXPECT_TRUE(error.startsWith(expectedStart)) << qPrintable(error);
            EXPECT_GT(error.size(), expectedStart.size()) << "the cause is missing";
        }
    }
}

// ---------------------------------------------------------------------------------
// Refused saves: the previous document and its backup stay as they were

enum class Fault { None, DiskFull, UnreadableDestination, ReadOnlyFolder };

struct RefusedCase {
    const char* name;
    QByteArray bytes;
    Fault fault;
    // Start of the Spanish message; %1 is the destination path, or its folder when
    // namesFolder is set.
    const char* errorStart;
    bool namesFolder;
};

void PrintTo(const RefusedCase& row, std::ostream* out)
{
    *out << row.name;
}

class RefusedSave : public ::testing::TestWithParam<RefusedCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("obra"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        m_path = m_folder + QStringLiteral("/proyecto.vrk");
        writeFileBytes(m_path, kFirstDocument);
        writeFileBytes(m_path + QStringLiteral(".bak"), kEarlierDocument);
    }
    void TearDown() override
    {
        // Let the temporary folder be removed whatever a row changed.
        ::chmod(QFile::encodeName(m_folder).constData(), 0755);
        ::chmod(QFile::encodeName(m_path).constData(), 0644);
    }

    QTemporaryDir m_dir;
    QString m_folder;
    QString m_path;
};

TEST_P(RefusedSave, LeavesDocumentAndBackupIntactAndSaysWhy)
{
    const RefusedCase& row = GetParam();
    const bool needsPermissions =
        row.fault == Fault::UnreadableDestination || row.fault == Fault::ReadOnlyFolder;
    // Root passes every permission check: the save then runs as an unprivileged user,
    // who owns the files, in a child process.
    const bool asUnprivilegedUser = needsPermissions && runningAsRoot();
    if (asUnprivilegedUser) {
        giveTreeTo(m_dir.path(), unprivilegedUser());
    }
    if (row.fault == Fault::UnreadableDestination) {
        ASSERT_EQ(::chmod(QFile::encodeName(m_path).constData(), 0000), 0);
    }
    if (row.fault == Fault::ReadOnlyFolder) {
        ASSERT_EQ(::chmod(QFile::encodeName(m_folder).constData(), 0555), 0);
    }

    QString error;
    bool saved = true;
    if (row.fault == Fault::DiskFull) {
        // Room for the first 32 bytes of any file.
        ScopedFileSizeLimit limit(32);
        ASSERT_TRUE(limit.active());
        saved = Project::writeJsonBytesAtomic(m_path, row.bytes, &error);
    } else if (asUnprivilegedUser) {
        const SaveOutcome outcome = saveAsUnprivilegedUser(m_path, row.bytes);
        saved = outcome.saved;
        error = outcome.error;
    } else {
        saved = Project::writeJsonBytesAtomic(m_path, row.bytes, &error);
    }
    TearDown();

    EXPECT_FALSE(saved);
    const QString expectedStart =
        QString::fromUtf8(row.errorStart).arg(row.namesFolder ? m_folder : m_path);
    EXPECT_TRUE(error.startsWith(expectedStart))
        << "got: " << qPrintable(error) << "\nwanted: " << qPrintable(expectedStart);
    EXPECT_EQ(fileBytes(m_path), kFirstDocument);
    EXPECT_EQ(fileBytes(m_path + QStringLiteral(".bak")), kEarlierDocument);
    EXPECT_EQ(folderEntries(m_folder), documentAndBackup());
}

INSTANTIATE_TEST_SUITE_P(
    ProjectAtomicWrite, RefusedSave,
    ::testing::Values(
        RefusedCase{"empty_array", QByteArrayLiteral("[]"), Fault::None,
                    "El contenido a guardar no es un proyecto válido; no se modificó %1.", false},
        RefusedCase{"not_a_project", QByteArrayLiteral(R"({"a":1})"), Fault::None,
                    "El contenido a guardar no es un proyecto válido; no se modificó %1.", false},
        RefusedCase{"lot_with_unreadable_edits",
                    QByteArrayLiteral(R"({"poligonos_data":[{"qa_annotations_v1":"roto"}]})"),
                    Fault::None,
                    "El contenido a guardar no es un proyecto válido; no se modificó %1.", false},
        RefusedCase{"disk_full", kSecondDocument, Fault::DiskFull,
                    "No se pudo escribir el proyecto completo en %1 (¿disco lleno?).", false},
        RefusedCase{"unreadable_destination", kSecondDocument, Fault::UnreadableDestination,
                    "No se pudo leer el proyecto existente %1: ", false},
        RefusedCase{"read_only_folder", kSecondDocument, Fault::ReadOnlyFolder,
                    "No se pudo crear el archivo temporal en %1: ", true}),
    [](const ::testing::TestParamInfo<RefusedCase>& rowInfo) {
        return std::string(rowInfo.param.name);
    });

TEST(ProjectAtomicWrite, UnusableDestinationsAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString blocker = dir.filePath(QStringLiteral("archivo"));
    writeFileBytes(blocker, QByteArrayLiteral("no es una carpeta"));
    const QString folderAsDestination = dir.filePath(QStringLiteral("carpeta.vrk"));
    ASSERT_TRUE(QDir().mkpath(folderAsDestination + QStringLiteral("/dentro")));

    struct Case {
        const char* name;
        QString path;
        QString expectedStart;
    };
    const Case cases[] = {
        {"folder_blocked_by_a_file", blocker + QStringLiteral("/sub/proyecto.vrk"),
         QStringLiteral("No se pudo crear la carpeta %1.").arg(blocker + QStringLiteral("/sub"))},
        {"destination_is_a_folder", folderAsDestination,
         QStringLiteral("No se pudo leer el proyecto existente %1: ").arg(folderAsDestination)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QString error;
        EXPECT_FALSE(Project::writeJsonBytesAtomic(row.path, kFirstDocument, &error));
        EXPECT_TRUE(error.startsWith(row.expectedStart))
            << "got: " << qPrintable(error) << "\nwanted: " << qPrintable(row.expectedStart);
    }
    EXPECT_EQ(fileBytes(blocker), QByteArrayLiteral("no es una carpeta"));
    EXPECT_EQ(folderEntries(dir.path()),
              (QStringList{QStringLiteral("archivo"), QStringLiteral("carpeta.vrk")}));
    EXPECT_EQ(folderEntries(folderAsDestination), QStringList{QStringLiteral("dentro")});
}

TEST(ProjectAtomicWrite, BackupThatCannotBeWrittenStopsTheSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("proyecto.vrk"));
    const QString backup = path + QStringLiteral(".bak");
    writeFileBytes(path, kFirstDocument);
    // A folder where the backup belongs: no file can take its place.
    ASSERT_TRUE(QDir().mkpath(backup + QStringLiteral("/dentro")));

    QString error;
    EXPECT_FALSE(Project::writeJsonBytesAtomic(path, kSecondDocument, &error));
    const QString expectedStart =
        QStringLiteral("No se pudo escribir la copia de respaldo %1: ").arg(backup);
    EXPECT_TRUE(error.startsWith(expectedStart)) << qPrintable(error);
    EXPECT_EQ(fileBytes(path), kFirstDocument);
    EXPECT_TRUE(QFileInfo(backup).isDir());
    EXPECT_EQ(folderEntries(dir.path()), documentAndBackup());
}

// ---------------------------------------------------------------------------------
// Temporary files of interrupted saves

// A later save or a load of the same document; both clear what interrupted saves of
// it left behind.
enum class LaterAccess { Save, Load };

void accessDocument(LaterAccess access, const QString& path)
{
    if (access == LaterAccess::Save) {
        QString error;
        EXPECT_TRUE(Project::writeJsonBytesAtomic(path, kSecondDocument, &error))
            << qPrintable(error);
    } else {
        Project project;
        EXPECT_TRUE(project.loadFromJson(path));
    }
}

const char* accessName(LaterAccess access)
{
    return access == LaterAccess::Save ? "save" : "load";
}

// The entries of `after` that `before` lacks.
QStringList addedEntries(const QStringList& before, const QStringList& after)
{
    QStringList added;
    for (const QString& name : after)
        if (!before.contains(name))
            added.append(name);
    return added;
}

TEST(SaveTemporaries, InterruptedSaveLeavesATemporaryThatTheNextSaveOrLoadRemoves)
{
    // 240 bytes: a folder entry takes 255 at most, so the temporary files of this
    // document cannot repeat its name.
    const QString longName =
        QStringLiteral("lotizacion %1.vrk").arg(QString(225, QLatin1Char('x')));
    struct Case {
        const char* name;
        QString documentName;
        LaterAccess access;
    };
    const Case cases[] = {
        {"next_save", QStringLiteral("proyecto.vrk"), LaterAccess::Save},
        {"next_load", QStringLiteral("proyecto.vrk"), LaterAccess::Load},
        {"next_save_of_a_name_too_long_to_repeat", longName, LaterAccess::Save},
        {"next_load_of_a_name_too_long_to_repeat", longName, LaterAccess::Load},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(row.documentName);
        writeFileBytes(path, kFirstDocument);
        writeFileBytes(path + QStringLiteral(".bak"), kEarlierDocument);
        const QStringList before = folderEntries(dir.path());

        // The save is killed at its last step, with the temporary file complete.
        const ChildRun killed = runInChild([&](int) {
            Velmo::AtomicWriteSteps::replaceFile = [](const QByteArray&, const QByteArray&) {
                ::raise(SIGKILL);
                return 0;
            };
            Project::writeJsonBytesAtomic(path, kSecondDocument);
            return 0;
        });
        ASSERT_EQ(killed.signal, SIGKILL);
        const QStringList leftovers = addedEntries(before, folderEntries(dir.path()));
        ASSERT_EQ(leftovers.size(), 1) << qPrintable(leftovers.join(QLatin1Char(' ')));
        EXPECT_TRUE(leftovers.first().startsWith(QLatin1String(".vrk_save")))
            << qPrintable(leftovers.first());
        EXPECT_EQ(fileBytes(path), kFirstDocument);

        // A save of another document in the same folder leaves it alone.
        ASSERT_TRUE(Project::writeJsonBytesAtomic(dir.filePath(QStringLiteral("otro.vrk")),
                                                  kFirstDocument));
        EXPECT_TRUE(folderEntries(dir.path()).contains(leftovers.first()));

        accessDocument(row.access, path);
        EXPECT_EQ(addedEntries(before, folderEntries(dir.path())),
                  QStringList{QStringLiteral("otro.vrk")});
    }
}

// A leftover that some save still holds, or that is not one of this document's
// temporary files, stays.
TEST(SaveTemporaries, OnlyUnheldTemporariesOfThisDocumentAreRemoved)
{
    const QString stale[] = {
        QStringLiteral(".vrk_save_proyecto.vrk_Ab12Cd"),
        QStringLiteral(".vrk_save_proyecto.vrk_zzzzzz"),
    };
    const QString held = QStringLiteral(".vrk_save_proyecto.vrk_Held00");
    const QString unrelated[] = {
        QStringLiteral(".vrk_save_otro.vrk_Ab12Cd"),         // another document's
        QStringLiteral(".vrk_save_proyecto.vrk.bak_Ab12Cd"), // "proyecto.vrk.bak"'s
        QStringLiteral(".vrk_save_Ab12Cd"),                  // no document named
        QStringLiteral(".vrk_save_proyecto.vrk_Ab12C"),      // suffix too short
        QStringLiteral(".vrk_save_proyecto.vrk_Ab12Cde"),    // suffix too long
        QStringLiteral(".vrk_save_proyecto.vrk_Ab-2Cd"),     // not a generated suffix
        QStringLiteral("vrk_save_proyecto.vrk_Ab12Cd"),
        QStringLiteral("proyecto.vrk.corrupt-20240102-030405"),
        QStringLiteral("notas.txt"),
    };
    const QString folderLike = QStringLiteral(".vrk_save_proyecto.vrk_Dir000");
    const QString linkLike = QStringLiteral(".vrk_save_proyecto.vrk_Link00");

    for (const LaterAccess access : {LaterAccess::Save, LaterAccess::Load}) {
        SCOPED_TRACE(accessName(access));
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("obra"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/proyecto.vrk");
        writeFileBytes(path, kFirstDocument);
        writeFileBytes(path + QStringLiteral(".bak"), kEarlierDocument);
        for (const QString& name : stale)
            writeFileBytes(QDir(folder).filePath(name), kFirstDocument);
        for (const QString& name : unrelated)
            writeFileBytes(QDir(folder).filePath(name), kFirstDocument);
        writeFileBytes(QDir(folder).filePath(held), QByteArray());
        ASSERT_TRUE(QDir(folder).mkdir(folderLike));
        const QString outside = dir.filePath(QStringLiteral("fuera.vrk"));
        writeFileBytes(outside, kFirstDocument);
        ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                            QFile::encodeName(QDir(folder).filePath(linkLike)).constData()),
                  0);

        // A save in progress elsewhere: its own opening of the file, locked.
        const int writer =
            ::open(QFile::encodeName(QDir(folder).filePath(held)).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);

        QStringList expected = folderEntries(folder);
        for (const QString& name : stale)
            expected.removeOne(name);
        accessDocument(access, path);
        EXPECT_EQ(folderEntries(folder), expected);
        EXPECT_EQ(fileBytes(outside), kFirstDocument);

        // Once that save has ended without removing its file, the file is a leftover.
        ::close(writer);
        expected.removeOne(held);
        accessDocument(access, path);
        EXPECT_EQ(folderEntries(folder), expected);
    }
}

// Stands in for the replacing rename: first cleans up, and loads, the document being
// saved, then renames.
struct CleanupDuringRename {
    static inline QString path;
    static inline int cleaned = -1;
    static inline bool loaded = false;
    static inline bool temporaryKept = false;

    static int replace(const QByteArray& from, const QByteArray& to)
    {
        cleaned = Velmo::removeStaleSaveTemporaries(path);
        Project meanwhile;
        loaded = meanwhile.loadFromJson(path);
        temporaryKept = QFileInfo::exists(QFile::decodeName(from));
        return std::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    }
};

// The save's own temporary file stays locked, and so in place, up to the replacing
// rename, even while the document is loaded or cleaned up meanwhile.
TEST(SaveTemporaries, SaveInProgressKeepsItsTemporaryUntilTheRename)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("proyecto.vrk"));
    writeFileBytes(path, kFirstDocument);
    CleanupDuringRename::path = path;

    const Velmo::AtomicWriteSteps::ReplaceFn saved = Velmo::AtomicWriteSteps::replaceFile;
    Velmo::AtomicWriteSteps::replaceFile = &CleanupDuringRename::replace;
    QString error;
    const bool written = Project::writeJsonBytesAtomic(path, kSecondDocument, &error);
    Velmo::AtomicWriteSteps::replaceFile = saved;

    EXPECT_TRUE(written) << qPrintable(error);
    EXPECT_EQ(CleanupDuringRename::cleaned, 0);
    EXPECT_TRUE(CleanupDuringRename::loaded);
    EXPECT_TRUE(CleanupDuringRename::temporaryKept);
    EXPECT_EQ(fileBytes(path), kSecondDocument);
    EXPECT_EQ(folderEntries(dir.path()), documentAndBackup());
}

} // namespace
