#include "model/document/ExternalPaths.h"

#include <QDir>
#include <QFileInfo>

namespace Velmo
{

namespace
{

QString cleanedPath(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    return QDir::cleanPath(QDir::fromNativeSeparators(trimmed));
}

QString projectFolder(const QString& projectFilePath)
{
    if (projectFilePath.trimmed().isEmpty())
        return QString();
    return QFileInfo(QDir::cleanPath(QDir::fromNativeSeparators(projectFilePath.trimmed())))
        .absolutePath();
}

} // namespace

QString projectExternalPathToJson(const QString& projectFilePath, const QString& path)
{
    const QString cleaned = cleanedPath(path);
    if (cleaned.isEmpty() || QDir::isRelativePath(cleaned))
        return cleaned;
    const QString folder = projectFolder(projectFilePath);
    if (folder.isEmpty())
        return cleaned;
    const QString relative = QDir(folder).relativeFilePath(cleaned);
    // On another drive the "relative" form is still absolute.
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative == QLatin1String("..") ||
        relative.startsWith(QLatin1String("../")))
        return cleaned;
    return relative;
}

QString projectExternalPathFromJson(const QString& projectFilePath, const QString& stored)
{
    const QString cleaned = cleanedPath(stored);
    if (cleaned.isEmpty() || QDir::isAbsolutePath(cleaned))
        return cleaned;
    const QString folder = projectFolder(projectFilePath);
    if (folder.isEmpty())
        return cleaned;
    return QDir::cleanPath(QDir(folder).filePath(cleaned));
}

} // namespace Velmo
