// The atomic save of the project document on POSIX systems. The new bytes go to a
// temporary file beside the destination, reach the disk and are read back as a
// restorable document before one rename replaces the destination; the previous
// document, when it was itself restorable, becomes path.bak first. Whatever fails,
// the destination is either the old complete document or the new one.

#include "model/Project.h"
#include "model/document/AtomicWrite.h"
#include "model/document/AtomicWriteSteps.h"
#include "model/document/RestorableDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThread>
#include <QtDebug>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmo
{

namespace AtomicWriteSteps
{

namespace
{

int posixRename(const QByteArray& from, const QByteArray& to)
{
    return std::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

void sleepMilliseconds(int milliseconds)
{
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

} // namespace

ReplaceFn replaceFile = posixRename;
PauseFn pauseBetweenAttempts = sleepMilliseconds;

} // namespace AtomicWriteSteps

namespace
{

// A destination that another program holds busy gets about one second to free up.
constexpr int kReplaceAttempts = 6;
constexpr int kReplacePauseMs = 200;

QString trSave(const char* text)
{
    return QCoreApplication::translate("Velmo::Project", text);
}

QString systemErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The POSIX counterparts of a sharing violation or a denied access on the destination.
bool isRetriableReplaceError(int code)
{
    return code == EBUSY || code == EACCES || code == EPERM || code == ETXTBSY;
}

int fsyncRetrying(int fd)
{
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result;
}

// Removes the temporary file on every early return; released once the file has been
// renamed over the destination.
class TemporaryFileGuard
{
public:
    explicit TemporaryFileGuard(QString name) : m_name(std::move(name)) {}
    ~TemporaryFileGuard()
    {
        if (!m_name.isEmpty())
            QFile::remove(m_name);
    }
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;
    void release() { m_name.clear(); }

private:
    QString m_name;
};

// Closes a descriptor when the scope ends unless it was closed on purpose.
class DescriptorGuard
{
public:
    explicit DescriptorGuard(int fd) : m_fd(fd) {}
    ~DescriptorGuard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DescriptorGuard(const DescriptorGuard&) = delete;
    DescriptorGuard& operator=(const DescriptorGuard&) = delete;
    // 0, or -1 with errno set (a network file system may report a lost write here).
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

// Creates ".vrk_save_" plus six random letters or digits in `folder`, exclusively.
// The file is opened read-write with mode 0666 before the umask, so that a new
// document gets the same permissions as any other file the user creates (a
// mkstemp-style 0600 would make every saved document private). Returns the
// descriptor, or -1 with `errorCode` set.
int createTemporaryFile(const QString& folder, QString* name, int* errorCode)
{
    static constexpr char kSuffixChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int kSuffixCharCount = sizeof(kSuffixChars) - 1;
    const QDir dir(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString candidate = QStringLiteral(".vrk_save_");
        for (int i = 0; i < 6; ++i)
            candidate +=
                QLatin1Char(kSuffixChars[QRandomGenerator::global()->bounded(kSuffixCharCount)]);
        const QString full = dir.filePath(candidate);
        const int fd = ::open(QFile::encodeName(full).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *name = full;
            return fd;
        }
        if (errno != EEXIST && errno != EINTR) {
            *errorCode = errno;
            return -1;
        }
    }
    *errorCode = EEXIST;
    return -1;
}

// Makes the renames in `folder` durable. The new document is already in place when
// this runs, so a failure is only worth a warning.
void syncFolder(const QString& folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        qWarning("Velmo: no se pudo abrir la carpeta %s para sincronizarla: %s",
                 qUtf8Printable(folder), std::strerror(errno));
        return;
    }
    if (fsyncRetrying(fd) != 0)
        qWarning("Velmo: no se pudo sincronizar la carpeta %s: %s", qUtf8Printable(folder),
                 std::strerror(errno));
    ::close(fd);
}

} // namespace

namespace
{

PreviousDocument readPreviousDocument(const QString& target)
{
    PreviousDocument previous;
    previous.exists = QFileInfo::exists(target);
    if (!previous.exists)
        return previous;
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly)) {
        previous.readError = file.errorString();
        return previous;
    }
    previous.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        previous.readError = file.errorString();
        previous.bytes.clear();
        return previous;
    }
    previous.restorable = !readRestorableProject(previous.bytes).isEmpty();
    return previous;
}

} // namespace

std::future<PreviousDocument> readPreviousDocumentAsync(const QString& path)
{
    const QString target = QFileInfo(path).absoluteFilePath();
    return std::async(std::launch::async, [target] { return readPreviousDocument(target); });
}

bool Project::writeJsonBytesAtomic(const QString& path, const QByteArray& bytes, QString* error)
{
    // The two restorability checks (of the new bytes, and of the document they
    // replace) each parse a whole document; they run beside the write instead of
    // after it.
    std::future<bool> newBytesRestorable = std::async(
        std::launch::async, [&bytes] { return !readRestorableProject(bytes).isEmpty(); });
    return writeDocumentBytesAtomic(path, bytes, std::move(newBytesRestorable),
                                    readPreviousDocumentAsync(path), error);
}

