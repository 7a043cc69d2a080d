// The atomic save of the project document on POSIX systems. The new bytes go to a
// temporary file beside the destination, reach the disk and are read back as a
// restorable document before one rename replaces the destination; the previous
// document, when it was itself restorable, becomes path.bak first. Whatever fails,
// the destination is either the old complete document or the new one.

#include "model/Project.h"
#include "model/document/AtomicWrite.h"
#include "model/document/AtomicWriteSteps.h"
#include "model/document/DocumentBytes.h"
#include "model/document/RestorableDocument.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThread>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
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
// The read-back compares the written file with the bytes in memory this much at a time.
constexpr qsizetype kReadBackPiece = 1 << 20;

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

// Removes the temporary file on every early return and then lets go of its lock;
// released once the file has been renamed over the destination.
class TemporaryFileGuard
{
public:
    TemporaryFileGuard(QString name, int lockDescriptor)
        : m_name(std::move(name)), m_lockDescriptor(lockDescriptor)
    {
    }
    ~TemporaryFileGuard()
    {
        if (!m_name.isEmpty())
            QFile::remove(m_name);
        unlock();
    }
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;
    void release()
    {
        m_name.clear();
        unlock();
    }

private:
    void unlock()
    {
        if (m_lockDescriptor >= 0)
            ::close(m_lockDescriptor);
        m_lockDescriptor = -1;
    }

    QString m_name;
    int m_lockDescriptor;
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

constexpr int kTemporarySuffixLength = 6;

// The start of the names of the temporary files of the document called `fileName`:
// ".vrk_save_" and the document's name, so that a later save or load of the document
// can tell its own leftovers from those of other documents in the folder. A name too
// long for that (the whole temporary name must fit the 255 bytes a folder entry
// allows) is replaced by a digest of it, behind a "#" that a plain name never puts in
// that place.
QString temporaryNamePrefix(const QString& fileName)
{
    const QString plain = QStringLiteral(".vrk_save_") + fileName + QLatin1Char('_');
    if (QFile::encodeName(plain).size() + kTemporarySuffixLength <= 255)
        return plain;
    const QByteArray digest =
        QCryptographicHash::hash(fileName.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QStringLiteral(".vrk_save#") + QString::fromLatin1(digest) + QLatin1Char('_');
}

bool isTemporarySuffixCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Creates `prefix` plus six random letters or digits in `folder`, exclusively, and
// takes an exclusive lock on it that lasts while any descriptor of this opening is
// open: the mark of a save in progress, which removeStaleSaveTemporaries respects (a
// lock of flock(), unlike one of fcntl(), also keeps out other threads of this
// process). The file is opened read-write with mode 0666 before the umask, so that a
// new document gets the same permissions as any other file the user creates (a
// mkstemp-style 0600 would make every saved document private). Returns the
// descriptor, or -1 with `errorCode` set.
int createTemporaryFile(const QString& folder, const QString& prefix, QString* name, int* errorCode)
{
    static constexpr char kSuffixChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int kSuffixCharCount = sizeof(kSuffixChars) - 1;
    const QDir dir(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString candidate = prefix;
        for (int i = 0; i < kTemporarySuffixLength; ++i)
            candidate +=
                QLatin1Char(kSuffixChars[QRandomGenerator::global()->bounded(kSuffixCharCount)]);
        const QString full = dir.filePath(candidate);
        const QByteArray encoded = QFile::encodeName(full);
        const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno != EEXIST && errno != EINTR) {
                *errorCode = errno;
                return -1;
            }
            continue;
        }
        int locked;
        do {
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            if (errno == EWOULDBLOCK) {
                // A cleaner took the new file for a leftover before the lock was
                // taken; it removes that name, so this save uses another one.
                ::close(fd);
                continue;
            }
            // A file system without locks: the save goes on unmarked, and cleaners,
            // which cannot lock there either, leave its file alone.
        } else {
            // A cleaner may have locked, removed and released the name in between;
            // the lock only counts on the file that still has this name.
            struct stat opened, named;
            if (::fstat(fd, &opened) != 0 || ::lstat(encoded.constData(), &named) != 0 ||
                !sameFile(opened, named)) {
                ::close(fd);
                continue;
            }
        }
        *name = full;
        return fd;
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

int removeStaleSaveTemporaries(const QString& documentPath)
{
    if (documentPath.trimmed().isEmpty())
        return 0;
    const QFileInfo document(documentPath);
    const QString prefix = temporaryNamePrefix(document.fileName());
    const QDir folder(document.absolutePath());
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    int removed = 0;
    for (const QString& name : names) {
        if (name.size() != prefix.size() + kTemporarySuffixLength || !name.startsWith(prefix) ||
            !std::all_of(name.cbegin() + prefix.size(), name.cend(), isTemporarySuffixCharacter))
            continue;
        const QByteArray encoded = QFile::encodeName(folder.filePath(name));
        // Opened for writing where possible, because an exclusive lock on a network file
        // system needs it (a save gives its file the document's permissions, which may
        // deny writing); never followed through a link, never blocking on a special file.
        constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
        int fd = ::open(encoded.constData(), O_RDWR | kOpenFlags);
        if (fd < 0 && errno == EACCES)
            fd = ::open(encoded.constData(), O_RDONLY | kOpenFlags);
        if (fd < 0)
            continue;
        DescriptorGuard descriptor(fd);
        struct stat opened, named;
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))
            continue;
        // A save in progress holds the lock until its file is renamed or removed.
        int locked;
        do {
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0)
            continue;
        // Still the file that was locked (the lock is held until after the unlink).
        if (::lstat(encoded.constData(), &named) != 0 || !sameFile(opened, named))
            continue;
        if (::unlink(encoded.constData()) == 0)
            ++removed;
    }
    return removed;
}

