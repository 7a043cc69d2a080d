#include "app/RuntimeCapabilities.h"

#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using Velmo::RuntimeCapabilities;
using Snapshot = Velmo::RuntimeCapabilities::Snapshot;

namespace
{

const QString kNoNvidiaNote = QStringLiteral(
    "No se detectó adaptador NVIDIA; la aceleración del visor seguirá por OpenGL genérico o "
    "software OpenGL.");
const QString kNoCudaNote =
    QStringLiteral("No se detectó el driver CUDA; no hay aceleración CUDA activa.");
const QString kCuInitNote = QStringLiteral(
    "Driver CUDA encontrado, pero cuInit no inicializo correctamente; CUDA queda deshabilitado "
    "para esta sesion.");
const QString kCudaAndNvrtcNote = QStringLiteral(
    "CUDA + NVRTC detectados; el visor 3D puede usar CUDA real para construir vertices de nube "
    "cuando se cargue una nube.");
const QString kMissingNvrtcNote = QStringLiteral(
    "CUDA detectado, pero falta NVRTC (nvrtc64_*.dll). Instala CUDA Toolkit o distribuye NVRTC "
    "junto a la app para activar CUDA real en nubes 3D.");
const QString kRasterNote = QStringLiteral(
    "El rasterizado final de la nube sigue usando OpenGL/VBO; CUDA acelera la etapa compute de "
    "transformacion/color/LOD cuando esta disponible.");
const QString kInitialisingPath =
    QStringLiteral("QPainter sobre QOpenGLWidget (inicializando runtime OpenGL)");
const QString kSoftwarePath =
    QStringLiteral("QPainter sobre QOpenGLWidget (software OpenGL solicitado)");

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// One PCI device folder as sysfs shows it: class, vendor and device files.
void writePciDevice(const QString& root, const QString& slot, const QByteArray& deviceClass,
                    const QByteArray& vendor, const QByteArray& device)
{
    const QString folder = root + QLatin1Char('/') + slot;
    if (!deviceClass.isEmpty())
        writeFile(folder + QStringLiteral("/class"), deviceClass + '\n');
    writeFile(folder + QStringLiteral("/vendor"), vendor + '\n');
    writeFile(folder + QStringLiteral("/device"), device + '\n');
}

RuntimeCapabilities::ProbeSources absentLibraries(const QString& pciRoot)
{
    RuntimeCapabilities::ProbeSources sources;
    sources.pciDevicesRoot = pciRoot;
    sources.cudaDriverLibraries = {QStringLiteral("libvelmo-no-such-cuda.so.1")};
    sources.nvrtcCandidates = {QStringLiteral("/no/such/folder/libnvrtc.so.12"),
                               QStringLiteral("libvelmo-no-such-nvrtc.so")};
    return sources;
}

} // namespace

TEST(RuntimeAdapters, PowerShellJson)
{
    const struct {
        const char* name;
        const char* json;
        QStringList expected;
    } rows[] = {
        {"array_in_order",
         R"([{"Name":"NVIDIA GeForce RTX 3060","AdapterCompatibility":"NVIDIA"},)"
         R"({"Name":"Intel(R) UHD Graphics 770","AdapterCompatibility":"Intel Corporation"}])",
         {"NVIDIA GeForce RTX 3060", "Intel(R) UHD Graphics 770 (Intel Corporation)"}},
        {"single_adapter_is_one_object",
         R"({"Name":" Radeon RX 6600 ","AdapterCompatibility":" Advanced Micro Devices, Inc. "})",
         {"Radeon RX 6600 (Advanced Micro Devices, Inc.)"}},
        {"vendor_inside_name_any_case",
         R"({"Name":"nvidia quadro p1000","AdapterCompatibility":"NVIDIA"})",
         {"nvidia quadro p1000"}},
        {"empty_or_missing_vendor",
         R"([{"Name":"Basic Display","AdapterCompatibility":""},{"Name":"Remote Display"},)"
         R"({"Name":"Numeric vendor","AdapterCompatibility":5}])",
         {"Basic Display", "Remote Display", "Numeric vendor"}},
        {"blank_name_and_vendor_dropped",
         R"([{"Name":"  ","AdapterCompatibility":" "},{"Name":"Kept"}])",
         {"Kept"}},
        {"vendor_alone_is_a_label", R"({"Name":"","AdapterCompatibility":"Matrox"})", {"(Matrox)"}},
        {"non_objects_skipped", R"([1,"text",null,[],{"Name":"Only one"}])", {"Only one"}},
        {"not_json", "Get-CimInstance : not recognised", {}},
        {"json_scalar", "42", {}},
        {"empty", "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RuntimeCapabilities::adaptersFromPowerShellJson(QByteArray(row.json)),
                  row.expected);
    }
}

