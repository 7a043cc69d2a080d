#include "cad/text/ShxFontFiles.h"

#include "cad/text/CadFontFeatures.h"
#include "cad/text/FontManager.h"
#include "cad/text/ShxFont.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QMutexLocker>
#include <QSet>

namespace Velmo
{

namespace
{

bool endsWithShx(const QString& name)
{
    return name.endsWith(QLatin1String(".shx"), Qt::CaseInsensitive);
}

// The lower-case stem a name is searched and cached by; empty when there is none.
QString shxStem(const QString& trimmed)
{
    QString name = trimmed;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    // A NUL would cut the name short at the file system; such a name names no font.
    if (name.contains(QChar(0)))
        return {};
    return name.toLower();
}

// An absolute path of an existing .shx file given as the name itself.
QString existingAbsoluteShx(const QString& trimmed)
{
    QString path = trimmed;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.contains(QChar(0)) || !QDir::isAbsolutePath(path))
        return {};
    const QFileInfo info(path);
    if (!info.isFile() || info.suffix().compare(QLatin1String("shx"), Qt::CaseInsensitive) != 0)
        return {};
    return info.absoluteFilePath();
}

QStringList environmentShxDirectories(const QString& value)
{
    return value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// The font manager's catalogue hands out a copy taken under its lock, so this is safe on
// paint and export threads while the GUI thread rescans.
QString findInCatalogue(const QString& fileName)
{
    const QList<FontManager::FontFile> files = FontManager::instance().fontFiles();
    for (const FontManager::FontFile& file : files) {
        if (QFileInfo(file.path).fileName().compare(fileName, Qt::CaseInsensitive) == 0)
            return file.path;
    }
    return {};
}

// A shapes or Unicode font must rise above its baseline; a big font has no such height.
bool usableShx(const QString& path)
{
    const std::shared_ptr<const Shx::Font> font = Shx::Font::load(path);
    return font && font->valid && (font->above >= 1 || font->kind == 2);
}

} // namespace

bool cadFontFileIsStrokeFont(const QString& fontFile)
{
    const QString t = fontFile.trimmed();
    return t.isEmpty() || endsWithShx(t) || !t.contains(QLatin1Char('.'));
}

namespace Shx
{

QString resolveFontFile(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (!endsWithShx(trimmed) && trimmed.contains(QLatin1Char('.')))
        return {};
    const QString stem = shxStem(trimmed);
    if (stem.isEmpty())
        return {};
    const QString fileName = stem + QLatin1String(".shx");

    const quint64 currentGeneration = FontManager::instance().generation();
    const QString folders = qEnvironmentVariable("VELMAROSCAN_SHX_DIRS");
    const QString key = stem + QChar(0x1F) + folders;

    static QMutex mutex;
    static QHash<QString, QString> cache;
    static quint64 generation = 0;
    {
        const QMutexLocker locker(&mutex);
        if (generation != currentGeneration) {
            cache.clear();
            generation = currentGeneration;
        }
        const auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return it.value();
    }

    // The search and the validation run unlocked: two threads may search one name at once
    // and store the same answer.
    QString result = existingAbsoluteShx(trimmed);
    if (result.isEmpty())
        result = detail::findInDirectories(environmentShxDirectories(folders), fileName, false);
    if (result.isEmpty())
        result = findInCatalogue(fileName);
    if (result.isEmpty())
        result = detail::findInDirectories(autocadFontDirectories(), fileName, true);
    if (!result.isEmpty() && !usableShx(result))
        result.clear();

    const QMutexLocker locker(&mutex);
    if (cache.size() > 256)
        cache.clear();
    cache.insert(key, result);
    return result;
}

QStringList autocadFontDirectories()
{
    QStringList directories;
    QSet<QString> seen;
    for (const char* variable : {"ProgramFiles", "ProgramW6432"}) {
        const QString root = qEnvironmentVariable(variable);
        if (root.isEmpty())
            continue;
        const QDir autodesk(QDir(root).filePath(QStringLiteral("Autodesk")));
        if (!autodesk.exists())
            continue;
        const QStringList versions = autodesk.entryList(
            {QStringLiteral("AutoCAD*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& version : versions) {
            const QDir versionDir(autodesk.filePath(version));
            for (const QString& sub : {QStringLiteral("Fonts"), QStringLiteral("Support")}) {
                const QString path = versionDir.filePath(sub);
                if (QFileInfo(path).isDir() && !seen.contains(path)) {
                    seen.insert(path);
                    directories.append(path);
                }
            }
        }
    }
    return directories;
}

int registerFontFile(const QString& path)
{
    if (path.isEmpty())
        return 0;
    const QMutexLocker locker(&registryMutex());
    QStringList& paths = registryPaths();
    const qsizetype at = paths.indexOf(path);
    if (at >= 0)
        return int(at) + 1;
    paths.append(path);
    return int(paths.size());
}

QString registeredFontFile(int index)
{
    const QMutexLocker locker(&registryMutex());
    const QStringList& paths = registryPaths();
    if (index < 1 || index > paths.size())
        return {};
    return paths.at(index - 1);
}

void applyStyleFontFile(QFont& font, const QString& fontFile, const QString& bigFontFile)
{
    const QString fontPath = resolveFontFile(fontFile);
    if (fontPath.isEmpty()) {
        unsetFontFeature(font, CadFontTags::ShxFont);
        unsetFontFeature(font, CadFontTags::ShxBigFont);
        return;
    }
    const QString bigPath =
        bigFontFile.trimmed().isEmpty() ? QString() : resolveFontFile(bigFontFile);
    setFontFeature(font, CadFontTags::ShxFont, quint32(registerFontFile(fontPath)));
    if (bigPath.isEmpty())
        unsetFontFeature(font, CadFontTags::ShxBigFont);
    else
        setFontFeature(font, CadFontTags::ShxBigFont, quint32(registerFontFile(bigPath)));
}

namespace detail
{

QString findInDirectories(const QStringList& directories, const QString& fileName, bool recursive)
{
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) ||
        fileName.contains(QLatin1Char('\\')) || fileName.contains(QChar(0)))
        return {};
    for (const QString& directory : directories) {
        if (directory.isEmpty())
            continue;
        const QString direct = QDir(directory).filePath(fileName);
        if (QFileInfo(direct).isFile())
            return direct;
        QDirIterator it(directory, {QStringLiteral("*.shx"), QStringLiteral("*.SHX")}, QDir::Files,
                        recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
        while (it.hasNext()) {
            const QString path = it.next();
            if (it.fileName().compare(fileName, Qt::CaseInsensitive) == 0)
                return path;
        }
    }
    return {};
}

} // namespace detail

} // namespace Shx
} // namespace Velmo
