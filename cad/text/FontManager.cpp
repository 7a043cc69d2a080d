#include "cad/text/FontManager.h"

#include "cad/text/CadTextFonts.h"
#include "cad/text/FontDiscovery.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>
#include <QPromise>
#include <QRawFont>
#include <QSaveFile>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace Velmo
{

using FontDiscovery::fontKey;
using FontDiscovery::sourcePath;

namespace
{

// Shared caches are emptied wholesale, not evicted entry by entry, once they pass this.
constexpr qsizetype MaxCachedResolutions = 4096;
// Files registered per turn of the event loop, so that the GUI stays responsive.
constexpr qsizetype RegistrationBatch = 8;
// The file-system watcher is given at most this many paths.
constexpr qsizetype MaxWatchedPaths = 512;

quint64 nextSerial()
{
    static std::atomic<quint64> serial{0};
    return serial.fetch_add(1, std::memory_order_relaxed) + 1;
}

// What the name tables of registered files say, keyed by the case-folded file path.
// Process-wide (one file registered by two managers reads the same); filled at
// registration, read by the lookups of any thread.
struct NameTables {
    QMutex mutex;
    QHash<QString, QString> legacyFamilies;         // legacy family name of the file
    QHash<QString, QStringList> collectionFamilies; // per face of a collection file
};

NameTables& nameTables()
{
    static NameTables tables;
    return tables;
}

template <typename Table>
void insertBounded(Table& table, const QString& key, const FontManager::Resolution& value)
{
    if (table.size() > MaxCachedResolutions)
        table.clear();
    table.insert(key, value);
}

// The part of a font file name or path after its last separator, either "\" or "/".
QString fileNamePart(const QString& name)
{
    QString path = name.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

void collectFonts(const QJsonValue& value, QMap<QString, QString>& names)
{
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue& element : array)
            collectFonts(element, names);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString normalized = it.key().toLower().remove(QLatin1Char('_'));
        const bool namesFont = normalized.endsWith(QLatin1String("fontfamily")) ||
                               normalized.endsWith(QLatin1String("fontname")) ||
                               normalized == QLatin1String("fontfile");
        if (!namesFont) {
            collectFonts(it.value(), names);
            continue;
        }
        if (!it.value().isString())
            continue;
        const QString name = it.value().toString().trimmed();
        if (!name.isEmpty())
            names.insert(fontKey(name), name);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Object and life

FontManager& FontManager::instance()
{
    static FontManager* const manager = [] {
        // Never deleted: caches on other threads may ask for it until the process ends,
        // and it must not die with an application object that tests create and keep.
        auto* created = new FontManager(defaultSettingsPath());
        if (QCoreApplication* app = QCoreApplication::instance();
            app != nullptr && created->thread() != app->thread()) {
            created->moveToThread(app->thread());
        }
        return created;
    }();
    return *manager;
}

QString FontManager::defaultSettingsPath()
{
    const QString configured = qEnvironmentVariable("VELMAROSCAN_FONT_CONFIG");
    if (!configured.isEmpty())
        return configured;
    return QDir::homePath() + QStringLiteral("/.velmaroscan_pro/font-manager.json");
}

FontManager::FontManager(const QString& settingsPath, QObject* parent)
    : QObject(parent), m_settingsPath(settingsPath), m_catalogTimer(this), m_watcher(this),
      m_rescanTimer(this), m_serial(nextSerial())
{
    m_catalogTimer.setSingleShot(true);
    m_catalogTimer.setInterval(0);
    connect(&m_catalogTimer, &QTimer::timeout, this, &FontManager::catalogChanged);
    m_rescanTimer.setSingleShot(true);
    m_rescanTimer.setInterval(350);
    connect(&m_rescanTimer, &QTimer::timeout, this, &FontManager::rescan);
    // A burst of folder notifications gives one rescan, 350 ms after the last of them.
    const auto restart = [this] { m_rescanTimer.start(); };
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, restart);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, restart);
    connectFontDatabase();
}

FontManager::~FontManager()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    disconnect(QCoreApplication::instance(), nullptr, this, nullptr);
    // The fonts this manager registered leave the font database with it.
    for (const FontFile& file : std::as_const(m_files)) {
        if (file.fontId >= 0)
            QFontDatabase::removeApplicationFont(file.fontId);
    }
}

