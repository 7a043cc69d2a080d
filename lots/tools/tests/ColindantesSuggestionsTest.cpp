#include "lots/tools/ColindantesDetector.h"
#include "lots/tools/tests/ColindantesTestLots.h"
#include "testing/QtPrinters.h"
#include "testing/model/RecordPrinters.h"

#include <gtest/gtest.h>

using namespace Velmo;
using ColindantesTest::rect;
using CD = ColindantesDetector;

namespace
{
constexpr double E = 280000.0;
constexpr double N = 8660000.0;
using Names = QList<QString>;

QList<Lot> pair(double gap = 0.0)
{
    return {rect(QStringLiteral("A"), E, N, 10, 20),
            rect(QStringLiteral("B"), E + 10 + gap, N, 10, 20)};
}
} // namespace

TEST(ColindantesSuggestions, SharedSideAndFormatting)
{
    const QList<Lot> lots = pair();
    const CD::Suggestions map = CD::suggestForLot(0, lots, {}, true);
    EXPECT_EQ(map, (CD::Suggestions{{QStringLiteral("V1-V2"), {}},
                                    {QStringLiteral("V2-V3"), {QStringLiteral("B")}},
                                    {QStringLiteral("V3-V4"), {}},
                                    {QStringLiteral("V4-V1"), {}}}));
    ColindantesDetectionParams params;
    params.lotPrefix = QStringLiteral("Lote");
    params.caseMode = ColindantesCaseUpper;
    EXPECT_EQ(CD::suggestForLot(0, lots, params, true).value(QStringLiteral("V2-V3")),
              Names{QStringLiteral("LOTE B")});
}

TEST(ColindantesSuggestions, ShiftedSideNeedsAdvancedMatching)
{
    const QList<Lot> lots = pair(0.03);
    ColindantesDetectionParams params;
    EXPECT_EQ(CD::suggestForLot(0, lots, params, true).value(QStringLiteral("V2-V3")),
              Names{QStringLiteral("B")});
    params.advancedMatching = false;
    EXPECT_EQ(CD::suggestForLot(0, lots, params, true).value(QStringLiteral("V2-V3")), Names{});
}

TEST(ColindantesSuggestions, SegmentNeighbourWinsOverEasementAndText)
{
    QList<Lot> lots = pair();
    Lot paso = rect(QStringLiteral("Paso"), E - 1, N - 1, 12, 22);
    paso.es_servidumbre = true;
    lots.append(paso);
    ColindantesDetectionParams params;
    params.includeTexts = true;
    ColindantesDetectionParams::TextCandidate street;
    street.text = QStringLiteral("CALLE 1");
    street.pos = {E + 15, N + 21, 0};
    street.alignment = QStringLiteral("center");
    params.texts = {street};
    const CD::Suggestions a = CD::suggestForLot(0, lots, params, true);
    EXPECT_EQ(a.value(QStringLiteral("V2-V3")), Names{QStringLiteral("B")});
    EXPECT_EQ(a.value(QStringLiteral("V1-V2")), Names{QStringLiteral("Paso")});
    EXPECT_EQ(a.value(QStringLiteral("V4-V1")), Names{QStringLiteral("Paso")});
    // B is not inside the easement: its free north side takes the text, unformatted.
    params.lotPrefix = QStringLiteral("Lote");
    const CD::Suggestions b = CD::suggestForLot(1, lots, params, true);
    EXPECT_EQ(b.value(QStringLiteral("V3-V4")), Names{QStringLiteral("CALLE 1")});
    EXPECT_EQ(b.value(QStringLiteral("V4-V1")), Names{QStringLiteral("Lote A")});
}

TEST(ColindantesSuggestions, OverwriteKeepsExistingListsOnlyWhenSomethingWasFound)
{
    QList<Lot> lots = pair();
    lots[0].colindantes_por_tramo[QStringLiteral("V2-V3")] = {QStringLiteral("Juan Perez")};
    lots[0].colindantes_por_tramo[QStringLiteral("V1-V2")] = {QStringLiteral("Calle")};
    const CD::Suggestions kept = CD::suggestForLot(0, lots, {}, false);
    EXPECT_EQ(kept.value(QStringLiteral("V2-V3")), Names{QStringLiteral("Juan Perez")});
    EXPECT_EQ(kept.value(QStringLiteral("V1-V2")), Names{});
    const CD::Suggestions replaced = CD::suggestForLot(0, lots, {}, true);
    EXPECT_EQ(replaced.value(QStringLiteral("V2-V3")), Names{QStringLiteral("B")});
}

