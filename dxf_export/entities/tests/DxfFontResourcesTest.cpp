// Face identities inside font files and the conflicting-face test.

#include "dxf_export/entities/DxfFontResources.h"
#include "dxf_export/entities/tests/FontTestFiles.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Velmo;
using namespace VelmoTest;

namespace
{

struct NameRecord {
    quint16 platform, encoding, language, nameId;
    QByteArray string; // already encoded
};

NameRecord win(quint16 nameId, const QString& text)
{
    return {3, 1, 0x0409, nameId, utf16be(text)};
}

QByteArray nameTable(const QList<NameRecord>& records)
{
    const auto count = static_cast<quint16>(records.size());
    QByteArray head = be16Bytes({0, count, static_cast<quint16>(6 + 12 * count)});
    QByteArray strings;
    for (const NameRecord& r : records) {
        head += be16Bytes({r.platform, r.encoding, r.language, r.nameId,
                           static_cast<quint16>(r.string.size()),
                           static_cast<quint16>(strings.size())});
        strings += r.string;
    }
    return head + strings;
}

// OS/2 of 78 bytes with the given weight, width and fsSelection.
QByteArray os2(quint16 weight, quint16 width, quint16 selection)
{
    QByteArray t(78, '\0');
    putBe16(t, 4, weight);
    putBe16(t, 6, width);
    putBe16(t, 62, selection);
    return t;
}

QByteArray head(quint16 macStyle, quint32 adjustment = 0)
{
    QByteArray t(54, '\0');
    putBe32(t, 8, adjustment);
    putBe16(t, 44, macStyle);
    return t;
}

// A small face: name, head, OS/2 (when given) and a stand-in outline table.
QByteArray face(const QList<NameRecord>& names, const QByteArray& os2Table,
                const QByteArray& glyf = QByteArray("outline"), quint16 macStyle = 0)
{
    QMap<QByteArray, QByteArray> tables;
    tables.insert("name", nameTable(names));
    tables.insert("head", head(macStyle));
    if (!os2Table.isEmpty())
        tables.insert("OS/2", os2Table);
    tables.insert("glyf", glyf);
    return dxfAssembleSfnt(tables);
}

QList<NameRecord> regularNames(const QString& family)
{
    return {win(1, family), win(2, QStringLiteral("Regular")), win(4, family + " Regular"),
            win(6, QString(family).remove(' ') + "-Regular")};
}

// A collection of whole single-face files, each face's offsets moved into place.
QByteArray collection(const QList<QByteArray>& faces)
{
    QByteArray file("ttcf");
    file += be16Bytes({1, 0});
    file += be16Bytes({0, static_cast<quint16>(faces.size())});
    QByteArray offsets;
    qsizetype at = 12 + 4 * faces.size();
    QByteArray body;
    for (const QByteArray& one : faces) {
        offsets += be16Bytes({static_cast<quint16>(at >> 16), static_cast<quint16>(at & 0xFFFF)});
        QByteArray moved = one;
        const int count = (quint8(one[4]) << 8) | quint8(one[5]);
        for (int i = 0; i < count; ++i)
            putBe32(moved, 12 + 16 * i + 8, be32(one, 12 + 16 * i + 8) + quint32(at));
        body += moved;
        at += moved.size();
    }
    return file + offsets + body;
}

} // namespace

TEST(DxfFontResources, NamesAreFoldedAndSorted)
{
    QList<NameRecord> names = {
        win(1, QStringLiteral("  Mi\u0000 Fuente  Sans ")), win(16, QStringLiteral("Mi Fuente")),
        win(2, QStringLiteral("NORMAL")), win(4, QStringLiteral("Mi Fuente Sans")),
        win(6, QStringLiteral("MiFuente-Sans")),
        // "e" + combining acute composes to U+00E9 under NFC.
        win(21, QStringLiteral("Caf") + QChar(0x65) + QChar(0x301)), win(1, QStringLiteral("   "))};
    const QList<DxfFontResourceFace> faces = dxfFontResourceFaces(face(names, os2(600, 3, 0)));
    ASSERT_EQ(faces.size(), 1);
    DxfFontResourceFace expected;
    expected.families = {QStringLiteral("mi fuente sans"), QStringLiteral("mi fuente"),
                         QStringLiteral("caf\u00e9")};
    expected.subfamilies = {QStringLiteral("regular")};
    expected.fullNames = {QStringLiteral("mi fuente sans")};
    expected.postScriptNames = {QStringLiteral("mifuente-sans")};
    expected.weight = 600;
    expected.width = 3;
    EXPECT_EQ(faces.first(), expected);
}