void FontManager::connectFontDatabase()
{
    if (m_fontDatabaseConnected)
        return;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr)
        return;
    // Direct: the generation must have moved before addApplicationFont returns.
    connect(app, &QGuiApplication::fontDatabaseChanged, this, &FontManager::databaseChanged,
            Qt::DirectConnection);
    m_fontDatabaseConnected = true;
}

void FontManager::initialize()
{
    if (m_initialized)
        return;
    m_initialized = true;
    connectFontDatabase();

    QFile file(m_settingsPath);
    if (file.exists()) {
        QJsonDocument document;
        bool readable = false;
        if (file.open(QIODevice::ReadOnly)) {
            QJsonParseError error;
            document = QJsonDocument::fromJson(file.readAll(), &error);
            readable = error.error == QJsonParseError::NoError && document.isObject();
            file.close();
        }
        if (!readable) {
            m_settingsError =
                tr("No se pudo leer la configuración de fuentes: %1").arg(m_settingsPath);
            m_settingsUnreadable = true;
        } else {
            const QJsonObject object = document.object();
            const QJsonValue automatic = object.value(QStringLiteral("automatic"));
            m_automaticDiscovery = automatic.isBool() ? automatic.toBool() : true;
            const QJsonArray sources = object.value(QStringLiteral("sources")).toArray();
            for (const QJsonValue& source : sources) {
                if (source.isString() && !source.toString().trimmed().isEmpty())
                    m_userSources.append(sourcePath(source.toString()));
            }
            const QJsonObject substitutions =
                object.value(QStringLiteral("substitutions")).toObject();
            QMutexLocker lock(&m_mutex);
            for (auto it = substitutions.begin(); it != substitutions.end(); ++it) {
                if (it.value().isString())
                    m_substitutions.insert(fontKey(it.key()), it.value().toString());
            }
        }
    }
    QDir().mkpath(managedDirectory());
    databaseChanged();
    rescan();
}

// ---------------------------------------------------------------------------------------
// Settings

bool FontManager::setAsideUnreadableSettings()
{
    if (!QFile::exists(m_settingsPath)) {
        m_settingsUnreadable = false;
        return true;
    }
    QString aside = m_settingsPath + QStringLiteral(".unreadable");
    for (int n = 2; QFile::exists(aside); ++n)
        aside = m_settingsPath + QStringLiteral(".unreadable-%1").arg(n);
    if (QFile::rename(m_settingsPath, aside) || QFile::copy(m_settingsPath, aside)) {
        qWarning("Unreadable font settings %s kept as %s", qPrintable(m_settingsPath),
                 qPrintable(aside));
        m_settingsUnreadable = false;
        return true;
    }
    m_settingsError =
        tr("No se pudo guardar la configuración: %1")
            .arg(tr("no se pudo conservar una copia del archivo ilegible %1").arg(m_settingsPath));
    return false;
}

void FontManager::saveSettings()
{
    QJsonObject object;
    object.insert(QStringLiteral("version"), 1);
    object.insert(QStringLiteral("automatic"), m_automaticDiscovery);
    object.insert(QStringLiteral("sources"), QJsonArray::fromStringList(m_userSources));
    QJsonObject substitutions;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_substitutions.cbegin(); it != m_substitutions.cend(); ++it)
            substitutions.insert(it.key(), it.value());
    }
    object.insert(QStringLiteral("substitutions"), substitutions);
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);

    QDir().mkpath(QFileInfo(m_settingsPath).absolutePath());
    // A file that could not be read holds the user's settings in a form we do not
    // understand; writing over it would lose them for good.
    if (m_settingsUnreadable && !setAsideUnreadableSettings())
        return;
    QSaveFile file(m_settingsPath);
    bool saved = file.open(QIODevice::WriteOnly);
    if (saved)
        saved = file.write(bytes) == bytes.size();
    if (saved)
        saved = file.commit();
    else
        file.cancelWriting();
    if (saved)
        m_settingsError.clear();
    else
        m_settingsError = tr("No se pudo guardar la configuración: %1").arg(file.errorString());
}

