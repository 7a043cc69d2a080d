#include "dxf_export/entities/DxfFontResources.h"

#include "cad/text/SfntBytes.h"

namespace Velmo
{

namespace
{

// Mac OS Roman bytes 0x80 to 0xFF as Unicode.
constexpr char16_t roman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Whether a table directory with all its records lies inside `file`.
bool directoryReadable(const QByteArray& file, quint32 directoryOffset)
{
    if (!Sfnt::fits(file, directoryOffset, 12))
        return false;
    const qint64 numTables = Sfnt::u16(file, qint64(directoryOffset) + 4);
    return Sfnt::fits(file, qint64(directoryOffset) + 12, 16 * numTables);
}

QString folded(const QString& name)
{
    QString text = name;
    text.remove(QChar(0));
    return text.normalized(QString::NormalizationForm_C).simplified().toCaseFolded();
}

} // namespace

namespace DxfFontResourceDetail
{

QByteArray table(const QByteArray& file, quint32 directoryOffset, const char* tag)
{
    if (!directoryReadable(file, directoryOffset))
        return {};
    const QByteArray wanted(tag, 4);
    const qint64 numTables = Sfnt::u16(file, qint64(directoryOffset) + 4);
    for (qint64 i = 0; i < numTables; ++i) {
        const qint64 record = qint64(directoryOffset) + 12 + 16 * i;
        if (file.mid(record, 4) != wanted)
            continue;
        const qint64 offset = Sfnt::u32(file, record + 8);
        const qint64 length = Sfnt::u32(file, record + 12);
        if (!Sfnt::fits(file, offset, length))
            return {};
        return file.mid(offset, length);
    }
    return {};
}

QString nameString(const QByteArray& bytes, quint16 platformID, quint16 encodingID)
{
    if (platformID == 0 ||
        (platformID == 3 && (encodingID == 0 || encodingID == 1 || encodingID == 10))) {
        if (bytes.size() % 2 != 0)
            return {};
        QString text;
        text.reserve(bytes.size() / 2);
        for (qint64 i = 0; i < bytes.size(); i += 2)
            text.append(QChar(Sfnt::u16(bytes, i)));
        return text;
    }
    if (platformID == 1 && encodingID == 0) {
        QString text;
        text.reserve(bytes.size());
        for (const char c : bytes) {
            const auto b = static_cast<quint8>(c);
            text.append(b < 0x80 ? QChar(b) : QChar(roman[b - 0x80]));
        }
        return text;
    }
    return {};
}

DxfFontResourceFace face(const QByteArray& file, quint32 directoryOffset)
{
    DxfFontResourceFace result;
    result.offset = directoryOffset;
    if (!Sfnt::fits(file, directoryOffset, 12))
        return result;
    const quint32 version = Sfnt::u32(file, directoryOffset);
    if (version != 0x00010000u && version != 0x4F54544Fu /* OTTO */ &&
        version != 0x74727565u /* true */)
        return result;

    const QByteArray name = table(file, directoryOffset, "name");
    const quint16 format = Sfnt::u16(name, 0);
    const qint64 count = Sfnt::u16(name, 2);
    if (name.size() >= 6 && (format == 0 || format == 1) && Sfnt::fits(name, 6, 12 * count)) {
        const qint64 stringOffset = Sfnt::u16(name, 4);
        for (qint64 i = 0; i < count; ++i) {
            const qint64 record = 6 + 12 * i;
            const quint16 nameId = Sfnt::u16(name, record + 6);
            QSet<QString>* set = nullptr;
            switch (nameId) {
            case 1:
            case 16:
            case 21:
                set = &result.families;
                break;
            case 2:
            case 17:
            case 22:
                set = &result.subfamilies;
                break;
            case 4:
                set = &result.fullNames;
                break;
            case 6:
                set = &result.postScriptNames;
                break;
            default:
                continue;
            }
            const qint64 length = Sfnt::u16(name, record + 8);
            const qint64 offset = stringOffset + Sfnt::u16(name, record + 10);
            if (!Sfnt::fits(name, offset, length))
                continue;
            QString text = folded(nameString(name.mid(offset, length), Sfnt::u16(name, record),
                                             Sfnt::u16(name, record + 2)));
            if (text.isEmpty())
                continue;
            if (set == &result.subfamilies &&
                (text == u"normal" || text == u"roman" || text == u"plain"))
                text = QStringLiteral("regular");
            set->insert(text);
        }
    }

    const QByteArray os2 = table(file, directoryOffset, "OS/2");
    const QByteArray head = table(file, directoryOffset, "head");
    const quint16 macStyle = head.size() >= 46 ? Sfnt::u16(head, 44) : 0;
    if (os2.size() >= 8) {
        result.weight = Sfnt::u16(os2, 4);
        result.width = Sfnt::u16(os2, 6);
        if (os2.size() >= 64) {
            const quint16 selection = Sfnt::u16(os2, 62);
            if (selection & 0x0200)
                result.style = 2;
            else if ((selection & 0x0001) || (macStyle & 0x0002))
                result.style = 1;
            else
                result.style = 0;
        } else {
            result.style = (macStyle & 0x0002) ? 1 : 0;
        }
    } else {
        result.weight = (macStyle & 0x0001) ? 700 : 400;
        result.style = (macStyle & 0x0002) ? 1 : 0;
    }
    return result;
}

QMap<QByteArray, QByteArray> programTables(const QByteArray& file, quint32 directoryOffset)
{
    QMap<QByteArray, QByteArray> tables;
    if (!directoryReadable(file, directoryOffset))
        return tables;
    const qint64 numTables = Sfnt::u16(file, qint64(directoryOffset) + 4);
    for (qint64 i = 0; i < numTables; ++i) {
        const qint64 record = qint64(directoryOffset) + 12 + 16 * i;
        const QByteArray tag = file.mid(record, 4);
        const qint64 offset = Sfnt::u32(file, record + 8);
        const qint64 length = Sfnt::u32(file, record + 12);
        if (!Sfnt::fits(file, offset, length) || tables.contains(tag))
            return {};
        if (tag == "DSIG")
            continue;
        QByteArray bytes = file.mid(offset, length);
        if (tag == "head") {
            if (bytes.size() < 12)
                return {};
            Sfnt::putU32(bytes, 8, 0);
        }
        tables.insert(tag, bytes);
    }
    return tables;
}

bool overlap(const QSet<QString>& a, const QSet<QString>& b)
{
    return a.intersects(b);
}

} // namespace DxfFontResourceDetail

QList<DxfFontResourceFace> dxfFontResourceFaces(const QByteArray& file)
{
    QList<DxfFontResourceFace> faces;
    if (file.size() < 12)
        return faces;
    if (file.startsWith("ttcf")) {
        const qint64 numFonts = Sfnt::u32(file, 8);
        if (numFonts == 0 || !Sfnt::fits(file, 12, 4 * numFonts))
            return faces;
        for (qint64 i = 0; i < numFonts; ++i) {
            DxfFontResourceFace one =
                DxfFontResourceDetail::face(file, Sfnt::u32(file, 12 + 4 * i));
            if (!one.families.isEmpty())
                faces.append(one);
        }
        return faces;
    }
    DxfFontResourceFace one = DxfFontResourceDetail::face(file, 0);
    if (!one.families.isEmpty())
        faces.append(one);
    return faces;
}

bool dxfFontResourceHasConflictingFace(const QByteArray& faceData, const QByteArray& otherFile)
{
    using namespace DxfFontResourceDetail;
    const QList<DxfFontResourceFace> ours = dxfFontResourceFaces(faceData);
    const QList<DxfFontResourceFace> theirs = dxfFontResourceFaces(otherFile);
    for (const DxfFontResourceFace& a : ours) {
        for (const DxfFontResourceFace& b : theirs) {
            const bool claims =
                overlap(a.postScriptNames, b.postScriptNames) ||
                overlap(a.fullNames, b.fullNames) ||
                (a.weight == b.weight && a.width == b.width && a.style == b.style &&
                 overlap(a.families, b.families) && overlap(a.subfamilies, b.subfamilies));
            if (!claims)
                continue;
            const auto mine = programTables(faceData, a.offset);
            const auto other = programTables(otherFile, b.offset);
            if (mine.isEmpty() || other.isEmpty() || mine != other)
                return true;
        }
    }
    return false;
}

} // namespace Velmo