TEST(DxfFontResources, NameEncodings)
{
    // Mac OS Roman: 0x8E is e-acute, 0xDB the euro sign.
    EXPECT_EQ(DxfFontResourceDetail::nameString(QByteArray("Caf\x8E \xDB", 6), 1, 0),
              QStringLiteral("Caf\u00e9 \u20ac"));
    EXPECT_EQ(DxfFontResourceDetail::nameString(utf16be("Ab"), 0, 3), QStringLiteral("Ab"));
    EXPECT_EQ(DxfFontResourceDetail::nameString(utf16be("Ab"), 3, 10), QStringLiteral("Ab"));
    EXPECT_EQ(DxfFontResourceDetail::nameString(utf16be("Ab").left(3), 3, 1), QString());
    EXPECT_EQ(DxfFontResourceDetail::nameString(utf16be("Ab"), 3, 2), QString());
    EXPECT_EQ(DxfFontResourceDetail::nameString(QByteArray("Ab"), 1, 1), QString());

    // Only a Mac family name: listed through Mac OS Roman.
    const auto mac = dxfFontResourceFaces(face({{1, 0, 0, 1, QByteArray("Caf\x8E", 4)}}, {}));
    ASSERT_EQ(mac.size(), 1);
    EXPECT_EQ(mac.first().families, QSet<QString>{QStringLiteral("caf\u00e9")});
    // Only a family on platform 3 encoding 2: no family, not listed.
    EXPECT_TRUE(dxfFontResourceFaces(face({{3, 2, 0x0409, 1, utf16be("X")}}, {})).isEmpty());
}

