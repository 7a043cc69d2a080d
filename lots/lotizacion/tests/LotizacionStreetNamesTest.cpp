#include "lots/lotizacion/LotizacionStreetNames.h"

#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <QSet>
#include <functional>

using namespace Velmo;

namespace
{

QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Accent- and case-insensitive form: NFD, lower case, combining marks removed.
QString folded(const QString& s)
{
    QString out;
    for (const QChar c : s.normalized(QString::NormalizationForm_D).toLower()) {
        if (c.unicode() < 0x0300 || c.unicode() > 0x036F)
            out.append(c);
    }
    return out.simplified();
}

} // namespace

TEST(LotizacionNombresVias, DefaultRecordJson)
{
    const QJsonObject expected = parse(R"({"modo": "numerico", "prefijo": "Calle",
        "pasaje_ancho_max": 2, "prefijo_pasaje": "Psj.", "pasaje_en_letras": true,
        "aleatorio": false, "semilla": 1, "rotular": true, "altura_texto": 0})");
    EXPECT_EQ(LotizacionNombresVias().toJson(), expected);
    EXPECT_EQ(LotizacionNombresVias::fromJson(QJsonObject()), LotizacionNombresVias());
}

TEST(LotizacionNombresVias, Reader)
{
    struct Row {
        const char* name;
        const char* json;
        std::function<void(const LotizacionNombresVias&)> check;
    };
    const Row rows[] = {
        {"mode_capital", R"({"modo": "Peru"})",
         [](const LotizacionNombresVias& n) {
             EXPECT_EQ(n.modo, LotizacionNombresVias::Modo::Numerico);
         }},
        {"mode_leading_blank", R"({"modo": " peru"})",
         [](const LotizacionNombresVias& n) {
             EXPECT_EQ(n.modo, LotizacionNombresVias::Modo::Numerico);
         }},
        {"mode_user", R"({"modo": "usuario"})",
         [](const LotizacionNombresVias& n) {
             EXPECT_EQ(n.modo, LotizacionNombresVias::Modo::Usuario);
         }},
        {"prefix_number", R"({"prefijo": 5})",
         [](const LotizacionNombresVias& n) { EXPECT_TRUE(n.prefijo.isEmpty()); }},
        {"passage_negative", R"({"pasaje_ancho_max": -1})",
         [](const LotizacionNombresVias& n) { EXPECT_EQ(n.pasaje_ancho_max, 0.0); }},
        {"passage_large", R"({"pasaje_ancho_max": 1000})",
         [](const LotizacionNombresVias& n) { EXPECT_EQ(n.pasaje_ancho_max, 100.0); }},
        {"passage_text", R"({"pasaje_ancho_max": "3"})",
         [](const LotizacionNombresVias& n) { EXPECT_EQ(n.pasaje_ancho_max, 2.0); }},
        {"height_large", R"({"altura_texto": 250})",
         [](const LotizacionNombresVias& n) { EXPECT_EQ(n.altura_texto, 100.0); }},
        {"height_negative", R"({"altura_texto": -3})",
         [](const LotizacionNombresVias& n) { EXPECT_EQ(n.altura_texto, 0.0); }},
        {"seed", R"({"semilla": 7})",
         [](const LotizacionNombresVias& n) { EXPECT_EQ(n.semilla, 7); }},
        {"seed_fraction", R"({"semilla": 2.5})",
         [](const LotizacionNombresVias& n) { EXPECT_EQ(n.semilla, 1); }},
        {"list_simplified", R"({"lista": ["  Los   Pinos ", "", 12, "Lima", "Lima"]})",
         [](const LotizacionNombresVias& n) {
             EXPECT_EQ(n.lista, (QStringList{"Los Pinos", "Lima", "Lima"}));
         }},
        {"fixed_names", R"({"fijos": {"A": "  El  Sol ", "B": "", "C": 4}})",
         [](const LotizacionNombresVias& n) {
             ASSERT_EQ(n.fijos.size(), 1);
             EXPECT_EQ(n.fijos.value("A"), "El Sol");
         }},
        {"flags", R"({"pasaje_en_letras": 0, "rotular": false, "aleatorio": true})",
         [](const LotizacionNombresVias& n) {
             EXPECT_TRUE(n.pasaje_en_letras);
             EXPECT_FALSE(n.rotular);
             EXPECT_TRUE(n.aleatorio);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.check(LotizacionNombresVias::fromJson(parse(row.json)));
    }
    EXPECT_EQ(LotizacionNombresVias::fromJson(parse("{}")).prefijo, "Calle");
}

TEST(LotizacionNombresVias, RoundTrip)
{
    LotizacionNombresVias n;
    n.modo = LotizacionNombresVias::Modo::Usuario;
    n.prefijo = "Jr.";
    n.pasaje_ancho_max = 4.5;
    n.prefijo_pasaje = "";
    n.pasaje_en_letras = false;
    n.lista = {"Uno", "Dos"};
    n.archivo = "nombres.xlsx";
    n.aleatorio = true;
    n.semilla = -12;
    n.rotular = false;
    n.altura_texto = 2.5;
    n.fijos = {{"auto:L1", "Av. Principal"}, {"eje:x", "Los Olivos"}};
    const QJsonObject o = n.toJson();
    EXPECT_EQ(o.value("modo").toString(), "usuario");
    EXPECT_EQ(LotizacionNombresVias::fromJson(o), n);
}

TEST(LotizacionNombresVias, PeruList)
{
    const QStringList names = lotizacionNombresViaPeru();
    ASSERT_EQ(names.size(), 119);
    EXPECT_EQ(names[37], "Amazonas");
    EXPECT_EQ(names[60], "Ucayali");
    EXPECT_EQ(names[61], QStringLiteral("Rímac"));
    EXPECT_EQ(names[73], "Los Olivos");
    EXPECT_EQ(names[103], "Las Cantutas");
    EXPECT_EQ(names[104], "28 de Julio");
    EXPECT_EQ(names[115], "Los Incas");
    QSet<QString> seen;
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_FALSE(names[i].isEmpty());
        EXPECT_EQ(names[i], names[i].simplified());
        EXPECT_FALSE(seen.contains(folded(names[i])));
        seen.insert(folded(names[i]));
        for (const char* roadWord : {"Calle", "Avenida", "Av.", "Jirón", "Jr.", "Psj.", "Pasaje"})
            EXPECT_FALSE(names[i].startsWith(QString::fromUtf8(roadWord)));
    }
    for (int i = 116; i < 119; ++i)
        EXPECT_TRUE(names[i].startsWith("San "));
}
