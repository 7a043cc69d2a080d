#include "cad/text/CadFontFeatures.h"

#include <QMap>

namespace Velmo
{

namespace
{

// U+001F cannot be typed into a style name by a user and never names a real style.
constexpr QLatin1StringView kMarker("\x1fvk");

struct Split {
    QString styleName;            // the owner's style name
    QMap<quint32, quint32> marks; // tag -> value
};

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// Eight lower-case hexadecimal digits; nothing for anything else.
std::optional<quint32> parseHex8(QStringView text)
{
    if (text.size() != 8)
        return std::nullopt;
    quint32 value = 0;
    for (const QChar c : text) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        value = (value << 4) | quint32(digit);
    }
    return value;
}

Split split(const QFont& font)
{
    Split result;
    const QString style = font.styleName();
    const qsizetype at = style.indexOf(kMarker);
    if (at < 0) {
        result.styleName = style;
        return result;
    }
    result.styleName = style.left(at);
    const QStringView body = QStringView(style).mid(at + kMarker.size());
    for (const QStringView entry : body.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(u'=');
        if (eq < 0)
            continue;
        const std::optional<quint32> tag = parseHex8(entry.left(eq));
        const std::optional<quint32> value = parseHex8(entry.mid(eq + 1));
        if (tag && value)
            result.marks.insert(*tag, *value);
    }
    return result;
}

void hex8(QString& out, quint32 value)
{
    static constexpr char digits[] = "0123456789abcdef";
    for (int shift = 28; shift >= 0; shift -= 4)
        out.append(QLatin1Char(digits[(value >> shift) & 0xF]));
}

void store(QFont& font, const Split& parts)
{
    if (parts.marks.isEmpty()) {
        // Nothing to carry: give back the font as it was before the first mark, so a
        // marked-then-cleared font equals (and keys like) one never marked.
        if (font.styleName() != parts.styleName)
            font.setStyleName(parts.styleName);
        return;
    }
    QString style = parts.styleName;
    style.reserve(style.size() + kMarker.size() + 18 * parts.marks.size());
    style.append(kMarker);
    bool first = true;
    for (auto it = parts.marks.cbegin(); it != parts.marks.cend(); ++it) {
        if (!first)
            style.append(QLatin1Char(';'));
        first = false;
        hex8(style, it.key());
        style.append(QLatin1Char('='));
        hex8(style, it.value());
    }
    font.setStyleName(style);
}

} // namespace

std::optional<quint32> fontFeatureTagFromString(QByteArrayView text)
{
    if (text.size() != 4)
        return std::nullopt;
    return fontFeatureTag(text[0], text[1], text[2], text[3]);
}

QByteArray fontFeatureTagToString(quint32 tag)
{
    QByteArray text(4, '\0');
    for (int i = 0; i < 4; ++i)
        text[i] = char((tag >> (24 - 8 * i)) & 0xFF);
    return text;
}

void setFontFeature(QFont& font, quint32 tag, quint32 value)
{
    Split parts = split(font);
    const auto it = parts.marks.constFind(tag);
    if (it != parts.marks.cend() && it.value() == value)
        return;
    parts.marks.insert(tag, value);
    store(font, parts);
}

void unsetFontFeature(QFont& font, quint32 tag)
{
    Split parts = split(font);
    if (parts.marks.remove(tag) == 0)
        return;
    store(font, parts);
}

bool hasFontFeature(const QFont& font, quint32 tag)
{
    return split(font).marks.contains(tag);
}

quint32 fontFeature(const QFont& font, quint32 tag)
{
    return split(font).marks.value(tag, 0);
}

QList<quint32> fontFeatureTags(const QFont& font)
{
    return split(font).marks.keys();
}

void clearFontFeatures(QFont& font)
{
    Split parts = split(font);
    if (parts.marks.isEmpty())
        return;
    parts.marks.clear();
    store(font, parts);
}

QString fontStyleNameWithoutFeatures(const QFont& font)
{
    return split(font).styleName;
}

} // namespace Velmo
