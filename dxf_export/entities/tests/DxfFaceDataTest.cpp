// SFNT assembly and the exportable bytes of a face.

#include "dxf_export/entities/DxfFaceData.h"
#include "cad/text/DxfSfnt.h"
#include "cad/text/DxfVariableFontInstance.h"
#include "dxf_export/entities/tests/FontTestFiles.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Velmo;
using namespace VelmoTest;

namespace
{

// Sum of the big-endian words of a file whose length is a multiple of 4.
quint32 fileSum(const QByteArray& file)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i + 4 <= file.size(); i += 4)
        sum += be32(file, i);
    return sum;
}

QMap<QByteArray, QByteArray> dummyTables(int count)
{
    QMap<QByteArray, QByteArray> tables;
    for (int i = 0; i < count; ++i)
        tables.insert(QByteArray("t") + QByteArray::number(100 + i), QByteArray(i + 1, 'x'));
    return tables;
}

// The tables with head's checkSumAdjustment zeroed: the only field assembly may change.
QMap<QByteArray, QByteArray> withoutAdjustment(QMap<QByteArray, QByteArray> tables)
{
    auto head = tables.find("head");
    if (head != tables.end() && head->size() >= 12)
        head->replace(8, 4, QByteArray(4, '\0'));
    return tables;
}

} // namespace

