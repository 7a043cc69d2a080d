#pragma once

// The CAD styling of a text as keys of its JSON attribute object (a project text's
// "cad_text_data", a layout text element's properties): key names, the normalisation applied
// when one key is set, the decoration that painters and writers read, its marks on a QFont,
// and the SHX files recorded at import. Every reader and writer of these keys goes through
// these functions. All of them are reentrant and work only on what the caller passes.

#include "cad/text/CadTextFonts.h"

#include <QColor>
#include <QFont>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <utility>

namespace Velmo
{

// The ten styling keys (static storage, nothing allocated).
struct CadTextKeys {
    static constexpr QLatin1StringView Underline{"cad_underline"};
    static constexpr QLatin1StringView Overline{"cad_overline"};
    static constexpr QLatin1StringView Strikeout{"cad_strikeout"};
    static constexpr QLatin1StringView Tracking{"cad_tracking"};
    static constexpr QLatin1StringView Oblique{"cad_oblique"};
    static constexpr QLatin1StringView LineSpacingStyle{"cad_line_spacing_style"};
    static constexpr QLatin1StringView Mask{"cad_bg_mask"};
    static constexpr QLatin1StringView MaskColor{"cad_bg_color"};
    static constexpr QLatin1StringView MaskScale{"cad_bg_scale"};
    static constexpr QLatin1StringView Frame{"cad_text_frame"};
};

// Further keys of the same object that are not styling keys.
struct CadTextDataKeys {
    static constexpr QLatin1StringView TextMetrics{"cad_text_metrics"};
    static constexpr QLatin1StringView MText{"cad_mtext"};
    static constexpr QLatin1StringView VerticalAnchor{"cad_vertical_anchor"};
    static constexpr QLatin1StringView ParagraphAlignment{"cad_paragraph_alignment"};
    static constexpr QLatin1StringView FontFile{"cad_font_file"};
    static constexpr QLatin1StringView BigFontFile{"cad_bigfont_file"};
    static constexpr QLatin1StringView OriginalFontName{"cad_original_font_name"};
    static constexpr QLatin1StringView OriginalBold{"cad_original_bold"};
    static constexpr QLatin1StringView OriginalItalic{"cad_original_italic"};
};

// The decoration painted around and along a text.
struct CadTextDecoration {
    bool underline = false;
    bool overline = false;
    bool strikeout = false;
    double tracking = 1.0; // within [0.75, 4]
    bool mask = false;
    bool maskUsesBackground = false; // the mask takes the drawing's background colour
    QColor maskColor = QColor(255, 255, 255);
    double maskScale = 1.5; // within [1, 5]
    bool frame = false;

    friend bool operator==(const CadTextDecoration&, const CadTextDecoration&) = default;
};

// The ten styling keys in the order of CadTextKeys.
const QStringList& cadTextStyleKeys();

// Sets one key, clamping or removing by the key's rule (a removed key means its default);
// with `normalizeMask`, completes or removes the mask keys afterwards.
void setCadTextStyleValue(QJsonObject& attributes, const QString& key, const QJsonValue& value,
                          bool normalizeMask);
// After a mask or frame change: a mask or frame gets a scale (1.5) and a mask a colour
// ("background"); a frame alone loses the colour; neither loses both.
void normalizeCadTextMask(QJsonObject& attributes);
// Ribbon change of one key, or of every member when `value` is an object (then `key` is
// ignored and the mask is normalised once at the end). True when `attributes` changed.
bool applyCadTextStyleChange(QJsonObject& attributes, const QString& key, const QJsonValue& value);

// Oblique angle in degrees, 0 or within [-85, 85] with magnitude above 1e-9.
double cadTextObliqueDegrees(const QJsonObject& attributes);
// 1 (at least) or 2 (exact); 0 for the default spacing or any other value.
int cadTextLineSpacingStyle(const QJsonObject& attributes);

CadTextDecoration cadTextDecoration(const QJsonObject& attributes);
// Writes the decoration's keys; oblique and line spacing stay as they are.
void writeCadTextDecoration(QJsonObject& attributes, const CadTextDecoration& decoration);
// The decoration as cache-key text; empty for a plain text.
QString cadTextDecorationKey(const CadTextDecoration& decoration);
// Underline, overline and strike-out flags and the "VKtk", "VKbf", "VKbm", "VKbs" marks.
void applyCadTextDecorationMarks(QFont& font, const CadTextDecoration& decoration);
// The decoration that the marks and flags of `font` carry (the inverse of
// applyCadTextDecorationMarks, for the readers of a styled font).
CadTextDecoration cadTextDecorationFromFont(const QFont& font);

// The recorded SHX font and big-font file names (".shx" added to bare names), both empty when
// the text no longer uses its recorded source font.
std::pair<QString, QString> cadTextStyleFiles(const QJsonObject& attributes,
                                              const QString& fontFamily, bool bold, bool italic);
// Whether the text still has the family, bold and italic its SHX files were recorded with.
bool cadTextKeepsSourceFont(const QJsonObject& attributes, const QString& fontFamily, bool bold,
                            bool italic);

} // namespace Velmo
