#pragma once

// What a project text says about its font, turned into the fonts the CAD text engine draws
// with; the attribute object of a new CAD text. The project text record itself lives in the
// project model, one layer up: its overloads taking a whole text are in
// model/ProjectTextFonts.h and forward to the field-wise functions here.

#include <QFont>
#include <QFontMetricsF>
#include <QJsonObject>
#include <QString>

namespace Velmo
{

// The name shown for a text's font: the recorded SHX file (with ".shx") while the text still
// draws with it, else the family ("Arial" when blank).
QString cadTextDisplayFontName(const QJsonObject& attributes, const QString& fontFamily, bool bold,
                               bool italic);

// The user chose `chosen` as the text's font. Leaving a recorded SHX font drops its five source
// keys. True when the font changed (`fontFamily` then holds the trimmed choice).
bool cadTextApplyChosenFont(QJsonObject& attributes, QString& fontFamily, bool bold, bool italic,
                            const QString& chosen);

// The font a project text is laid out with: the render family of `fontFamily` ("Arial" when
// blank), weight 700 or 400, italic, no hinting, pixel size 100; SHX marks while the recorded
// source font applies; the decoration marks of `attributes`.
QFont projectTextCadFont(const QString& fontFamily, bool bold, bool italic,
                         const QJsonObject& attributes);

// Cap height in the font's pixel units: the "VKcp" mark when measured at the font's pixel size
// ("VKpx"), else the metrics' cap height, else the ink top of "A", else the ascent, else the
// pixel size (1 when not positive).
double paperFontCapHeight(const QFont& font, const QFontMetricsF& metrics);

// The attribute object of a new CAD text: CAD metrics, one line, vertical anchor from the
// attachment point (0 for 1..3, 0.5 for 4..6, 1 for 7..9 and anything else).
QJsonObject newCadTextData(int attachmentPoint);

// One-line text: not a paragraph text, no wrapping width, no line feed and no tab.
bool projectTextSingleLine(const QJsonObject& attributes, double width, const QString& content);

// `cad_vertical_anchor` when it is a number, else the anchor of `attachmentPoint` (clamped to
// 1..9).
double projectTextVerticalAnchor(const QJsonObject& attributes, int attachmentPoint);

namespace ContourLabelText
{
// The reference font of contour labels: the render family of "Arial", no hinting, pixel size
// 100, line spacing "at least".
QFont referenceFont();
} // namespace ContourLabelText

} // namespace Velmo
