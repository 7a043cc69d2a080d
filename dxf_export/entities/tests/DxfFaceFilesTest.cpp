// Face files beside an exported DXF.

#include "dxf_export/entities/DxfFaceFiles.h"
#include "dxf_export/entities/DxfFaceData.h"
#include "dxf_export/entities/DxfFontTables.h"
#include "dxf_export/entities/tests/FontTestFiles.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace Velmo;
using namespace VelmoTest;

namespace
{

const QString kConflict = QStringLiteral(
    "Hay otra cara de %1 junto al DXF (%2) que AutoCAD puede cargar en su lugar. Guarde el DXF "
    "en una carpeta nueva para conservar la fuente seleccionada.");

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    return fontFileBytes(path);
}

// The font files of a folder, by name.
QStringList fontFilesIn(const QString& folder)
{
    return QDir(folder).entryList({"*.ttf", "*.otf", "*.ttc"}, QDir::Files, QDir::Name);
}

ino_t inodeOf(const QString& path)
{
    struct stat info {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

class DxfFaceFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The font manager's own settings stay inside the test's folder.
        qputenv("VELMAROSCAN_FONT_CONFIG", m_dir.filePath("font-manager.json").toUtf8());
        m_sansBytes = fontFileBytes(kDejaVuSans);
        if (m_sansBytes.isEmpty())
            GTEST_SKIP() << "font file absent: " << kDejaVuSans.toStdString();
        m_sans = rawFontFrom(m_sansBytes);
        m_data = dxfFontFaceData(m_sans, nullptr);
        ASSERT_FALSE(m_data.isEmpty());
        m_folder = m_dir.filePath("plano");
        ASSERT_TRUE(QDir().mkpath(m_folder));
        m_dxf = m_folder + "/plano.dxf";
    }

    QString expectedTarget() const
    {
        return m_folder + "/VK_" +
               QString::fromLatin1(
                   QCryptographicHash::hash(m_data, QCryptographicHash::Sha256).toHex().left(16)) +
               ".ttf";
    }

    // DejaVu Sans with other outlines: claims the same names, weight and style.
    static QByteArray impostor()
    {
        return editedFont(kDejaVuSans, [](QMap<QByteArray, QByteArray>& t) {
            t["glyf"][0] = char(t["glyf"][0] ^ 0x01);
        });
    }

    QTemporaryDir m_dir;
    QByteArray m_sansBytes;
    QRawFont m_sans;
    QByteArray m_data;
    QString m_folder;
    QString m_dxf;
};

} // namespace

TEST_F(DxfFaceFilesTest, WrittenOnceThenReused)
{
    QString error;
    const QString path = writeDxfFontFace(m_sans, m_dxf, &error);
    EXPECT_EQ(error, QString());
    EXPECT_EQ(path, expectedTarget());
    EXPECT_EQ(readFile(path), m_data);
    EXPECT_TRUE(rawFontFrom(readFile(path)).isValid());

    // Age the file: a rewrite would give it a new time and a new inode.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const ino_t inode = inodeOf(path);
    EXPECT_EQ(writeDxfFontFace(m_sans, m_dxf, &error), path);
    EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    EXPECT_EQ(inodeOf(path), inode);
    EXPECT_EQ(fontFilesIn(m_folder), QStringList{QFileInfo(path).fileName()});
}

TEST_F(DxfFaceFilesTest, FolderContentsDecide)
{
    const QByteArray other = impostor();
    ASSERT_FALSE(other.isEmpty());
    const QString target = QFileInfo(expectedTarget()).fileName();
    QString upperTarget = target.toUpper();
    struct Row {
        const char* name;
        QList<std::pair<QString, QByteArray>> files; // already in the folder
        QString conflictingFile;                     // empty: the face is written
    };
    const QByteArray garbage(3000, '\x7F');
    const Row rows[] = {
        {"identical_copy_under_other_name", {{"copia.ttf", m_data}}, {}},
        // The installed file carries tables that the export leaves out ("FFTM"): to a
        // CAD program it is another face of the same name.
        {"installed_original_beside", {{"DejaVuSans.ttf", m_sansBytes}}, "DejaVuSans.ttf"},
        {"other_family_beside", {{"DejaVuSans-Bold.ttf", fontFileBytes(kDejaVuSansBold)}}, {}},
        {"unreadable_font_file", {{"roto.ttf", garbage}}, {}},
        {"same_identity_other_tables", {{"impostor.ttf", other}}, "impostor.ttf"},
        {"first_in_name_order_reported", {{"b.ttf", other}, {"a.otf", other}}, "a.otf"},
        {"hidden_files_are_scanned", {{".oculta.ttc", other}}, ".oculta.ttc"},
        {"target_in_other_letter_case", {{upperTarget, other}}, {}},
        {"stale_target_replaced", {{target, garbage}}, {}},
        {"not_a_font_suffix", {{"impostor.bin", other}}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(m_folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_folder));
        for (const auto& [name, bytes] : row.files)
            writeFile(m_folder + "/" + name, bytes);
        const QStringList before = QDir(m_folder).entryList(QDir::Files | QDir::Hidden);

        QString error;
        const QString path = writeDxfFontFace(m_sans, m_dxf, &error);
        if (row.conflictingFile.isEmpty()) {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(path, expectedTarget());
            EXPECT_EQ(readFile(expectedTarget()), m_data);
        } else {
            EXPECT_EQ(path, QString());
            EXPECT_EQ(error, kConflict.arg(m_sans.familyName(), row.conflictingFile));
            EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), before);
        }
    }
}