TEST(RuntimeAdapters, WmicList)
{
    const struct {
        const char* name;
        const char* output;
        QStringList expected;
    } rows[] = {
        // wmic lists the properties of each adapter alphabetically, so every vendor line
        // comes before its own name: each label keeps its own vendor.
        {"vendor_before_name_records",
         "\r\r\nAdapterCompatibility=NVIDIA\r\r\nName=NVIDIA GeForce GTX 1060\r\r\n\r\r\n"
         "AdapterCompatibility=Intel Corporation\r\r\nName=Intel(R) UHD Graphics 630\r\r\n",
         {"NVIDIA GeForce GTX 1060", "Intel(R) UHD Graphics 630 (Intel Corporation)"}},
        {"name_before_vendor_records",
         "Name=GeForce GT 710\nAdapterCompatibility=NVIDIA\nName=Basic Render\n",
         {"GeForce GT 710 (NVIDIA)", "Basic Render"}},
        {"two_names_in_a_row",
         "Name=First\nName=Second\nAdapterCompatibility=Acme\n",
         {"First", "Second (Acme)"}},
        {"keys_any_case_and_spaced",
         "  name  =  Radeon Pro  \nADAPTERCOMPATIBILITY= AMD \n",
         {"Radeon Pro (AMD)"}},
        {"ignored_lines",
         "Node,Name\n=Name=Hidden\nDriverVersion=31.0\nName=Visible\n",
         {"Visible"}},
        {"blank_name_starts_nothing", "AdapterCompatibility=Ghost\nName=\nName=  \n", {}},
        {"last_adapter_after_loop", "Name=Last one", {"Last one"}},
        {"empty", "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RuntimeCapabilities::adaptersFromWmicList(QString::fromLatin1(row.output)),
                  row.expected);
    }
}

TEST(RuntimeAdapters, PciDevicesOfDisplayClass)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + QStringLiteral("/devices");
    writePciDevice(root, QStringLiteral("0000:00:02.0"), "0x030000", "0x8086", "0x3e92");
    writePciDevice(root, QStringLiteral("0000:01:00.0"), "0x030200", "0x10DE", "0x1c82");
    // The NVIDIA card's sound function is no display adapter.
    writePciDevice(root, QStringLiteral("0000:01:00.1"), "0x040300", "0x10de", "0x0fb9");
    writePciDevice(root, QStringLiteral("0000:00:1f.0"), "0x060100", "0x8086", "0xa305");
    writePciDevice(root, QStringLiteral("0000:03:00.0"), "0x038000", "0xabcd", "0x0001");
    // A device without a class file is skipped.
    writePciDevice(root, QStringLiteral("0000:04:00.0"), QByteArray(), "0x1002", "0x73ff");

    EXPECT_EQ(
        RuntimeCapabilities::adaptersFromPciDevices(root),
        (QStringList{QStringLiteral("Intel [8086:3e92]"), QStringLiteral("NVIDIA [10de:1c82]"),
                     QStringLiteral("PCI [abcd:0001]")}));
    EXPECT_EQ(RuntimeCapabilities::adaptersFromPciDevices(dir.path() + QStringLiteral("/none")),
              QStringList());
}