TEST(ColindantesSuggestions, IndicesEligibilityAndTwoVertexLots)
{
    QList<Lot> lots;
    for (int i = 0; i < 10; ++i)
        lots.append(rect(QStringLiteral("L%1").arg(i), E + 10 * i, N, 10, 10));
    lots[5].is_visible = false;
    const QList<CD::Suggestions> maps = CD::suggestForLots({4, 5, -1, 99}, lots, {}, true);
    ASSERT_EQ(maps.size(), 4);
    EXPECT_EQ(maps[0].value(QStringLiteral("V2-V3")), Names{}); // L5 is hidden
    EXPECT_EQ(maps[0].value(QStringLiteral("V4-V1")), Names{QStringLiteral("L3")});
    EXPECT_TRUE(maps[1].isEmpty());
    EXPECT_TRUE(maps[2].isEmpty());
    EXPECT_TRUE(maps[3].isEmpty());

    lots[3].es_calle = true;
    lots[3].colindantes_por_tramo[QStringLiteral("V1-V2")] = {QStringLiteral("X")};
    QList<Lot> before = lots;
    CD::detectForLot(-1, lots, {});
    EXPECT_EQ(lots[3].colindantes_por_tramo, before[3].colindantes_por_tramo);
    CD::detectForLot(3, lots, {});
    EXPECT_TRUE(lots[3].colindantes_por_tramo.isEmpty());

    const QList<Lot> line = {ColindantesTest::lot(QStringLiteral("T"), {{E, N}, {E + 5, N}})};
    EXPECT_EQ(CD::suggestForLot(0, line, {}, true),
              (CD::Suggestions{{QStringLiteral("V1-V2"), {}}}));
}

TEST(ColindantesSuggestions, EmptyNeighbourNameStaysOnlyWithoutFormatting)
{
    QList<Lot> lots = pair();
    lots[1].display_name.clear();
    EXPECT_EQ(CD::suggestForLot(0, lots, {}, true).value(QStringLiteral("V2-V3")),
              Names{QString()});
    ColindantesDetectionParams params;
    params.lotSuffix = QStringLiteral("Mz. A");
    EXPECT_EQ(CD::suggestForLot(0, lots, params, true).value(QStringLiteral("V2-V3")), Names{});
}

