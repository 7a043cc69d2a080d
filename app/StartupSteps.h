#pragma once

// The decisions of the start-up as plain functions of their inputs, so that each can be
// checked without starting the program.

#include <QChar>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace Velmo
{

// ---- Canvas render backend ------------------------------------------------------
// Trimmed and lower-cased: "opengl" and "software-opengl" stay, anything else
// (the empty text included) is "auto".
QString normalizedCanvasBackend(const QString& value);

// The backend named by `canvas_render_backend` in the local configuration file at
// `localConfigPath`, read directly (the configuration store is not loaded this early).
// "auto" when the path is empty, the file is missing or unreadable, is not a JSON
// object or has no such text.
QString canvasBackendFromLocalConfig(const QString& localConfigPath);

// The local configuration file as the start-up finds it before the application exists:
// "velmaroscan_config.json" in `configDirOverride` when set, else beside the executable
// named by `argv0` (native separators turned into '/', a relative path resolved
// against the current folder). Empty when `argv0` is empty.
QString earlyLocalConfigPath(const QString& argv0, const QString& configDirOverride);

// The backend for this run: $VELMAROSCAN_CANVAS_BACKEND (`environmentValue`)
// normalised; when that is "auto", the local file decides.
QString chooseCanvasBackend(const QString& environmentValue, const QString& localConfigPath);

// The backend the start-up requests in the end: "auto" turns into desktop OpenGL when
// the runtime probe found an NVIDIA adapter or a usable CUDA device; any other choice
// stays as it is.
QString canvasBackendAfterProbe(const QString& chosen, bool nvidiaAdapterDetected, bool cudaUsable);

// ---- Program folders in PATH ----------------------------------------------------
// `path` with each of `folders` put in front unless already present anywhere in it
// (compared after turning separators native, with `sensitivity`); the first folder
// of the list ends up first. Empty parts of `path` are ignored when comparing and
// kept as they were.
QString pathWithFoldersInFront(const QString& path, const QStringList& folders, QChar listSeparator,
                               Qt::CaseSensitivity sensitivity);

// ---- Translation ----------------------------------------------------------------
// Only the exact language "en" has a translation file; Spanish is the source language.
bool wantsTranslation(const QString& uiLanguage);
// "velmaroscan_<language>.qm".
QString translationFileName(const QString& uiLanguage);
// `programDir` + "/translations", then the absolute "translations" under
// `currentDir`, without repeats, in that order.
QStringList translationFolders(const QString& programDir, const QString& currentDir);

// ---- Main window placement ------------------------------------------------------
struct MainWindowPlacement {
    QRect geometry;
    bool startMaximized = false;

    bool operator==(const MainWindowPlacement&) const = default;
};

// The main window's first geometry on a screen with the `available` area (desktop
// minus task bar; nullopt without any screen): 96 % of the area, width 900..1400 and
// height 640..900 but never larger than the area, centred; maximised on a compact
// screen or an area narrower than 1400 or lower than 900 pixels. Without a screen:
// 1400 x 900 at (100, 100), not maximised.
MainWindowPlacement mainWindowPlacement(const std::optional<QRect>& available, bool compact);

} // namespace Velmo
