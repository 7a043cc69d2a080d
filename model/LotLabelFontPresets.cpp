#include "model/LotLabelFontPresets.h"

#include <array>

namespace Velmo
{

namespace
{

constexpr int kRoleCount = 10;

const std::array<const char*, kRoleCount>& roleKeys()
{
    static const std::array<const char*, kRoleCount> keys = {
        "vertices",    "distancias", "nombre_lote", "area",   "perimetro",
        "propietario", "etiquetas",  "angulos",     "rumbos", "manzana"};
    return keys;
}

LotLabelColors colorsFromList(const std::array<const char*, kRoleCount>& hex)
{
    LotLabelColors colors;
    const QList<QString>& keys = lotLabelColorKeyList();
    for (int i = 0; i < kRoleCount; ++i)
        colors.insert(keys.at(i), QColor(QLatin1String(hex[static_cast<size_t>(i)])));
    return colors;
}

struct StarterRow {
    const char* id;
    const char* name;
    // global, then vertex, distance, central, centroid, angle, bearing, manzana
    std::array<const char*, 1 + kLotLabelFontKindCount> fonts;
    const std::array<const char*, kRoleCount>* colors;
};

} // namespace

const QList<QString>& lotLabelColorKeyList()
{
    static const QList<QString> keys = [] {
        QList<QString> list;
        for (const char* key : roleKeys())
            list.append(QLatin1String(key));
        return list;
    }();
    return keys;
}

LotLabelColors defaultLotLabelColors()
{
    return colorsFromList({"#0000A5", "#000000", "#0000A5", "#003200", "#003200", "#000000",
                           "#0000A5", "#AA0000", "#AA0000", "#AA007F"});
}

LotLabelColors lotLabelColorsFromJson(const QJsonObject& object)
{
    LotLabelColors colors;
    for (const QString& key : lotLabelColorKeyList()) {
        const QJsonValue value = object.value(key);
        const QColor color = QColor::fromString(value.isString() ? value.toString() : QString());
        if (color.isValid())
            colors.insert(key, color);
    }
    return colors;
}

QJsonObject lotLabelColorsToJson(const LotLabelColors& colors)
{
    QJsonObject object;
    for (const QString& key : lotLabelColorKeyList()) {
        const auto it = colors.constFind(key);
        if (it != colors.cend() && it.value().isValid())
            object.insert(key, it.value().name(QColor::HexRgb).toLower());
    }
    return object;
}

bool LotLabelFontPreset::isFactory() const
{
    if (!fonts.isDefault())
        return false;
    const LotLabelColors factory = defaultLotLabelColors();
    for (auto it = colors.cbegin(); it != colors.cend(); ++it) {
        if (it.value() != factory.value(it.key()))
            return false;
    }
    return true;
}

LotLabelColors LotLabelFontPreset::effectiveColors() const
{
    LotLabelColors result = defaultLotLabelColors();
    for (const QString& key : lotLabelColorKeyList()) {
        const auto it = colors.constFind(key);
        if (it != colors.cend() && it.value().isValid())
            result.insert(key, it.value());
    }
    return result;
}

LotLabelFontPreset builtInLotLabelFontPreset()
{
    LotLabelFontPreset preset;
    preset.id = QLatin1String(kBuiltInLotLabelFontPresetId);
    preset.name = QStringLiteral("Arial Velmaroscan");
    preset.builtIn = true;
    return preset;
}

QList<LotLabelFontPreset> starterLotLabelFontPresets()
{
    static const std::array<const char*, kRoleCount> altoContraste = {
        "#000000", "#000000", "#000000", "#000000", "#000000",
        "#000000", "#000000", "#AA0000", "#AA0000", "#AA007F"};
    static const std::array<const char*, kRoleCount> verdana = {
        "#005F73", "#1D2B23", "#005F73", "#2E7D32", "#2E7D32",
        "#333333", "#005F73", "#AE2012", "#AE2012", "#9B2226"};
    static const std::array<const char*, kRoleCount> trebuchet = {
        "#3A0CA3", "#222222", "#3A0CA3", "#2D6A4F", "#2D6A4F",
        "#222222", "#3A0CA3", "#D00000", "#D00000", "#7209B7"};
    static const std::array<const char*, kRoleCount> georgia = {
        "#5E3023", "#2B2B2B", "#5E3023", "#4A5D23", "#4A5D23",
        "#2B2B2B", "#5E3023", "#8C2F39", "#8C2F39", "#6D2E46"};
    static const std::array<const char*, kRoleCount> clasico = {
        "#000000", "#000000", "#000000", "#000000", "#000000",
        "#000000", "#000000", "#AA0000", "#AA0000", "#AA007F"};
    static const std::array<const char*, kRoleCount> mono = {
        "#00008B", "#000000", "#00008B", "#006400", "#006400",
        "#000000", "#00008B", "#B22222", "#B22222", "#8B008B"};
    // A global family of Arial stays empty: it resolves the same way.
    // clang-format off
    static const StarterRow rows[] = {
        {"starter-tecnico-condensado", "Técnico condensado",
         {"", "Arial Black", "Arial Narrow", "DIN Condensed", "Arial Narrow", "Arial Narrow", "Arial Narrow", "Arial Black"}, nullptr},
        {"starter-narrow-compacto", "Narrow compacto",
         {"Arial Narrow", "Arial", "", "Arial", "", "", "", "Arial Black"}, nullptr},
        {"starter-alto-contraste", "Alto contraste",
         {"", "Arial Black", "", "Arial Black", "", "Arial Narrow", "Arial Narrow", "Arial Black"}, &altoContraste},
        {"starter-verdana-legible", "Verdana legible",
         {"Verdana", "", "Tahoma", "", "Tahoma", "Tahoma", "Tahoma", ""}, &verdana},
        {"starter-tahoma-catastral", "Tahoma catastral",
         {"Tahoma", "Verdana", "", "Verdana", "", "", "", "Arial Black"}, nullptr},
        {"starter-trebuchet-moderno", "Trebuchet moderno",
         {"Trebuchet MS", "", "Arial Narrow", "", "", "", "Arial Narrow", "Arial Black"}, &trebuchet},
        {"starter-georgia-elegante", "Georgia elegante",
         {"Georgia", "", "Arial Narrow", "", "Arial Narrow", "Arial Narrow", "Arial Narrow", ""}, &georgia},
        {"starter-clasico-serif", "Clásico serif",
         {"Times New Roman", "", "", "Georgia", "", "", "", "Georgia"}, &clasico},
        {"starter-mono-de-campo", "Mono de campo",
         {"Courier New", "", "", "Arial", "", "", "", "Arial Black"}, &mono},
    };
    // clang-format on
    QList<LotLabelFontPreset> presets;
    for (const StarterRow& row : rows) {
        LotLabelFontPreset preset;
        preset.id = QString::fromUtf8(row.id);
        preset.name = QString::fromUtf8(row.name);
        preset.fonts.global = QString::fromUtf8(row.fonts[0]);
        for (int k = 0; k < kLotLabelFontKindCount; ++k)
            preset.fonts.byKind[static_cast<size_t>(k)] =
                QString::fromUtf8(row.fonts[static_cast<size_t>(k) + 1]);
        if (row.colors != nullptr)
            preset.colors = colorsFromList(*row.colors);
        presets.append(preset);
    }
    return presets;
}

QJsonArray lotLabelFontPresetsToJson(const QList<LotLabelFontPreset>& presets)
{
    QJsonArray array;
    for (const LotLabelFontPreset& preset : presets) {
        if (preset.builtIn || preset.id == QLatin1String(kBuiltInLotLabelFontPresetId))
            continue;
        QJsonObject object;
        object.insert(QStringLiteral("id"), preset.id);
        object.insert(QStringLiteral("name"), preset.name);
        object.insert(QStringLiteral("fonts"), preset.fonts.toJson());
        if (const QJsonObject colors = lotLabelColorsToJson(preset.colors); !colors.isEmpty())
            object.insert(QStringLiteral("colors"), colors);
        array.append(object);
    }
    return array;
}

QList<LotLabelFontPreset> lotLabelFontPresetsFromJson(const QJsonArray& array)
{
    QList<LotLabelFontPreset> presets{builtInLotLabelFontPreset()};
    QList<QString> seen{QLatin1String(kBuiltInLotLabelFontPresetId)};
    for (const QJsonValue& element : array) {
        const QJsonObject object = element.toObject();
        const QJsonValue id = object.value(QStringLiteral("id"));
        const QJsonValue name = object.value(QStringLiteral("name"));
        LotLabelFontPreset preset;
        preset.id = id.isString() ? id.toString().trimmed() : QString();
        preset.name = name.isString() ? name.toString().trimmed() : QString();
        if (preset.id.isEmpty() || preset.name.isEmpty() || seen.contains(preset.id))
            continue;
        preset.fonts = LotLabelFonts::fromJson(object.value(QStringLiteral("fonts")).toObject());
        preset.colors = lotLabelColorsFromJson(object.value(QStringLiteral("colors")).toObject());
        seen.append(preset.id);
        presets.append(preset);
    }
    return presets;
}

QJsonArray seedStarterLotLabelFontPresets(const QJsonArray& stored)
{
    QList<LotLabelFontPreset> presets = lotLabelFontPresetsFromJson(stored);
    QList<LotLabelFontPreset> out;
    for (const LotLabelFontPreset& starter : starterLotLabelFontPresets()) {
        bool found = false;
        for (LotLabelFontPreset& preset : presets) {
            if (preset.id == starter.id) {
                found = true;
                if (preset.colors.isEmpty())
                    preset.colors = starter.colors;
            } else if (!preset.builtIn && preset.fonts == starter.fonts) {
                found = true;
            }
        }
        if (!found)
            out.append(starter);
    }
    for (const LotLabelFontPreset& preset : presets) {
        if (!preset.builtIn)
            out.append(preset);
    }
    return lotLabelFontPresetsToJson(out);
}

} // namespace Velmo