// ---------------------------------------------------------------------------------------
// Sources

QList<FontManager::Source> FontManager::sources() const
{
    QList<Source> result;
    QSet<QString> taken;
    const auto add = [&](const QString& path, bool automatic) {
        const QString canonical = sourcePath(path);
        const QString key = canonical.toCaseFolded();
        if (taken.contains(key))
            return;
        taken.insert(key);
        result.append(Source{canonical, automatic});
    };
    for (const QString& source : m_userSources)
        add(source, false);
    add(managedDirectory(), true);
    if (m_automaticDiscovery) {
        const QStringList folders = automaticDirectories();
        for (const QString& folder : folders)
            add(folder, true);
    }
    return result;
}

QString FontManager::managedDirectory() const
{
    return QFileInfo(m_settingsPath).absoluteDir().filePath(QStringLiteral("fonts"));
}

void FontManager::addSources(const QStringList& paths)
{
    QSet<QString> present;
    for (const QString& source : std::as_const(m_userSources))
        present.insert(sourcePath(source).toCaseFolded());
    for (const QString& path : paths) {
        if (path.trimmed().isEmpty())
            continue;
        const QString canonical = sourcePath(path);
        const QString key = canonical.toCaseFolded();
        if (present.contains(key))
            continue;
        present.insert(key);
        m_userSources.append(canonical);
    }
    saveSettings();
    rescan();
}

void FontManager::removeSource(const QString& path)
{
    const QString key = sourcePath(path).toCaseFolded();
    m_userSources.removeIf(
        [&](const QString& source) { return sourcePath(source).toCaseFolded() == key; });
    saveSettings();
    rescan();
}

void FontManager::setAutomaticDiscovery(bool enabled)
{
    if (enabled == m_automaticDiscovery)
        return;
    m_automaticDiscovery = enabled;
    saveSettings();
    rescan();
}

QStringList FontManager::automaticDirectories() const
{
    return FontDiscovery::cadFontDirectories();
}

// ---------------------------------------------------------------------------------------
// Substitutions

bool FontManager::setSubstitution(const QString& family, const QString& substitute)
{
    {
        QMutexLocker lock(&m_mutex);
        ensureInventory();
        if (family.trimmed().isEmpty())
            return false;
        const auto installed = m_familyIndex.constFind(fontKey(substitute));
        if (installed == m_familyIndex.cend())
            return false;
        m_substitutions.insert(fontKey(family), installed.value());
    }
    saveSettings();
    databaseChanged();
    return true;
}

void FontManager::clearSubstitution(const QString& family)
{
    {
        QMutexLocker lock(&m_mutex);
        m_substitutions.remove(fontKey(family));
    }
    saveSettings();
    databaseChanged();
}

QString FontManager::substitution(const QString& family) const
{
    QMutexLocker lock(&m_mutex);
    return m_substitutions.value(fontKey(family));
}

// ---------------------------------------------------------------------------------------
// Change signalling

void FontManager::databaseChanged()
{
    // No lock: Qt runs this from inside addApplicationFont while it may hold its own font
    // database lock, and a lookup holds ours while it asks Qt for the families. The
    // lookups see the change through the counter: their inventory and shared cache
    // belong to the generation they were built under.
    m_generation.fetch_add(1, std::memory_order_acq_rel);
    if (m_scanning.load(std::memory_order_acquire))
        return;
    if (QThread::currentThread() == thread()) {
        m_catalogTimer.start(0);
    } else {
        QMetaObject::invokeMethod(
            &m_catalogTimer,
            [this] {
                if (!m_scanning.load(std::memory_order_acquire))
                    m_catalogTimer.start(0);
            },
            Qt::QueuedConnection);
    }
}

// ---------------------------------------------------------------------------------------
// Read accessors and utilities

QList<FontManager::FontFile> FontManager::fontFiles() const
{
    QMutexLocker lock(&m_mutex);
    return m_files.values();
}

QString FontManager::statusText(Status status)
{
    switch (status) {
    case Available:
        return tr("Disponible");
    case AvailableByFileName:
        return tr("Disponible por nombre de archivo");
    case ConfiguredSubstitution:
        return tr("Sustitución configurada");
    case AutomaticSubstitution:
        return tr("Falta la original · sustitución automática");
    case ShxStrokes:
        return tr("SHX · trazos propios si el archivo está en el equipo");
    }
    return QString();
}