TEST(DxfSfntAssembly, OffsetTableSearchFields)
{
    struct Row {
        const char* name;
        int tables;
        quint16 searchRange, entrySelector, rangeShift;
    };
    // searchRange = 16 x largest power of two <= n; rangeShift = 16n - searchRange (mod 2^16).
    const Row rows[] = {
        {"no_tables", 0, 16, 0, 65520},       {"one_table", 1, 16, 0, 0},
        {"thirteen_tables", 13, 128, 3, 80},  {"sixteen_tables", 16, 256, 4, 0},
        {"seventeen_tables", 17, 256, 4, 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray file = dxfAssembleSfnt(dummyTables(row.tables));
        ASSERT_GE(file.size(), 12);
        EXPECT_EQ(be32(file, 0), 0x00010000u);
        EXPECT_EQ(be16(file, 4), row.tables);
        EXPECT_EQ(be16(file, 6), row.searchRange);
        EXPECT_EQ(be16(file, 8), row.entrySelector);
        EXPECT_EQ(be16(file, 10), row.rangeShift);
    }
}

TEST(DxfSfntAssembly, RecordsInTagByteOrderWithPaddedChecksums)
{
    QMap<QByteArray, QByteArray> tables;
    tables.insert("cmap", QByteArray("\x01\x02\x03", 3));
    tables.insert("OS/2", QByteArray("\x00\x00\x00\x05\x00\x00\x00\x07", 8));
    const QByteArray file = dxfAssembleSfnt(tables);
    // Header 12 + 2 records of 16 = 44; OS/2 (8 bytes) at 44, cmap (3 bytes) at 52, padded to 56.
    ASSERT_EQ(file.size(), 56);
    EXPECT_EQ(file.mid(12, 4), QByteArray("OS/2"));
    EXPECT_EQ(be32(file, 16), 12u); // 5 + 7
    EXPECT_EQ(be32(file, 20), 44u);
    EXPECT_EQ(be32(file, 24), 8u);
    EXPECT_EQ(file.mid(28, 4), QByteArray("cmap"));
    EXPECT_EQ(be32(file, 32), 0x01020300u); // the word padded with a zero byte
    EXPECT_EQ(be32(file, 36), 52u);
    EXPECT_EQ(be32(file, 40), 3u);
    EXPECT_EQ(file.mid(52), QByteArray("\x01\x02\x03\x00", 4));
}

TEST(DxfSfntAssembly, HeadAdjustmentMakesTheMagicSum)
{
    QMap<QByteArray, QByteArray> tables = dummyTables(3);
    tables.insert("head", QByteArray(54, '\x5A'));
    const QByteArray file = dxfAssembleSfnt(tables);
    EXPECT_EQ(fileSum(file), 0xB1B0AFBAu);
    EXPECT_EQ(dxfAssembleSfnt(tables), file);

    // A head too short for the field is copied as it is and the file is not adjusted.
    QMap<QByteArray, QByteArray> shortHead;
    shortHead.insert("head", QByteArray(11, '\x5A'));
    const QByteArray plain = dxfAssembleSfnt(shortHead);
    EXPECT_EQ(splitTables(plain).value("head"), QByteArray(11, '\x5A'));
}

TEST(DxfSfntAssembly, InstalledFacesSplitAssembleSplit)
{
    for (const QString& path :
         {kDejaVuSans, kDejaVuSerifItalic, kLiberationSans, kLiberationSerifBold}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray original = fontFileBytes(path);
        if (original.isEmpty())
            continue;
        const QMap<QByteArray, QByteArray> tables = splitTables(original);
        ASSERT_FALSE(tables.isEmpty());
        const QByteArray assembled = dxfAssembleSfnt(tables);
        EXPECT_EQ(withoutAdjustment(splitTables(assembled)), withoutAdjustment(tables));
        EXPECT_EQ(fileSum(assembled), 0xB1B0AFBAu);
        EXPECT_TRUE(rawFontFrom(assembled).isValid());
        EXPECT_EQ(dxfAssembleSfnt(splitTables(assembled)), assembled);
    }
}

TEST(DxfFontFaceData, InstalledTrueTypeFacesExport)
{
    for (const QString& path : {kDejaVuSans, kDejaVuSansMono, kLiberationSans}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray original = fontFileBytes(path);
        if (original.isEmpty())
            continue;
        const QRawFont font = rawFontFrom(original);
        ASSERT_TRUE(font.isValid());
        EXPECT_TRUE(dxfFaceExportable(font));
        QString error;
        const QByteArray data = dxfFontFaceData(font, &error);
        EXPECT_EQ(error, QString());
        ASSERT_FALSE(data.isEmpty());
        EXPECT_EQ(fileSum(data), 0xB1B0AFBAu);
        const QRawFont exported = rawFontFrom(data);
        ASSERT_TRUE(exported.isValid());
        EXPECT_EQ(exported.familyName(), font.familyName());
        EXPECT_EQ(exported.glyphIndexesForString("AHx"), font.glyphIndexesForString("AHx"));
        // Only listed tables travel.
        const QList<QByteArray> listed = dxfSfntTableTagList();
        for (const QByteArray& tag : splitTables(data).keys())
            EXPECT_TRUE(listed.contains(tag)) << tag.toStdString();
    }
}

TEST(DxfFontFaceData, TagListHoldsSixtySixTags)
{
    EXPECT_EQ(dxfSfntTableTags().size(), 329);
    const QList<QByteArray> tags = dxfSfntTableTagList();
    EXPECT_EQ(tags.size(), 66);
    EXPECT_TRUE(tags.contains("SVG "));
    EXPECT_TRUE(tags.contains("cvt "));
    EXPECT_TRUE(tags.contains("CFF2"));
    EXPECT_FALSE(tags.contains("CFF "));
    EXPECT_FALSE(tags.contains("DSIG"));
}

TEST(DxfFontFaceData, PostScriptOutlinesAreRefused)
{
    const QByteArray bytes = fontFileBytes(kCantarell);
    VELMO_REQUIRE_FONT(bytes, kCantarell);
    const QRawFont font = rawFontFrom(bytes);
    ASSERT_TRUE(font.isValid());
    EXPECT_FALSE(dxfFaceExportable(font));
    QString error;
    EXPECT_EQ(dxfFontFaceData(font, &error), QByteArray());
    EXPECT_EQ(error, QStringLiteral("La fuente %1 no tiene una cara TrueType exportable a AutoCAD.")
                         .arg(font.familyName()));
}

TEST(DxfFontFaceData, UnlistedTablesAreDroppedAndColourTablesKept)
{
    const QByteArray bytes = editedFont(kDejaVuSans, [](QMap<QByteArray, QByteArray>& t) {
        t.insert("DSIG", QByteArray("\x00\x00\x00\x01\x00\x00\x00\x00", 8));
        t.insert("CFF ", QByteArray(16, '\x01'));
        t.insert("COLR", QByteArray(14, '\0'));
    });
    VELMO_REQUIRE_FONT(bytes, kDejaVuSans);
    const QRawFont font = rawFontFrom(bytes);
    ASSERT_TRUE(font.isValid());
    EXPECT_FALSE(dxfFaceExportable(font)); // a colour face is not written for CAD
    const QMap<QByteArray, QByteArray> exported = splitTables(dxfFontFaceData(font, nullptr));
    EXPECT_FALSE(exported.contains("DSIG"));
    EXPECT_FALSE(exported.contains("CFF "));
    EXPECT_TRUE(exported.contains("COLR"));
    EXPECT_TRUE(exported.contains("glyf"));
}

TEST(DxfFontFaceData, ShortMetricsAreWidenedToOnePerGlyph)
{
    const QMap<QByteArray, QByteArray> original = splitTables(fontFileBytes(kDejaVuSans));
    if (original.isEmpty())
        GTEST_SKIP() << "font file absent";
    const QByteArray bytes =
        editedFont(kDejaVuSans, [](QMap<QByteArray, QByteArray>& t) { putBe16(t["hhea"], 34, 2); });
    const QRawFont font = rawFontFrom(bytes);
    ASSERT_TRUE(font.isValid());
    const QMap<QByteArray, QByteArray> exported = splitTables(dxfFontFaceData(font, nullptr));
    const QByteArray oldHmtx = original.value("hmtx");
    const int glyphs = be16(original.value("maxp"), 4);
    ASSERT_GT(glyphs, 2);
    EXPECT_EQ(be16(exported.value("hhea"), 34), glyphs);
    const QByteArray hmtx = exported.value("hmtx");
    ASSERT_EQ(hmtx.size(), 4 * glyphs);
    EXPECT_EQ(hmtx.left(8), oldHmtx.left(8));
    for (int i : {2, 3, glyphs / 2, glyphs - 1}) {
        SCOPED_TRACE(i);
        // Glyph i repeats the advance of glyph 1 and keeps the side bearing stored for it
        // in the short layout, 2 bytes each after the two long metrics.
        EXPECT_EQ(hmtx.mid(4 * i, 2), oldHmtx.mid(4, 2));
        EXPECT_EQ(hmtx.mid(4 * i + 2, 2), oldHmtx.mid(8 + 2 * (i - 2), 2));
    }
}

TEST(DxfFontFaceData, DamagedTablesFailWithTheirMessage)
{
    const QString noFace = QStringLiteral("no tiene una cara TrueType exportable a AutoCAD.");
    const QString metrics = QStringLiteral("tiene métricas horizontales TrueType incompletas.");
    struct Row {
        const char* name;
        std::function<void(QMap<QByteArray, QByteArray>&)> edit;
        QString message;
        bool engineMayRefuse = false; // FreeType itself rejects a face without a whole head
    };
    const Row rows[] = {
        {"head_shorter_than_54", [](auto& t) { t["head"].truncate(53); }, noFace, true},
        {"no_maxp", [](auto& t) { t.remove("maxp"); }, noFace},
        {"hhea_shorter_than_36", [](auto& t) { t["hhea"].truncate(35); }, metrics},
        {"hmtx_too_short",
         [](auto& t) {
             const int n = (quint8(t["maxp"][4]) << 8) | quint8(t["maxp"][5]);
             const int m = (quint8(t["hhea"][34]) << 8) | quint8(t["hhea"][35]);
             t["hmtx"].truncate(2 * (n + m) - 1);
         },
         metrics},
        {"more_metrics_than_glyphs", [](auto& t) { putBe16(t["hhea"], 34, 0xFFFF); }, metrics},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray bytes = editedFont(kDejaVuSans, row.edit);
        VELMO_REQUIRE_FONT(bytes, kDejaVuSans);
        const QRawFont font = rawFontFrom(bytes);
        if (!font.isValid()) {
            EXPECT_TRUE(row.engineMayRefuse) << "the font engine refused the damaged face";
            continue;
        }
        QString error;
        EXPECT_EQ(dxfFontFaceData(font, &error), QByteArray());
        EXPECT_EQ(error, QStringLiteral("La fuente %1 ").arg(font.familyName()) + row.message);
    }
    QString error;
    EXPECT_EQ(dxfFontFaceData(QRawFont(), &error), QByteArray());
    EXPECT_FALSE(error.isEmpty());
}

TEST(DxfFontFaceData, VariableFaceWithoutInstanceIsRefused)
{
    // An "fvar" with one weight axis (20-byte records) and one named instance.
    QByteArray fvar = be16Bytes({1, 0, 16, 2, 1, 20, 1, 8});
    fvar += QByteArray("wght") + be16Bytes({100, 0, 400, 0, 900, 0, 0, 256});
    fvar += be16Bytes({256, 0, 700, 0});
    struct Row {
        const char* name;
        QByteArray fvar;
        const char* message;
    };
    const Row rows[] = {
        {"readable_axes", fvar,
         "No se pudo identificar qué instancia de la fuente variable %1 pinta Designer."},
        {"unreadable_table", fvar.left(12), "La tabla de variaciones de %1 no es legible."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray bytes = editedFont(
            kDejaVuSans, [&](QMap<QByteArray, QByteArray>& t) { t.insert("fvar", row.fvar); });
        VELMO_REQUIRE_FONT(bytes, kDejaVuSans);
        const QRawFont font = rawFontFrom(bytes);
        ASSERT_TRUE(font.isValid());
        const auto instance = dxfVariableInstance(font);
        EXPECT_TRUE(instance->variable);
        EXPECT_FALSE(instance->available);
        EXPECT_EQ(dxfVariableInstance(font).get(), instance.get()); // cached per face
        const QString message = QString::fromUtf8(row.message).arg(font.familyName());
        EXPECT_EQ(instance->error, message);
        EXPECT_FALSE(dxfFaceExportable(font));
        QString error;
        EXPECT_EQ(dxfFontFaceData(font, &error), QByteArray());
        EXPECT_EQ(error, message);
        // Without an instance the face's own tables are what the export sees.
        EXPECT_EQ(dxfFaceTable(font, "OS/2"), font.fontTable("OS/2"));
    }
    const QRawFont plain = rawFontFrom(fontFileBytes(kDejaVuSans));
    if (plain.isValid()) {
        EXPECT_FALSE(dxfVariableInstance(plain)->variable);
        EXPECT_EQ(dxfVariableInstance(plain).get(), dxfVariableInstance(QRawFont()).get());
    }
}
