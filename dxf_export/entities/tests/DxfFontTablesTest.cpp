// Face facts read from SFNT tables: bold, italic, family, traits, Unicode cmaps.

#include "dxf_export/entities/DxfFontTables.h"
#include "dxf_export/entities/tests/FontTestFiles.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Velmo;
using namespace VelmoTest;

namespace
{

struct NameRecord {
    quint16 platform, encoding, language, nameId;
    QString text;
};

QByteArray nameTable(const QList<NameRecord>& records)
{
    const auto count = static_cast<quint16>(records.size());
    QByteArray table = be16Bytes({0, count, static_cast<quint16>(6 + 12 * count)});
    QByteArray strings;
    for (const NameRecord& r : records) {
        const QByteArray s = r.platform == 1 ? r.text.toLatin1() : utf16be(r.text);
        table += be16Bytes({r.platform, r.encoding, r.language, r.nameId,
                            static_cast<quint16>(s.size()), static_cast<quint16>(strings.size())});
        strings += s;
    }
    return table + strings;
}

// Format 4: 'A'..'C' -> 10..12 by delta; 'a'..'c' through the glyph array [20, 0, 2000]
// with delta 1; 'x' pointing outside the subtable; the closing 0xFFFF segment.
QByteArray format4()
{
    const quint16 segCount = 4;
    QByteArray t = be16Bytes({4, 0, 0, segCount * 2, 4, 1, 0});
    t += be16Bytes({0x43, 0x63, 0x78, 0xFFFF}); // endCode
    t += be16Bytes({0});                        // reservedPad
    t += be16Bytes({0x41, 0x61, 0x78, 0xFFFF}); // startCode
    t += be16Bytes({quint16(10 - 0x41), 1, 0, 1});
    // idRangeOffset: segment 1's slot (byte 42) is 6 bytes before the glyph array
    // (byte 16 + 8 x 4 = 48); segment 2 points far past the subtable.
    t += be16Bytes({0, 6, 1000, 0});
    t += be16Bytes({20, 0, 2000});
    putBe16(t, 2, static_cast<quint16>(t.size()));
    return t;
}

// Format 12: groups 'A'..'C' -> 5, 'x' -> 70000, U+1F600..U+1F601 -> 300.
QByteArray format12(bool brokenGroup = false)
{
    QByteArray t = be16Bytes({12, 0, 0, 0, 0, 0, 0, 3});
    auto group = [&](quint32 start, quint32 end, quint32 glyph) {
        for (const quint32 v : {start, end, glyph})
            t += be16Bytes({quint16(v >> 16), quint16(v & 0xFFFF)});
    };
    group(0x41, 0x43, 5);
    group(0x78, brokenGroup ? 0x70 : 0x78, 70000);
    group(0x1F600, 0x1F601, 300);
    putBe32(t, 4, static_cast<quint32>(t.size()));
    return t;
}

// A cmap whose encoding records point at the given subtables (platform, encoding, index).
QByteArray cmapOf(const QList<std::tuple<quint16, quint16, int>>& records,
                  const QList<QByteArray>& subtables)
{
    QByteArray head = be16Bytes({0, static_cast<quint16>(records.size())});
    QList<quint32> offsets;
    quint32 at = 4 + 8 * records.size();
    QByteArray body;
    for (const QByteArray& s : subtables) {
        offsets.append(at + body.size());
        body += s;
    }
    for (const auto& [platform, encoding, index] : records) {
        head += be16Bytes({platform, encoding});
        head += be16Bytes({quint16(offsets[index] >> 16), quint16(offsets[index] & 0xFFFF)});
    }
    return head + body;
}

// One look-up of a cmap subtable: no glyph when the subtable cannot answer.
struct CmapRow {
    const char* name;
    char32_t codePoint;
    std::optional<quint32> glyph;
};

// A format 4 subtable that maps one character (and only it) to `glyph`.
QByteArray mapOne(quint16 glyph, char16_t ch = u'a')
{
    QByteArray t = be16Bytes({4, 0, 0, 4, 2, 0, 0, ch, 0xFFFF, 0, ch, 0xFFFF});
    t += be16Bytes({quint16(glyph - ch), 1, 0, 0});
    putBe16(t, 2, static_cast<quint16>(t.size()));
    return t;
}

QByteArray mapA(quint16 glyph)
{
    return mapOne(glyph);
}

} // namespace

