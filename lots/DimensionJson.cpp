#include "lots/DimensionJson.h"

#include <QJsonValue>

#include <cmath>

namespace Velmo
{

namespace
{

constexpr double kSqrt2 = 1.4142135623730951;

constexpr std::array<DimArrowInfo, 20> kCatalog = {{
    {DimArrowKind::ClosedFilled, "closed_filled", "", "Cerrada rellena", "Closed filled"},
    {DimArrowKind::ClosedBlank, "closed_blank", "CLOSEDBLANK", "Cerrada vacía", "Closed blank"},
    {DimArrowKind::Closed, "closed", "CLOSED", "Cerrada", "Closed"},
    {DimArrowKind::Dot, "dot", "DOT", "Punto", "Dot"},
    {DimArrowKind::ArchitecturalTick, "architectural_tick", "ARCHTICK", "Trazo de arquitectura",
     "Architectural tick"},
    {DimArrowKind::Oblique, "oblique", "OBLIQUE", "Oblicua", "Oblique"},
    {DimArrowKind::Open, "open", "OPEN", "Abierta", "Open"},
    {DimArrowKind::OriginIndicator, "origin_indicator", "ORIGIN", "Indicador de origen",
     "Origin indicator"},
    {DimArrowKind::OriginIndicator2, "origin_indicator_2", "ORIGIN2", "Indicador de origen 2",
     "Origin indicator2"},
    {DimArrowKind::RightAngle, "right_angle", "OPEN90", "Ángulo recto", "Right angle"},
    {DimArrowKind::Open30, "open_30", "OPEN30", "Abierta 30", "Open 30"},
    {DimArrowKind::DotSmall, "dot_small", "DOTSMALL", "Punto pequeño", "Dot small"},
    {DimArrowKind::DotBlank, "dot_blank", "DOTBLANK", "Punto vacío", "Dot blank"},
    {DimArrowKind::DotSmallBlank, "dot_small_blank", "SMALL", "Punto pequeño vacío",
     "Dot small blank"},
    {DimArrowKind::Box, "box", "BOXBLANK", "Cuadro", "Box"},
    {DimArrowKind::BoxFilled, "box_filled", "BOXFILLED", "Cuadro relleno", "Box filled"},
    {DimArrowKind::DatumTriangle, "datum_triangle", "DATUMBLANK", "Triángulo de referencia",
     "Datum triangle"},
    {DimArrowKind::DatumTriangleFilled, "datum_triangle_filled", "DATUMFILLED",
     "Triángulo de referencia relleno", "Datum triangle filled"},
    {DimArrowKind::Integral, "integral", "INTEGRAL", "Integral", "Integral"},
    {DimArrowKind::None, "none", "NONE", "Ninguna", "None"},
}};

bool differs(double a, double b)
{
    return std::abs(a - b) > 1e-12;
}

bool isByBlock(const QString& spec)
{
    return spec.compare(QLatin1String("BYBLOCK"), Qt::CaseInsensitive) == 0;
}

// The value of an integral JSON number, clamped into `lo`..`hi`; nothing for any
// other value.
std::optional<int> integralNumber(const QJsonValue& value, int lo, int hi)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::trunc(d))
        return std::nullopt;
    if (d < lo)
        return lo;
    if (d > hi)
        return hi;
    return static_cast<int>(d);
}

void takeString(const QJsonObject& o, QLatin1String key, QString& field)
{
    const QJsonValue v = o.value(key);
    if (v.isString())
        field = v.toString();
}

void takeNumber(const QJsonObject& o, QLatin1String key, double& field)
{
    const QJsonValue v = o.value(key);
    if (v.isDouble())
        field = v.toDouble();
}

void takeBool(const QJsonObject& o, QLatin1String key, bool& field)
{
    const QJsonValue v = o.value(key);
    if (v.isBool())
        field = v.toBool();
}

void takeArrow(const QJsonObject& o, QLatin1String key, DimArrowKind& field)
{
    const QJsonValue v = o.value(key);
    if (!v.isString())
        return;
    if (const std::optional<DimArrowKind> kind = dimArrowFromName(v.toString()))
        field = *kind;
}

QString textVerticalName(int code)
{
    switch (code) {
    case DimTextAbove:
        return QStringLiteral("above");
    case DimTextOutside:
        return QStringLiteral("outside");
    case DimTextBelow:
        return QStringLiteral("below");
    default:
        return QStringLiteral("centered");
    }
}

