#include "model/SurveyPointIds.h"

#include <gtest/gtest.h>

using namespace Velmo;

namespace
{

struct TextCase {
    const char* name;
    QString input;
    QString expected;
};

} // namespace

TEST(CanonicalSurveyPointUuid, CanonicalFormOfEveryAcceptedSpelling)
{
    const QString canonical = QStringLiteral("6b29fc40-ca47-1067-b31d-00dd010662da");
    const TextCase cases[] = {
        {"bare_lower_case", canonical, canonical},
        {"bare_upper_case", QStringLiteral("6B29FC40-CA47-1067-B31D-00DD010662DA"), canonical},
        {"braces", QStringLiteral("{6b29fc40-ca47-1067-b31d-00dd010662da}"), canonical},
        {"prefix_braces_upper_padded",
         QStringLiteral("  UUID:{6B29FC40-CA47-1067-B31D-00DD010662DA}  "), canonical},
        {"lower_prefix_blank_after_colon",
         QStringLiteral("uuid:  6b29fc40-ca47-1067-b31d-00dd010662da"), canonical},
        {"mixed_case_prefix", QStringLiteral("Uuid:6B29fc40-CA47-1067-b31d-00DD010662da"),
         canonical},
        {"prefix_twice", QStringLiteral("UUID:UUID:6b29fc40-ca47-1067-b31d-00dd010662da"),
         QString()},
        {"nil_uuid", QStringLiteral("00000000-0000-0000-0000-000000000000"), QString()},
        {"nil_uuid_in_braces_with_prefix",
         QStringLiteral("UUID:{00000000-0000-0000-0000-000000000000}"), QString()},
        {"not_a_uuid", QStringLiteral("P-17"), QString()},
        {"missing_digit", QStringLiteral("6b29fc40-ca47-1067-b31d-00dd010662d"), QString()},
        {"prefix_only", QStringLiteral("UUID:"), QString()},
        {"blank", QStringLiteral("   "), QString()},
        {"empty", QString(), QString()},
    };
    for (const TextCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(canonicalSurveyPointUuid(row.input).toStdString(), row.expected.toStdString());
    }
}

TEST(NormalizeSurveyPointShapeId, KeepsTheTwentyShapesAndMapsEverythingElseToX)
{
    const char* shapes[] = {"punto",
                            "cruz",
                            "x",
                            "tic",
                            "asterisco",
                            "circulo",
                            "circulo_punto",
                            "circulo_cruz",
                            "circulo_x",
                            "circulo_tic",
                            "circulo_relleno",
                            "cuadrado",
                            "cuadrado_punto",
                            "cuadrado_cruz",
                            "cuadrado_x",
                            "cuadrado_relleno",
                            "mira",
                            "triangulo",
                            "diamante",
                            "estrella"};
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        EXPECT_EQ(normalizeSurveyPointShapeId(QString::fromLatin1(shape)).toStdString(), shape);
    }

    const TextCase cases[] = {
        {"padded_capitals", QStringLiteral("  Cuadrado_Cruz  "), QStringLiteral("cuadrado_cruz")},
        {"upper_case", QStringLiteral("ESTRELLA"), QStringLiteral("estrella")},
        {"accented_spelling", QStringLiteral("círculo"), QStringLiteral("x")},
        {"blank_instead_of_underscore", QStringLiteral("circulo relleno"), QStringLiteral("x")},
        {"unknown_shape", QStringLiteral("hexagono"), QStringLiteral("x")},
        {"empty", QString(), QStringLiteral("x")},
    };
    for (const TextCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(normalizeSurveyPointShapeId(row.input).toStdString(), row.expected.toStdString());
    }
}
