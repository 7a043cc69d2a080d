// Substitute families for faces that cannot be written beside a DXF.

#include "dxf_export/entities/DxfFontSubstitution.h"
#include "dxf_export/entities/tests/FontTestFiles.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFontDatabase>

#include <thread>
#include <vector>

using namespace Velmo;
using namespace VelmoTest;

namespace
{

bool installed(const QString& family)
{
    ensureGuiApplication();
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

// Every offered family is installed, drawn as itself and has TrueType outlines.
::testing::AssertionResult allWritable(const QStringList& families)
{
    for (const QString& family : families) {
        const QRawFont face = dxfSubstitutionFace(family, false, false);
        if (!face.isValid() || face.familyName().compare(family, Qt::CaseInsensitive) != 0 ||
            face.fontTable("glyf").isEmpty())
            return ::testing::AssertionFailure() << family.toStdString() << " is not writable";
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(DxfFontSubstitution, KnownSubstitutes)
{
    struct Row {
        const char* family;
        QStringList substitutes;
    };
    const Row rows[] = {
        {"Sitka Small", {"Cambria", "Georgia"}},
        {"segoe ui emoji", {"Segoe UI Symbol"}},
        {"Segoe UI Emoji Plus", {}},
        {"Segoe UI Variable Text", {"Segoe UI"}},
        {"FIXEDSYS", {"Lucida Console", "Consolas"}},
        {"Bahnschrift SemiBold", {"Segoe UI", "Arial Narrow"}},
        {" Courier", {}}, // compared as passed in, not trimmed
        {"Courier", {"Courier New"}},
        {"Arial", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.family);
        EXPECT_EQ(dxfKnownSubstitutes(QString::fromLatin1(row.family)), row.substitutes);
    }
}

TEST(DxfFontSubstitution, SubstitutionFaceAsked)
{
    if (!installed("DejaVu Sans"))
        GTEST_SKIP() << "DejaVu Sans not installed";
    const QRawFont boldItalic = dxfSubstitutionFace("DejaVu Sans", true, true);
    ASSERT_TRUE(boldItalic.isValid());
    EXPECT_EQ(boldItalic.familyName(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(boldItalic.pixelSize(), 100.0);
    EXPECT_GE(boldItalic.weight(), 700);
    EXPECT_NE(boldItalic.style(), QFont::StyleNormal);
}

TEST(DxfFontSubstitution, RankedLookAlikes)
{
    struct Row {
        const char* name;
        QString path;
        const char* requested;
        const char* best; // expected first substitute
    };
    const Row rows[] = {
        // Proportional sans without TrueType outlines: the closest writable sans.
        {"cff_sans", kCantarell, "Cantarell", nullptr},
        // Monospaced: a monospaced family wins over every proportional one.
        {"monospaced", kDejaVuSansMono, "DejaVu Sans Mono", "Liberation Mono"},
        // Serif: the serif PANOSE style keeps the sans families behind.
        {"serif", kDejaVuSerif, "DejaVu Serif", "Liberation Serif"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray bytes = fontFileBytes(row.path);
        if (bytes.isEmpty() || (row.best != nullptr && !installed(row.best)))
            continue;
        const QRawFont source = rawFontFrom(bytes);
        const QStringList three = dxfSubstituteFamilies(source, row.requested, 3);
        ASSERT_FALSE(three.isEmpty());
        EXPECT_LE(three.size(), 3);
        EXPECT_TRUE(allWritable(three));
        EXPECT_FALSE(three.contains(row.requested, Qt::CaseInsensitive));
        EXPECT_FALSE(three.contains(source.familyName(), Qt::CaseInsensitive));
        if (row.best != nullptr) {
            EXPECT_EQ(three.first(), QString::fromLatin1(row.best));
        }
        EXPECT_EQ(dxfSubstituteFamilies(source, row.requested, 1), three.mid(0, 1));
        EXPECT_EQ(dxfSubstituteFamilies(source, row.requested, 0), QStringList());
        EXPECT_EQ(dxfSubstituteFamilies(source, row.requested, -2), QStringList());
    }
}

TEST(DxfFontSubstitution, NeverTheRequestedOrSourceFamily)
{
    if (!installed("Liberation Mono") || !installed("DejaVu Sans Mono"))
        GTEST_SKIP() << "Liberation Mono or DejaVu Sans Mono not installed";
    const QRawFont source = rawFontFrom(fontFileBytes(kDejaVuSansMono));
    const QStringList offered = dxfSubstituteFamilies(source, "liberation mono", 10);
    EXPECT_FALSE(offered.contains("Liberation Mono", Qt::CaseInsensitive));
    EXPECT_FALSE(offered.contains("DejaVu Sans Mono", Qt::CaseInsensitive));
    EXPECT_TRUE(allWritable(offered));
}

TEST(DxfFontSubstitution, InvalidSourceFallsBackToLastResorts)
{
    if (!installed("Liberation Sans"))
        GTEST_SKIP() << "Liberation Sans not installed";
    // No known substitute of "Fixedsys" is installed here, no traits to rank with:
    // only the last resorts that exist remain, in their order.
    QStringList expected;
    for (const char* family :
         {"Arial", "Helvetica", "Segoe UI", "Liberation Sans", "DejaVu Sans"}) {
        if (installed(family) && dxfSubstitutionFace(family, false, false).familyName() == family)
            expected.append(family);
    }
    EXPECT_EQ(dxfSubstituteFamilies(QRawFont(), "Fixedsys", 10), expected);
}

TEST(DxfFontSubstitution, ConcurrentCallersAgree)
{
    const QByteArray bytes = fontFileBytes(kCantarell);
    VELMO_REQUIRE_FONT(bytes, kCantarell);
    const QStringList expected = dxfSubstituteFamilies(rawFontFrom(bytes), "Cantarell", 4);
    std::vector<QStringList> answers(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            const QRawFont source(bytes, 100, QFont::PreferNoHinting);
            answers[i] = dxfSubstituteFamilies(source, "Cantarell", 4);
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (const QStringList& answer : answers)
        EXPECT_EQ(answer, expected);
}
