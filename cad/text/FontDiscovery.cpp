#include "cad/text/FontDiscovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

namespace Velmo::FontDiscovery
{

QString fontKey(const QString& name)
{
    return name.trimmed().toCaseFolded();
}

QString sourcePath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    if (info.exists()) {
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty())
            return QDir::cleanPath(canonical);
    }
    const QString absolute = QDir::cleanPath(info.absoluteFilePath());
    QString folder = absolute;
    QStringList tail;
    while (true) {
        const QFileInfo up(folder);
        const QString parent = up.dir().absolutePath();
        if (parent == folder || up.fileName().isEmpty())
            return absolute; // reached the root without finding anything that exists
        tail.prepend(up.fileName());
        folder = QDir::cleanPath(parent);
        const QFileInfo existing(folder);
        if (existing.exists()) {
            const QString canonical = existing.canonicalFilePath();
            if (canonical.isEmpty())
                return absolute;
            return QDir::cleanPath(canonical + QLatin1Char('/') + tail.join(QLatin1Char('/')));
        }
    }
}

namespace
{

class Walk
{
public:
    Discovery result;

    void visit(const QString& path, int depth)
    {
        ++m_visits;
        if (depth > MaxDepth || m_visits > MaxVisits) {
            result.complete = false;
            return;
        }
        const QFileInfo info(path);
        if (!info.isDir()) {
            // A missing source or a file: watch the nearest existing folder, so that the
            // file's appearance or change is noticed.
            QString folder = QDir::cleanPath(info.absolutePath());
            while (true) {
                if (QFileInfo(folder).isDir()) {
                    watch(folder);
                    break;
                }
                const QString parent = QDir::cleanPath(QFileInfo(folder).absolutePath());
                if (parent == folder)
                    break;
                folder = parent;
            }
        }
        if (!info.exists() || !info.isReadable()) {
            result.messages.append(
                QCoreApplication::translate("QObject", "No se puede leer: %1").arg(path));
            return;
        }
        const QString canonical = sourcePath(path);
        const QString key = canonical.toCaseFolded();
        if (!info.isDir()) {
            static const QStringList suffixes = {QStringLiteral("ttf"), QStringLiteral("otf"),
                                                 QStringLiteral("ttc"), QStringLiteral("shx")};
            if (suffixes.contains(info.suffix().toLower()) && !m_takenFiles.contains(key)) {
                m_takenFiles.insert(key);
                result.foundFiles.append(canonical);
            }
            return;
        }
        if (m_walkedFolders.contains(key))
            return;
        m_walkedFolders.insert(key);
        watch(canonical);
        const QFileInfoList entries =
            QDir(canonical).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (m_visits > MaxVisits) {
                result.complete = false;
                break;
            }
            visit(entry.absoluteFilePath(), depth + 1);
        }
    }

private:
    void watch(const QString& folder)
    {
        const QString canonical = sourcePath(folder);
        const QString key = canonical.toCaseFolded();
        if (m_watchedFolders.contains(key))
            return;
        m_watchedFolders.insert(key);
        result.watchDirectories.append(canonical);
    }

    int m_visits = 0;
    QSet<QString> m_takenFiles;
    QSet<QString> m_walkedFolders;
    QSet<QString> m_watchedFolders;
};

// The entry of `folder` named `name` ignoring letter case (the exact spelling first),
// or an empty string. The CAD programs' folders come from a file system that ignores
// case; a copy of them here keeps whatever spelling it was given.
QString childIgnoringCase(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(name)).isDir())
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return QString();
}

} // namespace

Discovery discover(const QStringList& sources)
{
    Walk walk;
    for (const QString& source : sources)
        walk.visit(source, 0);
    if (!walk.result.complete) {
        walk.result.messages.append(QCoreApplication::translate(
            "QObject", "Búsqueda parcial: selecciona carpetas de fuentes más específicas."));
    }
    return walk.result;
}