TEST(RuntimeAdapters, NvrtcCandidates)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString cuda = dir.path() + QStringLiteral("/cuda");
    const QString lib64 = cuda + QStringLiteral("/lib64");
    writeFile(lib64 + QStringLiteral("/libnvrtc.so.11.2"), "x");
    writeFile(lib64 + QStringLiteral("/libnvrtc.so.12"), "x");
    writeFile(lib64 + QStringLiteral("/libcudart.so.12"), "x");
    QDir().mkpath(lib64 + QStringLiteral("/libnvrtc.so.folder"));
    const QString program = dir.path() + QStringLiteral("/program");
    writeFile(program + QStringLiteral("/libnvrtc.so.13"), "x");

    const QStringList bare = {QStringLiteral("libnvrtc.so.13"), QStringLiteral("libnvrtc.so.12"),
                              QStringLiteral("libnvrtc.so.11.2"), QStringLiteral("libnvrtc.so")};
    EXPECT_EQ(RuntimeCapabilities::nvrtcRuntimeCandidates(QString(), QString()), bare);
    EXPECT_EQ(RuntimeCapabilities::nvrtcRuntimeCandidates(QStringLiteral("   "), QString()), bare);
    EXPECT_EQ(RuntimeCapabilities::nvrtcRuntimeCandidates(cuda, program),
              QStringList({lib64 + QStringLiteral("/libnvrtc.so.12"),
                           lib64 + QStringLiteral("/libnvrtc.so.11.2"),
                           program + QStringLiteral("/libnvrtc.so.13")}) +
                  bare);
    // The program living in the CUDA folder lists each file once, at its first place.
    EXPECT_EQ(RuntimeCapabilities::nvrtcRuntimeCandidates(cuda, lib64),
              QStringList({lib64 + QStringLiteral("/libnvrtc.so.12"),
                           lib64 + QStringLiteral("/libnvrtc.so.11.2")}) +
                  bare);
}

TEST(RuntimeDetection, AbsentLibrariesAreReportedCleanly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.path() + QStringLiteral("/plain");
    writePciDevice(plain, QStringLiteral("0000:00:02.0"), "0x030000", "0x8086", "0x3e92");
    const QString nvidia = dir.path() + QStringLiteral("/nvidia");
    writePciDevice(nvidia, QStringLiteral("0000:01:00.0"), "0x030000", "0x10de", "0x2504");

    const Snapshot withoutNvidia = RuntimeCapabilities::detect(absentLibraries(plain));
    EXPECT_EQ(withoutNvidia.gpuAdapters, QStringList{QStringLiteral("Intel [8086:3e92]")});
    EXPECT_FALSE(withoutNvidia.nvidiaAdapterDetected);
    EXPECT_FALSE(withoutNvidia.cudaDriverDetected);
    EXPECT_FALSE(withoutNvidia.cudaUsable);
    EXPECT_FALSE(withoutNvidia.nvrtcDetected);
    EXPECT_EQ(withoutNvidia.nvrtcLibrary, QString());
    EXPECT_EQ(withoutNvidia.cudaDeviceCount, 0);
    EXPECT_EQ(withoutNvidia.cudaDriverVersion, 0);
    EXPECT_EQ(withoutNvidia.notes, (QStringList{kNoNvidiaNote, kNoCudaNote, kRasterNote}));
    EXPECT_EQ(withoutNvidia.requestedCanvasBackend, QStringLiteral("auto"));
    EXPECT_EQ(withoutNvidia.canvasRenderPath, kInitialisingPath);
    EXPECT_FALSE(withoutNvidia.cpuArchitecture.isEmpty());

    const Snapshot withNvidia = RuntimeCapabilities::detect(absentLibraries(nvidia));
    EXPECT_TRUE(withNvidia.nvidiaAdapterDetected);
    EXPECT_EQ(withNvidia.notes, (QStringList{kNoCudaNote, kRasterNote}));

    const Snapshot noAdapters =
        RuntimeCapabilities::detect(absentLibraries(dir.path() + QStringLiteral("/missing")));
    EXPECT_EQ(noAdapters.gpuAdapters, QStringList());
    EXPECT_TRUE(RuntimeCapabilities::detailedText(noAdapters)
                    .contains(QStringLiteral("GPU(s) detectada(s): no identificadas")));
}

