#pragma once

// Installed font files and small SFNT surgery for the DXF font tests. A test that
// needs an installed face skips itself when the file is absent.

#include "cad/text/DxfSfnt.h"
#include "testing/GuiTestApplication.h"

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QRawFont>
#include <QString>

namespace VelmoTest
{

inline const QString kDejaVuSans =
    QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
inline const QString kDejaVuSansBold =
    QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
inline const QString kDejaVuSansMono =
    QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
inline const QString kDejaVuSerif =
    QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
inline const QString kDejaVuSerifItalic =
    QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf");
inline const QString kLiberationSans =
    QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
inline const QString kLiberationSerifBold =
    QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf");
inline const QString kCantarell =
    QStringLiteral("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf");
inline const QString kWenQuanYi = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");

// The bytes of a font file, empty when it is absent.
inline QByteArray fontFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline QRawFont rawFontFrom(const QByteArray& bytes, qreal pixelSize = 100.0)
{
    ensureGuiApplication();
    return QRawFont(bytes, pixelSize, QFont::PreferNoHinting);
}

inline quint32 be32(const QByteArray& b, qsizetype at)
{
    quint32 v = 0;
    for (int k = 0; k < 4; ++k)
        v = (v << 8) | static_cast<quint8>(b.at(at + k));
    return v;
}

inline quint16 be16(const QByteArray& b, qsizetype at)
{
    return static_cast<quint16>((static_cast<quint8>(b.at(at)) << 8) |
                                static_cast<quint8>(b.at(at + 1)));
}

// The tables of a single-face file by tag, read independently of the code under
// test; a damaged directory gives an empty map.
inline QMap<QByteArray, QByteArray> splitTables(const QByteArray& file)
{
    QMap<QByteArray, QByteArray> tables;
    if (file.size() < 12)
        return tables;
    const int count = (static_cast<quint8>(file.at(4)) << 8) | static_cast<quint8>(file.at(5));
    if (file.size() < 12 + 16 * count)
        return {};
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 12 + 16 * i;
        const quint32 offset = be32(file, record + 8);
        const quint32 length = be32(file, record + 12);
        if (qint64(offset) + length > file.size())
            return {};
        tables.insert(file.mid(record, 4), file.mid(offset, length));
    }
    return tables;
}

// The file `path` with its tables changed by `edit` and assembled again.
template <typename Edit> QByteArray editedFont(const QString& path, Edit edit)
{
    QMap<QByteArray, QByteArray> tables = splitTables(fontFileBytes(path));
    if (tables.isEmpty())
        return {};
    edit(tables);
    return Velmo::dxfAssembleSfnt(tables);
}

inline void putBe16(QByteArray& b, qsizetype at, quint16 v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v & 0xFF);
}

inline void putBe32(QByteArray& b, qsizetype at, quint32 v)
{
    putBe16(b, at, quint16(v >> 16));
    putBe16(b, at + 2, quint16(v & 0xFFFF));
}

inline QByteArray be16Bytes(std::initializer_list<quint16> values)
{
    QByteArray b;
    for (const quint16 v : values) {
        b.append(char(v >> 8));
        b.append(char(v & 0xFF));
    }
    return b;
}

inline QByteArray utf16be(const QString& text)
{
    QByteArray b;
    for (const QChar c : text)
        b += be16Bytes({c.unicode()});
    return b;
}

} // namespace VelmoTest

#define VELMO_REQUIRE_FONT(bytes, path)                                                            \
    do {                                                                                           \
        if ((bytes).isEmpty())                                                                     \
            GTEST_SKIP() << "font file absent: " << (path).toStdString();                          \
    } while (false)
