#pragma once

// Small SHX files written byte by byte for the text engine's tests: Debian ships no SHX font,
// and hand-made files pin every advance and stroke the tests compare against.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

namespace VelmoTest::ShxFiles
{

inline void putU16(QByteArray& b, int v)
{
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>((v >> 8) & 0xFF));
}

inline void putU32(QByteArray& b, quint32 v)
{
    putU16(b, static_cast<int>(v & 0xFFFF));
    putU16(b, static_cast<int>(v >> 16));
}

inline QByteArray bytes(const std::vector<int>& values)
{
    QByteArray b;
    for (const int v : values)
        b.append(static_cast<char>(v & 0xFF));
    return b;
}

struct Def {
    int code;
    QByteArray body; // name, NUL, shape bytes
};

// A shape with an empty name.
inline Def shape(int code, const std::vector<int>& values)
{
    return {code, QByteArray(1, '\0') + bytes(values)};
}

// The information record of a shapes or big font: above, below, modes (and more for big fonts).
inline Def info(std::initializer_list<int> values)
{
    return {0, QByteArray("info\0", 5) + bytes(values)};
}

inline QByteArray shapesFile(const std::vector<Def>& defs)
{
    QByteArray b("AutoCAD-86 shapes 1.0\r\n\x1a");
    putU16(b, 0);
    putU16(b, 255);
    putU16(b, static_cast<int>(defs.size()));
    for (const Def& d : defs) {
        putU16(b, d.code);
        putU16(b, static_cast<int>(d.body.size()));
    }
    for (const Def& d : defs)
        b.append(d.body);
    return b;
}

inline QByteArray bigFile(const std::vector<std::pair<int, int>>& ranges,
                          const std::vector<Def>& defs)
{
    QByteArray b("AutoCAD-86 bigfont 1.0\r\n\x1a");
    putU16(b, 0);
    putU16(b, static_cast<int>(defs.size()));
    putU16(b, static_cast<int>(ranges.size()));
    for (const auto& [first, last] : ranges) {
        putU16(b, first);
        putU16(b, last);
    }
    quint32 offset = static_cast<quint32>(b.size() + 8 * defs.size());
    for (const Def& d : defs) {
        putU16(b, d.code);
        putU16(b, static_cast<int>(d.body.size()));
        putU32(b, offset);
        offset += static_cast<quint32>(d.body.size());
    }
    for (const Def& d : defs)
        b.append(d.body);
    return b;
}

inline QByteArray uniFile(const QByteArray& name, const std::vector<int>& info,
                          const std::vector<Def>& defs)
{
    QByteArray b("AutoCAD-86 unifont 1.0\r\n\x1a");
    b.append(QByteArray(6, '\0'));
    b.append(name);
    b.append('\0');
    b.append(bytes(info));
    b.append(QByteArray(3, '\0'));
    for (const Def& d : defs) {
        putU16(b, d.code);
        putU16(b, static_cast<int>(d.body.size()));
        b.append(d.body);
    }
    return b;
}

inline bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

// A shapes font of capital height 8 and descent 2. Vector bytes: high nibble length, low
// nibble direction (0 east, 4 north, 8 west, C south); 1 pen down, 2 pen up.
//  'A' (65): a box 4 wide and 8 high, advance 6.
//  'I' (73): one upright stroke of 8, advance 2.
//  ' ' (32): pen up, advance 6, no ink.
//  '?' (63): a stroke of 4 up, advance 4.
//  127, 128, 129, 233: short marks of different advances, to tell the mapped codes apart.
inline QByteArray romanFile(bool withQuestionMark = true)
{
    std::vector<Def> defs{
        info({8, 2, 0}),
        shape(65, {1, 0x84, 0x40, 0x8C, 0x48, 2, 0x60, 0}),
        shape(73, {1, 0x84, 2, 0x8C, 0x20, 0}),
        shape(32, {2, 0x60, 0}),
        shape(127, {1, 0x10, 0x14, 2, 0x20, 0}),
        shape(128, {1, 0x20, 0x24, 2, 0x20, 0}),
        shape(129, {1, 0x30, 0x34, 2, 0x20, 0}),
        shape(233, {1, 0x50, 0x54, 2, 0x20, 0}),
    };
    if (withQuestionMark)
        defs.push_back(shape(63, {1, 0x44, 2, 0x4C, 0x40, 0}));
    return shapesFile(defs);
}

// A GBK big font (its file name must start with "gb") of capital height 16 with one glyph for
// U+554A: a box 8 wide and 16 high, advance 12.
inline QByteArray gbBigFile()
{
    return bigFile({{0xA1, 0xFE}}, {info({16, 0, 0}), shape(0xB0A1, {1, 0xF4, 0x14, 0x80, 0xFC,
                                                                     0x1C, 0x88, 2, 0xC0, 0})});
}

} // namespace VelmoTest::ShxFiles
