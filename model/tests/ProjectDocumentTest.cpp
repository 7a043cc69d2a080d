#include "model/Project.h"

#include "testing/Rings.h"
#include "testing/model/Lots.h"
#include "testing/model/RecordPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace Velmo;

namespace
{

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

Lot squareLot(const QString& name, double x0, double y0, double side)
{
    Lot lot = VelmoTest::lotWithRing(VelmoTest::namedRectangle(x0, y0, x0 + side, y0 + side));
    lot.display_name = name;
    return lot;
}

QByteArray documentBytes(const char* json)
{
    return QByteArray(json);
}

QStringList lotNames(const Project& p)
{
    QStringList names;
    for (const Lot& lot : p.lots)
        names << lot.display_name;
    return names;
}

class ProjectDocumentFiles : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ProjectDocumentFiles, ProjectWithLotsSavesAndLoadsBackEqual)
{
    Project p;
    p.operation_mode = Project::Subdivision;
    p.ruta_dxf_original = QStringLiteral("/datos/levantamiento.dxf");
    Lot a = squareLot(QStringLiteral("Lote 1"), 0, 0, 10);
    a.vertices[1].bulge = 0.5;
    a.setColorOverride(QColor(255, 0, 128));
    a.es_calle = true;
    a.layer = QStringLiteral("Lotes");
    Lot b = squareLot(QStringLiteral("Lote 2"), 10, 0, 10);
    b.layer = QStringLiteral("Manzana B");
    b.solid_fill = true;
    b.linetype_override = 7;
    p.lots = {a, b};
    p.rebuildLayerRegistry(); // as every editing command leaves it

    const QString file = path(QStringLiteral("proyecto.vrk"));
    ASSERT_TRUE(p.saveToJson(file));

    Project loaded;
    ASSERT_TRUE(loaded.loadFromJson(file));
    EXPECT_EQ(loaded.file_path, file);
    EXPECT_FALSE(loaded.modified);
    EXPECT_EQ(loaded.loaded_saved_version, QStringLiteral("1.10"));
    EXPECT_EQ(loaded.operation_mode, Project::Subdivision);
    EXPECT_EQ(loaded.ruta_dxf_original, p.ruta_dxf_original);
    ASSERT_EQ(loaded.lots.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded.lotToJson(loaded.lots[i]), p.lotToJson(p.lots[i]));
    }
    // The layers the lots use are registered by the load.
    EXPECT_NE(loaded.layerByName(QStringLiteral("Lotes")), nullptr);
    EXPECT_NE(loaded.layerByName(QStringLiteral("Manzana B")), nullptr);
    EXPECT_EQ(loaded.layers.size(), 2);

    // Saving again gives the same document apart from the modification time.
    QJsonObject first = QJsonDocument::fromJson(readAll(file)).object();
    ASSERT_TRUE(loaded.saveToJson(file));
    QJsonObject second = QJsonDocument::fromJson(readAll(file)).object();
    first.remove(QStringLiteral("fecha_modificacion_proyecto"));
    second.remove(QStringLiteral("fecha_modificacion_proyecto"));
    EXPECT_EQ(first, second);
}

TEST_F(ProjectDocumentFiles, DocumentBytesAreIndentedWithSortedKeys)
{
    Project p;
    p.lots.append(squareLot(QStringLiteral("L"), 0, 0, 1));
    const QByteArray bytes = p.serializeToJsonBytes(path(QStringLiteral("x.vrk")));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.startsWith("{\n    \""));
    EXPECT_LT(bytes.indexOf("\"modo_operacion\""), bytes.indexOf("\"version_guardado\""));
    EXPECT_LT(bytes.indexOf("\"poligonos_data\""), bytes.indexOf("\"resumen_proyecto\""));

    const QJsonObject doc = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(doc.value("version_guardado").toString(), QStringLiteral("1.10"));
    EXPECT_FALSE(doc.contains("version_origen_guardado"));
    EXPECT_EQ(doc.value("modo_operacion").toString(), QStringLiteral("Perimétrico"));
    const QJsonObject summary = doc.value("resumen_proyecto").toObject();
    EXPECT_EQ(summary.value("total_poligonos").toInt(), 1);
    EXPECT_TRUE(summary.value("tiene_sistema_coordenadas").toBool());
    EXPECT_FALSE(summary.value("tiene_calibracion_local").toBool());
    const QString stamp = doc.value("fecha_modificacion_proyecto").toString();
    EXPECT_TRUE(QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-ddTHH:mm:ss")).isValid())
        << stamp.toStdString();
    EXPECT_TRUE(Project().serializeToJsonObject(QString()).value("poligonos_data").isArray());
}

