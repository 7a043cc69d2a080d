#pragma once

#include <QFileSystemWatcher>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>

#include <atomic>

namespace Velmo
{

namespace FontDiscovery
{
struct Discovery;
}

// The process-wide font manager: which fonts the program may draw with.
//
// It keeps the font sources (folders or single files named by the user, its own managed
// "fonts" folder, and the font folders of installed CAD programs), finds and registers
// the TrueType, OpenType and collection files in them with the Qt font database
// (a background walk, then registration in batches of 8 per event-loop turn),
// remembers the SHX files found, keeps the user's substitutions for fonts a drawing
// names but that are not installed, and answers, for every text drawn or exported,
// which installed family draws the font the text asks for.
//
// Settings: a JSON file "font-manager.json" (see defaultSettingsPath); every change of
// sources, the automatic flag or the substitutions is saved at once. A settings file
// that cannot be read is set aside (renamed, kept) before the first save over it.
//
// Threads: the object lives on the GUI thread, where initialize, the source and
// substitution operations and the scans run and the signals are emitted. The lookups
// (resolve, renderFamily, families, sourceFileForFamily, fontFiles) and generation are
// safe from any thread. Nothing throws; failures wait in settingsErrorText and
// lastScanMessages as Spanish sentences for the font dialog.
class FontManager : public QObject
{
    Q_OBJECT

public:
    // How a requested font name was answered.
    enum Status {
        Available = 0,
        AvailableByFileName = 1,
        ConfiguredSubstitution = 2,
        AutomaticSubstitution = 3,
        ShxStrokes = 4,
    };

    // One effective source: a folder or a single font file, in canonical form.
    // `automatic` is true for the managed folder and the folders found by automatic
    // discovery ("Automática" in the dialog), false for the user's ("Agregada").
    struct Source {
        QString path;
        bool automatic = false;
        friend bool operator==(const Source&, const Source&) = default;
    };

    // One catalogued font file: what registering it gave.
    struct FontFile {
        QString path;         // as discovered, canonical form
        QStringList families; // reported by the Qt font database; empty for SHX and failures
        QString status;       // Spanish status text for the dialog
        int fontId = -1;      // application-font id; -1 when not registered
        qint64 size = 0;      // bytes, when registered
        qint64 modified = 0;  // ms since the epoch, when registered
        bool bold = false;
        bool italic = false;
        friend bool operator==(const FontFile&, const FontFile&) = default;
    };

    // The answer of resolve: the request trimmed, the installed family to draw with.
    struct Resolution {
        QString requested;
        QString family;
        Status status = Available;
        friend bool operator==(const Resolution&, const Resolution&) = default;
    };

    // The single instance, created on first call (thread-safe) with the settings path of
    // defaultSettingsPath(), living on the application's thread. Never deleted.
    // Callers may write instance().x or instance()->x alike.
    static FontManager& instance();
    FontManager* operator->() { return this; }
    const FontManager* operator->() const { return this; }

    // $VELMAROSCAN_FONT_CONFIG when set, else <home>/.velmaroscan_pro/font-manager.json.
    static QString defaultSettingsPath();

    // A manager of its own settings file; reads nothing and starts no scan.
    explicit FontManager(const QString& settingsPath, QObject* parent = nullptr);
    ~FontManager() override;

    // Reads the settings file, creates the managed folder, raises the generation and
    // starts the first scan. Only the first call does anything.
    void initialize();

    QString settingsFilePath() const { return m_settingsPath; }

    // ---- Sources ----
    // The user's sources, then the managed folder, then (automatic discovery on) the CAD
    // font folders; each canonical, the first of two equal ones (ignoring case) kept.
    QList<Source> sources() const;
    // The folder "fonts" beside the settings file.
    QString managedDirectory() const;
    // Appends the paths not yet among the user's sources (compared canonically,
    // ignoring case); saves and rescans in any case.
    void addSources(const QStringList& paths);
    // Removes every user source equal to `path` (canonically, ignoring case); saves and
    // rescans in any case.
    void removeSource(const QString& path);
    // Stores, saves and rescans only when the value changes.
    void setAutomaticDiscovery(bool enabled);