TEST_F(DxfFaceFilesTest, FaceFilesStayInTheDxfFolder)
{
    // A DXF path with ".." and a folder that does not exist yet.
    const QString dxf = m_dir.filePath("a/b/../nuevo/plano.dxf");
    const QString path = writeDxfFontFace(m_sans, dxf, nullptr);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir::cleanPath(m_dir.filePath("a/nuevo")));
    EXPECT_TRUE(QFileInfo(path).fileName().contains(QRegularExpression("^VK_[0-9a-f]{16}\\.ttf$")));
}

TEST_F(DxfFaceFilesTest, FailuresKeepTheirMessage)
{
    // The folder cannot be made: a plain file holds its name.
    writeFile(m_dir.filePath("archivo"), "x");
    QString error;
    EXPECT_EQ(writeDxfFontFace(m_sans, m_dir.filePath("archivo/plano.dxf"), &error), QString());
    EXPECT_TRUE(error.startsWith(
        QStringLiteral("No se pudo guardar la fuente de %1: ").arg(m_sans.familyName())))
        << error.toStdString();

    const QByteArray cantarell = fontFileBytes(kCantarell);
    if (!cantarell.isEmpty()) {
        const QRawFont cff = rawFontFrom(cantarell);
        EXPECT_EQ(writeDxfFontFace(cff, m_dxf, &error), QString());
        EXPECT_EQ(error,
                  QStringLiteral("La fuente %1 no tiene una cara TrueType exportable a AutoCAD.")
                      .arg(cff.familyName()));
    }
    EXPECT_EQ(fontFilesIn(m_folder), QStringList());
}

TEST_F(DxfFaceFilesTest, StyleFaces)
{
    struct Row {
        const char* name;
        QString family;
        QString dxf;
        DxfTextStyleExport::Face expected; // relativeFile only checked for being empty
    };
    const Row rows[] = {
        {"shx_font", " romans.SHX ", m_dxf, {{}, "romans.SHX", {}, {}}},
        {"blank_dxf_path", "DejaVu Sans", {}, {{}, "DejaVu Sans", {}, {}}},
        {"blank_family_is_arial", "  ", {}, {{}, "Arial", {}, {}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DxfTextStyleExport::writeFaceBeside(row.family, false, false, row.dxf),
                  row.expected);
    }
    EXPECT_EQ(fontFilesIn(m_folder), QStringList());

    const DxfTextStyleExport::Face bold =
        DxfTextStyleExport::writeFaceBeside(" DejaVu Sans ", true, false, m_dxf);
    EXPECT_EQ(bold.family, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(bold.substitute, QString());
    EXPECT_EQ(bold.error, QString());
    ASSERT_TRUE(bold.relativeFile.startsWith("VK_"));
    EXPECT_FALSE(bold.relativeFile.contains('/'));
    const QRawFont written = rawFontFrom(readFile(m_folder + "/" + bold.relativeFile));
    EXPECT_TRUE(dxfGlyphBold(written));
    EXPECT_EQ(dxfGlyphFamily(written), QStringLiteral("DejaVu Sans"));
}

TEST_F(DxfFaceFilesTest, UnwritableFaceIsSubstituted)
{
    if (fontFileBytes(kCantarell).isEmpty())
        GTEST_SKIP() << "Cantarell absent";
    const DxfTextStyleExport::Face face =
        DxfTextStyleExport::writeFaceBeside("Cantarell", false, false, m_dxf);
    EXPECT_EQ(face.error, QString());
    ASSERT_FALSE(face.substitute.isEmpty());
    EXPECT_NE(face.substitute, QStringLiteral("Cantarell"));
    ASSERT_FALSE(face.relativeFile.isEmpty());
    const QRawFont written = rawFontFrom(readFile(m_folder + "/" + face.relativeFile));
    ASSERT_TRUE(written.isValid());
    EXPECT_EQ(face.family, dxfGlyphFamily(written));
    EXPECT_TRUE(dxfFaceExportable(written));
}
