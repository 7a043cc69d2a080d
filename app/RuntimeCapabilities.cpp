#include "app/RuntimeCapabilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>

namespace Velmo
{

namespace
{

using Snapshot = RuntimeCapabilities::Snapshot;

const QString kSoftwareOpenGL = QStringLiteral("software-opengl");
const QString kOpenGL = QStringLiteral("opengl");
const QString kAuto = QStringLiteral("auto");

Snapshot& mutableCachedSnapshot()
{
    static Snapshot snapshot = RuntimeCapabilities::detect();
    return snapshot;
}

QString trimmedOrUnknown(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("desconocido") : trimmed;
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("sí") : QStringLiteral("no");
}

QString renderPathFor(const QString& backend)
{
    return backend == kSoftwareOpenGL
               ? QStringLiteral("QPainter sobre QOpenGLWidget (software OpenGL solicitado)")
               : QStringLiteral("QPainter sobre QOpenGLWidget (inicializando runtime OpenGL)");
}

QString adapterLabel(const QString& name, const QString& vendor)
{
    QString label = name;
    if (!vendor.isEmpty() && !name.contains(vendor, Qt::CaseInsensitive))
        label += QStringLiteral(" (%1)").arg(vendor);
    return label.trimmed();
}

// Output of a probe program, or empty text when it cannot start in 800 ms or does not
// finish in `finishTimeoutMs` (it is killed then).
QString runCommand(const QString& program, const QStringList& arguments, int finishTimeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(800))
        return QString();
    if (!process.waitForFinished(finishTimeoutMs)) {
        process.kill();
        process.waitForFinished(300);
        return QString();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QStringList detectWindowsAdapters()
{
    const QString json =
        runCommand(QStringLiteral("powershell"),
                   {QStringLiteral("-NoProfile"), QStringLiteral("-Command"),
                    QStringLiteral("Get-CimInstance Win32_VideoController | Select-Object "
                                   "Name,AdapterCompatibility | ConvertTo-Json -Compress")},
                   3500);
    QStringList labels;
    if (!json.isEmpty())
        labels = RuntimeCapabilities::adaptersFromPowerShellJson(json.toUtf8());
    if (!labels.isEmpty())
        return labels;
    return RuntimeCapabilities::adaptersFromWmicList(runCommand(
        QStringLiteral("wmic"),
        {QStringLiteral("path"), QStringLiteral("win32_VideoController"), QStringLiteral("get"),
         QStringLiteral("Name,AdapterCompatibility"), QStringLiteral("/format:list")},
        3500));
}

QString pciVendorName(const QString& vendorId)
{
    static const struct {
        const char* id;
        const char* name;
    } vendors[] = {
        {"0x10de", "NVIDIA"}, {"0x1002", "AMD"},        {"0x1022", "AMD"},
        {"0x8086", "Intel"},  {"0x1af4", "Red Hat"},    {"0x15ad", "VMware"},
        {"0x1234", "QEMU"},   {"0x1414", "Microsoft"},  {"0x102b", "Matrox"},
        {"0x1a03", "ASPEED"}, {"0x80ee", "VirtualBox"},
    };
    for (const auto& vendor : vendors) {
        if (vendorId.compare(QLatin1String(vendor.id), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(vendor.name);
    }
    return QStringLiteral("PCI");
}

QString readSysfsValue(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.read(64)).trimmed().toLower();
}

QString hexWithoutPrefix(const QString& value)
{
    return value.startsWith(QLatin1String("0x")) ? value.mid(2) : value;
}

using CuInit = int (*)(unsigned int);
using CuIntQuery = int (*)(int*);

void probeCudaDriver(Snapshot& snapshot, const QStringList& libraries)
{
    for (const QString& name : libraries) {
        QLibrary library(name);
        if (!library.load())
            continue;
        snapshot.cudaDriverDetected = true;
        const auto cuInit = reinterpret_cast<CuInit>(library.resolve("cuInit"));
        const auto cuDeviceGetCount =
            reinterpret_cast<CuIntQuery>(library.resolve("cuDeviceGetCount"));
        const auto cuDriverGetVersion =
            reinterpret_cast<CuIntQuery>(library.resolve("cuDriverGetVersion"));
        if (cuInit == nullptr || cuInit(0) != 0) {
            snapshot.notes << QStringLiteral(
                "Driver CUDA encontrado, pero cuInit no inicializo correctamente; CUDA queda "
                "deshabilitado para esta sesion.");
        } else {
            if (cuDeviceGetCount != nullptr) {
                int count = 0;
                if (cuDeviceGetCount(&count) == 0) {
                    snapshot.cudaDeviceCount = count;
                    snapshot.cudaUsable = count > 0;
                }
            }
            if (cuDriverGetVersion != nullptr) {
                int version = 0;
                if (cuDriverGetVersion(&version) == 0)
                    snapshot.cudaDriverVersion = version;
            }
        }
        library.unload();
        return;
    }
}

void probeNvrtc(Snapshot& snapshot, const QStringList& candidates)
{
    for (const QString& candidate : candidates) {
        QLibrary library(candidate);
        if (!library.load())
            continue;
        const bool complete = library.resolve("nvrtcCreateProgram") != nullptr &&
                              library.resolve("nvrtcCompileProgram") != nullptr &&
                              library.resolve("nvrtcGetPTX") != nullptr;
        library.unload();
        if (complete) {
            snapshot.nvrtcLibrary = candidate;
            snapshot.nvrtcDetected = true;
            return;
        }
    }
}

#ifdef Q_OS_WIN
const char kNvrtcPattern[] = "nvrtc64_*.dll";
const char kCudaLibrarySubfolder[] = "/bin";
const char* const kNvrtcBareNames[] = {"nvrtc64_130_0", "nvrtc64_120_0", "nvrtc64_112_0",
                                       "nvrtc64_111_0", "nvrtc64_102_0"};
#else
const char kNvrtcPattern[] = "libnvrtc.so*";
const char kCudaLibrarySubfolder[] = "/lib64";
const char* const kNvrtcBareNames[] = {"libnvrtc.so.13", "libnvrtc.so.12", "libnvrtc.so.11.2",
                                       "libnvrtc.so"};
#endif

void appendNvrtcFiles(QStringList& candidates, const QString& folder)
{
    const QDir dir(folder);
    const QFileInfoList files =
        dir.entryInfoList({QString::fromLatin1(kNvrtcPattern)}, QDir::Files, QDir::Name);
    for (auto it = files.crbegin(); it != files.crend(); ++it)
        candidates << it->absoluteFilePath();
}

} // namespace

RuntimeCapabilities::ProbeSources RuntimeCapabilities::machineProbeSources()
{
    ProbeSources sources;
    const QString applicationDir = QCoreApplication::instance() != nullptr
                                       ? QCoreApplication::applicationDirPath()
                                       : QString();
    sources.nvrtcCandidates =
        nvrtcRuntimeCandidates(qEnvironmentVariable("CUDA_PATH"), applicationDir);
#ifdef Q_OS_WIN
    sources.runWindowsQueries = true;
    sources.cudaDriverLibraries = {QStringLiteral("nvcuda")};
#else
    sources.pciDevicesRoot = QStringLiteral("/sys/bus/pci/devices");
    sources.cudaDriverLibraries = {QStringLiteral("libcuda.so.1")};
#endif
    return sources;
}

RuntimeCapabilities::Snapshot RuntimeCapabilities::detect()
{
    return detect(machineProbeSources());
}

RuntimeCapabilities::Snapshot RuntimeCapabilities::detect(const ProbeSources& sources)
{
    Snapshot snapshot;
    snapshot.osName = QSysInfo::prettyProductName();
    snapshot.osVersion = QSysInfo::productVersion();
    snapshot.cpuArchitecture = QSysInfo::currentCpuArchitecture();

    if (QCoreApplication::instance() != nullptr) {
        if (QCoreApplication::testAttribute(Qt::AA_UseSoftwareOpenGL))
            snapshot.requestedCanvasBackend = kSoftwareOpenGL;
        else if (QCoreApplication::testAttribute(Qt::AA_UseDesktopOpenGL))
            snapshot.requestedCanvasBackend = kOpenGL;
    }
    if (snapshot.requestedCanvasBackend.isEmpty())
        snapshot.requestedCanvasBackend = kAuto;
    snapshot.canvasRenderPath = renderPathFor(snapshot.requestedCanvasBackend);

    if (!sources.pciDevicesRoot.isEmpty())
        snapshot.gpuAdapters << adaptersFromPciDevices(sources.pciDevicesRoot);
    if (sources.runWindowsQueries)
        snapshot.gpuAdapters << detectWindowsAdapters();
    for (const QString& label : std::as_const(snapshot.gpuAdapters)) {
        if (label.contains(QLatin1String("NVIDIA"), Qt::CaseInsensitive)) {
            snapshot.nvidiaAdapterDetected = true;
            break;
        }
    }

    probeCudaDriver(snapshot, sources.cudaDriverLibraries);
    probeNvrtc(snapshot, sources.nvrtcCandidates);

    if (!snapshot.nvidiaAdapterDetected)
        snapshot.notes << QStringLiteral(
            "No se detectó adaptador NVIDIA; la aceleración del visor seguirá por OpenGL "
            "genérico o software OpenGL.");
    if (!snapshot.cudaDriverDetected)
        snapshot.notes << QStringLiteral(
            "No se detectó el driver CUDA; no hay aceleración CUDA activa.");
    if (snapshot.cudaUsable) {
        snapshot.notes << (snapshot.nvrtcDetected
                               ? QStringLiteral("CUDA + NVRTC detectados; el visor 3D puede usar "
                                                "CUDA real para construir vertices de nube cuando "
                                                "se cargue una nube.")
                               : QStringLiteral("CUDA detectado, pero falta NVRTC "
                                                "(nvrtc64_*.dll). Instala CUDA Toolkit o "
                                                "distribuye NVRTC junto a la app para activar "
                                                "CUDA real en nubes 3D."));
    }
    snapshot.notes << QStringLiteral(
        "El rasterizado final de la nube sigue usando OpenGL/VBO; CUDA acelera la etapa compute "
        "de transformacion/color/LOD cuando esta disponible.");
    return snapshot;
}

const RuntimeCapabilities::Snapshot& RuntimeCapabilities::cachedSnapshot()
{
    return mutableCachedSnapshot();
}

void RuntimeCapabilities::setRequestedCanvasBackend(const QString& backend)
{
    applyRequestedCanvasBackend(mutableCachedSnapshot(), backend);
}

void RuntimeCapabilities::updateCanvasRuntime(const QString& renderPath, bool openGLActive,
                                              bool softwareOpenGL, const QString& renderer,
                                              const QString& openGLVersion)
{
    applyCanvasRuntime(mutableCachedSnapshot(), renderPath, openGLActive, softwareOpenGL, renderer,
                       openGLVersion);
}

void RuntimeCapabilities::updatePointCloud3DRuntime(const QString& renderPath, bool openGLActive,
                                                    bool hardwareAccelerated, bool usesMetal,
                                                    bool usesCuda, const QString& renderer,
                                                    const QString& openGLVersion,
                                                    const QString& vendor)
{
    applyPointCloud3DRuntime(mutableCachedSnapshot(), renderPath, openGLActive, hardwareAccelerated,
                             usesMetal, usesCuda, renderer, openGLVersion, vendor);
}

void RuntimeCapabilities::applyRequestedCanvasBackend(Snapshot& snapshot, const QString& backend)
{
    const QString value = backend.trimmed().toLower();
    snapshot.requestedCanvasBackend =
        (value == kOpenGL || value == kSoftwareOpenGL) ? value : kAuto;
    if (!snapshot.canvasOpenGLActive)
        snapshot.canvasRenderPath = renderPathFor(snapshot.requestedCanvasBackend);
}

void RuntimeCapabilities::applyCanvasRuntime(Snapshot& snapshot, const QString& renderPath,
                                             bool openGLActive, bool softwareOpenGL,
                                             const QString& renderer, const QString& openGLVersion)
{
    // Copies first: the arguments may be the snapshot's own fields.
    const QString path = renderPath.trimmed();
    const QString rendererText = renderer.trimmed();
    const QString version = openGLVersion.trimmed();
    if (!path.isEmpty())
        snapshot.canvasRenderPath = path;
    if (!rendererText.isEmpty())
        snapshot.canvasRenderer = rendererText;
    if (!version.isEmpty())
        snapshot.canvasOpenGLVersion = version;
    snapshot.canvasOpenGLActive = openGLActive;
    snapshot.canvasSoftwareOpenGL = softwareOpenGL;
}

void RuntimeCapabilities::applyPointCloud3DRuntime(Snapshot& snapshot, const QString& renderPath,
                                                   bool openGLActive, bool hardwareAccelerated,
                                                   bool usesMetal, bool usesCuda,
                                                   const QString& renderer,
                                                   const QString& openGLVersion,
                                                   const QString& vendor)
{
    const QString path = renderPath.trimmed();
    const QString rendererText = renderer.trimmed();
    const QString version = openGLVersion.trimmed();
    const QString vendorText = vendor.trimmed();
    if (!path.isEmpty())
        snapshot.pointCloud3DRenderPath = path;
    if (!rendererText.isEmpty())
        snapshot.pointCloud3DRenderer = rendererText;
    if (!version.isEmpty())
        snapshot.pointCloud3DOpenGLVersion = version;
    if (!vendorText.isEmpty())
        snapshot.pointCloud3DVendor = vendorText;
    snapshot.pointCloud3DOpenGLActive = openGLActive;
    snapshot.pointCloud3DHardwareAccelerated = hardwareAccelerated;
    snapshot.pointCloud3DUsesMetal = usesMetal;
    snapshot.pointCloud3DUsesCuda = usesCuda;
    snapshot.cudaAcceleratingPointCloud3D = usesCuda;
}

QString RuntimeCapabilities::formatCudaDriverVersion(qint32 version)
{
    if (version <= 0)
        return QString();
    return QStringLiteral("%1.%2").arg(version / 1000).arg((version % 1000) / 10);
}

QString RuntimeCapabilities::summaryLine(const Snapshot& snapshot)
{
    QStringList parts;
    parts << trimmedOrUnknown(snapshot.cpuArchitecture) << snapshot.canvasRenderPath;
    if (!snapshot.canvasRenderer.trimmed().isEmpty())
        parts << snapshot.canvasRenderer.trimmed();
    parts << (snapshot.nvidiaAdapterDetected ? QStringLiteral("NVIDIA detectada")
                                             : QStringLiteral("sin NVIDIA detectada"));
    parts << (snapshot.cudaUsable ? QStringLiteral("CUDA detectada")
                                  : QStringLiteral("CUDA no disponible"));
    if (snapshot.nvrtcDetected)
        parts << QStringLiteral("NVRTC detectado");
    if (snapshot.cudaAcceleratingPointCloud3D)
        parts << QStringLiteral("CUDA activo");
    if (!snapshot.pointCloud3DRenderPath.trimmed().isEmpty())
        parts << pointCloud3DSummaryLine(snapshot);
    return parts.join(QStringLiteral(" | "));
}

QString RuntimeCapabilities::pointCloud3DSummaryLine(const Snapshot& snapshot)
{
    QStringList parts;
    parts << QStringLiteral("Nube 3D");
    const QString path = snapshot.pointCloud3DRenderPath.trimmed();
    parts << (path.isEmpty() ? QStringLiteral("pendiente") : path);
    if (!snapshot.pointCloud3DRenderer.trimmed().isEmpty())
        parts << snapshot.pointCloud3DRenderer.trimmed();
    parts << (snapshot.pointCloud3DHardwareAccelerated ? QStringLiteral("hardware")
                                                       : QStringLiteral("software/desconocido"));
    if (snapshot.nvidiaAdapterDetected)
        parts << QStringLiteral("NVIDIA");
    if (snapshot.cudaUsable) {
        if (!snapshot.nvrtcDetected)
            parts << QStringLiteral("CUDA sin NVRTC");
        else if (snapshot.pointCloud3DUsesCuda)
            parts << QStringLiteral("CUDA activo");
        else
            parts << QStringLiteral("CUDA detectada/no usada");
    }
    return parts.join(QStringLiteral(" | "));
}

QString RuntimeCapabilities::detailedText(const Snapshot& snapshot)
{
    QStringList lines;
    const auto optional = [&lines](const char* pattern, const QString& text) {
        if (!text.trimmed().isEmpty())
            lines << QString::fromUtf8(pattern).arg(text.trimmed());
    };
    lines << QStringLiteral("SO: %1").arg(trimmedOrUnknown(snapshot.osName));
    lines << QStringLiteral("Versión SO: %1").arg(trimmedOrUnknown(snapshot.osVersion));
    lines << QStringLiteral("Arquitectura CPU: %1").arg(trimmedOrUnknown(snapshot.cpuArchitecture));
    lines << QStringLiteral("Backend solicitado: %1")
                 .arg(trimmedOrUnknown(snapshot.requestedCanvasBackend));
    lines << QStringLiteral("Ruta de render activa: %1")
                 .arg(trimmedOrUnknown(snapshot.canvasRenderPath));
    optional("Renderer gráfico: %1", snapshot.canvasRenderer);
    optional("Versión OpenGL: %1", snapshot.canvasOpenGLVersion);
    lines << QStringLiteral("Canvas OpenGL activo: %1").arg(yesNo(snapshot.canvasOpenGLActive));
    lines << QStringLiteral("Software OpenGL: %1").arg(yesNo(snapshot.canvasSoftwareOpenGL));
    if (!snapshot.pointCloud3DRenderPath.trimmed().isEmpty()) {
        lines << QString() << QStringLiteral("Nube 3D:");
        lines
            << QStringLiteral("Ruta de render: %1").arg(snapshot.pointCloud3DRenderPath.trimmed());
        lines << QStringLiteral("OpenGL activo: %1").arg(yesNo(snapshot.pointCloud3DOpenGLActive));
        lines << QStringLiteral("Acelerado por hardware: %1")
                     .arg(yesNo(snapshot.pointCloud3DHardwareAccelerated));
        lines << QStringLiteral("Usa Metal: %1").arg(yesNo(snapshot.pointCloud3DUsesMetal));
        lines << QStringLiteral("Usa CUDA: %1").arg(yesNo(snapshot.pointCloud3DUsesCuda));
        optional("Vendor GPU 3D: %1", snapshot.pointCloud3DVendor);
        optional("Renderer GPU 3D: %1", snapshot.pointCloud3DRenderer);
        optional("Version OpenGL 3D: %1", snapshot.pointCloud3DOpenGLVersion);
    }
    lines << QStringLiteral("Adaptador NVIDIA detectado: %1")
                 .arg(yesNo(snapshot.nvidiaAdapterDetected));
    lines << QStringLiteral("Driver CUDA detectado: %1").arg(yesNo(snapshot.cudaDriverDetected));
    lines << QStringLiteral("NVRTC detectado: %1").arg(yesNo(snapshot.nvrtcDetected));
    optional("NVRTC: %1", snapshot.nvrtcLibrary);
    lines << QStringLiteral("CUDA utilizable: %1").arg(yesNo(snapshot.cudaUsable));
    lines << QStringLiteral("CUDA acelerando render 3D: %1")
                 .arg(yesNo(snapshot.cudaAcceleratingPointCloud3D));
    lines << QStringLiteral("Número de dispositivos CUDA: %1").arg(snapshot.cudaDeviceCount);
    if (snapshot.cudaDriverVersion > 0)
        lines << QStringLiteral("Versión driver CUDA: %1")
                     .arg(formatCudaDriverVersion(snapshot.cudaDriverVersion));
    lines << QStringLiteral("GPU(s) detectada(s): %1")
                 .arg(snapshot.gpuAdapters.isEmpty()
                          ? QStringLiteral("no identificadas")
                          : snapshot.gpuAdapters.join(QStringLiteral(", ")));
    if (!snapshot.notes.isEmpty()) {
        lines << QString() << QStringLiteral("Notas:");
        for (const QString& note : snapshot.notes)
            lines << QStringLiteral("- %1").arg(note);
    }
    return lines.join(QLatin1Char('\n'));
}

QStringList RuntimeCapabilities::adaptersFromPowerShellJson(const QByteArray& json)
{
    QStringList labels;
    const auto addObject = [&labels](const QJsonObject& object) {
        const QString name = object.value(QLatin1String("Name")).toString().trimmed();
        const QString vendor =
            object.value(QLatin1String("AdapterCompatibility")).toString().trimmed();
        const QString label = adapterLabel(name, vendor);
        if (!label.isEmpty())
            labels << label;
    };
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (document.isArray()) {
        const QJsonArray array = document.array();
        for (const QJsonValue& value : array) {
            if (value.isObject())
                addObject(value.toObject());
        }
    } else if (document.isObject()) {
        addObject(document.object());
    }
    return labels;
}

QStringList RuntimeCapabilities::adaptersFromWmicList(const QString& output)
{
    // wmic writes each adapter's properties alphabetically, the vendor line before the
    // name line, and the blank lines between adapters do not survive the split. An
    // adapter therefore ends where one of its keys comes again, so that no vendor is
    // carried over to the adapter listed before it.
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    QStringList labels;
    QString name;
    QString vendor;
    bool hasName = false;
    bool hasVendor = false;
    const auto finishAdapter = [&] {
        if (!name.isEmpty())
            labels << adapterLabel(name, vendor);
        name.clear();
        vendor.clear();
        hasName = false;
        hasVendor = false;
    };
    const QStringList lines = output.split(lineBreaks, Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
            if (hasName)
                finishAdapter();
            name = value;
            hasName = true;
        } else if (key.compare(QLatin1String("AdapterCompatibility"), Qt::CaseInsensitive) == 0) {
            if (hasVendor)
                finishAdapter();
            vendor = value;
            hasVendor = true;
        }
    }
    finishAdapter();
    return labels;
}

QStringList RuntimeCapabilities::adaptersFromPciDevices(const QString& devicesRoot)
{
    QStringList labels;
    const QDir root(devicesRoot);
    const QStringList devices =
        root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& device : devices) {
        const QString folder = root.filePath(device);
        const QString deviceClass = readSysfsValue(folder + QStringLiteral("/class"));
        if (!deviceClass.startsWith(QLatin1String("0x03")) || deviceClass.size() != 8)
            continue;
        const QString vendor = readSysfsValue(folder + QStringLiteral("/vendor"));
        const QString product = readSysfsValue(folder + QStringLiteral("/device"));
        labels << QStringLiteral("%1 [%2:%3]")
                      .arg(pciVendorName(vendor), hexWithoutPrefix(vendor),
                           hexWithoutPrefix(product));
    }
    return labels;
}

QStringList RuntimeCapabilities::nvrtcRuntimeCandidates(const QString& cudaPath,
                                                        const QString& applicationDir)
{
    QStringList candidates;
    const QString cudaFolder = QDir::fromNativeSeparators(cudaPath.trimmed());
    if (!cudaFolder.isEmpty())
        appendNvrtcFiles(candidates, cudaFolder + QString::fromLatin1(kCudaLibrarySubfolder));
    if (!applicationDir.isEmpty())
        appendNvrtcFiles(candidates, applicationDir);
    for (const char* name : kNvrtcBareNames)
        candidates << QString::fromLatin1(name);
    candidates.removeDuplicates();
    return candidates;
}

} // namespace Velmo