    // ---- Substitutions ----
    // Stores `substitute` (as installed) for `family` when the family is not blank and
    // the substitute is installed; saves, raises the generation, returns true. Else
    // false and nothing changes.
    bool setSubstitution(const QString& family, const QString& substitute);
    // Removes the substitution of `family` if any; saves and raises the generation in
    // any case.
    void clearSubstitution(const QString& family);
    // The stored substitute of `family`, or an empty string.
    QString substitution(const QString& family) const;

    // ---- Change signalling ----
    // Raises the generation by one and invalidates the lookups; unless a scan is
    // registering files, schedules one catalogChanged for the next event-loop turn.
    // Safe from any thread.
    void databaseChanged();

    // ---- Read accessors ----
    // The change counter: 1 after construction, raised by one by databaseChanged.
    // Read without locking; text caches drop their contents when it has moved.
    quint64 generation() const { return m_generation.load(std::memory_order_acquire); }
    // A copy of the catalogue in key order; safe from any thread.
    QList<FontFile> fontFiles() const;
    bool isScanning() const { return m_scanning.load(std::memory_order_acquire); }
    bool automaticDiscoveryEnabled() const { return m_automaticDiscovery; }
    QString settingsErrorText() const { return m_settingsError; }
    QStringList lastScanMessages() const { return m_scanMessages; }

    // ---- Utilities ----
    // The Spanish text of a status (empty for a value outside the enumeration).
    static QString statusText(Status status);
    static QString statusText(int status);
    // The font names a JSON value (project document, layout design) mentions, one per
    // font key, ordered by font key.
    static QStringList fontsInJson(const QJsonValue& value);

    // ---- Lookup (any thread) ----
    // The installed family that draws `name` (a family, a font file name or path, an
    // SHX file name) and how it was found. Never an empty family.
    Resolution resolve(const QString& name) const;
    // The family of resolve(name).
    QString renderFamily(const QString& name) const;
    // Every installed family, sorted case-insensitively with numbers by value.
    QStringList families() const;
    // The file name (no folder) of the catalogued font file that best provides `family`
    // with the given bold and italic wishes, or an empty string.
    QString sourceFileForFamily(const QString& family, bool bold, bool italic) const;

    // ---- Scanning (GUI thread) ----
    // Starts a scan of the sources, or remembers that one is wanted while one runs.
    void rescan();

Q_SIGNALS:
    // The catalogue, the substitutions or the installed families may have changed.
    void catalogChanged();
    // A scan started or ended.
    void scanStateChanged();

private:
    void saveSettings();
    bool setAsideUnreadableSettings();
    void ensureInventory() const;
    void finishDiscovery(const FontDiscovery::Discovery& discovery);
    void registerNextBatch();
    void finishScan();
    QStringList automaticDirectories() const;
    void connectFontDatabase();

    QString m_settingsPath;
    QStringList m_userSources;
    QHash<QString, QString> m_substitutions;
    QMap<QString, FontFile> m_files;
    QStringList m_pending;
    qsizetype m_nextIndex = 0;
    QStringList m_scanMessages;
    QString m_settingsError;
    bool m_initialized = false;
    bool m_automaticDiscovery = true;
    std::atomic<bool> m_scanning{false};
    bool m_rescanPending = false;
    // The settings file failed to read: set it aside before the next save.
    bool m_settingsUnreadable = false;
    bool m_fontDatabaseConnected = false;
    std::atomic<quint64> m_generation{1};
    QTimer m_catalogTimer;
    QFileSystemWatcher m_watcher;
    QTimer m_rescanTimer;
    mutable QRecursiveMutex m_mutex;
    // The inventory and the shared cache belong to this generation; 0 = never built.
    mutable quint64 m_inventoryGeneration = 0;
    mutable QStringList m_familyList;
    mutable QHash<QString, QString> m_familyIndex;
    mutable QHash<QString, QString> m_fileIndex;
    mutable QString m_generalFamily;
    mutable QHash<QString, Resolution> m_resolutionCache;
    // Tells this manager's per-thread memos from those of a manager destroyed earlier.
    const quint64 m_serial;
};

} // namespace Velmo
