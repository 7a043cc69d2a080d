#pragma once

// Private marks on a QFont: a 32-bit value under a four-letter tag, in the manner of
// QFont::setFeature / featureValue / unsetFeature / isFeatureSet, which this Qt (6.4) lacks.
// The CAD text engine uses them to carry a text's CAD styling (tracking, mask, oblique angle,
// SHX files...) from the code that styles a font to the code that lays it out.
//
// Carrier: the font's style name. Of everything a QFont holds, it is the one free-form value
// that Qt 6.4 counts in QFont::operator==, in qHash(QFont) and in QFont::key() / toString(),
// and that copies keep; a style name that matches no style of the family leaves the face Qt
// picks (by weight, italic and stretch) unchanged. The marks are written as U+001F, "vk", then
// one "tttttttt=vvvvvvvv" per tag (both in lower-case hexadecimal, tags ascending, joined by
// ";"), so equal mark sets give equal fonts and keys whatever order they were set in, and two
// tags differing only in letter case stay distinct in the lower-cased QFont::key(). A style
// name the font had before its first mark is kept in front of the marks and comes back when
// the last mark is removed; while marks are set, the face is chosen by weight and italic alone.
//
// All functions are reentrant; they touch only the font passed in.

#include <QByteArrayView>
#include <QFont>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>

namespace Velmo
{

// The 32-bit value of a four-letter tag: first letter in the high byte, as QFont::Tag.
constexpr quint32 fontFeatureTag(char a, char b, char c, char d)
{
    return (quint32(quint8(a)) << 24) | (quint32(quint8(b)) << 16) | (quint32(quint8(c)) << 8) |
           quint32(quint8(d));
}

template <std::size_t N> constexpr quint32 fontFeatureTag(const char (&tag)[N])
{
    static_assert(N == 5, "a font feature tag has exactly four characters");
    return fontFeatureTag(tag[0], tag[1], tag[2], tag[3]);
}

// The tag of a four-character string; nothing for any other length.
std::optional<quint32> fontFeatureTagFromString(QByteArrayView text);
// The four characters of a tag.
QByteArray fontFeatureTagToString(quint32 tag);

// Sets (or replaces) the value of `tag` on `font`.
void setFontFeature(QFont& font, quint32 tag, quint32 value);
template <std::size_t N> void setFontFeature(QFont& font, const char (&tag)[N], quint32 value)
{
    setFontFeature(font, fontFeatureTag(tag), value);
}

// Removes `tag` from `font`; nothing happens when it is not set. Removing the last mark gives
// back a font equal to the one before the first mark was set.
void unsetFontFeature(QFont& font, quint32 tag);
template <std::size_t N> void unsetFontFeature(QFont& font, const char (&tag)[N])
{
    unsetFontFeature(font, fontFeatureTag(tag));
}

// Whether `tag` is set on `font`.
bool hasFontFeature(const QFont& font, quint32 tag);
template <std::size_t N> bool hasFontFeature(const QFont& font, const char (&tag)[N])
{
    return hasFontFeature(font, fontFeatureTag(tag));
}

// The value of `tag`; 0 when it is not set.
quint32 fontFeature(const QFont& font, quint32 tag);
template <std::size_t N> quint32 fontFeature(const QFont& font, const char (&tag)[N])
{
    return fontFeature(font, fontFeatureTag(tag));
}

// The tags set on `font`, ascending.
QList<quint32> fontFeatureTags(const QFont& font);

// Removes every mark.
void clearFontFeatures(QFont& font);

// The style name the font was given by its owner, without the marks (QFont::styleName()
// shows the marks as well).
QString fontStyleNameWithoutFeatures(const QFont& font);

// The private tags of the CAD text engine. Values are documented by the code that writes them.
namespace CadFontTags
{
inline constexpr quint32 Tracking = fontFeatureTag("VKtk");         // tracking x 10000
inline constexpr quint32 BackgroundFlags = fontFeatureTag("VKbf");  // 1 mask, 2 bg colour, 4 frame
inline constexpr quint32 MaskColor = fontFeatureTag("VKbm");        // 0xFFRRGGBB
inline constexpr quint32 MaskScale = fontFeatureTag("VKbs");        // scale x 10000
inline constexpr quint32 Oblique = fontFeatureTag("VKob");          // millidegrees + 2^31
inline constexpr quint32 LineSpacingStyle = fontFeatureTag("VKls"); // 1 at least, 2 exact
inline constexpr quint32 ParagraphAlignments = fontFeatureTag("VKpa");
inline constexpr quint32 ShxFont = fontFeatureTag("VKsx");            // 1-based SHX registry index
inline constexpr quint32 ShxBigFont = fontFeatureTag("VKsb");         // 1-based SHX registry index
inline constexpr quint32 CapHeight = fontFeatureTag("VKcp");          // cap height x 10000 ...
inline constexpr quint32 CapHeightPixelSize = fontFeatureTag("VKpx"); // ... at this pixel size
} // namespace CadFontTags

} // namespace Velmo
