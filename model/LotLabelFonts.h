#pragma once

#include <QJsonObject>
#include <QString>

#include <array>

namespace Velmo
{

// The kinds of lot label that may each have a font family of their own. The values
// index `LotLabelFonts::byKind` and name the JSON keys.
enum class LotLabelFontKind : int {
    Vertex = 0,   // "vertex": vertex labels
    Distance = 1, // "distance": segment distances
    Central = 2,  // "central": lot name, area, perimeter and owner of the central callout
    Centroid = 3, // "centroid": labels placed at the centroid
    Angle = 4,    // "angle": interior angles
    Bearing = 5,  // "bearing": bearings
    Manzana = 6,  // "manzana": block labels
};

inline constexpr int kLotLabelFontKindCount = 7;

// The font families of the lot labels: a global family for every kind that has none
// of its own. Empty (or blank) means "Arial", the default family of lot labels.
// Strings are kept as given; every reader trims them.
struct LotLabelFonts {
    QString global;
    std::array<QString, kLotLabelFontKindCount> byKind;

    // The family labels of `kind` are drawn in: the kind's own family, else the
    // global one, else "Arial"; never empty. A kind outside 0..6 gets the global
    // family.
    QString family(LotLabelFontKind kind) const;
    // True when every kind resolves to Arial (letter case ignored).
    bool isDefault() const;
    // Optional keys "global", "vertex", "distance", "central", "centroid", "angle",
    // "bearing", "manzana"; "global" only when it is not Arial (any case), a kind only
    // when its trimmed family is not empty. A default record gives an empty object.
    QJsonObject toJson() const;
    // Each family is the key's string value trimmed; a missing key or a value of
    // another JSON type gives an empty family. Never fails.
    static LotLabelFonts fromJson(const QJsonObject& object);

    // Effective global families and trimmed kind families equal, case-sensitive; an
    // empty kind family differs from "Arial" here although both draw in Arial.
    bool operator==(const LotLabelFonts& other) const;
};

} // namespace Velmo
