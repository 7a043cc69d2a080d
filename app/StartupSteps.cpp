#include "app/StartupSteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace Velmo
{

QString normalizedCanvasBackend(const QString& value)
{
    const QString key = value.trimmed().toLower();
    if (key == QLatin1String("opengl") || key == QLatin1String("software-opengl"))
        return key;
    return QStringLiteral("auto");
}

QString canvasBackendFromLocalConfig(const QString& localConfigPath)
{
    const QString fallback = QStringLiteral("auto");
    if (localConfigPath.isEmpty())
        return fallback;
    QFile file(localConfigPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fallback;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject())
        return fallback;
    return normalizedCanvasBackend(
        doc.object().value(QLatin1String("canvas_render_backend")).toString(fallback));
}

QString earlyLocalConfigPath(const QString& argv0, const QString& configDirOverride)
{
    const QString fileName = QStringLiteral("velmaroscan_config.json");
    if (!configDirOverride.isEmpty())
        return configDirOverride + QLatin1Char('/') + fileName;
    if (argv0.isEmpty())
        return QString();
    const QString executable = QDir::fromNativeSeparators(argv0);
    const QFileInfo info(QDir::current(), executable);
    return QDir::cleanPath(info.absolutePath()) + QLatin1Char('/') + fileName;
}

QString chooseCanvasBackend(const QString& environmentValue, const QString& localConfigPath)
{
    const QString backend = normalizedCanvasBackend(environmentValue);
    if (backend != QLatin1String("auto"))
        return backend;
    return canvasBackendFromLocalConfig(localConfigPath);
}

QString canvasBackendAfterProbe(const QString& chosen, bool nvidiaAdapterDetected, bool cudaUsable)
{
    if (chosen == QLatin1String("auto") && (nvidiaAdapterDetected || cudaUsable))
        return QStringLiteral("opengl");
    return chosen;
}

QString pathWithFoldersInFront(const QString& path, const QStringList& folders, QChar listSeparator,
                               Qt::CaseSensitivity sensitivity)
{
    QString result = path;
    for (auto it = folders.crbegin(); it != folders.crend(); ++it) {
        const QString folder = QDir::toNativeSeparators(*it);
        if (folder.isEmpty())
            continue;
        const QStringList parts = result.split(listSeparator, Qt::SkipEmptyParts);
        const bool present = std::any_of(parts.cbegin(), parts.cend(), [&](const QString& part) {
            return QDir::toNativeSeparators(part).compare(folder, sensitivity) == 0;
        });
        if (!present)
            result = result.isEmpty() ? folder : folder + listSeparator + result;
    }
    return result;
}

bool wantsTranslation(const QString& uiLanguage)
{
    return uiLanguage == QLatin1String("en");
}

QString translationFileName(const QString& uiLanguage)
{
    return QStringLiteral("velmaroscan_%1.qm").arg(uiLanguage);
}

QStringList translationFolders(const QString& programDir, const QString& currentDir)
{
    QStringList folders;
    if (!programDir.isEmpty())
        folders << QDir::cleanPath(programDir + QStringLiteral("/translations"));
    const QString underCurrent =
        QDir::cleanPath(QDir(currentDir).absoluteFilePath(QStringLiteral("translations")));
    if (!folders.contains(underCurrent))
        folders << underCurrent;
    return folders;
}

MainWindowPlacement mainWindowPlacement(const std::optional<QRect>& available, bool compact)
{
    if (!available)
        return {QRect(100, 100, 1400, 900), false};
    const int areaW = available->width();
    const int areaH = available->height();
    int w = static_cast<int>(areaW * 0.96);
    w = std::min(std::max(std::min(w, 1400), 900), areaW);
    int h = static_cast<int>(areaH * 0.96);
    h = std::min(std::max(std::min(h, 900), 640), areaH);
    const int x = available->left() + (areaW - w) / 2;
    const int y = available->top() + (areaH - h) / 2;
    return {QRect(x, y, w, h), compact || areaW < 1400 || areaH < 900};
}

} // namespace Velmo
