#pragma once

// Shared by every test file of the configuration services: printers of the settings
// records (each file must see the same ones) and a fixture with a private settings
// folder.

#include "app/services/AppConfig.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace Velmo
{

inline void PrintTo(const FormatConfig& c, std::ostream* os)
{
    ::PrintTo(AppConfig::formatConfigToJson(c), os);
    *os << " (as stored: angulo " << c.decimales_angulo << ", contour "
        << c.contour_output_mode.toStdString() << ")";
}

inline void PrintTo(const BasemapConfig& c, std::ostream* os)
{
    *os << "{enabled " << c.enabled << ", provider \"" << c.provider.toStdString() << "\", opacity "
        << c.opacity << ", timeout " << c.pdf_prefetch_timeout_ms << ", warn "
        << c.warn_on_approximate_datum << "}";
}

inline void PrintTo(const AdminSystem& s, std::ostream* os)
{
    *os << "{labels \"" << s.labels.join(QLatin1Char('|')).toStdString() << "\", export \""
        << s.exportFormat.toStdString() << "\", requireN3 " << s.requireN3 << "}";
}

inline void PrintTo(const CustomMapProviderConfig& p, std::ostream* os)
{
    *os << "{key \"" << p.key.toStdString() << "\", name \"" << p.name.toStdString()
        << "\", type \"" << p.serviceType.toStdString() << "\", url \"" << p.url.toStdString()
        << "\", layers \"" << p.layers.toStdString() << "\", attribution \""
        << p.attribution.toStdString() << "\", crs \"" << p.wmsCrs.toStdString() << "\", version \""
        << p.wmsVersion.toStdString() << "\", maxZoom " << p.maxZoom << ", transparent "
        << p.transparent << "}";
}

inline void PrintTo(const SnapPreferences& s, std::ostream* os)
{
    *os << "{grid " << s.show_grid << s.snap_grid << ", osnap " << s.enabled << s.vertices
        << s.segments << s.midpoints << s.intersections << s.perpendicular << s.extension << "}";
}

inline void PrintTo(const CoordSystemParams& c, std::ostream* os)
{
    *os << "{zone " << c.zone << ", hemisphere " << QString(c.hemisphere).toStdString()
        << ", datum " << static_cast<int>(c.datum) << ", label \"" << c.datum_label.toStdString()
        << "\", mode \"" << c.coordinate_mode.toStdString() << "\", projected \""
        << c.projected_system_id.toStdString() << "\"}";
}

} // namespace Velmo

namespace VelmoTest
{

// A secret store the test keeps a handle on while the AppConfig owns the adapter.
class SharedSecretStore final : public Velmo::SecretStore
{
public:
    explicit SharedSecretStore(std::shared_ptr<Velmo::MemorySecretStore> inner)
        : m_inner(std::move(inner))
    {
    }
    bool available() override { return m_inner->available(); }
    std::optional<QString> read(const QString& name) override { return m_inner->read(name); }
    bool write(const QString& name, const QString& secret) override
    {
        return m_inner->write(name, secret);
    }

private:
    std::shared_ptr<Velmo::MemorySecretStore> m_inner;
};

// Every test gets an empty settings folder named by VELMAROSCAN_CONFIG_DIR and a
// working in-memory secret store; QStandardPaths points at test locations.
class ConfigFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_dir.isValid());
        m_previous = qgetenv("VELMAROSCAN_CONFIG_DIR");
        m_hadPrevious = qEnvironmentVariableIsSet("VELMAROSCAN_CONFIG_DIR");
        qputenv("VELMAROSCAN_CONFIG_DIR", m_dir.path().toUtf8());
    }

    void TearDown() override
    {
        if (m_hadPrevious)
            qputenv("VELMAROSCAN_CONFIG_DIR", m_previous);
        else
            qunsetenv("VELMAROSCAN_CONFIG_DIR");
    }

    std::unique_ptr<Velmo::AppConfig> makeConfig()
    {
        return std::make_unique<Velmo::AppConfig>(std::make_unique<SharedSecretStore>(m_secrets));
    }

    QString globalPath() const { return m_dir.path() + QStringLiteral("/config.json"); }
    QString localPath() const { return m_dir.path() + QStringLiteral("/velmaroscan_config.json"); }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(bytes);
    }
    static void writeJson(const QString& path, const QJsonObject& object)
    {
        writeFile(path, QJsonDocument(object).toJson());
    }
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QJsonObject readJson(const QString& path)
    {
        return QJsonDocument::fromJson(readFile(path)).object();
    }
    // Files of the settings folder other than the two settings files.
    QStringList otherFiles() const
    {
        QStringList names = QDir(m_dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("config.json"));
        names.removeAll(QStringLiteral("velmaroscan_config.json"));
        return names;
    }

    QTemporaryDir m_dir;
    std::shared_ptr<Velmo::MemorySecretStore> m_secrets =
        std::make_shared<Velmo::MemorySecretStore>(true);

private:
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

} // namespace VelmoTest
