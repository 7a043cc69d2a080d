#pragma once

// Bounds-checked big-endian access to SFNT (TrueType/OpenType) bytes. Font files
// come from outside the program, so every read says where it may go: `fits` tells
// whether `size` bytes start at `offset` inside `bytes`, and the readers return 0
// for a field that does not lie wholly inside the array instead of reading past it.
// Callers compare table lengths with a field's end first, as the table formats
// demand; the zero is only the last line of defence.

#include <QByteArray>
#include <QtGlobal>

namespace Velmo::Sfnt
{

// True when the `size` bytes from `offset` lie inside `bytes`. Negative values never fit.
inline bool fits(const QByteArray& bytes, qint64 offset, qint64 size)
{
    return offset >= 0 && size >= 0 && offset <= bytes.size() && size <= bytes.size() - offset;
}

inline quint8 u8(const QByteArray& bytes, qint64 offset)
{
    if (!fits(bytes, offset, 1))
        return 0;
    return static_cast<quint8>(bytes.at(offset));
}

inline quint16 u16(const QByteArray& bytes, qint64 offset)
{
    if (!fits(bytes, offset, 2))
        return 0;
    return static_cast<quint16>((u8(bytes, offset) << 8) | u8(bytes, offset + 1));
}

inline qint16 s16(const QByteArray& bytes, qint64 offset)
{
    return static_cast<qint16>(u16(bytes, offset));
}

inline quint32 u32(const QByteArray& bytes, qint64 offset)
{
    if (!fits(bytes, offset, 4))
        return 0;
    return (quint32(u16(bytes, offset)) << 16) | u16(bytes, offset + 2);
}

// Writes `value` big-endian over the bytes at `offset`; nothing when they do not fit.
inline void putU16(QByteArray& bytes, qint64 offset, quint16 value)
{
    if (!fits(bytes, offset, 2))
        return;
    bytes[offset] = char(value >> 8);
    bytes[offset + 1] = char(value & 0xFF);
}

inline void putU32(QByteArray& bytes, qint64 offset, quint32 value)
{
    putU16(bytes, offset, quint16(value >> 16));
    putU16(bytes, offset + 2, quint16(value & 0xFFFF));
}

// The sum, modulo 2^32, of the big-endian 32-bit words of `bytes`, the last word
// padded with zero bytes.
inline quint32 wordSum(const QByteArray& bytes)
{
    quint32 sum = 0;
    const qint64 n = bytes.size();
    for (qint64 i = 0; i < n; i += 4) {
        quint32 word = 0;
        for (qint64 k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < n ? static_cast<quint8>(bytes.at(i + k)) : 0u);
        sum += word;
    }
    return sum;
}

} // namespace Velmo::Sfnt