// The code of a "text_vertical" value in any of its accepted forms.
std::optional<int> textVerticalFromJson(const QJsonValue& value)
{
    QString text;
    if (value.isString()) {
        text = value.toString();
    } else if (value.isDouble()) {
        const double d = value.toDouble();
        text = (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15)
                   ? QString::number(static_cast<qint64>(d))
                   : QString::number(d);
    } else {
        return std::nullopt;
    }
    text = text.trimmed().toLower();
    if (text == QLatin1String("centered") || text == QLatin1String("centrada") ||
        text == QLatin1String("center") || text == QLatin1String("0"))
        return DimTextCentered;
    if (text == QLatin1String("above") || text == QLatin1String("encima") ||
        text == QLatin1String("1"))
        return DimTextAbove;
    if (text == QLatin1String("outside") || text == QLatin1String("fuera") ||
        text == QLatin1String("2"))
        return DimTextOutside;
    if (text == QLatin1String("below") || text == QLatin1String("debajo") ||
        text == QLatin1String("4"))
        return DimTextBelow;
    return std::nullopt;
}

} // namespace

const std::array<DimArrowInfo, 20>& dimArrowCatalog()
{
    return kCatalog;
}

std::optional<DimArrowKind> dimArrowFromName(const QString& name)
{
    const QString t = name.trimmed();
    QString lower = t.toLower();
    for (QChar& c : lower)
        if (c.isSpace() || c == QLatin1Char('-'))
            c = QLatin1Char('_');
    QString upper = t.toUpper();
    if (upper.startsWith(QLatin1Char('_')))
        upper.remove(0, 1);

    for (const DimArrowInfo& info : kCatalog) {
        const QLatin1String dxf(info.dxfArrowName);
        if (lower == QLatin1String(info.id) ||
            (!upper.isEmpty() && !dxf.isEmpty() && upper == dxf) ||
            t.compare(QString::fromUtf8(info.spanishLabel), Qt::CaseInsensitive) == 0 ||
            t.compare(QString::fromUtf8(info.englishLabel), Qt::CaseInsensitive) == 0)
            return info.kind;
    }
    if (upper == QLatin1String("CLOSEDFILLED") || t == QLatin1String("."))
        return DimArrowKind::ClosedFilled;
    if (lower == QLatin1String("tick") || lower == QLatin1String("trazo"))
        return DimArrowKind::Oblique;
    return std::nullopt;
}

QString dimArrowId(DimArrowKind kind)
{
    const int value = static_cast<int>(kind);
    if (value < 0 || value >= static_cast<int>(kCatalog.size()))
        return QStringLiteral("oblique");
    return QString::fromLatin1(kCatalog[static_cast<size_t>(value)].id);
}

void writeDimensionLinesArrowsJson(QJsonObject& target, const DimensionLinesArrows& s,
                                   bool includeDefaults)
{
    const DimensionLinesArrows defaults;
    target.insert(QLatin1String("arrow_size"), s.arrow_size);
    target.insert(QLatin1String("tick_size"), (s.arrow_size > 0.0 ? s.arrow_size : 0.0) * kSqrt2);
    target.insert(QLatin1String("arrow_1"), dimArrowId(s.arrow_1));
    target.insert(QLatin1String("arrow_2"), dimArrowId(s.arrow_2));

    auto spec = [&](QLatin1String key, const QString& value) {
        if (includeDefaults || !isByBlock(value))
            target.insert(key, value);
    };
    spec(QLatin1String("dim_line_color"), s.dim_line_color);
    spec(QLatin1String("ext_line_color"), s.ext_line_color);
    if (includeDefaults || s.dim_line_lineweight != defaults.dim_line_lineweight)
        target.insert(QLatin1String("dim_line_lineweight"), s.dim_line_lineweight);
    if (includeDefaults || s.ext_line_lineweight != defaults.ext_line_lineweight)
        target.insert(QLatin1String("ext_line_lineweight"), s.ext_line_lineweight);
    spec(QLatin1String("dim_line_linetype"), s.dim_line_linetype);
    spec(QLatin1String("ext_line_1_linetype"), s.ext_line_1_linetype);
    spec(QLatin1String("ext_line_2_linetype"), s.ext_line_2_linetype);
    if (includeDefaults || differs(s.dim_line_extend, defaults.dim_line_extend))
        target.insert(QLatin1String("dim_line_extend"), s.dim_line_extend);
    if (includeDefaults || s.ext_line_fixed)
        target.insert(QLatin1String("ext_line_fixed"), s.ext_line_fixed);
    if (includeDefaults || differs(s.ext_line_fixed_length, defaults.ext_line_fixed_length))
        target.insert(QLatin1String("ext_line_fixed_length"), s.ext_line_fixed_length);
}