TEST(RuntimeDetection, LoadedDriverAndNvrtc)
{
    const QString working = QStringLiteral(VELMO_FAKE_GPU_WORKING);
    const QString broken = QStringLiteral(VELMO_FAKE_GPU_BROKEN);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString workingCopy = dir.path() + QStringLiteral("/libnvrtc-copy.so");
    ASSERT_TRUE(QFile::copy(working, workingCopy));
    RuntimeCapabilities::ProbeSources sources = absentLibraries(QString());

    // The first library that loads is the driver; the first NVRTC candidate with all
    // three functions wins over a later one, the one lacking them is passed over.
    sources.cudaDriverLibraries = {QStringLiteral("libvelmo-no-such-cuda.so.1"), working};
    sources.nvrtcCandidates = {QStringLiteral("libvelmo-no-such-nvrtc.so"), broken, working,
                               workingCopy};
    const Snapshot usable = RuntimeCapabilities::detect(sources);
    EXPECT_TRUE(usable.cudaDriverDetected);
    EXPECT_TRUE(usable.cudaUsable);
    EXPECT_EQ(usable.cudaDeviceCount, 2);
    EXPECT_EQ(usable.cudaDriverVersion, 12040);
    EXPECT_TRUE(usable.nvrtcDetected);
    EXPECT_EQ(usable.nvrtcLibrary, working);
    EXPECT_EQ(usable.notes, (QStringList{kNoNvidiaNote, kCudaAndNvrtcNote, kRasterNote}));
    EXPECT_TRUE(RuntimeCapabilities::detailedText(usable).contains(
        QStringLiteral("\nVersión driver CUDA: 12.4\n")));

    sources.nvrtcCandidates = {workingCopy, working};
    EXPECT_EQ(RuntimeCapabilities::detect(sources).nvrtcLibrary, workingCopy);

    sources.nvrtcCandidates = {broken};
    const Snapshot withoutNvrtc = RuntimeCapabilities::detect(sources);
    EXPECT_TRUE(withoutNvrtc.cudaUsable);
    EXPECT_FALSE(withoutNvrtc.nvrtcDetected);
    EXPECT_EQ(withoutNvrtc.notes, (QStringList{kNoNvidiaNote, kMissingNvrtcNote, kRasterNote}));

    // A failing cuInit keeps the driver found but nothing usable, its note first; NVRTC
    // without a usable device adds neither NVRTC note.
    sources.cudaDriverLibraries = {broken};
    sources.nvrtcCandidates = {working};
    const Snapshot failing = RuntimeCapabilities::detect(sources);
    EXPECT_TRUE(failing.cudaDriverDetected);
    EXPECT_FALSE(failing.cudaUsable);
    EXPECT_EQ(failing.cudaDeviceCount, 0);
    EXPECT_EQ(failing.cudaDriverVersion, 0);
    EXPECT_TRUE(failing.nvrtcDetected);
    EXPECT_EQ(failing.notes, (QStringList{kCuInitNote, kNoNvidiaNote, kRasterNote}));
}

TEST(RuntimeDetection, ThisMachine)
{
    const Snapshot snapshot = RuntimeCapabilities::detect();
    EXPECT_EQ(snapshot.gpuAdapters,
              RuntimeCapabilities::adaptersFromPciDevices(QStringLiteral("/sys/bus/pci/devices")));
    EXPECT_EQ(snapshot.notes.last(), kRasterNote);
    if (!snapshot.cudaDriverDetected) {
        EXPECT_TRUE(snapshot.notes.contains(kNoCudaNote));
    }
}

TEST(RuntimeReports, RequestedBackend)
{
    const struct {
        const char* value;
        const char* stored;
        const QString& path;
    } rows[] = {
        {"opengl", "opengl", kInitialisingPath},
        {"  OpenGL ", "opengl", kInitialisingPath},
        {"SOFTWARE-OPENGL", "software-opengl", kSoftwarePath},
        {"", "auto", kInitialisingPath},
        {"vulkan", "auto", kInitialisingPath},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        Snapshot snapshot;
        snapshot.canvasRenderPath = kSoftwarePath;
        RuntimeCapabilities::applyRequestedCanvasBackend(snapshot, QString::fromLatin1(row.value));
        EXPECT_EQ(snapshot.requestedCanvasBackend, QString::fromLatin1(row.stored));
        EXPECT_EQ(snapshot.canvasRenderPath, row.path);
    }

    // Once the canvas reported its context, the reported path stays.
    Snapshot active;
    RuntimeCapabilities::applyCanvasRuntime(active, QStringLiteral("QOpenGLWidget hardware"), true,
                                            false, QString(), QString());
    RuntimeCapabilities::applyRequestedCanvasBackend(active, QStringLiteral("software-opengl"));
    EXPECT_EQ(active.requestedCanvasBackend, QStringLiteral("software-opengl"));
    EXPECT_EQ(active.canvasRenderPath, QStringLiteral("QOpenGLWidget hardware"));
}

TEST(RuntimeReports, ProcessWideSnapshot)
{
    const Snapshot& first = RuntimeCapabilities::cachedSnapshot();
    EXPECT_EQ(&first, &RuntimeCapabilities::cachedSnapshot());
    const QString before = first.requestedCanvasBackend;
    RuntimeCapabilities::setRequestedCanvasBackend(QStringLiteral(" Software-OpenGL"));
    EXPECT_EQ(first.requestedCanvasBackend, QStringLiteral("software-opengl"));
    RuntimeCapabilities::setRequestedCanvasBackend(before);
    EXPECT_EQ(first.requestedCanvasBackend, before);
}

