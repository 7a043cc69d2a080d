#include "lots/lotizacion/LotizacionNormativa.h"

#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace Velmo;

namespace
{

QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

TEST(LotizacionNormativa, PeruPreset)
{
    const LotizacionNormativa n = LotizacionNormativa::peruRne();
    EXPECT_EQ(n.nombre, QStringLiteral("Perú · RNE (TH.010, GH.020, A.010)"));
    EXPECT_EQ(n.recreacion_area_minima, 800.0);
    EXPECT_EQ(n.recreacion_ancho_minimo, 25.0);
    EXPECT_EQ(n.cruce_distancia_max, 300.0);
    EXPECT_EQ(n.pasaje_relacion, 20.0);
    EXPECT_EQ(n.ochavo_diagonal_minima, 3.0);
    ASSERT_EQ(n.secciones.size(), 5);
    EXPECT_EQ(n.secciones[1].nombre, QStringLiteral("Local secundaria"));
    EXPECT_EQ(n.secciones[1].ancho, 11.4);
    ASSERT_EQ(n.tipos.size(), 9);
    EXPECT_EQ(n.tipos[5].nombre,
              QStringLiteral("Tipo 6 · densidad alta (R5\u2013R8 / RDA) · multifamiliar"));
    const LotizacionAportePlantilla& t3 = n.tipos[2];
    EXPECT_EQ(t3.clave, QStringLiteral("tipo3"));
    EXPECT_EQ(t3.recreacion, 8.0);
    EXPECT_EQ(t3.parques_zonales, 1.0);
    EXPECT_EQ(t3.lote_minimo, 160.0);
    EXPECT_EQ(n, LotizacionNormativa());
}

TEST(LotizacionNormativa, ReaderOverThePreset)
{
    const LotizacionNormativa preset = LotizacionNormativa::peruRne();
    EXPECT_EQ(LotizacionNormativa::fromJson(QJsonObject()), preset);

    LotizacionNormativa named = preset;
    named.nombre = "Ordenanza";
    EXPECT_EQ(LotizacionNormativa::fromJson(parse(R"({"nombre": "Ordenanza"})")), named);

    EXPECT_EQ(LotizacionNormativa::fromJson(parse(R"({"pasaje_relacion": -5})")).pasaje_relacion,
              0.0);
    EXPECT_EQ(LotizacionNormativa::fromJson(parse(R"({"pasaje_relacion": "x"})")).pasaje_relacion,
              20.0);

    EXPECT_TRUE(LotizacionNormativa::fromJson(parse(R"({"secciones": []})")).secciones.isEmpty());
    EXPECT_TRUE(LotizacionNormativa::fromJson(parse(R"({"secciones": 3})")).secciones.isEmpty());
    const LotizacionNormativa negative =
        LotizacionNormativa::fromJson(parse(R"({"secciones": [{"ancho": -1}]})"));
    ASSERT_EQ(negative.secciones.size(), 1);
    EXPECT_EQ(negative.secciones[0], (LotizacionSeccionVial{QString(), 0.0, 0.0, QString()}));

    const LotizacionNormativa noKey = LotizacionNormativa::fromJson(
        parse(R"({"tipos": [{"nombre": "sin clave", "recreacion": 5}]})"));
    EXPECT_TRUE(noKey.tipos.isEmpty());
    EXPECT_EQ(noKey.tipo("tipo1"), nullptr);
    // The sections stay those of the preset when only the templates are given.
    EXPECT_EQ(noKey.secciones, preset.secciones);
}

TEST(LotizacionNormativa, TemplateLookup)
{
    const LotizacionNormativa n = LotizacionNormativa::peruRne();
    ASSERT_NE(n.tipo("tipo4"), nullptr);
    EXPECT_EQ(n.tipo("tipo4")->clave, "tipo4");
    // Case-sensitive: a miss falls back to the first template.
    EXPECT_EQ(n.tipo("TIPO3")->clave, "tipo1");
    EXPECT_EQ(n.tipo(" tipo3")->clave, "tipo1");
}

TEST(LotizacionNormativa, RoundTrip)
{
    LotizacionNormativa n = LotizacionNormativa::peruRne();
    n.nombre = "Local";
    n.recreacion_distancia_max = 250;
    n.secciones.append({"Vía nueva", 13.2, 1.5, "nota"});
    n.tipos.append({"mio", "Mío", 7, 1, 2, 3, 120, 7.5});
    const QJsonObject o = n.toJson();
    EXPECT_EQ(o.size(), 13);
    EXPECT_EQ(o.value("tipos").toArray().size(), 10);
    EXPECT_EQ(LotizacionNormativa::fromJson(o), n);
}

TEST(LotizacionNormativa, DefaultRoadWidth)
{
    struct Row {
        const char* name;
        QList<LotizacionSeccionVial> secciones;
        double ancho;
        double vereda;
    };
    const Row rows[] = {
        {"preset", LotizacionNormativa::peruRne().secciones, 11.4, 1.2},
        {"prefix_any_case",
         {{"local SECUNDARIA mixta", 11.0, 2.0, ""}, {"Local principal", 15.6, 1.8, ""}},
         11.0,
         2.0},
        {"exact_beats_earlier_prefix",
         {{"Local secundaria mixta", 11.0, 2.0, ""}, {"LOCAL SECUNDARIA", 9.0, 1.0, ""}},
         9.0,
         1.0},
        {"zero_width_skipped", {{"Local secundaria", 0.0, 3.0, ""}}, 11.4, 1.2},
        {"no_match", {{"Colectora", 20.0, 2.0, ""}}, 11.4, 1.2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LotizacionNormativa n;
        n.secciones = row.secciones;
        double vereda = -1.0;
        EXPECT_EQ(lotizacionAnchoViaPorDefecto(n, &vereda), row.ancho);
        EXPECT_EQ(vereda, row.vereda);
        EXPECT_EQ(lotizacionAnchoViaPorDefecto(n), row.ancho);
    }
}

TEST(LotizacionNormativa, RoadSectionCatalogue)
{
    const QList<LotizacionSeccionCatalogo> c = lotizacionCatalogoSeccionesViales();
    ASSERT_EQ(c.size(), 41);
    EXPECT_EQ(c[8].nombre,
              QStringLiteral("Local secundaria · vivienda (estacionamiento a ambos lados)"));
    EXPECT_EQ(c[8].ancho, 11.4);
    EXPECT_EQ(c[8].vereda, 1.2);
    EXPECT_EQ(c[0].nota, QStringLiteral("GH.020 Art. 8 (DS 006-2011-VIVIENDA). V 1,80 + E 2,40 + "
                                        "C 2 × 3,60 + E 2,40 + V 1,80."));
    EXPECT_TRUE(c[1].nota.endsWith(QStringLiteral("21,60 m sin el separador central: súmelo.")));
    EXPECT_EQ(c[15].nota.left(14), QStringLiteral("GH.020 Art. 11"));
    EXPECT_EQ(c[40].grupo, QStringLiteral("Otros"));
    EXPECT_EQ(c[40].ancho, 2.0);
    // Rows of a group are consecutive: five distinct groups, each appearing in one run.
    QStringList runs;
    for (const LotizacionSeccionCatalogo& row : c) {
        if (runs.isEmpty() || runs.last() != row.grupo)
            runs.append(row.grupo);
    }
    EXPECT_EQ(runs.size(), 5);
    EXPECT_EQ(runs.removeDuplicates(), 0);
    // The Lima group is marked ±10 % with U+00B1.
    EXPECT_TRUE(runs[1].contains(QChar(0x00B1)));
}