DimensionLinesArrows readDimensionLinesArrowsJson(const QJsonObject& o,
                                                  const DimensionLinesArrows& defaults)
{
    DimensionLinesArrows s = defaults;
    if (o.contains(QLatin1String("arrow_size"))) {
        takeNumber(o, QLatin1String("arrow_size"), s.arrow_size);
    } else if (o.contains(QLatin1String("tick_size"))) {
        // Older documents stored only the length of the oblique tick.
        const QJsonValue v = o.value(QLatin1String("tick_size"));
        const double t = v.isDouble() ? v.toDouble() : 1.0;
        s.arrow_size = std::isfinite(t) ? (t > 0.0 ? t / kSqrt2 : 0.0) : 0.75;
        s.arrow_1 = DimArrowKind::Oblique;
        s.arrow_2 = DimArrowKind::Oblique;
    }
    // An "arrow" that names no known kind leaves both ends as they are.
    if (const QJsonValue arrow = o.value(QLatin1String("arrow")); arrow.isString()) {
        if (const std::optional<DimArrowKind> kind = dimArrowFromName(arrow.toString())) {
            s.arrow_1 = *kind;
            s.arrow_2 = *kind;
        }
    }
    takeArrow(o, QLatin1String("arrow_1"), s.arrow_1);
    takeArrow(o, QLatin1String("arrow_2"), s.arrow_2);
    takeString(o, QLatin1String("dim_line_color"), s.dim_line_color);
    takeString(o, QLatin1String("ext_line_color"), s.ext_line_color);
    takeString(o, QLatin1String("dim_line_linetype"), s.dim_line_linetype);
    takeString(o, QLatin1String("ext_line_1_linetype"), s.ext_line_1_linetype);
    takeString(o, QLatin1String("ext_line_2_linetype"), s.ext_line_2_linetype);
    // Lineweights beyond the standard list snap to its ends on normalisation.
    if (const auto w = integralNumber(o.value(QLatin1String("dim_line_lineweight")), -1000, 100000))
        s.dim_line_lineweight = *w;
    if (const auto w = integralNumber(o.value(QLatin1String("ext_line_lineweight")), -1000, 100000))
        s.ext_line_lineweight = *w;
    takeNumber(o, QLatin1String("dim_line_extend"), s.dim_line_extend);
    takeNumber(o, QLatin1String("ext_line_fixed_length"), s.ext_line_fixed_length);
    takeBool(o, QLatin1String("ext_line_fixed"), s.ext_line_fixed);
    normalizeDimensionLinesArrows(s);
    return s;
}

void writeDimensionTextUnitsJson(QJsonObject& target, const DimensionTextUnits& s,
                                 bool includeDefaults)
{
    const DimensionTextUnits defaults;
    if (includeDefaults || s.text_font != defaults.text_font)
        target.insert(QLatin1String("text_font"), s.text_font);
    if (includeDefaults || !isByBlock(s.text_color))
        target.insert(QLatin1String("text_color"), s.text_color);
    if (includeDefaults || s.text_vertical != DimTextCentered)
        target.insert(QLatin1String("text_vertical"), textVerticalName(s.text_vertical));
    if (includeDefaults || s.unit_decimals != defaults.unit_decimals)
        target.insert(QLatin1String("unit_decimals"), s.unit_decimals);
    if (includeDefaults || s.decimal_separator != defaults.decimal_separator)
        target.insert(QLatin1String("decimal_separator"), s.decimal_separator);
    if (includeDefaults || !s.prefix.isEmpty())
        target.insert(QLatin1String("prefix"), s.prefix);
    if (includeDefaults || !s.suffix.isEmpty())
        target.insert(QLatin1String("suffix"), s.suffix);
    if (includeDefaults || s.round_off > 0.0)
        target.insert(QLatin1String("round_off"), s.round_off);
    if (includeDefaults || differs(s.measurement_scale, defaults.measurement_scale))
        target.insert(QLatin1String("measurement_scale"), s.measurement_scale);
    if (includeDefaults || s.suppress_leading_zeros)
        target.insert(QLatin1String("suppress_leading_zeros"), s.suppress_leading_zeros);
    if (includeDefaults || s.suppress_trailing_zeros)
        target.insert(QLatin1String("suppress_trailing_zeros"), s.suppress_trailing_zeros);
}

DimensionTextUnits readDimensionTextUnitsJson(const QJsonObject& o,
                                              const DimensionTextUnits& defaults)
{
    DimensionTextUnits s = defaults;
    takeString(o, QLatin1String("text_font"), s.text_font);
    takeString(o, QLatin1String("text_color"), s.text_color);
    takeString(o, QLatin1String("decimal_separator"), s.decimal_separator);
    takeString(o, QLatin1String("prefix"), s.prefix);
    takeString(o, QLatin1String("suffix"), s.suffix);
    if (o.contains(QLatin1String("text_vertical")))
        if (const std::optional<int> code =
                textVerticalFromJson(o.value(QLatin1String("text_vertical"))))
            s.text_vertical = *code;
    if (const auto decimals = integralNumber(o.value(QLatin1String("unit_decimals")), -1, 8))
        s.unit_decimals = *decimals;
    takeNumber(o, QLatin1String("round_off"), s.round_off);
    takeNumber(o, QLatin1String("measurement_scale"), s.measurement_scale);
    takeBool(o, QLatin1String("suppress_leading_zeros"), s.suppress_leading_zeros);
    takeBool(o, QLatin1String("suppress_trailing_zeros"), s.suppress_trailing_zeros);
    normalizeDimensionTextUnits(s);
    return s;
}

} // namespace Velmo