TEST(RuntimeReports, CanvasAndPointCloudKeepEarlierTexts)
{
    Snapshot snapshot;
    RuntimeCapabilities::applyCanvasRuntime(snapshot, QStringLiteral(" QOpenGLWidget "), true, true,
                                            QStringLiteral(" llvmpipe "),
                                            QStringLiteral("4.5 (Core)"));
    RuntimeCapabilities::applyCanvasRuntime(snapshot, QStringLiteral("  "), false, false, QString(),
                                            QStringLiteral(" "));
    EXPECT_EQ(snapshot.canvasRenderPath, QStringLiteral("QOpenGLWidget"));
    EXPECT_EQ(snapshot.canvasRenderer, QStringLiteral("llvmpipe"));
    EXPECT_EQ(snapshot.canvasOpenGLVersion, QStringLiteral("4.5 (Core)"));
    EXPECT_FALSE(snapshot.canvasOpenGLActive);
    EXPECT_FALSE(snapshot.canvasSoftwareOpenGL);

    RuntimeCapabilities::applyPointCloud3DRuntime(
        snapshot, QStringLiteral("VBO"), true, true, false, true, QStringLiteral("RTX "),
        QStringLiteral(" 4.6"), QStringLiteral("NVIDIA Corporation"));
    // The viewer hands the stored texts back after a rebuild.
    RuntimeCapabilities::applyPointCloud3DRuntime(snapshot, snapshot.pointCloud3DRenderPath, true,
                                                  false, true, false, snapshot.pointCloud3DRenderer,
                                                  snapshot.pointCloud3DOpenGLVersion, QString());
    EXPECT_EQ(snapshot.pointCloud3DRenderPath, QStringLiteral("VBO"));
    EXPECT_EQ(snapshot.pointCloud3DRenderer, QStringLiteral("RTX"));
    EXPECT_EQ(snapshot.pointCloud3DOpenGLVersion, QStringLiteral("4.6"));
    EXPECT_EQ(snapshot.pointCloud3DVendor, QStringLiteral("NVIDIA Corporation"));
    EXPECT_TRUE(snapshot.pointCloud3DOpenGLActive);
    EXPECT_FALSE(snapshot.pointCloud3DHardwareAccelerated);
    EXPECT_TRUE(snapshot.pointCloud3DUsesMetal);
    EXPECT_FALSE(snapshot.pointCloud3DUsesCuda);
    EXPECT_FALSE(snapshot.cudaAcceleratingPointCloud3D);
}