TEST(DxfFontResources, WeightWidthAndStyle)
{
    struct Row {
        const char* name;
        QByteArray os2;
        quint16 macStyle;
        int weight, width, style;
    };
    QByteArray shortOs2 = os2(300, 7, 0x0001).left(40);
    const Row rows[] = {
        {"os2_italic", os2(400, 5, 0x0001), 0, 400, 5, 1},
        {"os2_italic_and_oblique", os2(700, 5, 0x0201), 0, 700, 5, 2},
        {"os2_plain_head_italic", os2(400, 5, 0x0000), 0x0002, 400, 5, 1},
        {"os2_short_style_from_head", shortOs2, 0x0002, 300, 7, 1},
        {"no_os2_head_bold", {}, 0x0001, 700, 5, 0},
        {"no_os2_head_plain", {}, 0x0000, 400, 5, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto faces =
            dxfFontResourceFaces(face(regularNames("Prueba"), row.os2, "outline", row.macStyle));
        ASSERT_EQ(faces.size(), 1);
        EXPECT_EQ(faces.first().weight, row.weight);
        EXPECT_EQ(faces.first().width, row.width);
        EXPECT_EQ(faces.first().style, row.style);
    }
}

TEST(DxfFontResources, ConflictingFaces)
{
    const QByteArray ours = face(regularNames("Prueba"), os2(400, 5, 0));
    QByteArray ps = face({win(1, "Otra"), win(2, "Bold"), win(6, "Prueba-Regular")}, os2(700, 5, 0),
                         "other outline");
    QByteArray full = face({win(1, "Otra"), win(2, "Bold"), win(4, "PRUEBA  regular")},
                           os2(700, 5, 0), "other outline");
    QByteArray normal = face({win(1, "prueba"), win(2, "Normal")}, os2(400, 5, 0), "other");
    QByteArray heavier = face({win(1, "Prueba"), win(2, "Regular")}, os2(700, 5, 0), "other");

    // The same face with a signature and another checksum adjustment.
    QMap<QByteArray, QByteArray> signedTables = splitTables(ours);
    signedTables.insert("DSIG", QByteArray(8, '\x01'));
    QByteArray signedCopy = dxfAssembleSfnt(signedTables);

    // A claiming face whose directory holds a repeated tag or a short head.
    QByteArray repeated = ours;
    repeated.replace(12 + 16 * 1, 4, repeated.mid(12, 4));
    QMap<QByteArray, QByteArray> shortHeadTables = splitTables(ours);
    shortHeadTables["head"].truncate(11);
    QByteArray shortHead = dxfAssembleSfnt(shortHeadTables);

    struct Row {
        const char* name;
        QByteArray other;
        bool conflict;
    };
    const Row rows[] = {
        {"same_bytes", ours, false},
        {"same_face_with_signature", signedCopy, false},
        {"postscript_name_claimed", ps, true},
        {"full_name_claimed", full, true},
        {"normal_matches_regular", normal, true},
        {"other_weight", heavier, false},
        {"collection_member_claims", collection({heavier, normal}), true},
        {"collection_member_identical", collection({heavier, ours}), false},
        {"repeated_tag", repeated, true},
        {"short_head", shortHead, true},
        {"not_a_font", QByteArray("hello world, not a font at all"), false},
        {"empty", QByteArray(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(dxfFontResourceHasConflictingFace(ours, row.other), row.conflict);
    }
    EXPECT_FALSE(dxfFontResourceHasConflictingFace(QByteArray("short"), ours));
}

TEST(DxfFontResources, ProgramTablesIgnoreSignatureAndAdjustment)
{
    QMap<QByteArray, QByteArray> tables;
    tables.insert("head", head(0, 0x12345678));
    tables.insert("DSIG", QByteArray(8, '\x01'));
    tables.insert("glyf", QByteArray("outline"));
    const QMap<QByteArray, QByteArray> read =
        DxfFontResourceDetail::programTables(dxfAssembleSfnt(tables), 0);
    EXPECT_EQ(read.keys(), (QList<QByteArray>{"glyf", "head"}));
    EXPECT_EQ(read.value("head"), head(0, 0));
    EXPECT_EQ(read.value("glyf"), QByteArray("outline"));
}

TEST(DxfFontResources, HostileDirectoriesGiveNothing)
{
    const QByteArray good = face(regularNames("Prueba"), os2(400, 5, 0));
    const int count = (quint8(good[4]) << 8) | quint8(good[5]);
    auto patched = [&](auto edit) {
        QByteArray b = good;
        edit(b);
        return b;
    };
    struct Row {
        const char* name;
        QByteArray file;
        bool directoryUnreadable; // programTables of offset 0 must refuse it
    };
    const Row rows[] = {
        {"truncated_header", good.left(11), true},
        {"truncated_records", good.left(12 + 16 * count - 1), true},
        {"num_tables_huge", patched([](QByteArray& b) { putBe16(b, 4, 0xFFFF); }), true},
        {"offsets_past_end", patched([&](QByteArray& b) {
             for (int i = 0; i < count; ++i)
                 putBe32(b, 12 + 16 * i + 8, 0xFFFFFFF0u);
         }),
         true},
        {"lengths_past_end", patched([&](QByteArray& b) {
             for (int i = 0; i < count; ++i)
                 putBe32(b, 12 + 16 * i + 12, 0xFFFFFFFFu);
         }),
         true},
        {"wrong_version", patched([](QByteArray& b) { putBe32(b, 0, 0x12345678u); }), false},
        {"collection_offsets_outside", QByteArray("ttcf\0\1\0\0\0\0\0\x40", 12) + good, false},
        {"collection_face_outside", QByteArray("ttcf\0\1\0\0\0\0\0\1\xFF\xFF\xFF\xF0", 16), true},
        {"garbage", QByteArray(4096, '\xA5'), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(dxfFontResourceFaces(row.file), QList<DxfFontResourceFace>());
        EXPECT_FALSE(dxfFontResourceHasConflictingFace(good, row.file));
        EXPECT_EQ(DxfFontResourceDetail::table(row.file, 0xFFFFFFFFu, "name"), QByteArray());
        if (row.directoryUnreadable) {
            EXPECT_EQ(DxfFontResourceDetail::programTables(row.file, 0),
                      (QMap<QByteArray, QByteArray>()));
        }
    }
    // Overlapping tables still read as their own bytes: every record points at the
    // first table's data, and "name" (the fourth tag in byte order) keeps its length.
    const quint32 shared = be32(good, 12 + 8);
    const QByteArray overlapping = patched([&](QByteArray& b) {
        for (int i = 0; i < count; ++i)
            putBe32(b, 12 + 16 * i + 8, shared);
    });
    ASSERT_EQ(overlapping.mid(12 + 16 * 3, 4), QByteArray("name"));
    const quint32 nameLength = be32(overlapping, 12 + 16 * 3 + 12);
    EXPECT_EQ(DxfFontResourceDetail::table(overlapping, 0, "name"),
              overlapping.mid(shared, nameLength));
}

TEST(DxfFontResources, InstalledFilesAndCollections)
{
    const QByteArray sans = fontFileBytes(kDejaVuSans);
    VELMO_REQUIRE_FONT(sans, kDejaVuSans);
    const auto faces = dxfFontResourceFaces(sans);
    ASSERT_EQ(faces.size(), 1);
    EXPECT_TRUE(faces.first().families.contains(QStringLiteral("dejavu sans")));
    EXPECT_TRUE(faces.first().postScriptNames.contains(QStringLiteral("dejavusans")));
    EXPECT_EQ(faces.first().weight, 400);
    EXPECT_FALSE(dxfFontResourceHasConflictingFace(sans, sans));
    EXPECT_FALSE(dxfFontResourceHasConflictingFace(sans, fontFileBytes(kDejaVuSansBold)));

    // The same identity with other outlines claims the name of the installed face.
    const QByteArray impostor = editedFont(kDejaVuSans, [](QMap<QByteArray, QByteArray>& t) {
        t["glyf"][0] = char(t["glyf"][0] ^ 0x01);
    });
    EXPECT_TRUE(dxfFontResourceHasConflictingFace(sans, impostor));

    const QByteArray wqy = fontFileBytes(kWenQuanYi);
    VELMO_REQUIRE_FONT(wqy, kWenQuanYi);
    const auto members = dxfFontResourceFaces(wqy);
    ASSERT_EQ(members.size(), 2);
    EXPECT_TRUE(members.at(0).families.contains(QStringLiteral("wenquanyi micro hei")));
    EXPECT_TRUE(members.at(1).families.contains(QStringLiteral("wenquanyi micro hei mono")));
    EXPECT_NE(members.at(0).offset, members.at(1).offset);
    EXPECT_FALSE(dxfFontResourceHasConflictingFace(sans, wqy));
}