QStringList cadFontDirectories()
{
    QStringList folders;
    const char* variables[] = {"ProgramW6432", "ProgramFiles", "ProgramFiles(x86)"};
    for (const char* variable : variables) {
        const QString root = qEnvironmentVariable(variable);
        if (root.isEmpty())
            continue;
        const QString autodesk = childIgnoringCase(root, QStringLiteral("Autodesk"));
        if (!autodesk.isEmpty()) {
            const QStringList programs =
                QDir(autodesk).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString& program : programs) {
                if (!program.startsWith(QStringLiteral("AutoCAD"), Qt::CaseInsensitive))
                    continue;
                const QString fonts =
                    childIgnoringCase(QDir(autodesk).filePath(program), QStringLiteral("Fonts"));
                if (!fonts.isEmpty())
                    folders.append(sourcePath(fonts));
            }
        }
        QString shared = childIgnoringCase(root, QStringLiteral("Common Files"));
        if (!shared.isEmpty())
            shared = childIgnoringCase(shared, QStringLiteral("Autodesk Shared"));
        if (!shared.isEmpty())
            shared = childIgnoringCase(shared, QStringLiteral("Fonts"));
        if (!shared.isEmpty())
            folders.append(sourcePath(shared));
    }
    return folders;
}

namespace
{

quint16 be16(const QByteArray& bytes, qsizetype offset)
{
    return qFromBigEndian<quint16>(bytes.constData() + offset);
}

quint32 be32(const QByteArray& bytes, qsizetype offset)
{
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

} // namespace

QString legacyFamilyName(const QByteArray& table)
{
    const qsizetype size = table.size();
    if (size < 6)
        return QString();
    const int count = be16(table, 2);
    const qsizetype storage = be16(table, 4);
    QString macintosh;
    for (int k = 0; k < count; ++k) {
        const qsizetype record = 6 + qsizetype(12) * k;
        if (record + 12 > size)
            break; // this record and every later one lie outside the table
        const quint16 platform = be16(table, record);
        const quint16 encoding = be16(table, record + 2);
        const quint16 language = be16(table, record + 4);
        const quint16 nameId = be16(table, record + 6);
        const qsizetype length = be16(table, record + 8);
        const qsizetype start = storage + be16(table, record + 10);
        if (nameId != 1 || length == 0 || start + length > size)
            continue;
        if (platform == 3 && (encoding == 0 || encoding == 1) && language == 0x0409) {
            QString name;
            name.reserve(length / 2);
            for (qsizetype i = 0; i + 1 < length; i += 2)
                name.append(QChar(be16(table, start + i)));
            return name.trimmed();
        }
        if (platform == 1 && encoding == 0 && macintosh.isEmpty())
            macintosh = QString::fromLatin1(table.constData() + start, length).trimmed();
    }
    return macintosh;
}

QStringList collectionFaceFamilyNames(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 fileSize = file.size();
    const QByteArray header = file.read(12);
    if (header.size() != 12 || !header.startsWith("ttcf"))
        return {};
    const quint32 faces = be32(header, 8);
    if (faces < 1 || faces > 4096)
        return {};
    const QByteArray offsets = file.read(qint64(faces) * 4);
    if (offsets.size() != qsizetype(faces) * 4)
        return {};
    QStringList names;
    for (quint32 face = 0; face < faces; ++face) {
        QString name;
        const qint64 offset = be32(offsets, qsizetype(face) * 4);
        if (offset + 11 < fileSize && file.seek(offset)) {
            const QByteArray directory = file.read(12);
            if (directory.size() > 5) {
                const qint64 tables = be16(directory, 4);
                const QByteArray records = file.read(tables * 16);
                for (qsizetype r = 0; r + 16 <= records.size(); r += 16) {
                    if (records.mid(r, 4) != "name")
                        continue;
                    const qint64 tableOffset = be32(records, r + 8);
                    const qint64 length = be32(records, r + 12);
                    if (length >= 1 && length <= 4 * 1024 * 1024 &&
                        tableOffset + length <= fileSize && file.seek(tableOffset)) {
                        name = legacyFamilyName(file.read(length));
                    }
                    break;
                }
            }
        }
        names.append(name);
    }
    return names;
}

} // namespace Velmo::FontDiscovery
