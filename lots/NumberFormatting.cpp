#include "lots/NumberFormatting.h"

#include "geodesy/GeodeticMeasure.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Velmo
{

namespace
{

const QString& squareMetreUnit()
{
    static const QString unit = QStringLiteral("m²");
    return unit;
}

// Whole hectares and whole square metres of an area, as the mixed texts show them.
// `whole` is a double so that areas beyond the int range still print correctly.
struct MixedHectares {
    double whole = 0.0;
    double rest = 0.0;
};

MixedHectares mixedHectares(double area)
{
    MixedHectares result;
    if (!std::isfinite(area))
        return result;
    const double m = std::nearbyint(std::max(area, 0.0));
    result.whole = std::floor(m / 10000.0);
    result.rest = m - result.whole * 10000.0;
    return result;
}

QString wholeText(double whole)
{
    return QString::number(whole, 'f', 0);
}

} // namespace

double roundLikePython(double value, int decimals)
{
    // One rounding rule for every printed length, area and coordinate.
    return GeodeticMeasure::roundMeasure(value, decimals);
}

QString fixedTextWithoutRounding(double value, int decimals)
{
    // The count goes to the fixed formatter as it is. Hectare and coordinate decimals
    // come straight from the settings, whose reader keeps them within 0..6; quietly
    // turning a negative count into 0 here would hide a broken setting behind
    // plausible whole numbers on a legal document.
    QString text = QString::number(value, 'f', decimals);
    if (text.startsWith(QLatin1Char('-'))) {
        const bool allZero = std::all_of(text.cbegin() + 1, text.cend(), [](QChar c) {
            return c == QLatin1Char('0') || c == QLatin1Char('.');
        });
        if (allZero)
            text.remove(0, 1);
    }
    return text;
}

QString fixedTextLikePython(double value, int decimals)
{
    const int n = std::max(decimals, 0);
    return fixedTextWithoutRounding(roundLikePython(value, n), n);
}

QString formatAreaLikePython(double area, const FormatConfig& config, bool withHectares)
{
    const int n = std::max(config.decimales_area, 0);
    const QString squareMetres =
        QStringLiteral("%1 %2").arg(fixedTextLikePython(area, n), squareMetreUnit());

    const bool notBelowOneHectare = !(area < 10000.0); // NaN counts as not below
    if (!withHectares || !(notBelowOneHectare || config.area_units_mode == QLatin1String("ambas")))
        return squareMetres;

    if (config.formato_hectarea == QLatin1String("mixto")) {
        MixedHectares mixed = mixedHectares(area);
        if (mixed.rest >= 9999.5) {
            mixed.whole += 1.0;
            return QStringLiteral("%1 (%2 Ha)").arg(squareMetres, wholeText(mixed.whole));
        }
        if (mixed.rest > 0.5)
            return QStringLiteral("%1 (%2 Ha + %3 %4)")
                .arg(squareMetres, wholeText(mixed.whole), fixedTextWithoutRounding(mixed.rest, 0),
                     squareMetreUnit());
        return QStringLiteral("%1 (%2 Ha)").arg(squareMetres, wholeText(mixed.whole));
    }

    return QStringLiteral("%1 (%2 ha)")
        .arg(squareMetres, fixedTextWithoutRounding(area / 10000.0, config.decimales_hectarea));
}

QString formatOnlyHectaresLikePython(double area, const FormatConfig& config)
{
    if (config.formato_hectarea == QLatin1String("mixto")) {
        MixedHectares mixed = mixedHectares(area);
        if (mixed.rest > 0.5 && mixed.rest < 9999.5)
            return QStringLiteral("%1 Ha + %2 %3")
                .arg(wholeText(mixed.whole), fixedTextWithoutRounding(mixed.rest, 0),
                     squareMetreUnit());
        if (mixed.rest >= 9999.5)
            mixed.whole += 1.0;
        return QStringLiteral("%1 Ha").arg(wholeText(mixed.whole));
    }
    return QStringLiteral("%1 ha").arg(
        fixedTextWithoutRounding(area / 10000.0, config.decimales_hectarea));
}

HectareSplit splitHectaresForDisplay(double area, int decimals)
{
    if (!std::isfinite(area))
        return {};
    const int n = std::max(decimals, 0);
    const double a = roundLikePython(std::max(area, 0.0), n);

    const double wholeHectares = std::floor(a / 10000.0);
    if (wholeHectares >= static_cast<double>(INT_MAX)) {
        // Saturate instead of overflowing the int; the rest keeps the whole remainder.
        const double rest = a - static_cast<double>(INT_MAX) * 10000.0;
        return {INT_MAX, roundLikePython(rest, n)};
    }
    const int hectares = static_cast<int>(wholeHectares);
    double rest = a - static_cast<double>(hectares) * 10000.0;
    if (std::isfinite(rest))
        rest = roundLikePython(rest, n);
    const double half = 0.5 * std::pow(10.0, -n);
    if (rest >= 10000.0 - half)
        return {hectares + 1, 0.0};
    if (std::abs(rest) <= half)
        rest = 0.0;
    return {hectares, rest};
}

QString formatAngleLikePython(double degrees, int decimals)
{
    const int n = std::max(decimals, 0);
    const double truncatedDegrees = std::trunc(degrees);
    if (!std::isfinite(degrees) || std::abs(truncatedDegrees) > static_cast<double>(INT_MAX - 1))
        return fixedTextLikePython(degrees, n);

    int d = static_cast<int>(truncatedDegrees);
    const double minutesFloat = (degrees - d) * 60.0;
    int m = static_cast<int>(std::trunc(minutesFloat));
    double s = (minutesFloat - m) * 60.0;
    s = roundLikePython(s, n);

    // Carry a rounded 60 upwards; negative angles carry the same way with their sign,
    // so that -89.99999 gives -90°0'0" like its positive mirror instead of -89°-59'-60".
    if (!(s < 60.0)) {
        s = 0.0;
        m += 1;
        if (m >= 60) {
            m = 0;
            d += 1;
        }
    } else if (s <= -60.0) {
        s = 0.0;
        m -= 1;
        if (m <= -60) {
            m = 0;
            d -= 1;
        }
    }

    const QString seconds = n > 0 ? fixedTextLikePython(roundLikePython(s, n), n)
                                  : QString::number(static_cast<int>(s));
    return QStringLiteral("%1°%2'%3\"").arg(QString::number(d), QString::number(m), seconds);
}

} // namespace Velmo
