#include "cad/text/DxfSfnt.h"

#include "cad/text/SfntBytes.h"

namespace Velmo
{

const QByteArray& dxfSfntTableTags()
{
    static const QByteArray tags(
        "BASE CFF2 COLR CPAL CBDT CBLC EBDT EBLC EBSC GDEF GPOS GSUB HVAR JSTF LTSH MATH "
        "MERG MVAR OS/2 PCLT STAT SVG  VDMX VORG VVAR Zapf acnt ankr avar bdat bhed bloc "
        "bsln cmap cvar cvt  feat fpgm fvar gasp gcid glyf gvar hdmx head hhea hmtx just "
        "kern kerx lcar loca ltag maxp meta morx mort name opbd post prep prop sbix trak "
        "vhea vmtx");
    return tags;
}

QList<QByteArray> dxfSfntTableTagList()
{
    const QByteArray& tags = dxfSfntTableTags();
    QList<QByteArray> list;
    for (qsizetype at = 0; at + 4 <= tags.size(); at += 5)
        list.append(tags.mid(at, 4));
    return list;
}

QByteArray dxfAssembleSfnt(QMap<QByteArray, QByteArray> tables)
{
    static const QByteArray head("head");
    auto headIt = tables.find(head);
    const bool adjust = headIt != tables.end() && headIt->size() >= 12;
    if (adjust)
        Sfnt::putU32(*headIt, 8, 0);

    const auto count = static_cast<quint16>(tables.size());
    quint16 power = 1;
    quint16 selector = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++selector;
    }
    const quint16 searchRange = static_cast<quint16>(16 * power);

    QByteArray file(12 + 16 * qsizetype(count), '\0');
    Sfnt::putU32(file, 0, 0x00010000);
    Sfnt::putU16(file, 4, count);
    Sfnt::putU16(file, 6, searchRange);
    Sfnt::putU16(file, 8, selector);
    Sfnt::putU16(file, 10, static_cast<quint16>(16 * count - searchRange));

    qint64 headOffset = -1;
    qsizetype record = 12;
    for (auto it = tables.cbegin(); it != tables.cend() && record < file.size(); ++it) {
        QByteArray tag = it.key().left(4);
        while (tag.size() < 4)
            tag.append(' ');
        const QByteArray& data = it.value();
        const auto offset = static_cast<quint32>(file.size());
        if (it.key() == head)
            headOffset = offset;
        file.replace(record, 4, tag);
        Sfnt::putU32(file, record + 4, Sfnt::wordSum(data));
        Sfnt::putU32(file, record + 8, offset);
        Sfnt::putU32(file, record + 12, static_cast<quint32>(data.size()));
        file.append(data);
        while (file.size() % 4 != 0)
            file.append('\0');
        record += 16;
    }

    if (adjust && headOffset >= 0)
        Sfnt::putU32(file, headOffset + 8, 0xB1B0AFBAu - Sfnt::wordSum(file));
    return file;
}

} // namespace Velmo
