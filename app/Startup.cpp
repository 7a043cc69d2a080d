#include "app/Startup.h"

#include "app/RuntimeCapabilities.h"
#include "app/StartupSteps.h"
#include "app/VelmaroscanApplication.h"
#include "app/services/AppConfig.h"
#include "app/services/AppLogger.h"
#include "app/ui/ApplicationTheme.h"
#include "app/ui/UiTaskRunner.h"
#include "cad/text/FontManager.h"
#include "ui/MenuStyle.h"
#include "ui/UiProfile.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QSurfaceFormat>
#include <QThreadPool>
#include <QTimer>

#include <optional>

namespace Velmo
{

namespace
{

QString firstArgument(int argc, char** argv)
{
    if (argc <= 0 || argv == nullptr || argv[0] == nullptr)
        return QString();
    return QString::fromLocal8Bit(argv[0]);
}

// The program's folder first in PATH, so that the helper programs installed beside it
// are the ones found. Folders compare as the file system does: by letter case on
// Linux, without it on Windows.
void prepareRuntimePath(const QString& argv0)
{
    QStringList folders;
    if (!argv0.isEmpty()) {
        const QString dir = QFileInfo(QDir::fromNativeSeparators(argv0)).absolutePath();
        if (!dir.isEmpty())
            folders << QDir::toNativeSeparators(dir);
    }
#ifdef Q_OS_WIN
    const QString toolFolder = QStringLiteral("C:/msys64/ucrt64/bin");
    if (QFileInfo(toolFolder).isDir())
        folders << QDir::toNativeSeparators(toolFolder);
    const Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity sensitivity = Qt::CaseSensitive;
#endif
    if (folders.isEmpty())
        return;
    const QString path = QString::fromLocal8Bit(qgetenv("PATH"));
    const QString updated =
        pathWithFoldersInFront(path, folders, QDir::listSeparator(), sensitivity);
    if (updated != path)
        qputenv("PATH", updated.toLocal8Bit());
}

void installVelmaroscanTranslator(QApplication& app, QTranslator& translator,
                                  const QString& uiLanguage)
{
    if (!wantsTranslation(uiLanguage))
        return;
    const QString fileName = translationFileName(uiLanguage);
    for (const QString& folder :
         translationFolders(QCoreApplication::applicationDirPath(), QDir::currentPath())) {
        if (translator.load(fileName, folder)) {
            app.installTranslator(&translator);
            return;
        }
    }
}

void placeMainWindow(MainWindow& window)
{
    QScreen* screen = window.screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    std::optional<QRect> available;
    bool compact = false;
    if (screen != nullptr) {
        available = screen->availableGeometry();
        compact = Ui::autoProfileForScreen(screen, Ui::UiSurface::Main).screen.compact;
    }
    const MainWindowPlacement placement = mainWindowPlacement(available, compact);
    window.setGeometry(placement.geometry);
    window.setStartMaximized(placement.startMaximized);
}

void scheduleOpen(MainWindow* window, const QString& path)
{
    QTimer::singleShot(VelmaroscanApplication::kDeferredOpenDelayMs, window,
                       [window, path] { window->openFile(path); });
}

} // namespace

void prepareProcess(int argc, char** argv)
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    const QString argv0 = firstArgument(argc, argv);
    prepareRuntimePath(argv0);

    // The runtime capabilities keep the requested backend; their first use here runs the
    // graphics probe, before the application object exists.
    const QString chosen =
        chooseCanvasBackend(qEnvironmentVariable("VELMAROSCAN_CANVAS_BACKEND"),
                            earlyLocalConfigPath(argv0, AppConfig::configDirectoryOverride()));
    RuntimeCapabilities::setRequestedCanvasBackend(chosen);
    const RuntimeCapabilities::Snapshot& probe = RuntimeCapabilities::cachedSnapshot();
    const QString backend =
        canvasBackendAfterProbe(chosen, probe.nvidiaAdapterDetected, probe.cudaUsable);
    if (backend != chosen)
        RuntimeCapabilities::setRequestedCanvasBackend(backend);
    if (backend == QLatin1String("software-opengl"))
        QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
    else if (backend == QLatin1String("opengl"))
        QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);

    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSamples(4);
    QSurfaceFormat::setDefaultFormat(format);
}

StartupSession startApplication(VelmaroscanApplication& app, const QStringList& arguments)
{
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kApplicationVersion));
    QCoreApplication::setOrganizationName(QString::fromLatin1(kOrganizationName));
    QThreadPool::globalInstance()->setExpiryTimeout(-1);

    // Process-wide hooks go in once: a second message handler installed over the first
    // would hand every line back to itself.
    static bool servicesInstalled = false;
    if (!servicesInstalled) {
        servicesInstalled = true;
        installAppLogging();
        installCrashHandler();
        installUiProcessWaitHook();
    }

    AppConfig& config = AppConfig::instance();
    config.loadGlobal();
    config.loadLocal();
    app.setProperty("vkrUiLanguage", config.ui_language);
    FontManager::instance().initialize();

    StartupSession session;
    session.translator = std::make_unique<QTranslator>();
    installVelmaroscanTranslator(app, *session.translator, config.ui_language);

    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/Velmaroscan.png")));
    applyApplicationTheme(app, config.context_menu_theme);
    installMenuStyleC(&app);
    applyDefaultFont();

    session.window = std::make_unique<MainWindow>();
    MainWindow* window = session.window.get();
    window->setWindowTitle(
        QStringLiteral("Velmaroscan Pro %1").arg(QCoreApplication::applicationVersion()));
    placeMainWindow(*window);

    // A pending file-open path is scheduled here, before the argument's.
    app.setMainWindow(window);
    if (arguments.size() >= 2 && QFileInfo(arguments.at(1)).isFile())
        scheduleOpen(window, arguments.at(1));
    return session;
}

int runProgram(int argc, char** argv)
{
    prepareProcess(argc, argv);
    VelmaroscanApplication app(argc, argv);
    int result = 0;
    {
        StartupSession session = startApplication(app, QCoreApplication::arguments());
        result = VelmaroscanApplication::exec();
        session.window.reset();
    }
    return result;
}

} // namespace Velmo
