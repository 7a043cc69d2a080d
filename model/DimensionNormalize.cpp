// Repair and comparison of the dimension settings records.

#include "model/Dimensions.h"
#include "model/Layers.h"

#include <QColor>

#include <array>
#include <cmath>
#include <cstdlib>

namespace Velmo
{

namespace
{

// The standard DXF lineweights, in hundredths of a millimetre, ascending.
constexpr std::array<int, 24> kStandardLineweightCodes = {0,  5,   9,   13,  15,  18,  20,  25,
                                                          30, 35,  40,  50,  53,  60,  70,  80,
                                                          90, 100, 106, 120, 140, 158, 200, 211};

bool isWord(const QString& text, QLatin1String word)
{
    return text.compare(word, Qt::CaseInsensitive) == 0;
}

// The linetype a DXF linetype name stands for; names this program does not draw
// read as continuous.
CadLinetype linetypeFromDxfName(const QString& name)
{
    const QString t = name.trimmed().toLower();
    if (t == QLatin1String("acad_iso02w100") || t == QLatin1String("acadiso02w100"))
        return CadLinetype::Iso02W100;
    if (t == QLatin1String("acad_iso03w100") || t == QLatin1String("acadiso03w100"))
        return CadLinetype::Iso03W100;
    if (t == QLatin1String("acad_iso04w100") || t == QLatin1String("acadiso04w100"))
        return CadLinetype::Iso04W100;
    if (t == QLatin1String("acad_iso07w100") || t == QLatin1String("acadiso07w100"))
        return CadLinetype::Iso07W100;
    if (t == QLatin1String("center"))
        return CadLinetype::Center;
    if (t == QLatin1String("dashed"))
        return CadLinetype::Dashed;
    if (t == QLatin1String("hidden"))
        return CadLinetype::Hidden;
    return CadLinetype::Continuous;
}

bool nearlyEqual(double a, double b)
{
    return std::abs(a - b) <= 1e-9;
}

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

double positiveOr(double value, double fallback)
{
    return (std::isfinite(value) && value > 0.0) ? value : fallback;
}

// Finite values below or at 0 become 0; values that are not finite the fallback.
double nonNegativeLength(double value, double notFinite)
{
    if (!std::isfinite(value))
        return notFinite;
    return value > 0.0 ? value : 0.0;
}

} // namespace

QString normalizedDimColorSpec(const QString& spec)
{
    const QString t = spec.trimmed();
    if (isWord(t, QLatin1String("BYLAYER")) || isWord(t, QLatin1String("PORCAPA")))
        return QStringLiteral("BYLAYER");
    if (t.isEmpty() || isWord(t, QLatin1String("BYBLOCK")) || isWord(t, QLatin1String("PORBLOQUE")))
        return QStringLiteral("BYBLOCK");
    const QColor color = QColor::fromString(t);
    if (color.isValid())
        return color.name(QColor::HexRgb).toUpper();
    return QStringLiteral("BYBLOCK");
}

QString normalizedDimLinetypeSpec(const QString& spec)
{
    const QString t = spec.trimmed();
    if (isWord(t, QLatin1String("BYLAYER")) || isWord(t, QLatin1String("PORCAPA")))
        return QStringLiteral("BYLAYER");
    if (t.isEmpty() || isWord(t, QLatin1String("BYBLOCK")) || isWord(t, QLatin1String("PORBLOQUE")))
        return QStringLiteral("BYBLOCK");
    return cadLinetypeToString(linetypeFromDxfName(t)).toUpper();
}

int normalizedDimLineweight(int code)
{
    if (code == -1 || code == -2 || code == -3)
        return code;
    if (code < 0)
        return -2;
    int best = kStandardLineweightCodes.front();
    long long bestDistance = 1000000000LL;
    for (int c : kStandardLineweightCodes) {
        const long long distance = std::llabs(static_cast<long long>(code) - c);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = c;
        }
    }
    return best;
}

void normalizeDimensionLinesArrows(DimensionLinesArrows& s)
{
    s.arrow_size = nonNegativeLength(s.arrow_size, 0.75);
    s.dim_line_color = normalizedDimColorSpec(s.dim_line_color);
    s.ext_line_color = normalizedDimColorSpec(s.ext_line_color);
    s.dim_line_lineweight = normalizedDimLineweight(s.dim_line_lineweight);
    s.ext_line_lineweight = normalizedDimLineweight(s.ext_line_lineweight);
    s.dim_line_linetype = normalizedDimLinetypeSpec(s.dim_line_linetype);
    s.ext_line_1_linetype = normalizedDimLinetypeSpec(s.ext_line_1_linetype);
    s.ext_line_2_linetype = normalizedDimLinetypeSpec(s.ext_line_2_linetype);
    s.dim_line_extend = positiveOr(s.dim_line_extend, 0.0);
    s.ext_line_fixed_length = nonNegativeLength(s.ext_line_fixed_length, 1.0);
}

void normalizeDimensionTextUnits(DimensionTextUnits& s)
{
    s.text_font = s.text_font.trimmed().left(128);
    if (s.text_font.isEmpty())
        s.text_font = QStringLiteral("Arial");
    s.text_color = normalizedDimColorSpec(s.text_color);
    if (s.unit_decimals < 0)
        s.unit_decimals = -1;
    else if (s.unit_decimals > 8)
        s.unit_decimals = 8;
    s.decimal_separator = s.decimal_separator.trimmed() == QLatin1String(",") ? QStringLiteral(",")
                                                                              : QStringLiteral(".");
    s.prefix = s.prefix.left(64);
    s.suffix = s.suffix.left(64);
    s.round_off = positiveOr(s.round_off, 0.0);
    s.measurement_scale = positiveOr(s.measurement_scale, 1.0);
}

bool operator==(const DimensionLinesArrows& a, const DimensionLinesArrows& b)
{
    return a.arrow_1 == b.arrow_1 && a.arrow_2 == b.arrow_2 &&
           nearlyEqual(a.arrow_size, b.arrow_size) &&
           sameText(a.dim_line_color, b.dim_line_color) &&
           sameText(a.ext_line_color, b.ext_line_color) &&
           a.dim_line_lineweight == b.dim_line_lineweight &&
           a.ext_line_lineweight == b.ext_line_lineweight &&
           sameText(a.dim_line_linetype, b.dim_line_linetype) &&
           sameText(a.ext_line_1_linetype, b.ext_line_1_linetype) &&
           sameText(a.ext_line_2_linetype, b.ext_line_2_linetype) &&
           nearlyEqual(a.dim_line_extend, b.dim_line_extend) &&
           a.ext_line_fixed == b.ext_line_fixed &&
           nearlyEqual(a.ext_line_fixed_length, b.ext_line_fixed_length);
}

bool operator==(const DimensionTextUnits& a, const DimensionTextUnits& b)
{
    return a.text_font == b.text_font && sameText(a.text_color, b.text_color) &&
           a.text_vertical == b.text_vertical && a.unit_decimals == b.unit_decimals &&
           a.decimal_separator == b.decimal_separator && a.prefix == b.prefix &&
           a.suffix == b.suffix && nearlyEqual(a.round_off, b.round_off) &&
           nearlyEqual(a.measurement_scale, b.measurement_scale) &&
           a.suppress_leading_zeros == b.suppress_leading_zeros &&
           a.suppress_trailing_zeros == b.suppress_trailing_zeros;
}

} // namespace Velmo
