#include "lots/LotLabelTexts.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QPointF>
#include <QString>
#include <QStringList>

using Velmo::Lot;
using Velmo::Project;

namespace
{

Lot lotNamed(const char* displayName, const char* manzana)
{
    Lot lot;
    lot.display_name = QString::fromUtf8(displayName);
    lot.report_data.manzana = QString::fromUtf8(manzana);
    return lot;
}

QStringList utf8List(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

} // namespace

TEST(LotLabelTexts, OwnerNameParts)
{
    struct Row {
        const char* name;
        const char* owners;
        QStringList expected;
    } const rows[] = {
        {"semicolon_comma_and_crlf", "Ana Pérez; Luis Soto, María Quispe\r\nJosé Rojas",
         utf8List({"Ana Pérez", "Luis Soto", "María Quispe", "José Rojas"})},
        {"lone_carriage_return", "Ana\rLuis", utf8List({"Ana", "Luis"})},
        {"only_separators_and_blanks", "  ,;\r\n ; ,\n", QStringList()},
        {"empty", "", QStringList()},
        {"inner_blanks_kept", "  Juan  Pérez  ,x", utf8List({"Juan  Pérez", "x"})},
        {"duplicates_and_case_kept", "ana, ANA,ana", utf8List({"ana", "ANA", "ana"})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Velmo::ownerNameParts(QString::fromUtf8(row.owners)), row.expected);
    }
}

TEST(LotLabelTexts, OwnerTextsAndTerms)
{
    EXPECT_EQ(Velmo::formatOwnerNamesMultiline(QStringLiteral("Ana; Luis"), QStringLiteral("-")),
              QStringLiteral("Ana\nLuis"));
    // The fallback comes back exactly as passed, blanks included.
    EXPECT_EQ(Velmo::formatOwnerNamesMultiline(QStringLiteral(" ,; "), QStringLiteral("  -  ")),
              QStringLiteral("  -  "));
    EXPECT_EQ(Velmo::normalizedOwnerLabelTerm(QStringLiteral("  Titular "), QStringLiteral("X")),
              QStringLiteral("Titular"));
    EXPECT_EQ(Velmo::normalizedOwnerLabelTerm(QStringLiteral("   "), QStringLiteral(" X ")),
              QStringLiteral(" X "));
}

TEST(LotLabelTexts, FormatCentralOwnerLabel)
{
    struct Row {
        const char* name;
        const char* owners;
        const char* singular;
        const char* plural;
        const char* expected;
    } const rows[] = {
        {"no_owner", "", "", "", "Propietario:\nN/A"},
        {"no_owner_own_singular_term", " ; ", "Dueño", "Dueños", "Dueño:\nN/A"},
        {"two_owners_blank_plural", "Ana, Luis", "Titular", "  ", "Propietarios:\nAna\nLuis"},
        {"two_owners_own_plural_trimmed", "Ana;Luis", "", " Titulares ", "Titulares:\nAna\nLuis"},
        {"one_owner_own_singular", " Ana ", "Titular", "Titulares", "Titular:\nAna"},
        {"one_owner_blank_singular", "Ana", " ", "Titulares", "Propietario:\nAna"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Velmo::formatCentralOwnerLabel(QString::fromUtf8(row.owners),
                                                 QString::fromUtf8(row.singular),
                                                 QString::fromUtf8(row.plural)),
                  QString::fromUtf8(row.expected));
    }
}

TEST(LotLabelTexts, FallbackLotDisplayName)
{
    struct Row {
        const char* name;
        const char* displayName;
        int index;
        const char* expected;
    } const rows[] = {
        {"blank_first_lot", "   ", 0, "Lote 1"},
        {"blank_later_lot", "", 41, "Lote 42"},
        {"blank_negative_index", "", -1, "Lote"},
        {"own_name_trimmed", "  L-7 ", 3, "L-7"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Velmo::fallbackLotDisplayName(lotNamed(row.displayName, ""), row.index),
                  QString::fromUtf8(row.expected));
    }
}

TEST(LotLabelTexts, FormatLotUiLabel)
{
    struct Row {
        const char* name;
        const char* block;
        const char* displayName;
        Project::OperationMode mode;
        int index;
        const char* expected;
    } const rows[] = {
        {"block_added_in_capitals", "a", "Lote 5", Project::Perimetric, 0, "Mz. A - Lote 5"},
        {"name_starts_with_block_and_hyphen", "A", "A-5", Project::Perimetric, 0, "A-5"},
        {"name_with_mz_dot_word", "A", "Mz. A - 5", Project::Perimetric, 0, "Mz. A - 5"},
        {"name_with_manzana_word", "A", "Manzana A lote 2", Project::Perimetric, 0,
         "Manzana A lote 2"},
        {"name_is_the_block", "A", "A", Project::Perimetric, 0, "A"},
        {"block_followed_by_letter", "A", "AB", Project::Perimetric, 0, "Mz. A - AB"},
        {"no_block", "", "Lote 5", Project::Perimetric, 0, "Lote 5"},
        {"explicit_sin_manzana", " s/m ", "Lote 5", Project::Subdivision, 0, "Lote 5"},
        {"lower_case_mz_word", "A", "mz a-3", Project::Perimetric, 0, "mz a-3"},
        {"mz_word_without_blank", "A", "MZA 5", Project::Perimetric, 0, "MZA 5"},
        {"mz_dot_glued_to_block", "B", "Mz.B", Project::Perimetric, 0, "Mz.B"},
        {"en_dash_separator", "A", "A–3", Project::Perimetric, 0, "A–3"},
        {"tab_separator", "A", "A\t3", Project::Perimetric, 0, "A\t3"},
        {"numeric_block_prefix_of_number", "10", "100", Project::Subdivision, 0, "Mz. 10 - 100"},
        {"blank_name_gets_fallback", "C", " ", Project::Perimetric, 4, "Mz. C - Lote 5"},
        {"lotizacion_without_block_or_name", "", "", Project::Lotizacion, 2, "S/M - Lote 3"},
        {"lotizacion_block_first", " b ", "Lote 5", Project::Lotizacion, 0, "B - Lote 5"},
        {"lotizacion_keeps_block_in_name", "A", "A-5", Project::Lotizacion, 0, "A - A-5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            Velmo::formatLotUiLabel(lotNamed(row.displayName, row.block), row.mode, row.index),
            QString::fromUtf8(row.expected));
    }
}

TEST(LotLabelTexts, FormatProjectVertexLabel)
{
    struct Row {
        const char* name;
        const char* vertexId;
        int index;
        const char* prefix;
        bool alphabetic;
        const char* expected;
    } const rows[] = {
        {"blank_id_uses_index", "", 0, "V", false, "V1"},
        {"letter_and_digits", "P12", 5, "V", false, "V12"},
        {"leading_zeros", "007", 5, "", false, "7"},
        {"two_letters_unchanged", "AB3", 5, "V", false, "AB3"},
        {"negative_number_keeps_sign", "-4", 5, "V", false, "V-4"},
        {"plus_sign", "+5", 0, "V", false, "V5"},
        {"id_trimmed", "  12 ", 0, "V", false, "V12"},
        {"prefix_trimmed", "", 2, "  P ", false, "P3"},
        {"other_text_unchanged_trimmed", " 12a ", 0, "V", false, "12a"},
        {"digits_beyond_int_range", "P99999999999", 0, "V", false, "V0"},
        {"alpha_blank_id", "", 0, "V", true, "A"},
        {"alpha_last_letter", "26", 0, "V", true, "Z"},
        {"alpha_second_cycle", "27", 0, "V", true, "A1"},
        {"alpha_second_cycle_end", "52", 0, "V", true, "Z1"},
        {"alpha_third_cycle", "53", 0, "V", true, "A2"},
        {"alpha_zero", "0", 0, "V", true, "A"},
        {"alpha_negative", "-3", 0, "V", true, "A"},
        {"alpha_from_letter_id", "B7", 0, "V", true, "G"},
        {"alpha_from_index", "", 27, "V", true, "B1"},
        {"alpha_beyond_int_range", "P99999999999", 0, "V", true, "A"},
        {"alpha_unchanged_text", "AB3", 0, "V", true, "AB3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Velmo::formatProjectVertexLabel(QString::fromUtf8(row.vertexId), row.index,
                                                  QString::fromUtf8(row.prefix), row.alphabetic),
                  QString::fromUtf8(row.expected));
    }
}

