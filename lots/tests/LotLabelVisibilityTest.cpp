#include "lots/LotLabelVisibility.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QString>

using Velmo::LotLabelVisibility;

namespace
{

QJsonObject parse(const char* json)
{
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(QByteArray(json), &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return object;
}

} // namespace

TEST(LotLabelVisibility, VisibleByLayerAndKind)
{
    struct Query {
        const char* layer;
        const char* kind;
        bool visible;
    };
    struct Row {
        const char* name;
        const char* options;
        std::vector<Query> queries;
    } const rows[] = {
        {"empty_options_show_everything",
         "{}",
         {{"Lotes", "vertex_labels", true}, {"", "", true}, {"Lotes", nullptr, true}}},
        {"hidden_kind_on_its_layer_only",
         R"({"hidden_lot_labels_by_layer": {"Lotes": ["vertex_labels", "area_labels"]}})",
         {{"Lotes", "vertex_labels", false},
          {"Lotes", "area_labels", false},
          {"Lotes", "distance_labels", true},
          {"Otros", "vertex_labels", true}}},
        {"empty_array_hides_nothing",
         R"({"hidden_lot_labels_by_layer": {"Lotes": []}})",
         {{"Lotes", "vertex_labels", true}, {"Lotes", "", true}}},
        {"number_instead_of_array_hides_nothing",
         R"({"hidden_lot_labels_by_layer": {"Lotes": 3}})",
         {{"Lotes", "vertex_labels", true}, {"Lotes", nullptr, true}}},
        {"options_of_wrong_type_hide_nothing",
         R"({"hidden_lot_labels_by_layer": ["Lotes"]})",
         {{"Lotes", "vertex_labels", true}}},
        {"layer_names_trimmed_on_both_sides",
         R"({"hidden_lot_labels_by_layer": {"  Lotes ": ["bearing_labels"]}})",
         {{"Lotes", "bearing_labels", false}, {" Lotes  ", "bearing_labels", false}}},
        {"kind_compared_exactly",
         R"({"hidden_lot_labels_by_layer": {"Lotes": ["VERTEX_LABELS", " angle_labels"]}})",
         {{"Lotes", "vertex_labels", true},
          {"Lotes", "angle_labels", true},
          {"Lotes", "VERTEX_LABELS", false}}},
        {"non_string_kind_hides_only_the_empty_kind",
         R"({"hidden_lot_labels_by_layer": {"Lotes": [7]}})",
         {{"Lotes", "vertex_labels", true}, {"Lotes", "", false}, {"Lotes", nullptr, false}}},
        {"any_kind_text_accepted",
         R"({"hidden_lot_labels_by_layer": {"Lotes": ["my_kind"]}})",
         {{"Lotes", "my_kind", false}}},
        // Keys are read in sorted order: " L" comes before "L", so "L" replaces it.
        {"later_trimmed_duplicate_wins",
         R"({"hidden_lot_labels_by_layer": {" L": ["owner_labels"], "L": ["area_labels"]}})",
         {{"L", "owner_labels", true}, {"L", "area_labels", false}}},
        {"empty_later_duplicate_does_not_replace",
         R"({"hidden_lot_labels_by_layer": {" L": ["owner_labels"], "L": []}})",
         {{"L", "owner_labels", false}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LotLabelVisibility filter(parse(row.options));
        for (const Query& q : row.queries) {
            SCOPED_TRACE(std::string(q.layer) + " / " + (q.kind ? q.kind : "(null)"));
            EXPECT_EQ(filter.visible(QString::fromUtf8(q.layer), q.kind), q.visible);
        }
    }
}

TEST(LotLabelVisibility, SkippedLotUuidsAndStoredLayers)
{
    const LotLabelVisibility none(QJsonObject{});
    EXPECT_TRUE(none.skippedLotUuids.isEmpty());
    EXPECT_TRUE(none.hiddenKindsByLayer.isEmpty());

    const LotLabelVisibility filter(parse(R"({
        "labels_skipped_lot_uuids": ["", " 2f1c ", "9a7b", 5, "9a7b"],
        "hidden_lot_labels_by_layer": {"A": [], " B ": ["centroid_text"], "C": "x"},
        "other_option": true
    })"));
    EXPECT_EQ(filter.skippedLotUuids,
              (QSet<QString>{QStringLiteral(" 2f1c "), QStringLiteral("9a7b")}));
    // Only layers that hide something get an entry, under the trimmed name.
    EXPECT_EQ(filter.hiddenKindsByLayer.keys(), QList<QString>{QStringLiteral("B")});
    EXPECT_EQ(filter.hiddenKindsByLayer.value(QStringLiteral("B")),
              QSet<QString>{QStringLiteral("centroid_text")});
}