QString FontManager::statusText(int status)
{
    if (status < Available || status > ShxStrokes)
        return QString();
    return statusText(static_cast<Status>(status));
}

QStringList FontManager::fontsInJson(const QJsonValue& value)
{
    QMap<QString, QString> names;
    collectFonts(value, names);
    return names.values();
}

// ---------------------------------------------------------------------------------------
// Lookup

void FontManager::ensureInventory() const
{
    QMutexLocker lock(&m_mutex);
    // Read before rebuilding: a change made meanwhile leaves the inventory one
    // generation behind, so the next lookup rebuilds it again.
    const quint64 current = generation();
    if (m_inventoryGeneration == current)
        return;
    m_inventoryGeneration = current;
    m_resolutionCache.clear();

    QStringList families = QFontDatabase::families();
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::stable_sort(families.begin(), families.end(), [&](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    m_familyList = families;
    m_familyIndex.clear();
    m_fileIndex.clear();
    for (const QString& family : std::as_const(m_familyList))
        m_familyIndex.insert(fontKey(family), family);

    NameTables& tables = nameTables();
    QMutexLocker tablesLock(&tables.mutex);
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        const FontFile& file = it.value();
        if (file.fontId < 0 || file.families.isEmpty())
            continue;
        const auto firstMatch = [&](const QString& name) -> QString {
            if (name.isEmpty())
                return QString();
            for (const QString& family : file.families) {
                if (family.compare(name, Qt::CaseInsensitive) == 0)
                    return family;
            }
            return QString();
        };
        QString chosen;
        const QString legacy = tables.legacyFamilies.value(it.key());
        const QStringList faces = tables.collectionFamilies.value(it.key());
        if (file.families.size() == 1)
            chosen = file.families.first();
        else if (!faces.isEmpty())
            chosen = firstMatch(faces.first().isEmpty() ? legacy : faces.first());
        else
            chosen = firstMatch(legacy);
        if (chosen.isEmpty())
            continue;
        const QString name = QFileInfo(file.path).fileName();
        m_fileIndex.insert(fontKey(name), chosen);
        m_fileIndex.insert(fontKey(QFileInfo(file.path).completeBaseName()), chosen);
    }
    m_generalFamily = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

FontManager::Resolution FontManager::resolve(const QString& name) const
{
    struct Memo {
        quint64 owner = 0;
        quint64 generation = 0;
        QHash<QString, Resolution> resolutions;
    };
    thread_local Memo memo;

    const QString key = fontKey(name);
    const quint64 current = generation();
    if (memo.owner == m_serial && memo.generation == current) {
        const auto hit = memo.resolutions.constFind(key);
        if (hit != memo.resolutions.cend())
            return hit.value();
    } else {
        memo.resolutions.clear();
        memo.owner = m_serial;
        memo.generation = current;
    }

    QMutexLocker lock(&m_mutex);
    ensureInventory();
    if (const auto shared = m_resolutionCache.constFind(key); shared != m_resolutionCache.cend()) {
        insertBounded(memo.resolutions, key, shared.value());
        return shared.value();
    }

    Resolution result;
    result.requested = name.trimmed();
    const QString work = result.requested.isEmpty() ? QStringLiteral("Arial") : result.requested;
    const bool shx = work.endsWith(QLatin1String(".shx"), Qt::CaseInsensitive);
    const QString alias = cadResolvedFontFamily(work, false);
    const auto installed = [&](const QString& family) {
        return m_familyIndex.value(fontKey(family));
    };

    QString family = installed(work);
    Status status = Available;
    if (family.isEmpty() && !shx) {
        family = m_fileIndex.value(fontKey(fileNamePart(work)));
        status = AvailableByFileName;
    }
    if (family.isEmpty() && !shx) {
        family = installed(alias);
        status = AvailableByFileName;
    }
    if (family.isEmpty()) {
        const QString substitute = m_substitutions.value(key);
        if (!substitute.isEmpty())
            family = installed(substitute);
        status = ConfiguredSubstitution;
    }
    if (family.isEmpty()) {
        status = AutomaticSubstitution;
        const QString candidates[] = {alias,
                                      QStringLiteral("Arial"),
                                      QStringLiteral("Helvetica"),
                                      QStringLiteral("Liberation Sans"),
                                      QStringLiteral("Noto Sans"),
                                      QStringLiteral("DejaVu Sans")};
        for (const QString& candidate : candidates) {
            family = installed(candidate);
            if (!family.isEmpty())
                break;
        }
    }
    if (family.isEmpty()) {
        status = AutomaticSubstitution;
        // Without a font database (no GUI application) the system font has no family.
        family = m_generalFamily.isEmpty() ? work : m_generalFamily;
    }
    if (shx)
        status = ShxStrokes;
    result.family = family;
    result.status = status;

    insertBounded(m_resolutionCache, key, result);
    insertBounded(memo.resolutions, key, result);
    return result;
}

QString FontManager::renderFamily(const QString& name) const
{
    return resolve(name).family;
}

QStringList FontManager::families() const
{
    QMutexLocker lock(&m_mutex);
    ensureInventory();
    return m_familyList;
}

QString FontManager::sourceFileForFamily(const QString& family, bool bold, bool italic) const
{
    QMutexLocker lock(&m_mutex);
    ensureInventory();
    QString target = m_familyIndex.value(fontKey(family));
    if (target.isEmpty())
        target = m_fileIndex.value(fontKey(fileNamePart(family)));
    if (target.isEmpty())
        return QString();

    NameTables& tables = nameTables();
    QMutexLocker tablesLock(&tables.mutex);
    QString best;
    int bestScore = -1;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        const FontFile& file = it.value();
        if (file.fontId < 0 || !file.families.contains(target, Qt::CaseInsensitive))
            continue;
        int score = 0;
        const QStringList faces = tables.collectionFamilies.value(it.key());
        if (!faces.isEmpty()) {
            if (faces.contains(target, Qt::CaseInsensitive))
                score += 4;
        } else {
            const QString legacy = tables.legacyFamilies.value(it.key());
            if (legacy.isEmpty() || legacy.compare(target, Qt::CaseInsensitive) == 0)
                score += 4;
        }
        if (file.bold == bold)
            score += 2;
        if (file.italic == italic)
            score += 1;
        const QString name = QFileInfo(file.path).fileName();
        if (score > bestScore ||
            (score == bestScore && name.compare(best, Qt::CaseInsensitive) < 0)) {
            bestScore = score;
            best = name;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------
// Scanning

void FontManager::rescan()
{
    if (m_scanning.load(std::memory_order_acquire)) {
        m_rescanPending = true;
        return;
    }
    m_scanning.store(true, std::memory_order_release);
    m_scanMessages.clear();
    Q_EMIT scanStateChanged();

    auto* watcher = new QFutureWatcher<FontDiscovery::Discovery>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const FontDiscovery::Discovery discovery =
            watcher->future().resultCount() > 0 ? watcher->result() : FontDiscovery::Discovery{};
        watcher->deleteLater();
        finishDiscovery(discovery);
    });
    QStringList paths;
    const QList<Source> effective = sources();
    for (const Source& source : effective)
        paths.append(source.path);
    auto promise = std::make_shared<QPromise<FontDiscovery::Discovery>>();
    watcher->setFuture(promise->future());
    promise->start();
    // The walk touches nothing of the manager: it works on its own copy of the sources.
    QThreadPool::globalInstance()->start([promise, paths] {
        promise->addResult(FontDiscovery::discover(paths));
        promise->finish();
    });
}

void FontManager::finishDiscovery(const FontDiscovery::Discovery& discovery)
{
    m_scanMessages = discovery.messages;

    const QStringList watchedFiles = m_watcher.files();
    const QStringList watchedFolders = m_watcher.directories();
    if (!watchedFiles.isEmpty())
        m_watcher.removePaths(watchedFiles);
    if (!watchedFolders.isEmpty())
        m_watcher.removePaths(watchedFolders);
    QStringList watch = discovery.watchDirectories;
    for (const QString& source : std::as_const(m_userSources)) {
        if (QFileInfo(source).isFile())
            watch.append(source);
    }
    const QString unwatched =
        tr("Algunas carpetas requieren «Volver a detectar» para revisar cambios.");
    if (watch.size() > MaxWatchedPaths) {
        m_watcher.addPaths(watch.mid(0, MaxWatchedPaths));
        m_scanMessages.append(unwatched);
    } else if (!watch.isEmpty() && !m_watcher.addPaths(watch).isEmpty()) {
        m_scanMessages.append(unwatched);
    }

    // Only a complete walk proves that a file is gone.
    if (discovery.complete) {
        QSet<QString> found;
        for (const QString& path : discovery.foundFiles)
            found.insert(path.toCaseFolded());
        QList<FontFile> gone;
        {
            QMutexLocker lock(&m_mutex);
            for (auto it = m_files.begin(); it != m_files.end();) {
                if (found.contains(it.key())) {
                    ++it;
                    continue;
                }
                gone.append(it.value());
                it = m_files.erase(it);
            }
        }
        for (const FontFile& file : std::as_const(gone)) {
            if (file.fontId >= 0)
                QFontDatabase::removeApplicationFont(file.fontId);
        }
    }

    m_pending = discovery.foundFiles;
    m_nextIndex = 0;
    registerNextBatch();
}

void FontManager::registerNextBatch()
{
    const qsizetype end = qMin(m_nextIndex + RegistrationBatch, m_pending.size());
    while (m_nextIndex < end) {
        const QString path = m_pending.at(m_nextIndex++);
        const QString key = path.toCaseFolded();
        const QFileInfo info(path);
        const qint64 size = info.size();
        const qint64 modified = info.lastModified().toMSecsSinceEpoch();

        FontFile previous;
        bool known = false;
        {
            QMutexLocker lock(&m_mutex);
            const auto it = m_files.constFind(key);
            if (it != m_files.cend()) {
                known = true;
                previous = it.value();
            }
        }
        if (known && previous.size == size && previous.modified == modified)
            continue;
        if (known && previous.fontId >= 0)
            QFontDatabase::removeApplicationFont(previous.fontId);

        FontFile record;
        record.path = path;
        record.size = size;
        record.modified = modified;
        if (info.suffix().compare(QLatin1String("shx"), Qt::CaseInsensitive) == 0) {
            record.status = tr("SHX · trazos propios en los textos CAD");
        } else {
            const int id = QFontDatabase::addApplicationFont(path);
            if (id < 0) {
                record.status = tr("No se pudo cargar · archivo inválido o formato no compatible");
            } else {
                record.fontId = id;
                record.families = QFontDatabase::applicationFontFamilies(id);
                const QRawFont raw(path, 100, QFont::PreferNoHinting);
                const QString legacy = FontDiscovery::legacyFamilyName(raw.fontTable("name"));
                const QStringList faces = FontDiscovery::collectionFaceFamilyNames(path);
                {
                    NameTables& tables = nameTables();
                    QMutexLocker lock(&tables.mutex);
                    tables.legacyFamilies.insert(key, legacy);
                    tables.collectionFamilies.insert(key, faces);
                }
                record.bold = raw.weight() > 599;
                record.italic = raw.style() != QFont::StyleNormal;
                const bool cff =
                    !raw.fontTable("CFF ").isEmpty() || !raw.fontTable("CFF2").isEmpty();
                record.status =
                    cff ? tr("Cargada para Modelo / Layout / PDF · CFF no compatible con AutoCAD")
                        : tr("Cargada");
            }
        }
        QMutexLocker lock(&m_mutex);
        m_files.insert(key, record);
    }
    if (m_nextIndex >= m_pending.size())
        finishScan();
    else
        QTimer::singleShot(0, this, &FontManager::registerNextBatch);
}

void FontManager::finishScan()
{
    m_pending.clear();
    m_nextIndex = 0;
    m_scanning.store(false, std::memory_order_release);
    databaseChanged();
    Q_EMIT scanStateChanged();
    if (m_rescanPending) {
        m_rescanPending = false;
        QTimer::singleShot(0, this, &FontManager::rescan);
    }
}

} // namespace Velmo
