#include "lots/LotLabelFontFamily.h"

#include <gtest/gtest.h>

#include <QString>

#include <thread>

using Velmo::currentLotLabelFontFamily;
using Velmo::LotLabelFontKind;
using Velmo::LotLabelFonts;
using Velmo::LotLabelFontScope;

TEST(LotLabelFontFamily, FreshThreadReadsArial)
{
    QString seen;
    std::thread worker([&seen] { seen = currentLotLabelFontFamily(); });
    worker.join();
    EXPECT_EQ(seen, QStringLiteral("Arial"));
}

TEST(LotLabelFontFamily, ScopesNestAndRestoreInReverseOrder)
{
    std::thread worker([] {
        {
            const LotLabelFontScope outer(QStringLiteral("Courier New"));
            EXPECT_EQ(currentLotLabelFontFamily(), QStringLiteral("Courier New"));
            {
                const LotLabelFontScope inner(QStringLiteral("  Verdana \t"));
                EXPECT_EQ(currentLotLabelFontFamily(), QStringLiteral("Verdana"));
                {
                    // A blank family publishes nothing usable: Arial is read.
                    const LotLabelFontScope blank(QStringLiteral("   "));
                    EXPECT_EQ(currentLotLabelFontFamily(), QStringLiteral("Arial"));
                }
                EXPECT_EQ(currentLotLabelFontFamily(), QStringLiteral("Verdana"));
            }
            EXPECT_EQ(currentLotLabelFontFamily(), QStringLiteral("Courier New"));
        }
        EXPECT_TRUE(Velmo::lotLabelFontFamilySlot().isEmpty());
        EXPECT_EQ(currentLotLabelFontFamily(), QStringLiteral("Arial"));
    });
    worker.join();
}

TEST(LotLabelFontFamily, ThreadsSeeOnlyTheirOwnScopes)
{
    const LotLabelFontScope here(QStringLiteral("Georgia"));
    QString other;
    std::thread worker([&other] { other = currentLotLabelFontFamily(); });
    worker.join();
    EXPECT_EQ(other, QStringLiteral("Arial"));
    EXPECT_EQ(currentLotLabelFontFamily(), QStringLiteral("Georgia"));
}

TEST(LotLabelFontFamily, ScopeFromRecordPublishesTheKindsFamily)
{
    LotLabelFonts fonts;
    fonts.global = QStringLiteral(" Tahoma ");
    fonts.byKind[static_cast<int>(LotLabelFontKind::Central)] = QStringLiteral(" Verdana ");
    struct Row {
        const char* name;
        LotLabelFontKind kind;
        const char* expected;
    };
    const Row rows[] = {
        {"own_family", LotLabelFontKind::Central, "Verdana"},
        {"global_family", LotLabelFontKind::Vertex, "Tahoma"},
        {"out_of_range_kind", static_cast<LotLabelFontKind>(9), "Tahoma"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LotLabelFontScope scope(fonts, row.kind);
        EXPECT_EQ(currentLotLabelFontFamily(), QString::fromLatin1(row.expected));
    }
}
