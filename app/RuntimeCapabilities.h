#pragma once

// Which graphics runtime this machine offers and which one is in use. Detection runs
// once per process, on first use (the start-up's, before the application object
// exists), and its result stays in one process-wide snapshot; nothing goes to disk.
// All reads and updates belong to the GUI thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Velmo
{

class RuntimeCapabilities
{
public:
    struct Snapshot {
        QString osName;
        QString osVersion;
        QString cpuArchitecture;
        QString requestedCanvasBackend;
        QString canvasRenderPath;
        QString canvasRenderer;
        QString canvasOpenGLVersion;
        QString pointCloud3DRenderPath;
        QString pointCloud3DRenderer;
        QString pointCloud3DOpenGLVersion;
        QString pointCloud3DVendor;
        QStringList gpuAdapters;
        bool nvidiaAdapterDetected = false;
        bool cudaDriverDetected = false;
        bool nvrtcDetected = false;
        bool cudaUsable = false;
        bool cudaAcceleratingPointCloud3D = false;
        bool canvasOpenGLActive = false;
        bool pointCloud3DOpenGLActive = false;
        bool pointCloud3DHardwareAccelerated = false;
        bool pointCloud3DUsesMetal = false;
        bool pointCloud3DUsesCuda = false;
        bool canvasSoftwareOpenGL = false;
        qint32 cudaDeviceCount = 0;
        qint32 cudaDriverVersion = 0;
        QString nvrtcLibrary;
        QStringList notes;
    };

    // Where detection looks. The defaults are the machine's own; tests point them at
    // temporary trees and libraries that do not exist.
    struct ProbeSources {
        // Folder of PCI devices (each with `class` and `vendor` files); empty skips it.
        QString pciDevicesRoot;
        // Whether the Windows adapter queries (PowerShell, then wmic) run.
        bool runWindowsQueries = false;
        // CUDA driver library names, tried in order until one loads.
        QStringList cudaDriverLibraries;
        // NVRTC candidates, tried in order until one loads with its three functions.
        QStringList nvrtcCandidates;
    };
    static ProbeSources machineProbeSources();

    static Snapshot detect();
    static Snapshot detect(const ProbeSources& sources);
    static const Snapshot& cachedSnapshot();

    static void setRequestedCanvasBackend(const QString& backend);
    static void updateCanvasRuntime(const QString& renderPath, bool openGLActive,
                                    bool softwareOpenGL, const QString& renderer,
                                    const QString& openGLVersion);
    static void updatePointCloud3DRuntime(const QString& renderPath, bool openGLActive,
                                          bool hardwareAccelerated, bool usesMetal, bool usesCuda,
                                          const QString& renderer, const QString& openGLVersion,
                                          const QString& vendor);

    // The same changes on a snapshot of the caller's; the static updates apply them to
    // the process-wide one.
    static void applyRequestedCanvasBackend(Snapshot& snapshot, const QString& backend);
    static void applyCanvasRuntime(Snapshot& snapshot, const QString& renderPath, bool openGLActive,
                                   bool softwareOpenGL, const QString& renderer,
                                   const QString& openGLVersion);
    static void applyPointCloud3DRuntime(Snapshot& snapshot, const QString& renderPath,
                                         bool openGLActive, bool hardwareAccelerated,
                                         bool usesMetal, bool usesCuda, const QString& renderer,
                                         const QString& openGLVersion, const QString& vendor);

    static QString formatCudaDriverVersion(qint32 version);
    static QString summaryLine(const Snapshot& snapshot);
    static QString pointCloud3DSummaryLine(const Snapshot& snapshot);
    static QString detailedText(const Snapshot& snapshot);

    // ---- Probe steps as functions of their inputs ------------------------------
    // Adapter labels from PowerShell's `ConvertTo-Json` of Win32_VideoController
    // (an array of objects, or one object for a single adapter).
    static QStringList adaptersFromPowerShellJson(const QByteArray& json);
    // Adapter labels from `wmic ... /format:list` output.
    static QStringList adaptersFromWmicList(const QString& output);
    // Display adapters (PCI class 0x03xxxx) under `devicesRoot`, in folder-name order,
    // each labelled by its vendor and "[vendor:device]"; read without starting a process.
    static QStringList adaptersFromPciDevices(const QString& devicesRoot);
    // NVRTC libraries to try: those in the CUDA folder, then those in the program's
    // folder (newest name first, each an absolute path), then the system's bare names;
    // exact duplicates removed, first one kept. Empty folders are skipped.
    static QStringList nvrtcRuntimeCandidates(const QString& cudaPath,
                                              const QString& applicationDir);
};

} // namespace Velmo
