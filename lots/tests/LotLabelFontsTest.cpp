#include "model/LotLabelFonts.h"
#include "testing/model/RecordPrinters.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

using Velmo::LotLabelFontKind;
using Velmo::LotLabelFonts;

namespace
{

std::string compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

LotLabelFonts withVertex(const QString& vertex, const QString& global = QString())
{
    LotLabelFonts f;
    f.global = global;
    f.byKind[static_cast<int>(LotLabelFontKind::Vertex)] = vertex;
    return f;
}

} // namespace

TEST(LotLabelFonts, FamilyFallsBackFromKindToGlobalToArial)
{
    struct Row {
        const char* name;
        LotLabelFonts fonts;
        int kind;
        const char* expected;
    };
    LotLabelFonts allSet;
    allSet.global = QStringLiteral("Tahoma");
    for (QString& f : allSet.byKind)
        f = QStringLiteral("Verdana");
    const Row rows[] = {
        {"own_family_trimmed", withVertex(QStringLiteral("  Verdana  ")), 0, "Verdana"},
        {"global_when_kind_empty", withVertex(QString(), QStringLiteral("Tahoma")), 0, "Tahoma"},
        {"global_trimmed", withVertex(QStringLiteral("   "), QStringLiteral(" Tahoma ")), 0,
         "Tahoma"},
        {"arial_when_both_blank", withVertex(QStringLiteral(" "), QStringLiteral("  ")), 0,
         "Arial"},
        {"kind_seven_out_of_range", allSet, 7, "Tahoma"},
        {"negative_kind_out_of_range", allSet, -1, "Tahoma"},
        {"other_kind_uses_global", withVertex(QStringLiteral("Verdana"), QStringLiteral("Tahoma")),
         static_cast<int>(LotLabelFontKind::Manzana), "Tahoma"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.fonts.family(static_cast<LotLabelFontKind>(row.kind)).toStdString(),
                  std::string(row.expected));
    }
}

TEST(LotLabelFonts, JsonFormWritesOnlyNonDefaultFamilies)
{
    struct Row {
        const char* name;
        const char* input;
        const char* written;
    };
    const Row rows[] = {
        {"arial_global_any_case_not_written", R"({"global":"ARIAL"})", "{}"},
        {"non_string_values_read_empty", R"({"vertex":12,"distance":true,"global":null})", "{}"},
        {"global_trimmed", R"({"global":" Georgia"})", R"({"global":"Georgia"})"},
        // A kind's own family is written even when it is Arial: it is set, and an
        // explicit Arial differs from "use the global family".
        {"kind_arial_kept", R"({"global":"Georgia","vertex":"Arial"})",
         R"({"global":"Georgia","vertex":"Arial"})"},
        {"all_kinds",
         R"({"vertex":"A","distance":"B","central":"C","centroid":"D","angle":"E","bearing":"F","manzana":"G","other":"H"})",
         R"({"angle":"E","bearing":"F","central":"C","centroid":"D","distance":"B","manzana":"G","vertex":"A"})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LotLabelFonts fonts = LotLabelFonts::fromJson(parse(row.input));
        EXPECT_EQ(compact(fonts.toJson()), compact(parse(row.written)));
        // The written form reads back to a record that writes the same form.
        EXPECT_EQ(compact(LotLabelFonts::fromJson(fonts.toJson()).toJson()),
                  compact(fonts.toJson()));
    }

    // {"global": "ARIAL"} writes nothing; what it writes reads back as Arial everywhere.
    const LotLabelFonts arial =
        LotLabelFonts::fromJson(LotLabelFonts::fromJson(parse(R"({"global":"ARIAL"})")).toJson());
    for (int k = 0; k < Velmo::kLotLabelFontKindCount; ++k)
        EXPECT_EQ(arial.family(static_cast<LotLabelFontKind>(k)).toStdString(), "Arial");
}

TEST(LotLabelFonts, DefaultAndEquality)
{
    const LotLabelFonts plain;
    EXPECT_TRUE(plain.isDefault());

    // An explicit arial kind still draws in Arial, but is a different record.
    const LotLabelFonts arialVertex = withVertex(QStringLiteral("arial"));
    EXPECT_TRUE(arialVertex.isDefault());
    EXPECT_NE(arialVertex, plain);

    EXPECT_FALSE(withVertex(QStringLiteral("Calibri")).isDefault());
    EXPECT_FALSE(withVertex(QString(), QStringLiteral("Calibri")).isDefault());
    EXPECT_TRUE(withVertex(QString(), QStringLiteral(" ARIAL ")).isDefault());

    // Empty global and "Arial" are the same effective family; "arial" is not.
    EXPECT_EQ(withVertex(QStringLiteral("X"), QString()),
              withVertex(QStringLiteral("X"), QStringLiteral("Arial")));
    EXPECT_NE(withVertex(QStringLiteral("X"), QStringLiteral("Arial")),
              withVertex(QStringLiteral("X"), QStringLiteral("arial")));
    EXPECT_EQ(withVertex(QStringLiteral(" X ")), withVertex(QStringLiteral("X")));
}