bool writeDocumentBytesAtomic(const QString& path, const QByteArray& bytes,
                              std::future<bool> newBytesRestorable,
                              std::future<PreviousDocument> previousDocument, QString* error)
{
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };

    if (path.trimmed().isEmpty())
        return fail(trSave("No se indicó el archivo del proyecto que se debe guardar."));

    const QFileInfo destination(path);
    const QString target = destination.absoluteFilePath();
    const QString folder = destination.absolutePath();

    // The checks run beside the write; their results are consumed at the steps where
    // the checks belong.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return fail(trSave("No se pudo crear la carpeta %1.").arg(folder));

    QString temporaryName;
    int createError = 0;
    const int fd = createTemporaryFile(folder, &temporaryName, &createError);
    if (fd < 0)
        return fail(trSave("No se pudo crear el archivo temporal en %1: %2")
                        .arg(folder, systemErrorText(createError)));
    TemporaryFileGuard guard(temporaryName);

    // Overwriting keeps the permissions the user gave the existing document.
    struct stat existing;
    if (::stat(QFile::encodeName(target).constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        (void)::fchmod(fd, existing.st_mode & 0777);

    DescriptorGuard descriptor(fd);
    QFile temporary;
    if (!temporary.open(fd, QIODevice::ReadWrite, QFileDevice::DontCloseHandle))
        return fail(trSave("No se pudo crear el archivo temporal en %1: %2")
                        .arg(folder, temporary.errorString()));

    if (temporary.write(bytes) != bytes.size() || !temporary.flush())
        return fail(
            trSave("No se pudo escribir el proyecto completo en %1 (¿disco lleno?).").arg(path));
    const int handle = temporary.handle();
    if (handle < 0)
        return fail(trSave("No se pudo escribir el proyecto completo en %1: el archivo temporal "
                           "no tiene descriptor.")
                        .arg(path));
    if (fsyncRetrying(handle) != 0) {
        const int code = errno;
        return fail(trSave("No se pudo asegurar en el disco el proyecto %1: %2")
                        .arg(path, systemErrorText(code)));
    }

    // What a later load would see: the bytes on the disk, not the ones in memory.
    if (!temporary.seek(0))
        return fail(trSave("No se pudo releer el archivo temporal de %1: %2")
                        .arg(path, temporary.errorString()));
    const QByteArray readBack = temporary.readAll();
    if (temporary.error() != QFileDevice::NoError)
        return fail(trSave("No se pudo releer el archivo temporal de %1: %2")
                        .arg(path, temporary.errorString()));
    if (readBack != bytes)
        return fail(trSave("No se pudo releer el archivo temporal de %1: el contenido leído no "
                           "coincide con el escrito.")
                        .arg(path));
    // The bytes on the disk equal the bytes checked in memory.
    if (!newBytesRestorable.get())
        return fail(trSave("El contenido a guardar no es un proyecto válido; no se modificó %1.")
                        .arg(path));
    temporary.close();
    if (descriptor.close() != 0) {
        const int code = errno;
        return fail(trSave("No se pudo escribir el proyecto completo en %1: %2")
                        .arg(path, systemErrorText(code)));
    }

    // The previous document becomes the backup, but only a restorable one: a damaged
    // file must not replace the good copy an earlier save left there.
    const PreviousDocument prior = previousDocument.get();
    if (prior.exists) {
        if (!prior.readError.isEmpty())
            return fail(
                trSave("No se pudo leer el proyecto existente %1: %2").arg(path, prior.readError));
        const QByteArray& previous = prior.bytes;
        if (prior.restorable) {
            const QString backupPath = path + QStringLiteral(".bak");
            QSaveFile backup(target + QStringLiteral(".bak"));
            if (!backup.open(QIODevice::WriteOnly))
                return fail(trSave("No se pudo escribir la copia de respaldo %1: %2")
                                .arg(backupPath, backup.errorString()));
            if (backup.write(previous) != previous.size()) {
                const QString reason = backup.errorString();
                backup.cancelWriting();
                return fail(trSave("No se pudo escribir la copia de respaldo %1: %2")
                                .arg(backupPath, reason));
            }
            if (!backup.commit())
                return fail(trSave("No se pudo escribir la copia de respaldo %1: %2")
                                .arg(backupPath, backup.errorString()));
        }
    }

    const QByteArray from = QFile::encodeName(temporaryName);
    const QByteArray to = QFile::encodeName(target);
    int replaceError = 0;
    for (int attempt = 1; attempt <= kReplaceAttempts; ++attempt) {
        replaceError = AtomicWriteSteps::replaceFile(from, to);
        if (replaceError == 0) {
            guard.release();
            syncFolder(folder);
            return true;
        }
        if (!isRetriableReplaceError(replaceError) || attempt == kReplaceAttempts)
            break;
        AtomicWriteSteps::pauseBetweenAttempts(kReplacePauseMs);
    }
    // The guard deletes the temporary file; the destination is still the old document.
    return fail(trSave("No se pudo reemplazar %1: %2").arg(path, systemErrorText(replaceError)));
}

} // namespace Velmo