TEST_F(ProjectDocumentFiles, AutosaveOfANewerDocumentKeepsItsVersion)
{
    const QString file = path(QStringLiteral("nuevo.vrk"));
    writeAll(
        file,
        documentBytes(
            R"({"version_guardado": "1.12", "modo_operacion": "Lotización", "poligonos_data": []})"));
    Project p;
    ASSERT_TRUE(p.loadFromJson(file));
    EXPECT_TRUE(p.loadedFileIsNewerThanApp());
    EXPECT_EQ(p.operation_mode, Project::Lotizacion);

    const QJsonObject autosave = p.serializeToJsonObject(file + QStringLiteral(".AUTOSAVE"));
    EXPECT_EQ(autosave.value("version_origen_guardado").toString(), QStringLiteral("1.12"));
    EXPECT_EQ(autosave.value("version_guardado").toString(), QStringLiteral("1.10"));
    EXPECT_FALSE(p.serializeToJsonObject(file).contains("version_origen_guardado"));

    // Opening that autosave still counts as opening a newer document.
    const QString autosavePath = path(QStringLiteral("nuevo.vrk.autosave"));
    writeAll(autosavePath, QJsonDocument(autosave).toJson());
    Project reopened;
    ASSERT_TRUE(reopened.loadFromJson(autosavePath));
    EXPECT_EQ(reopened.loaded_saved_version, QStringLiteral("1.12"));
}

TEST_F(ProjectDocumentFiles, VersionRuleAndOperationModeOnLoad)
{
    struct Row {
        const char* name;
        const char* json;
        const char* version;
        Project::OperationMode mode;
    };
    const Row rows[] = {
        {"origin_newer",
         R"({"version_guardado": "1.10", "version_origen_guardado": "1.12", "poligonos_data": []})",
         "1.12", Project::Perimetric},
        {"origin_older",
         R"({"version_guardado": "1.12", "version_origen_guardado": "1.9", "poligonos_data": []})",
         "1.12", Project::Perimetric},
        {"origin_when_saved_blank",
         R"({"version_guardado": " ", "version_origen_guardado": "abc", "poligonos_data": []})",
         "abc", Project::Perimetric},
        {"mode_lower_case_is_perimetric",
         R"({"modo_operacion": "lotización", "poligonos_data": []})", "", Project::Perimetric},
        {"mode_subdivision", R"({"modo_operacion": "Subdivisión", "version_guardado": "1.10"})",
         "1.10", Project::Subdivision},
        {"absurd_summary_and_date", R"({"version_guardado": "1.10", "resumen_proyecto": 5,
                                         "fecha_modificacion_proyecto": [1], "modo_operacion": 3, "poligonos_data": []})",
         "1.10", Project::Perimetric},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = path(QStringLiteral("%1.vrk").arg(row.name));
        writeAll(file, documentBytes(row.json));
        Project p;
        p.operation_mode = Project::Lotizacion;
        ASSERT_TRUE(p.loadFromJson(file));
        EXPECT_EQ(p.loaded_saved_version, QString::fromUtf8(row.version));
        EXPECT_EQ(p.operation_mode, row.mode);
    }
}

TEST_F(ProjectDocumentFiles, LotsSectionReadsEveryElement)
{
    const QString file = path(QStringLiteral("lotes.vrk"));
    writeAll(file, documentBytes(R"({"poligonos_data": [{"uuid": "same", "display_name": "A"}, 7,
                                                        {"uuid": "same", "display_name": "C"}]})"));
    Project p;
    ASSERT_TRUE(p.loadFromJson(file));
    EXPECT_EQ(lotNames(p), (QStringList{"A", "", "C"}));
    EXPECT_EQ(p.lots[0].uuid, QStringLiteral("same"));
    EXPECT_EQ(p.lots[2].uuid, QStringLiteral("same"));

    writeAll(file,
             documentBytes(R"({"version_guardado": "1.10", "modo_operacion": "Perimétrico"})"));
    ASSERT_TRUE(p.loadFromJson(file));
    EXPECT_TRUE(p.lots.isEmpty());
}

TEST_F(ProjectDocumentFiles, DamagedDocumentFallsBackToBackupAndIsQuarantined)
{
    const QString file = path(QStringLiteral("obra.vrk"));
    Project good;
    good.lots.append(squareLot(QStringLiteral("Respaldo"), 0, 0, 5));
    const QByteArray backupBytes = good.serializeToJsonBytes(file);
    writeAll(file + QStringLiteral(".bak"), backupBytes);
    writeAll(file, QByteArray("{ \"poligonos_data\": [ truncated"));

    Project p;
    ASSERT_TRUE(p.loadFromJson(file));
    EXPECT_EQ(lotNames(p), QStringList{QStringLiteral("Respaldo")});
    EXPECT_EQ(p.file_path, file);
    // The document path now holds the backup, the damaged bytes lie beside it.
    EXPECT_EQ(readAll(file), backupBytes);
    const QStringList quarantined = entries().filter(QStringLiteral("obra.vrk.corrupt-"));
    ASSERT_EQ(quarantined.size(), 1);
    EXPECT_EQ(quarantined.first().size(),
              QStringLiteral("obra.vrk.corrupt-yyyyMMdd-HHmmss").size());
    EXPECT_EQ(readAll(path(quarantined.first())), QByteArray("{ \"poligonos_data\": [ truncated"));
    EXPECT_EQ(readAll(file + QStringLiteral(".bak")), backupBytes);
}