namespace
{

PreviousDocument readPreviousDocument(const QString& target)
{
    PreviousDocument previous;
    previous.exists = QFileInfo::exists(target);
    if (!previous.exists)
        return previous;
    previous.bytes = readWholeFile(target, &previous.readError);
    if (!previous.readError.isEmpty())
        return previous;
    previous.restorable = !readRestorableProject(previous.bytes).isEmpty();
    return previous;
}

// Writes the backup's content into its save file (not yet committed) and brings it to
// the disk. Returns the reason of a failure, or an empty text.
QString writeBackupContent(QSaveFile& backup, const QByteArray& content)
{
    if (!backup.open(QIODevice::WriteOnly))
        return backup.errorString();
    if (backup.write(content) != content.size() || !backup.flush())
        return backup.errorString();
    // A write error that this reports would not be reported again by the commit's own
    // synchronisation, so it counts here.
    int result;
    do {
        result = ::fdatasync(backup.handle());
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        return systemErrorText(errno);
    return {};
}

// The backup, written beside the new document: once the previous document has been
// read, and when it is restorable, its content goes to the backup's save file and to
// the disk on a thread of its own. Until the backup is committed, leaving the scope
// waits for that writing and discards it, so that a refused save leaves the earlier
// backup as it was.
class PendingBackup
{
public:
    PendingBackup(const QString& fileName, std::future<PreviousDocument> previousDocument)
        : m_file(fileName)
    {
        m_written = std::async(
            std::launch::async, [this, previous = std::move(previousDocument)]() mutable {
                m_previous = previous.get();
                if (!m_previous.exists || !m_previous.readError.isEmpty() || !m_previous.restorable)
                    return QString();
                m_started = true;
                return writeBackupContent(m_file, m_previous.bytes);
            });
    }
    PendingBackup(const PendingBackup&) = delete;
    PendingBackup& operator=(const PendingBackup&) = delete;
    ~PendingBackup()
    {
        if (m_written.valid())
            m_written.wait();
        if (m_started && !m_committed)
            m_file.cancelWriting();
    }

    // Waits for the previous document and for the backup's content: the previous
    // document as it was found, and in `reason` why the content could not be written
    // (empty when it was, or when there was nothing to write).
    const PreviousDocument& waitForContent(QString* reason)
    {
        *reason = m_written.get();
        return m_previous;
    }
    // Whether there is a backup to commit (valid after waitForContent).
    bool started() const { return m_started; }
    bool commit()
    {
        m_committed = true;
        return m_file.commit();
    }
    QString errorString() const { return m_file.errorString(); }

private:
    QSaveFile m_file;
    PreviousDocument m_previous;
    bool m_started = false;
    bool m_committed = false;
    std::future<QString> m_written; // last: the thread stops before the rest goes
};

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

    // What interrupted saves of this document left behind goes first.
    removeStaleSaveTemporaries(target);

    QString temporaryName;
    int createError = 0;
    const int fd = createTemporaryFile(folder, temporaryNamePrefix(destination.fileName()),
                                       &temporaryName, &createError);
    if (fd < 0)
        return fail(trSave("No se pudo crear el archivo temporal en %1: %2")
                        .arg(folder, systemErrorText(createError)));
    // A second descriptor of the same opening keeps the lock until the file is renamed
    // or removed, after the first is closed to learn whether the data was written.
    TemporaryFileGuard guard(temporaryName, ::fcntl(fd, F_DUPFD_CLOEXEC, 0));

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

    // The previous document becomes the backup, but only a restorable one: a damaged
    // file must not replace the good copy an earlier save left there. Its content goes
    // to the disk while the new document does; it replaces the earlier backup only
    // once the new document has passed every check below.
    PendingBackup backup(target + QStringLiteral(".bak"), std::move(previousDocument));

    if (fsyncRetrying(handle) != 0) {
        const int code = errno;
        return fail(trSave("No se pudo asegurar en el disco el proyecto %1: %2")
                        .arg(path, systemErrorText(code)));
    }

    // What a later load would see: the bytes on the disk, not the ones in memory. They
    // are compared a piece at a time, so that the check needs no second copy of the
    // document in memory.
    QByteArray piece(std::clamp<qsizetype>(bytes.size(), 1, kReadBackPiece), Qt::Uninitialized);
    qsizetype compared = 0;
    for (;;) {
        const ssize_t n = ::pread(handle, piece.data(), static_cast<size_t>(piece.size()),
                                  static_cast<off_t>(compared));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int code = errno;
            return fail(trSave("No se pudo releer el archivo temporal de %1: %2")
                            .arg(path, systemErrorText(code)));
        }
        if (n == 0)
            break;
        if (n > bytes.size() - compared ||
            std::memcmp(piece.constData(), bytes.constData() + compared, static_cast<size_t>(n)) !=
                0)
            break;
        compared += n;
    }
    if (compared != bytes.size())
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

    QString backupError;
    const PreviousDocument& prior = backup.waitForContent(&backupError);
    if (prior.exists && !prior.readError.isEmpty())
        return fail(
            trSave("No se pudo leer el proyecto existente %1: %2").arg(path, prior.readError));
    if (backup.started()) {
        const QString backupPath = path + QStringLiteral(".bak");
        if (!backupError.isEmpty())
            return fail(trSave("No se pudo escribir la copia de respaldo %1: %2")
                            .arg(backupPath, backupError));
        if (!backup.commit())
            return fail(trSave("No se pudo escribir la copia de respaldo %1: %2")
                            .arg(backupPath, backup.errorString()));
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