TEST(ColindantesPreview, ActionsCountsAndApply)
{
    const struct {
        const char* name;
        std::optional<Names> current;
        Names suggested;
        bool overwrite;
        const char* action;
        std::optional<Names> after;
    } rows[] = {
        {"manual_kept",
         Names{QStringLiteral("Juan Perez")},
         {QStringLiteral("Lote 3")},
         false,
         "omitir",
         Names{QStringLiteral("Juan Perez")}},
        {"manual_replaced",
         Names{QStringLiteral("Juan Perez")},
         {QStringLiteral("Lote 3")},
         true,
         "reemplazo",
         Names{QStringLiteral("Lote 3")}},
        {"absent_new_off",
         std::nullopt,
         {QStringLiteral("Lote 3")},
         false,
         "nuevo",
         Names{QStringLiteral("Lote 3")}},
        {"absent_new_on",
         std::nullopt,
         {QStringLiteral("Lote 3")},
         true,
         "nuevo",
         Names{QStringLiteral("Lote 3")}},
        {"order_matters",
         Names{QStringLiteral("A"), QStringLiteral("B")},
         {QStringLiteral("B"), QStringLiteral("A")},
         false,
         "omitir",
         Names{QStringLiteral("A"), QStringLiteral("B")}},
        {"empty_suggestion_on", Names{QStringLiteral("A")}, {}, true, "reemplazo", Names{}},
        {"empty_suggestion_off",
         Names{QStringLiteral("A")},
         {},
         false,
         "omitir",
         Names{QStringLiteral("A")}},
        {"both_empty", Names{}, {}, true, "sin_cambio", Names{}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Lot lot = rect(QStringLiteral("A"), 0, 0, 1, 1);
        const QString key = QStringLiteral("V1-V2");
        if (row.current)
            lot.colindantes_por_tramo.insert(key, *row.current);
        const CD::Suggestions suggestions{{key, row.suggested}};
        const CD::PreviewResult preview = CD::previewChanges(lot, suggestions, {}, row.overwrite);
        ASSERT_EQ(preview.changes.size(), 1);
        EXPECT_EQ(preview.changes[0].action, QString::fromLatin1(row.action));
        EXPECT_EQ(preview.changes[0].before, row.current.value_or(Names{}));
        EXPECT_EQ(preview.applicableCount,
                  row.action == std::string("nuevo") || row.action == std::string("reemplazo"));
        CD::applySuggestions(lot, suggestions, {}, row.overwrite);
        EXPECT_EQ(lot.colindantes_por_tramo.contains(key), row.after.has_value());
        EXPECT_EQ(lot.colindantes_por_tramo.value(key), row.after.value_or(Names{}));
    }
}

TEST(ColindantesPreview, SelectionAndSummary)
{
    Lot lot = rect(QStringLiteral("A"), 0, 0, 1, 1);
    const CD::Suggestions suggestions{{QStringLiteral("V1-V2"), {QStringLiteral("X")}},
                                      {QStringLiteral("V2-V3"), {QStringLiteral("Y")}}};
    const QSet<QString> selected{QStringLiteral("V1-V2")};
    const CD::PreviewResult preview = CD::previewChanges(lot, suggestions, selected, false);
    EXPECT_EQ(preview.changes[1].action, QStringLiteral("omitir"));
    EXPECT_EQ(preview.applicableCount, 1);
    EXPECT_EQ(preview.summary, QStringLiteral("Se aplicarán sugerencias en tramos vacíos o "
                                              "seleccionados sin valor manual."));
    CD::applySuggestions(lot, suggestions, selected, false);
    EXPECT_EQ(lot.colindantes_por_tramo,
              (QMap<QString, Names>{{QStringLiteral("V1-V2"), {QStringLiteral("X")}}}));
    const CD::PreviewResult same =
        CD::previewChanges(lot, {{QStringLiteral("V1-V2"), {QStringLiteral("X")}}}, {}, true);
    EXPECT_EQ(same.changes[0].action, QStringLiteral("sin_cambio"));
    EXPECT_EQ(same.summary,
              QStringLiteral("Se reemplazarán valores existentes en algunos tramos."));
    EXPECT_EQ(CD::previewChanges(lot, {}, {}, true).applicableCount, 0);
}

TEST(ColindantesPreview, PathCollectionAndLinderoClearing)
{
    const QList<QString> path{QStringLiteral("V1"), QStringLiteral("V2"), QStringLiteral("V3")};
    EXPECT_EQ(collectColindantesForPath({{QStringLiteral("V2-V1"), {QStringLiteral(" Lote 2 ")}},
                                         {QStringLiteral("V2-V3"),
                                          {QStringLiteral("Lote 2"), QStringLiteral("Calle A")}}},
                                        path),
              (Names{QStringLiteral("Lote 2"), QStringLiteral("Calle A")}));
    EXPECT_EQ(collectColindantesForPath(
                  {{QStringLiteral("V1-V2"), {}}, {QStringLiteral("V2-V1"), {QStringLiteral("X")}}},
                  path),
              Names{});
    EXPECT_EQ(collectColindantesForPath({{QStringLiteral("V1-V2"), {QStringLiteral("X")}}},
                                        {QStringLiteral("V1")}),
              Names{});

    Lot lot = rect(QStringLiteral("A"), 0, 0, 1, 1);
    LinderoInfo locked;
    locked.colindante = QStringLiteral("Calle");
    locked.tipo_colindante = QStringLiteral("manual");
    locked.start_id = QStringLiteral("V1");
    locked.end_id = QStringLiteral("V2");
    locked.distancia = 1.0;
    locked.tramos = 1;
    locked.colindante_locked = true;
    locked.colindante_locked_reason = QStringLiteral("usuario");
    locked.colindante_locked_ts = 42;
    lot.linderos.insert(QStringLiteral("SUR"), locked);
    lot.linderos.insert(QStringLiteral("NORTE"), locked);
    lot.colindantes_por_tramo.insert(QStringLiteral("V1-V2"), {QStringLiteral("Calle")});
    const Lot before = lot;
    CD::prepareLinderoForAiOverwrite(lot, QStringLiteral("ESTE"));
    EXPECT_EQ(lot.linderos, before.linderos);
    CD::prepareLinderoForAiOverwrite(lot, QStringLiteral("SUR"));
    LinderoInfo cleared = locked;
    cleared.colindante = QString();
    cleared.tipo_colindante = QString();
    cleared.colindante_locked = false;
    cleared.colindante_locked_reason = QString();
    cleared.colindante_locked_ts = 0;
    EXPECT_EQ(lot.linderos.value(QStringLiteral("SUR")), cleared);
    EXPECT_EQ(lot.linderos.value(QStringLiteral("NORTE")), locked);
    CD::prepareLinderosForAiOverwrite(lot);
    EXPECT_EQ(lot.linderos.value(QStringLiteral("NORTE")), cleared);
    EXPECT_EQ(lot.colindantes_por_tramo, before.colindantes_por_tramo);
}