TEST_F(ProjectDocumentFiles, MissingDocumentWithBackupIsRestored)
{
    const QString file = path(QStringLiteral("solo_respaldo.vrk"));
    Project good;
    good.lots.append(squareLot(QStringLiteral("B"), 0, 0, 1));
    const QByteArray bytes = good.serializeToJsonBytes(file);
    writeAll(file + QStringLiteral(".bak"), bytes);
    Project p;
    ASSERT_TRUE(p.loadFromJson(file));
    EXPECT_EQ(readAll(file), bytes);
    EXPECT_TRUE(entries().filter(QStringLiteral("corrupt")).isEmpty());
}

TEST_F(ProjectDocumentFiles, UnrestorableDocumentLeavesTheProjectUntouched)
{
    struct Row {
        const char* name;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"not_json", QByteArray("esto no es json")},
        {"unknown_object", QByteArray(R"({"a": 1})")},
        {"top_level_array", QByteArray("[]")},
        {"empty_file", QByteArray()},
        {"binary_garbage", QByteArray("\x00\xff\xfe{\"poligonos_data\":[]}", 22)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = path(QStringLiteral("%1.vrk").arg(row.name));
        writeAll(file, row.bytes);
        Project p;
        p.lots.append(squareLot(QStringLiteral("Previo"), 0, 0, 1));
        p.file_path = QStringLiteral("/previo.vrk");
        p.modified = true;
        EXPECT_FALSE(p.loadFromJson(file));
        EXPECT_EQ(lotNames(p), QStringList{QStringLiteral("Previo")});
        EXPECT_EQ(p.file_path, QStringLiteral("/previo.vrk"));
        EXPECT_TRUE(p.modified);
        EXPECT_EQ(readAll(file), row.bytes); // not quarantined without a backup
    }
    Project none;
    EXPECT_FALSE(none.loadFromJson(path(QStringLiteral("no_existe.vrk"))));
}

TEST(ProjectDocumentSwitch, ConstJsonLoadIsReadOnceAndOnByDefault)
{
    // The test runner does not set the switch.
    EXPECT_TRUE(Project::constJsonLoadEnabled());
    qputenv("VELMAROSCAN_DISABLE_CONST_JSON_LOAD", "1");
    EXPECT_TRUE(Project::constJsonLoadEnabled());
    qunsetenv("VELMAROSCAN_DISABLE_CONST_JSON_LOAD");
}

TEST_F(ProjectDocumentFiles, DocumentOfTheLotsOnlyFormatStillLoads)
{
    // Written before the other sections existed: header and lots only.
    const QString fixture = QStringLiteral(VELMO_TEST_DATA_DIR "/lots_only_document.vrk");
    const QString file = path(QStringLiteral("antiguo.vrk"));
    ASSERT_TRUE(QFile::copy(fixture, file));
    Project p;
    ASSERT_TRUE(p.loadFromJson(file));
    EXPECT_EQ(p.operation_mode, Project::Subdivision);
    ASSERT_EQ(p.lots.size(), 1);
    const Lot& lot = p.lots.first();
    EXPECT_EQ(lot.uuid, QStringLiteral("0f8e7a4c-2b1d-4c3e-9a5f-6b7c8d9e0a1b"));
    EXPECT_EQ(lot.layer, QStringLiteral("Lotes"));
    EXPECT_EQ(lot.colorOverride(), QColor(255, 0, 128));
    ASSERT_EQ(lot.vertices.size(), 4);
    EXPECT_EQ(lot.vertices[1].bulge, 0.5);
    // Everything the old format did not carry takes the defaults of a new project.
    const Project fresh;
    EXPECT_EQ(p.coordSystem, fresh.coordSystem);
    EXPECT_EQ(p.default_dimension_style_id, fresh.default_dimension_style_id);
    EXPECT_EQ(p.dimension_styles.size(), fresh.dimension_styles.size());
    EXPECT_TRUE(p.lines.isEmpty() && p.texts.isEmpty() && p.layouts.isEmpty());
    EXPECT_NE(p.layerByName(QStringLiteral("Lotes")), nullptr);
    // And it saves in the current format.
    ASSERT_TRUE(p.saveToJson(file));
    Project again;
    ASSERT_TRUE(again.loadFromJson(file));
    EXPECT_EQ(again.lotToJson(again.lots.first()), p.lotToJson(p.lots.first()));
}