TEST(LotLabelTexts, CentroidLines)
{
    struct Row {
        const char* name;
        QPointF centroid;
        const char* order;
        int decimals;
        QStringList expected;
    } const rows[] = {
        {"default_east_first", QPointF(500123.45678, 8654321.12346), "EN", 4,
         utf8List({"Centroide:", "E: 500123.4568", "N: 8654321.1235"})},
        {"long_north_first_form", QPointF(500123.45678, 8654321.12346), "NORTE_ESTE", 4,
         utf8List({"Centroide:", "N: 8654321.1235", "E: 500123.4568"})},
        {"lower_case_with_blanks", QPointF(1.5, 2.25), " ne ", 2,
         utf8List({"Centroide:", "N: 2.25", "E: 1.50"})},
        {"unrecognised_order_east_first", QPointF(1.5, 2.24), "XY", 1,
         utf8List({"Centroide:", "E: 1.5", "N: 2.2"})},
        {"negative_residue_prints_zero", QPointF(-0.00001, -12.5), "EN", 3,
         utf8List({"Centroide:", "E: 0.000", "N: -12.500"})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Velmo::FormatConfig config;
        config.orden_coordenadas = QString::fromUtf8(row.order);
        config.decimales_coordenada = row.decimals;
        EXPECT_EQ(Velmo::LotCentroidLabel::lines(row.centroid, config), row.expected);
    }
}

TEST(LotLabelTexts, CentroidDecimalsReachTheFixedFormatterAsGiven)
{
    // Coordinates are not clamped to 0 decimals: a negative `decimales_coordenada`
    // goes to the fixed formatter unchanged, the settings reader owning the range.
    Velmo::FormatConfig config;
    config.decimales_coordenada = -1;
    const QPointF centroid(500123.45678, 8654321.12346);
    const QString east = QString::number(centroid.x(), 'f', -1);
    ASSERT_NE(east, QStringLiteral("500123")); // what clamping to 0 would print
    EXPECT_EQ(Velmo::LotCentroidLabel::lines(centroid, config),
              QStringList({QStringLiteral("Centroide:"), QStringLiteral("E: ") + east,
                           QStringLiteral("N: ") + QString::number(centroid.y(), 'f', -1)}));
}
