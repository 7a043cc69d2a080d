#include "cad/SupportPointCadPrimitives.h"

#include "cad/text/CadTextFonts.h"
#include "cad/text/FontManager.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>

namespace Velmo
{
namespace
{

const QString kDefaultLayer = QStringLiteral("Puntos de apoyo");
constexpr double kMinTextHeight = 0.05;
constexpr double kMinStrokeWidth = 0.05;
// tan(22.5°): a quarter circle as one bulged segment.
constexpr double kQuarterBulge = 0.41421356237309503;

double effectiveTextHeight(const SupportPointCallout& callout)
{
    return std::max(callout.text_height * callout.scale, kMinTextHeight);
}

QString resolvedLayer(const QString& layer)
{
    const QString trimmed = layer.trimmed();
    return trimmed.isEmpty() ? kDefaultLayer : trimmed;
}

QColor parsedColour(const QString& text, const QColor& fallback)
{
    const QColor colour = QColor::fromString(text.trimmed());
    return colour.isValid() ? colour : fallback;
}

bool supportPointIsBmStyle(const QString& style)
{
    return style.trimmed().compare(QLatin1String("bm"), Qt::CaseInsensitive) == 0;
}

bool supportPointIsNoSymbolStyle(const QString& style)
{
    const QString value = style.trimmed().toLower();
    return value == QLatin1String("ninguno") || value == QLatin1String("none") ||
           value == QLatin1String("sin_simbolo") || value.startsWith(QLatin1String("ningun"));
}

// The symbol size b: the callout's own, else derived from the text height.
double symbolSize(const SupportPointCallout& callout, double th)
{
    return callout.symbol_size > 0.0 ? callout.symbol_size : 1.45 * th;
}

// The filled sector of a disc: the centre, then nine points on the circle from
// startDegrees to endDegrees (eight chords), all at the centre's z.
QList<Vec3> supportPointSectorApprox(const Vec3& centre, double radius, double startDegrees,
                                     double endDegrees)
{
    QList<Vec3> points;
    points.reserve(10);
    points.append(centre);
    for (int i = 0; i <= 8; ++i) {
        const double degrees = startDegrees + i * (endDegrees - startDegrees) / 8.0;
        const double radians = degrees * M_PI / 180.0;
        points.append(Vec3{centre.x + radius * std::cos(radians),
                           centre.y + radius * std::sin(radians), centre.z});
    }
    return points;
}

Project::LineData supportPointRecord(const QString& name, const QString& layer,
                                     const QColor& stroke, double width)
{
    Project::LineData line;
    line.id = name;
    line.display_name = name;
    line.layer = resolvedLayer(layer);
    line.source_type = QStringLiteral("support_point");
    line.is_visible = true;
    line.stroke_width = width > kMinStrokeWidth ? width : kMinStrokeWidth;
    if (stroke.isValid()) {
        line.color_r = stroke.red();
        line.color_g = stroke.green();
        line.color_b = stroke.blue();
    }
    return line;
}

void appendSupportPointCadPolyline(QList<Project::LineData>& out, const QString& name,
                                   const QString& layer, const QList<Vec3>& points, bool closed,
                                   const QColor& stroke, double width, const QColor& fill,
                                   const QList<double>& bulges)
{
    if (points.size() < 2)
        return;
    Project::LineData line = supportPointRecord(name, layer, stroke, width);
    line.geometry_type = closed ? QStringLiteral("polygon") : QStringLiteral("polyline");
    line.entity_type = fill.isValid() ? QStringLiteral("HATCH") : QStringLiteral("LWPOLYLINE");
    if (fill.isValid()) {
        line.has_fill = true;
        line.fill_r = fill.red();
        line.fill_g = fill.green();
        line.fill_b = fill.blue();
        line.fill_alpha = fill.alpha();
    }
    line.vertices.reserve(points.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        Vertex v;
        v.id = QStringLiteral("%1_V%2").arg(name, QString::number(i + 1));
        v.pos = points.at(i);
        if (i < bulges.size() && std::isfinite(bulges.at(i)))
            v.bulge = bulges.at(i);
        line.vertices.append(v);
    }
    out.append(line);
}

void appendSupportPointCadCircle(QList<Project::LineData>& out, const QString& name,
                                 const QString& layer, const Vec3& centre, double radius,
                                 const QColor& colour, double width)
{
    if (!(radius > 1e-9))
        return;
    Project::LineData line = supportPointRecord(name, layer, colour, width);
    line.geometry_type = QStringLiteral("circle");
    line.entity_type = QStringLiteral("CIRCLE");
    line.radius = radius;
    Vertex v;
    v.id = name + QStringLiteral("_CENTER");
    v.pos = centre;
    line.vertices.append(v);
    out.append(line);
}

// ---- font metrics

QString supportPointFontFamily(const QString& family)
{
    const QString trimmed = family.trimmed();
    if (trimmed.isEmpty() ||
        trimmed.compare(QLatin1String("Arial Narrow"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Arial");
    return cadResolvedFontFamily(trimmed, false);
}

// Metrics of the family at a probe size of 100 pixels, without hinting, built once per
// family and weight for the life of the process (no lock: one thread at a time).
const QFontMetricsF& supportPointProbeMetrics(const QString& family, bool bold)
{
    static std::map<QString, QFontMetricsF> cache;
    const QString resolved = supportPointFontFamily(family);
    const QString key = resolved.toLower() + (bold ? QStringLiteral("|b") : QStringLiteral("|r")) +
                        QStringLiteral("|n");
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    QFont font;
    font.setFamilies({FontManager::instance().resolve(resolved).family});
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setPixelSize(100);
    return cache.emplace(key, QFontMetricsF(font)).first->second;
}

// Model units per font unit, so that the font's cap height equals the text height.
double fontScale(const QFontMetricsF& metrics, double textHeight)
{
    return std::max(textHeight, kMinTextHeight) / std::max(metrics.capHeight(), 1.0);
}

double supportPointTextAdvance(const QString& family, bool bold, double textHeight,
                               const QList<QString>& lines)
{
    const QFontMetricsF& metrics = supportPointProbeMetrics(family, bold);
    const double k = fontScale(metrics, textHeight);
    const QString em = QStringLiteral("M");
    double width = metrics.horizontalAdvance(em) * k;
    for (const QString& line : lines) {
        const double advance = metrics.horizontalAdvance(line.trimmed().isEmpty() ? em : line) * k;
        width = std::max(width, advance);
    }
    return width;
}

double supportPointLineHeight(const SupportPointCallout& callout, double textHeight)
{
    const double th = std::max(textHeight, kMinTextHeight);
    double tallest = 0.0;
    for (const bool bold : {false, true}) {
        const QFontMetricsF& metrics = supportPointProbeMetrics(callout.font_family, bold);
        tallest = std::max(
            tallest, std::max(metrics.height() / std::max(metrics.capHeight(), 1.0), 1.0) * th);
    }
    return 1.05 * tallest;
}

QList<QString> supportPointCalloutCadLines(const SupportPointCallout& callout)
{
    QList<QString> lines;
    const QString title = callout.name.trimmed();
    lines.append(title.isEmpty() ? QStringLiteral("PUNTO DE APOYO") : title);
    if (!callout.show_coordinates)
        return lines;
    const int coordDecimals = std::clamp(callout.coord_decimals, 0, 8);
    lines.append(QStringLiteral("E: %1").arg(QString::number(callout.point.x, 'f', coordDecimals)));
    lines.append(QStringLiteral("N: %1").arg(QString::number(callout.point.y, 'f', coordDecimals)));
    if (callout.show_elevation) {
        const int elevDecimals = std::clamp(callout.elev_decimals, 0, 8);
        lines.append(
            QStringLiteral("Z: %1").arg(QString::number(callout.point.z, 'f', elevDecimals)));
    }
    return lines;
}

QRectF supportPointCalloutCadBoxRect(const SupportPointCallout& callout)
{
    const QList<QString> lines = supportPointCalloutCadLines(callout);
    const double th = effectiveTextHeight(callout);
    const double titleWidth =
        supportPointTextAdvance(callout.font_family, true, th, {lines.first()});
    const double bodyWidth =
        lines.size() > 1 ? supportPointTextAdvance(callout.font_family, false, th, lines.mid(1))
                         : 0.0;
    const double width = std::max(std::max(titleWidth, bodyWidth) + 1.5 * th, 7.0 * th);
    const double height =
        std::max(supportPointLineHeight(callout, th) * lines.size() + 1.5 * th, 3.2 * th);
    return QRectF(callout.label_pos.x - width / 2.0, callout.label_pos.y - height / 2.0, width,
                  height);
}

} // namespace

void appendSupportPointSymbolCadPrimitives(const SupportPointCallout& callout,
                                           QList<Project::LineData>& out)
{
    if (!callout.is_visible || supportPointIsNoSymbolStyle(callout.symbol_style))
        return;
    const QString layer = resolvedLayer(callout.layer);
    QString base = callout.id.trimmed();
    if (base.isEmpty())
        base = QStringLiteral("SUPPORT_1");
    const QColor colour = parsedColour(callout.symbol_color_hex, QColor(192, 0, 0));
    const bool bm = supportPointIsBmStyle(callout.symbol_style);
    const double th = effectiveTextHeight(callout);
    const double b = symbolSize(callout, th);
    const double s = bm ? b / 10.38 : b / 5.0;
    const double x = callout.point.x;
    const double y = callout.point.y;
    const double z = callout.point.z;
    const auto at = [z](double px, double py) { return Vec3{px, py, z}; };
    const QColor noFill;
    const QList<double> noBulges;
    const double thin = 0.08 * th;

    if (!bm) {
        appendSupportPointCadPolyline(out, base + QStringLiteral("_SYMBOL_TRI"), layer,
                                      {at(x, y + 3.3333 * s), at(x - 2.8868 * s, y - 1.6667 * s),
                                       at(x + 2.8868 * s, y - 1.6667 * s)},
                                      true, colour, 0.09 * th, noFill, noBulges);
        appendSupportPointCadCircle(out, base + QStringLiteral("_SYMBOL_C_INNER"), layer, at(x, y),
                                    0.8345029634074307 * s, colour, thin);
        appendSupportPointCadCircle(out, base + QStringLiteral("_SYMBOL_C_OUTER"), layer, at(x, y),
                                    1.150163002894259 * s, colour, thin);
        appendSupportPointCadPolyline(
            out, base + QStringLiteral("_SYMBOL_X1"), layer,
            {at(x - 0.7227 * s, y - 0.4173 * s), at(x + 0.7227 * s, y + 0.4173 * s)}, false, colour,
            thin, noFill, noBulges);
        appendSupportPointCadPolyline(
            out, base + QStringLiteral("_SYMBOL_X2"), layer,
            {at(x + 0.7227 * s, y - 0.4173 * s), at(x - 0.7227 * s, y + 0.4173 * s)}, false, colour,
            thin, noFill, noBulges);
        appendSupportPointCadPolyline(
            out, base + QStringLiteral("_SYMBOL_V"), layer,
            {at(x, y - 0.8345029634074307 * s), at(x, y + 0.8345029634074307 * s)}, false, colour,
            thin, noFill, noBulges);
        return;
    }

    const double disc = 2.5305 * s;
    appendSupportPointCadPolyline(
        out, base + QStringLiteral("_SYMBOL_TRI"), layer,
        {at(x, y + 6.92 * s), at(x - 5.9929 * s, y - 3.46 * s), at(x + 5.9929 * s, y - 3.46 * s)},
        true, colour, 0.09 * th, noFill, noBulges);
    appendSupportPointCadPolyline(out, base + QStringLiteral("_SYMBOL_FILL_TL"), layer,
                                  supportPointSectorApprox(at(x, y), disc, 90.0, 180.0), true,
                                  colour, 0.04 * th, colour, noBulges);
    appendSupportPointCadPolyline(out, base + QStringLiteral("_SYMBOL_FILL_BR"), layer,
                                  supportPointSectorApprox(at(x, y), disc, 270.0, 360.0), true,
                                  colour, 0.04 * th, colour, noBulges);
    appendSupportPointCadCircle(out, base + QStringLiteral("_SYMBOL_CIRCLE"), layer, at(x, y), disc,
                                colour, thin);
    appendSupportPointCadPolyline(out, base + QStringLiteral("_SYMBOL_H"), layer,
                                  {at(x - 3.3305 * s, y), at(x + 3.3305 * s, y)}, false, colour,
                                  thin, noFill, noBulges);
    appendSupportPointCadPolyline(out, base + QStringLiteral("_SYMBOL_V"), layer,
                                  {at(x, y - 3.3305 * s), at(x, y + 3.3305 * s)}, false, colour,
                                  thin, noFill, noBulges);
}

QRectF supportPointCalloutBoxRect(const SupportPointCallout& callout)
{
    return supportPointCalloutCadBoxRect(callout);
}

QList<SupportPointCalloutTextRow> supportPointCalloutTextRows(const SupportPointCallout& callout)
{
    const QList<QString> lines = supportPointCalloutCadLines(callout);
    const double th = effectiveTextHeight(callout);
    const QRectF box = supportPointCalloutCadBoxRect(callout);
    const double lineHeight = supportPointLineHeight(callout, th);
    const QFontMetricsF& regular = supportPointProbeMetrics(callout.font_family, false);
    const QFontMetricsF& bold = supportPointProbeMetrics(callout.font_family, true);
    // Every row, the bold title too, is scaled by the regular cap height.
    const double scale = th / std::max(regular.capHeight(), 1.0);
    double top = box.y() + box.height() - 0.75 * th;
    QList<SupportPointCalloutTextRow> rows;
    rows.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool isTitle = i == 0;
        const double ascent = (isTitle ? bold : regular).ascent() * scale;
        rows.append(SupportPointCalloutTextRow{
            lines.at(i), QPointF(box.x() + 0.75 * th, top - ascent), isTitle});
        top -= lineHeight;
    }
    return rows;
}

void appendSupportPointCadPrimitives(const QList<SupportPointCallout>& callouts,
                                     QList<Project::LineData>& lines, QList<TextData>& texts)
{
    for (qsizetype i = 0; i < callouts.size(); ++i) {
        const SupportPointCallout& callout = callouts.at(i);
        if (!callout.is_visible)
            continue;
        const QString layer = resolvedLayer(callout.layer);
        QString base = callout.id.trimmed();
        if (base.isEmpty())
            base = QStringLiteral("SUPPORT_%1").arg(i + 1);
        const double th = effectiveTextHeight(callout);
        const QRectF box = supportPointCalloutCadBoxRect(callout);
        const double l = box.left();
        const double r = box.right();
        const double bt = box.top(); // QRectF's top is the smaller y: the box's bottom here
        const double t = box.bottom();
        const double z = callout.point.z;
        const auto at = [z](double px, double py) { return Vec3{px, py, z}; };
        const QColor black(0, 0, 0);
        const QColor boxColour = parsedColour(callout.box_color_hex, black);
        const QColor leaderColour = parsedColour(callout.leader_color_hex, black);
        const double width = 0.08 * th;

        if (callout.box_style.trimmed().compare(QLatin1String("rectangular"),
                                                Qt::CaseInsensitive) == 0) {
            appendSupportPointCadPolyline(lines, base + QStringLiteral("_BOX"), layer,
                                          {at(l, bt), at(r, bt), at(r, t), at(l, t)}, true,
                                          boxColour, width, QColor(), {});
        } else {
            const double c = 0.118 * std::min(box.width(), box.height());
            appendSupportPointCadPolyline(
                lines, base + QStringLiteral("_BOX"), layer,
                {at(l + c, t), at(l, t - c), at(l, bt + c), at(l + c, bt), at(r - c, bt),
                 at(r, bt + c), at(r, t - c), at(r - c, t)},
                true, boxColour, width, QColor(),
                {kQuarterBulge, 0.0, kQuarterBulge, 0.0, kQuarterBulge, 0.0, kQuarterBulge, 0.0});
        }

        const double labelY = callout.label_pos.y;
        const bool labelRight = callout.label_pos.x > callout.point.x;
        const Vec3 attach = labelRight ? at(l, labelY) : at(r, labelY);
        const Vec3 elbow = labelRight ? at(l - 2.0 * th, labelY) : at(r + 2.0 * th, labelY);
        double gap = 0.0;
        if (!supportPointIsNoSymbolStyle(callout.symbol_style)) {
            const double b = symbolSize(callout, th);
            gap = supportPointIsBmStyle(callout.symbol_style) ? 0.535 * b : 0.455 * b;
        }
        const double dx = elbow.x - callout.point.x;
        const double dy = elbow.y - callout.point.y;
        const double d = std::hypot(dx, dy);
        Vec3 end = at(callout.point.x, callout.point.y);
        if (d > 1e-9)
            end = at(callout.point.x + gap * dx / d, callout.point.y + gap * dy / d);
        appendSupportPointCadPolyline(lines, base + QStringLiteral("_LEADER"), layer,
                                      {end, elbow, attach}, false, leaderColour, width, QColor(),
                                      {});

        SupportPointCallout symbol = callout;
        symbol.id = base;
        symbol.layer = layer;
        appendSupportPointSymbolCadPrimitives(symbol, lines);

        const QString family = supportPointFontFamily(callout.font_family);
        const QString colourHex = parsedColour(callout.text_color_hex, black).name().toUpper();
        const QList<SupportPointCalloutTextRow> rows = supportPointCalloutTextRows(callout);
        for (qsizetype n = 0; n < rows.size(); ++n) {
            const SupportPointCalloutTextRow& row = rows.at(n);
            TextData text;
            text.id = QStringLiteral("%1_TXT_%2").arg(base, QString::number(n + 1));
            text.content = row.text;
            text.pos = Vec3{row.position.x(), row.position.y(), callout.point.z};
            text.height = th;
            text.width = 0.0;
            text.line_spacing_factor = 1.0;
            text.rotation = 0.0;
            text.width_factor = 1.0;
            text.font_family = family;
            text.alignment = QStringLiteral("left");
            text.bold = row.bold;
            text.italic = false;
            text.color_hex = colourHex;
            text.source_type = QStringLiteral("support_point");
            text.layer = layer;
            text.is_visible = true;
            text.attachment_point = 7;
            text.cad_text_data = QJsonObject{{QStringLiteral("cad_text_metrics"), true},
                                             {QStringLiteral("cad_mtext"), false},
                                             {QStringLiteral("cad_vertical_anchor"), 1.0}};
            texts.append(text);
        }
    }
}

} // namespace Velmo