TEST(DxfFontTables, CmapFormat4)
{
    const QByteArray sub = format4();
    const QByteArray cmap = QByteArray(6, '\0') + sub; // the subtable at offset 6
    const CmapRow rows[] = {
        {"delta_first", U'A', 10u},
        {"delta_last", U'C', 12u},
        {"gap_between_segments", U'D', 0u},
        {"array_entry_plus_delta", U'a', 21u},
        {"array_entry_zero", U'b', 0u},
        {"array_entry_wraps", U'c', 2001u},
        {"entry_outside_subtable", U'x', std::nullopt},
        {"beyond_bmp", U'\U0001F600', 0u},
    };
    for (const CmapRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(dxfUnicodeCmapGlyph(cmap, 6, row.codePoint), row.glyph);
    }
    QByteArray odd = sub;
    putBe16(odd, 6, 7);
    QByteArray longer = sub;
    putBe16(longer, 2, static_cast<quint16>(sub.size() + 2));
    QByteArray noSegments = sub;
    putBe16(noSegments, 6, 0);
    for (const auto& [name, table, offset] :
         {std::tuple{"odd_seg_count_x2", odd, 0u}, std::tuple{"length_past_end", longer, 0u},
          std::tuple{"no_segments", noSegments, 0u}, std::tuple{"offset_past_end", sub, 1000u},
          std::tuple{"three_bytes_left", sub, quint32(sub.size() - 3)},
          std::tuple{"format_6", be16Bytes({6, 10, 0, 0, 0}), 0u}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(dxfUnicodeCmapGlyph(table, offset, U'A'), std::nullopt);
    }
}

TEST(DxfFontTables, CmapFormat12)
{
    const CmapRow rows[] = {
        {"first_group", U'B', 6u},
        {"between_groups", U'M', 0u},
        {"above_bmp", U'\U0001F601', 301u},
        {"past_last_group", U'\U0001F700', 0u},
        {"glyph_above_65535", U'x', std::nullopt},
    };
    const QByteArray sub = format12();
    for (const CmapRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(dxfUnicodeCmapGlyph(sub, 0, row.codePoint), row.glyph);
    }
    // The search visits the middle group first: one whose end is below its start answers nothing.
    EXPECT_EQ(dxfUnicodeCmapGlyph(format12(true), 0, U'B'), std::nullopt);
    QByteArray tooManyGroups = sub;
    putBe32(tooManyGroups, 12, 4);
    EXPECT_EQ(dxfUnicodeCmapGlyph(tooManyGroups, 0, U'B'), std::nullopt);
    EXPECT_EQ(dxfUnicodeCmapGlyph(sub.left(15), 0, U'B'), std::nullopt);
}

TEST(DxfFontTables, CmapConflicts)
{
    const QByteArray a68 = mapA(68);
    const QByteArray a69 = mapA(69);
    const DxfSameGlyph accept68and69 = [](quint32 p, quint32 o) {
        return (p == 68 && o == 69) || (p == 69 && o == 68);
    };
    struct Row {
        const char* name;
        QByteArray cmap;
        DxfSameGlyph same;
        std::optional<char32_t> conflict;
    };
    const Row rows[] = {
        {"same_subtable_twice", cmapOf({{3, 1, 0}, {3, 10, 0}}, {a68}), {}, std::nullopt},
        {"two_subtables_differ", cmapOf({{3, 1, 0}, {0, 4, 1}}, {a68, a69}), {}, U'a'},
        {"accepted_as_same", cmapOf({{3, 1, 0}, {0, 4, 1}}, {a68, a69}), accept68and69,
         std::nullopt},
        {"agreeing_subtables", cmapOf({{3, 1, 0}, {0, 3, 1}}, {a68, mapA(68)}), {}, std::nullopt},
        {"non_unicode_record_ignored",
         cmapOf({{3, 1, 0}, {1, 0, 1}}, {a68, a69}),
         {},
         std::nullopt},
        {"unsupported_format",
         cmapOf({{3, 1, 0}, {0, 4, 1}}, {a68, be16Bytes({6, 10, 0, 0, 0})}),
         {},
         std::nullopt},
        {"records_past_end", cmapOf({{3, 1, 0}, {0, 4, 1}}, {a68, a69}).left(12), {}, std::nullopt},
        {"too_short", QByteArray(3, '\0'), {}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(dxfUnicodeCmapConflict(row.cmap, QStringLiteral("bca"), row.same), row.conflict);
    }
}

TEST(DxfFontTables, InstalledFacesBoldItalicFamily)
{
    struct Row {
        QString path;
        bool bold, italic;
        const char* family;
    };
    const Row rows[] = {
        {kDejaVuSans, false, false, "DejaVu Sans"},
        {kDejaVuSansBold, true, false, "DejaVu Sans"},
        {kDejaVuSerifItalic, false, true, "DejaVu Serif"},
        {kLiberationSerifBold, true, false, "Liberation Serif"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        const QByteArray bytes = fontFileBytes(row.path);
        if (bytes.isEmpty())
            continue;
        const QRawFont font = rawFontFrom(bytes);
        EXPECT_EQ(dxfGlyphBold(font), row.bold);
        EXPECT_EQ(dxfGlyphPhysicalItalic(font), row.italic);
        EXPECT_EQ(dxfGlyphFamily(font), QString::fromLatin1(row.family));
    }
}

TEST(DxfFontTables, StyleFlagsFallBackInOrder)
{
    struct Row {
        const char* name;
        std::function<void(QMap<QByteArray, QByteArray>&)> edit;
        bool bold, italic;
    };
    const Row rows[] = {
        {"os2_63_bytes_uses_head",
         [](auto& t) {
             t["OS/2"].truncate(63);
             putBe16(t["head"], 44, 0x0003);
         },
         true, true},
        {"oblique_bit_is_not_italic",
         [](auto& t) {
             putBe16(t["OS/2"], 62, 0x0200);
             putBe16(t["head"], 44, 0x0002);
         },
         false, false},
        {"fs_selection_wins_over_head",
         [](auto& t) {
             putBe16(t["OS/2"], 62, 0x0021);
             putBe16(t["head"], 44, 0x0000);
         },
         true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray bytes = editedFont(kDejaVuSans, row.edit);
        VELMO_REQUIRE_FONT(bytes, kDejaVuSans);
        const QRawFont font = rawFontFrom(bytes);
        ASSERT_TRUE(font.isValid());
        EXPECT_EQ(dxfGlyphBold(font), row.bold);
        EXPECT_EQ(dxfGlyphPhysicalItalic(font), row.italic);
    }
}

TEST(DxfFontTables, FamilyNameScoring)
{
    struct Row {
        const char* name;
        QList<NameRecord> records;
        const char* family; // null: the raw font's own family name
    };
    const Row rows[] = {
        {"us_english_wins",
         {{3, 1, 0x0407, 1, "Deutsch"}, {3, 1, 0x0409, 1, "English"}},
         "English"},
        {"family_beats_typographic",
         {{3, 1, 0x0409, 16, "Typo"}, {0, 3, 0, 1, "Unicode"}},
         "Unicode"},
        {"equal_scores_keep_first",
         {{3, 1, 0x0409, 1, "First"}, {3, 1, 0x0409, 1, "Second"}},
         "First"},
        {"untrimmed_result", {{3, 1, 0x0409, 1, " Spaced "}}, " Spaced "},
        {"all_blank", {{3, 1, 0x0409, 1, "  "}, {3, 1, 0x0409, 16, ""}}, nullptr},
        {"only_mac_platform", {{1, 0, 0, 1, "Mac"}}, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray bytes = editedFont(kDejaVuSans, [&](QMap<QByteArray, QByteArray>& t) {
            t["name"] = nameTable(row.records);
        });
        VELMO_REQUIRE_FONT(bytes, kDejaVuSans);
        const QRawFont font = rawFontFrom(bytes);
        ASSERT_TRUE(font.isValid());
        EXPECT_EQ(dxfGlyphFamily(font),
                  row.family != nullptr ? QString::fromLatin1(row.family) : font.familyName());
    }
    // A name table whose records run past its end stops at the first cut record.
    const QByteArray cut = editedFont(kDejaVuSans, [](QMap<QByteArray, QByteArray>& t) {
        QByteArray table = nameTable({{3, 1, 0x0409, 1, "Kept"}});
        putBe16(table, 2, 500);
        t["name"] = table;
    });
    EXPECT_EQ(dxfGlyphFamily(rawFontFrom(cut)), QStringLiteral("Kept"));
}

TEST(DxfFontTables, TraitsOfInstalledFaces)
{
    const QByteArray sansBytes = fontFileBytes(kDejaVuSans);
    VELMO_REQUIRE_FONT(sansBytes, kDejaVuSans);
    const QMap<QByteArray, QByteArray> tables = splitTables(sansBytes);
    const QByteArray os2 = tables.value("OS/2");
    ASSERT_GE(os2.size(), 42);
    const QRawFont sansFont = rawFontFrom(sansBytes);
    // Independent values: yMax in the glyf headers of "H" and "x", found through loca
    // (long offsets when head's indexToLocFormat is 1), and OS/2 xAvgCharWidth.
    const bool longLoca = be32(tables.value("head"), 50) >> 16 == 1;
    const auto yMax = [&](const QString& ch) {
        const quint32 g = sansFont.glyphIndexesForString(ch).value(0);
        const QByteArray& loca = tables["loca"];
        const quint32 at = longLoca ? be32(loca, 4 * g) : (be32(loca, 2 * g) >> 16) * 2;
        return double(qint16(be32(tables["glyf"], at + 8) >> 16));
    };
    const double xRatio = yMax("x") / yMax("H");
    const double widthRatio = double(qint16(be32(os2, 2) >> 16)) / yMax("H");

    const DxfFaceTraits sans = dxfFaceTraits(sansFont);
    EXPECT_TRUE(sans.valid);
    EXPECT_FALSE(sans.fixedPitch);
    EXPECT_EQ(sans.panoseFamily, quint8(os2[32]));
    EXPECT_EQ(sans.panoseSerif, quint8(os2[33]));
    EXPECT_EQ(sans.panoseWeight, quint8(os2[34]));
    EXPECT_EQ(sans.panoseProportion, quint8(os2[35]));
    EXPECT_NEAR(sans.xHeightRatio, xRatio, 1e-3);
    EXPECT_NEAR(sans.widthRatio, widthRatio, 1e-3);

    const QByteArray mono = fontFileBytes(kDejaVuSansMono);
    if (!mono.isEmpty()) {
        EXPECT_TRUE(dxfFaceTraits(rawFontFrom(mono)).fixedPitch);
    }

    // PANOSE family 2 with proportion 9 is monospaced even when post says otherwise.
    const QByteArray panoseMono = editedFont(kDejaVuSans, [](QMap<QByteArray, QByteArray>& t) {
        t["OS/2"][32] = 2;
        t["OS/2"][35] = 9;
        putBe32(t["post"], 12, 0);
    });
    EXPECT_TRUE(dxfFaceTraits(rawFontFrom(panoseMono)).fixedPitch);

    // Without a usable average width the ratio stays 0 and the record is still valid.
    const QByteArray noWidth =
        editedFont(kDejaVuSans, [](QMap<QByteArray, QByteArray>& t) { putBe16(t["OS/2"], 2, 0); });
    const DxfFaceTraits narrow = dxfFaceTraits(rawFontFrom(noWidth));
    EXPECT_TRUE(narrow.valid);
    EXPECT_EQ(narrow.widthRatio, 0.0);

    EXPECT_EQ(dxfFaceTraits(QRawFont()), DxfFaceTraits());
    EXPECT_EQ(dxfFaceTraits(rawFontFrom(QByteArray(100, '\x11'))), DxfFaceTraits());
}

TEST(DxfFontTables, TraitsNeedACapitalH)
{
    const QRawFont full = rawFontFrom(fontFileBytes(kDejaVuSans));
    if (!full.isValid())
        GTEST_SKIP() << "font file absent";
    const auto h = static_cast<quint16>(full.glyphIndexesForString(QStringLiteral("H")).value(0));
    const auto x = static_cast<quint16>(full.glyphIndexesForString(QStringLiteral("x")).value(0));
    const auto only = [](char16_t ch, quint16 glyph) {
        return editedFont(kDejaVuSans, [&](QMap<QByteArray, QByteArray>& t) {
            t["cmap"] = cmapOf({{3, 1, 0}}, {mapOne(glyph, ch)});
        });
    };
    // Only "H" mapped: measured, without an x-height.
    const DxfFaceTraits noX = dxfFaceTraits(rawFontFrom(only(u'H', h)));
    EXPECT_TRUE(noX.valid);
    EXPECT_EQ(noX.xHeightRatio, 0.0);
    EXPECT_GT(noX.widthRatio, 0.0);
    // Only "x" mapped: nothing to measure against; PANOSE is still read.
    const DxfFaceTraits noH = dxfFaceTraits(rawFontFrom(only(u'x', x)));
    EXPECT_FALSE(noH.valid);
    EXPECT_EQ(noH.panoseFamily, dxfFaceTraits(full).panoseFamily);
    EXPECT_EQ(noH.xHeightRatio, 0.0);
    // "H" drawn by a glyph that lies wholly below the baseline (the underscore).
    const auto underscore =
        static_cast<quint16>(full.glyphIndexesForString(QStringLiteral("_")).value(0));
    EXPECT_FALSE(dxfFaceTraits(rawFontFrom(only(u'H', underscore))).valid);
}