TEST(RuntimeTexts, CudaDriverVersion)
{
    const struct {
        qint32 version;
        const char* text;
    } rows[] = {{12040, "12.4"},  {11080, "11.8"}, {9020, "9.2"}, {1000, "1.0"},
                {12345, "12.34"}, {0, ""},         {-12040, ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        EXPECT_EQ(RuntimeCapabilities::formatCudaDriverVersion(row.version),
                  QString::fromLatin1(row.text));
    }
}

TEST(RuntimeTexts, SummaryLines)
{
    Snapshot plain;
    plain.canvasRenderPath = kInitialisingPath;
    EXPECT_EQ(RuntimeCapabilities::summaryLine(plain),
              QStringLiteral("desconocido | %1 | sin NVIDIA detectada | CUDA no disponible")
                  .arg(kInitialisingPath));
    EXPECT_EQ(RuntimeCapabilities::pointCloud3DSummaryLine(plain),
              QStringLiteral("Nube 3D | pendiente | software/desconocido"));

    Snapshot full;
    full.cpuArchitecture = QStringLiteral("x86_64");
    full.canvasRenderPath = QStringLiteral("QOpenGLWidget");
    full.canvasRenderer = QStringLiteral(" RTX 3060 ");
    full.nvidiaAdapterDetected = true;
    full.cudaUsable = true;
    full.nvrtcDetected = true;
    full.cudaAcceleratingPointCloud3D = true;
    full.pointCloud3DUsesCuda = true;
    full.pointCloud3DRenderPath = QStringLiteral(" VBO ");
    full.pointCloud3DRenderer = QStringLiteral("RTX 3060");
    full.pointCloud3DHardwareAccelerated = true;
    EXPECT_EQ(RuntimeCapabilities::summaryLine(full),
              QStringLiteral("x86_64 | QOpenGLWidget | RTX 3060 | NVIDIA detectada | CUDA "
                             "detectada | NVRTC detectado | CUDA activo | Nube 3D | VBO | RTX "
                             "3060 | hardware | NVIDIA | CUDA activo"));

    full.pointCloud3DUsesCuda = false;
    EXPECT_TRUE(RuntimeCapabilities::pointCloud3DSummaryLine(full).endsWith(
        QStringLiteral("| NVIDIA | CUDA detectada/no usada")));
    full.nvrtcDetected = false;
    EXPECT_TRUE(RuntimeCapabilities::pointCloud3DSummaryLine(full).endsWith(
        QStringLiteral("| NVIDIA | CUDA sin NVRTC")));
}

TEST(RuntimeTexts, DetailedText)
{
    Snapshot bare;
    bare.osName = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    bare.osVersion = QStringLiteral("12");
    bare.requestedCanvasBackend = QStringLiteral("auto");
    EXPECT_EQ(RuntimeCapabilities::detailedText(bare),
              QStringLiteral("SO: Debian GNU/Linux 12 (bookworm)\n"
                             "Versión SO: 12\n"
                             "Arquitectura CPU: desconocido\n"
                             "Backend solicitado: auto\n"
                             "Ruta de render activa: desconocido\n"
                             "Canvas OpenGL activo: no\n"
                             "Software OpenGL: no\n"
                             "Adaptador NVIDIA detectado: no\n"
                             "Driver CUDA detectado: no\n"
                             "NVRTC detectado: no\n"
                             "CUDA utilizable: no\n"
                             "CUDA acelerando render 3D: no\n"
                             "Número de dispositivos CUDA: 0\n"
                             "GPU(s) detectada(s): no identificadas"));

    Snapshot full = bare;
    full.cpuArchitecture = QStringLiteral("x86_64");
    full.canvasRenderPath = QStringLiteral("QOpenGLWidget");
    full.canvasRenderer = QStringLiteral("RTX");
    full.canvasOpenGLVersion = QStringLiteral("4.6");
    full.canvasOpenGLActive = true;
    full.pointCloud3DRenderPath = QStringLiteral("VBO");
    full.pointCloud3DOpenGLActive = true;
    full.pointCloud3DUsesCuda = true;
    full.pointCloud3DVendor = QStringLiteral("NVIDIA Corporation");
    full.pointCloud3DOpenGLVersion = QStringLiteral("4.6");
    full.nvidiaAdapterDetected = true;
    full.cudaDriverDetected = true;
    full.nvrtcDetected = true;
    full.nvrtcLibrary = QStringLiteral("libnvrtc.so.12");
    full.cudaUsable = true;
    full.cudaDeviceCount = 1;
    full.cudaDriverVersion = 12040;
    full.gpuAdapters = {QStringLiteral("NVIDIA [10de:2504]"), QStringLiteral("Intel [8086:3e92]")};
    full.notes = {QStringLiteral("uno"), QStringLiteral("dos")};
    EXPECT_EQ(RuntimeCapabilities::detailedText(full),
              QStringLiteral("SO: Debian GNU/Linux 12 (bookworm)\n"
                             "Versión SO: 12\n"
                             "Arquitectura CPU: x86_64\n"
                             "Backend solicitado: auto\n"
                             "Ruta de render activa: QOpenGLWidget\n"
                             "Renderer gráfico: RTX\n"
                             "Versión OpenGL: 4.6\n"
                             "Canvas OpenGL activo: sí\n"
                             "Software OpenGL: no\n"
                             "\n"
                             "Nube 3D:\n"
                             "Ruta de render: VBO\n"
                             "OpenGL activo: sí\n"
                             "Acelerado por hardware: no\n"
                             "Usa Metal: no\n"
                             "Usa CUDA: sí\n"
                             "Vendor GPU 3D: NVIDIA Corporation\n"
                             "Version OpenGL 3D: 4.6\n"
                             "Adaptador NVIDIA detectado: sí\n"
                             "Driver CUDA detectado: sí\n"
                             "NVRTC detectado: sí\n"
                             "NVRTC: libnvrtc.so.12\n"
                             "CUDA utilizable: sí\n"
                             "CUDA acelerando render 3D: no\n"
                             "Número de dispositivos CUDA: 1\n"
                             "Versión driver CUDA: 12.4\n"
                             "GPU(s) detectada(s): NVIDIA [10de:2504], Intel [8086:3e92]\n"
                             "\n"
                             "Notas:\n"
                             "- uno\n"
                             "- dos"));
}
