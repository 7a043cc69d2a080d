#include "lots/ColindanteText.h"
#include "lots/LotLinderos.h"
#include "testing/QtPrinters.h"
#include "testing/model/Lots.h"
#include "testing/model/RecordPrinters.h"

#include <gtest/gtest.h>

using namespace Velmo;

TEST(ColindanteText, ListJoinsUniqueSimplifiedNamesInTheChosenCase)
{
    struct Row {
        const char* name;
        QList<QString> texts;
        int mode;
        QString expected;
    } const rows[] = {
        {"empty", {}, 0, QString()},
        {"blanks", {QStringLiteral("  "), QString()}, 0, QString()},
        {"repeat_after_simplify",
         {QStringLiteral("Lote 1"), QStringLiteral("Lote 1 ")},
         0,
         QStringLiteral("Lote 1")},
        {"three_as_is",
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
         0,
         QStringLiteral("A, B y C")},
        {"three_upper",
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
         1,
         QStringLiteral("A, B Y C")},
        {"two_lower",
         {QStringLiteral("Calle Los Olivos"), QStringLiteral("lote 3")},
         2,
         QStringLiteral("calle los olivos y lote 3")},
        {"case_repeats_stay",
         {QStringLiteral("Lote 5"), QStringLiteral("LOTE 5")},
         1,
         QStringLiteral("LOTE 5 Y LOTE 5")},
        {"title_whole_phrase",
         {QStringLiteral("CALLE DE LA PAZ"), QStringLiteral("LOTE 2")},
         3,
         QStringLiteral("Calle de la Paz y Lote 2")},
        {"unknown_mode_as_is", {QStringLiteral(" a  b ")}, 9, QStringLiteral("a b")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString got = formatColindanteList(row.texts, ColindantesTextCaseMode(row.mode));
        EXPECT_EQ(got, row.expected);
        EXPECT_EQ(got.isNull(), row.expected.isNull());
    }
}

TEST(ColindanteText, TitleCaseKeepsSpanishConnectivesLow)
{
    EXPECT_EQ(colindantesTitleCase(QStringLiteral("DE LOS RIOS")), QStringLiteral("De los Rios"));
    EXPECT_EQ(colindantesTitleCase(QStringLiteral("AV. LOS INCAS")),
              QStringLiteral("Av. los Incas"));
    EXPECT_EQ(colindantesTitleCase(QStringLiteral("  juan   y   maria ")),
              QStringLiteral("Juan y Maria"));
    EXPECT_EQ(colindantesTitleCase(QStringLiteral("maría-josé")), QStringLiteral("María-josé"));
    EXPECT_EQ(colindantesTitleCase(QString()), QString());
    EXPECT_EQ(applyColindantesTextCase(QStringLiteral(" ñandú  sur "), ColindantesCaseUpper),
              QStringLiteral("ÑANDÚ SUR"));
}

namespace
{
SubtramoInfo sub(const char* s, const char* e, const char* text = "", double length = 0.0)
{
    return {QString::fromLatin1(s), QString::fromLatin1(e), QString::fromLatin1(text), length};
}
} // namespace

TEST(LotSubtramos, NormalisedListChainsAlongThePathOrFallsBackToOneWhole)
{
    const Lot lot;
    const QStringList path = {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"),
                              QStringLiteral("P4")};
    const QString def = QStringLiteral("Lote 9");
    struct Row {
        const char* name;
        QList<SubtramoInfo> proposed;
        QList<SubtramoInfo> expected;
    } const rows[] = {
        {"reordered",
         {sub("P2", "P4", "B", 3.0), sub("P1", "P2", " A ")},
         {sub("P1", "P2", "A"), sub("P2", "P4", "B")}},
        {"overlap", {sub("P1", "P3", "A"), sub("P2", "P4", "B")}, {sub("P1", "P4", "Lote 9")}},
        {"against_path_dropped",
         {sub("P1", "P4", "A"), sub("P3", "P2", "B")},
         {sub("P1", "P4", "A")}},
        {"short", {sub("P1", "P2", "A")}, {sub("P1", "P4", "Lote 9")}},
        {"empty", {}, {sub("P1", "P4", "Lote 9")}},
        {"blank_text_takes_default", {sub("P1", "P4", "  ")}, {sub("P1", "P4", "Lote 9")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(lot.normalizeSubtramosList(path, row.proposed, def), row.expected);
    }
    EXPECT_TRUE(lot.normalizeSubtramosList({QStringLiteral("P1")}, {}, def).isEmpty());
}

TEST(LotLinderoPath, ChoosesTheWayRoundWithTheStoredEdgeCount)
{
    QList<Vertex> ring;
    const double xy[5][2] = {{0, 0}, {10, 0}, {10, 10}, {5, 15}, {0, 10}};
    for (int i = 0; i < 5; ++i) {
        Vertex v;
        v.pos = {xy[i][0], xy[i][1], 0.0};
        v.id = QStringLiteral("V%1").arg(i + 1);
        ring.append(v);
    }
    const Lot lot = VelmoTest::lotWithRing(ring);
    LinderoInfo lindero;
    lindero.start_id = QStringLiteral("V2");
    lindero.end_id = QStringLiteral("V4");
    lindero.tramos = 2;
    EXPECT_EQ(linderoPathIds(lot, lindero),
              QStringList({QStringLiteral("V2"), QStringLiteral("V3"), QStringLiteral("V4")}));
    lindero.tramos = 3;
    EXPECT_EQ(linderoPathIds(lot, lindero),
              QStringList({QStringLiteral("V2"), QStringLiteral("V1"), QStringLiteral("V5"),
                           QStringLiteral("V4")}));
    lindero.tramos = 0;
    EXPECT_EQ(linderoPathIds(lot, lindero).size(), 3);
}
