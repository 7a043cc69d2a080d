// Lot label colours by role and the font presets with their starter seeding.

#include "model/LotLabelFontPresets.h"

#include <gtest/gtest.h>

using namespace Velmo;

namespace
{

QJsonObject presetJson(const char* id, const char* name, QJsonObject fonts = {},
                       QJsonObject colors = {})
{
    QJsonObject o{{"id", id}, {"name", name}, {"fonts", fonts}};
    if (!colors.isEmpty())
        o.insert("colors", colors);
    return o;
}

QStringList ids(const QJsonArray& array)
{
    QStringList out;
    for (const QJsonValue& v : array)
        out.append(v.toObject().value("id").toString());
    return out;
}

const QStringList kStarterIds{
    "starter-tecnico-condensado", "starter-narrow-compacto",  "starter-alto-contraste",
    "starter-verdana-legible",    "starter-tahoma-catastral", "starter-trebuchet-moderno",
    "starter-georgia-elegante",   "starter-clasico-serif",    "starter-mono-de-campo"};

} // namespace

TEST(LotLabelColors, KeysDefaultsAndJson)
{
    EXPECT_EQ(lotLabelColorKeyList(),
              (QList<QString>{"vertices", "distancias", "nombre_lote", "area", "perimetro",
                              "propietario", "etiquetas", "angulos", "rumbos", "manzana"}));
    EXPECT_EQ(&lotLabelColorKeyList(), &lotLabelColorKeyList());
    const LotLabelColors defaults = defaultLotLabelColors();
    EXPECT_EQ(defaults.size(), 10);
    EXPECT_EQ(defaults.value("manzana"), QColor(170, 0, 127, 255));
    EXPECT_EQ(defaults.value("area"), QColor(0, 50, 0));

    const LotLabelColors read = lotLabelColorsFromJson(
        {{"vertices", "#ff0000"}, {"rumbos", "nocolor"}, {"area", 5}, {"otra", "#00ff00"}});
    EXPECT_EQ(read, (LotLabelColors{{"vertices", QColor(255, 0, 0)}}));

    const LotLabelColors alpha = lotLabelColorsFromJson({{"manzana", "#80FF0000"}});
    EXPECT_EQ(alpha.value("manzana"), QColor(255, 0, 0, 128));
    EXPECT_EQ(lotLabelColorsToJson(alpha), (QJsonObject{{"manzana", "#ff0000"}}));
    EXPECT_EQ(lotLabelColorsToJson(lotLabelColorsFromJson({{"area", "#AA007F"}})),
              (QJsonObject{{"area", "#aa007f"}}));
}

TEST(LotLabelFontPresets, ReadingKeepsValidUniquePresetsAfterTheBuiltIn)
{
    EXPECT_EQ(lotLabelFontPresetsFromJson({}).size(), 1);
    EXPECT_TRUE(lotLabelFontPresetsFromJson({}).first().builtIn);

    const QList<LotLabelFontPreset> read = lotLabelFontPresetsFromJson(
        {presetJson("velmaroscan-arial", "Usurpa"), presetJson("  ", "Sin id"),
         presetJson("sin-nombre", "  "), presetJson("a", "Primero"), presetJson(" a ", "Repetido"),
         presetJson("A", "Mayúscula"), 42});
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read.at(1).name, QStringLiteral("Primero"));
    EXPECT_EQ(read.at(2).id, QStringLiteral("A"));
    EXPECT_FALSE(read.at(1).builtIn);

    // Written again: the built-in preset is dropped, the rest normalised.
    QList<LotLabelFontPreset> toWrite = read;
    LotLabelFontPreset reserved;
    reserved.id = QStringLiteral("velmaroscan-arial");
    reserved.name = QStringLiteral("x");
    toWrite.append(reserved);
    EXPECT_EQ(lotLabelFontPresetsToJson(toWrite),
              (QJsonArray{presetJson("a", "Primero"), presetJson("A", "Mayúscula")}));
}

TEST(LotLabelFontPresets, SeedingAddsMissingStartersOnce)
{
    const QJsonArray seeded = seedStarterLotLabelFontPresets({});
    EXPECT_EQ(ids(seeded), kStarterIds);
    for (int i : {0, 1, 4})
        EXPECT_FALSE(seeded.at(i).toObject().contains("colors")) << i;
    EXPECT_EQ(seeded.at(3).toObject().value("colors").toObject().value("distancias"),
              QJsonValue("#1d2b23"));
    EXPECT_EQ(
        seeded.at(8).toObject().value("fonts").toObject(),
        (QJsonObject{{"global", "Courier New"}, {"central", "Arial"}, {"manzana", "Arial Black"}}));
    EXPECT_FALSE(seeded.at(0).toObject().value("fonts").toObject().contains("global"));
    EXPECT_EQ(seedStarterLotLabelFontPresets(seeded), seeded);

    // A stored starter without colours gets them; one with colours keeps its own; a
    // user preset with the fonts of "Mono de campo" stands in for it.
    const QJsonArray stored{
        presetJson("starter-verdana-legible", "Verdana"),
        presetJson("starter-clasico-serif", "Clásico", {}, {{"area", "#123456"}}),
        presetJson("mi-mono", "Mi mono",
                   {{"global", "Courier New"}, {"central", "Arial"}, {"manzana", "Arial Black"}})};
    const QJsonArray out = seedStarterLotLabelFontPresets(stored);
    QStringList expectedIds = kStarterIds;
    expectedIds.removeAll("starter-verdana-legible");
    expectedIds.removeAll("starter-clasico-serif");
    expectedIds.removeAll("starter-mono-de-campo");
    expectedIds << "starter-verdana-legible"
                << "starter-clasico-serif"
                << "mi-mono";
    EXPECT_EQ(ids(out), expectedIds);
    EXPECT_EQ(out.at(6).toObject().value("colors").toObject().size(), 10);
    EXPECT_EQ(out.at(7).toObject().value("colors").toObject(), (QJsonObject{{"area", "#123456"}}));
}

TEST(LotLabelFontPresets, FactoryAndEffectiveColours)
{
    EXPECT_TRUE(builtInLotLabelFontPreset().isFactory());
    LotLabelFontPreset arial;
    arial.fonts.global = QStringLiteral("arial");
    arial.fonts.byKind[0] = QStringLiteral("ARIAL");
    arial.colors.insert("vertices", QColor(0x00, 0x00, 0xA5));
    EXPECT_TRUE(arial.isFactory());
    arial.colors.insert("vertices", QColor(0, 0, 0));
    EXPECT_FALSE(arial.isFactory());

    EXPECT_EQ(LotLabelFontPreset().effectiveColors(), defaultLotLabelColors());
    const LotLabelFontPreset verdana = starterLotLabelFontPresets().at(3);
    EXPECT_EQ(verdana.effectiveColors(), verdana.colors);
    EXPECT_EQ(verdana.effectiveColors().value("rumbos"), QColor(0xAE, 0x20, 0x12));
}
