#pragma once

#include <QString>

namespace Velmo
{

// Number-format settings of every number printed in labels, callouts, tables, reports
// and DXF texts. Each member is stored under the JSON key of the same name in the
// configuration ("formatos_decimales"). A default-constructed record holds the
// defaults.
//
// The configuration reader keeps the decimals within 0..6 (`decimales_angulo` within
// 0..2) and the texts within the values listed; the formatters below compare the texts
// exactly (case-sensitive) and treat any other value like the default. They clamp a
// negative decimals argument and a negative `decimales_area` to 0, but hand
// `decimales_hectarea` and `decimales_coordenada` to the fixed formatter as they are,
// relying on that range.
struct FormatConfig {
    int decimales_distancia = 2;                          // decimals of distances and lengths
    int decimales_area = 2;                               // decimals of areas in m²
    int decimales_hectarea = 4;                           // decimals of areas in ha (decimal form)
    int decimales_coordenada = 4;                         // decimals of coordinates
    int decimales_angulo = 0;                             // decimals of the seconds of angles
    int decimales_cota_curva = 2;                         // decimals of contour heights
    QString contour_output_mode = QStringLiteral("2d");   // "2d" (Z = 0) or "3d"
    QString formato_hectarea = QStringLiteral("decimal"); // "decimal" or "mixto" (ha + m²)
    QString area_units_mode = QStringLiteral("m2");       // "m2", "ha" or "ambas"
    QString orden_coordenadas = QStringLiteral("EN");     // "EN" (east first) or "NE"
    QString idioma_rumbo = QStringLiteral("es");          // bearing letters: "es" (N S E O), "en"
    bool rumbo_en_cd = false; // bearing column in the technical data table of DXF outputs

    friend bool operator==(const FormatConfig&, const FormatConfig&) = default;
};

// An area split into whole hectares and the square metres left over.
struct HectareSplit {
    int hectares = 0;
    double squareMeters = 0.0; // m², rounded to the requested decimals; 0.0 when none
};

// All texts below are in C-locale fixed notation: "." as decimal separator, no
// grouping, exactly the requested decimals with trailing zeros, a leading "-" for
// negative values, no exponent. A value that prints as zero never carries a minus sign
// ("0.00", not "-0.00"), so a tiny negative rounding residue cannot reach a legal
// document as a negative zero. Non-finite values print as "nan", "inf" and "-inf".
// Areas are in m², angles in decimal degrees. Pure functions; any thread.

// Rounds to `decimals` places (a negative count means 0) the way the report scripts do:
// the product value × 10^decimals is formed in double precision and rounded to the
// nearest integer with ties to even, then divided back. Ties are therefore decided on
// the double product, not on the decimal literal: 2.675 → 2.68 (product exactly
// 267.5), 1.005 → 1.0 (product 100.49999999999999), 0.125 → 0.12.
// NaN and infinities come back unchanged, and so does a value whose scaled product
// would overflow (for example more than 308 decimals). Never returns negative zero.
double roundLikePython(double value, int decimals);

// `roundLikePython(value, decimals)` printed with exactly max(decimals, 0) decimals.
QString fixedTextLikePython(double value, int decimals);

// The value printed as it is, without the rounding step (the fixed formatter rounds
// the binary value itself), with exactly `decimals` decimals. The count is passed to
// QString::number unchanged: a negative one is not clamped here (Qt then prints its
// own default precision). Used where a value is shown "not pre-rounded": hectare
// quotients and coordinates.
QString fixedTextWithoutRounding(double value, int decimals);

// "<area> m²" with `decimales_area` decimals; with `withHectares` and an area of at
// least 10000 m² (or `area_units_mode` "ambas") a hectare part follows:
// " (<ha> ha)" with `decimales_hectarea` decimals, or for `formato_hectarea` "mixto"
// " (<n> Ha)" / " (<n> Ha + <m> m²)" with whole hectares and whole square metres.
QString formatAreaLikePython(double area, const FormatConfig& config, bool withHectares);

// The hectare text alone: "<ha> ha", or for "mixto" "<n> Ha" / "<n> Ha + <m> m²".
// Negative and non-finite areas give 0 whole hectares in the mixed form.
QString formatOnlyHectaresLikePython(double area, const FormatConfig& config);

// Whole hectares and the remaining m² (rounded to `decimals`, negative = 0) of an area;
// a negative or non-finite area gives {0, 0.0}. Valid for areas up to about
// 2.1e13 m² (INT_MAX hectares); beyond that `hectares` stays at INT_MAX and
// `squareMeters` holds all the rest, so that hectares × 10000 + squareMeters still
// equals the rounded area.
HectareSplit splitHectaresForDisplay(double area, int decimals);

// Degrees, minutes and seconds: "<D>°<M>'<S>\"" with the seconds printed with
// `decimals` decimals (an integer when decimals <= 0). Each part keeps the sign of a
// negative angle (-10.5 → -10°-30'0"). Seconds that round to 60 carry into the
// minutes and minutes of 60 into the degrees, for negative angles towards more
// negative values. A non-finite angle, or one beyond the int range, prints like
// `fixedTextLikePython`.
QString formatAngleLikePython(double degrees, int decimals);

} // namespace Velmo
