#pragma once

// Font files for the font manager's tests, built from the fonts the test machine has
// (fonts-dejavu-core, fonts-liberation, fonts-cantarell, fonts-wqy-microhei) or from
// scratch: sfnt "name" tables, TrueType collections and renamed copies of a face.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtEndian>

namespace FontTestFiles
{

inline const QString DejaVuSans = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
inline const QString DejaVuSansBold =
    QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
inline const QString DejaVuSansCondensed =
    QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf");
inline const QString CantarellRegular =
    QStringLiteral("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf");
inline const QString WqyMicroHei = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");

inline void put16(QByteArray& bytes, qsizetype offset, quint16 value)
{
    qToBigEndian<quint16>(value, bytes.data() + offset);
}

inline void put32(QByteArray& bytes, qsizetype offset, quint32 value)
{
    qToBigEndian<quint32>(value, bytes.data() + offset);
}

inline quint16 get16(const QByteArray& bytes, qsizetype offset)
{
    return qFromBigEndian<quint16>(bytes.constData() + offset);
}

inline quint32 get32(const QByteArray& bytes, qsizetype offset)
{
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

struct NameRecord {
    quint16 platform = 3;
    quint16 encoding = 1;
    quint16 language = 0x0409;
    quint16 nameId = 1;
    QByteArray text; // already encoded
};

inline QByteArray utf16be(const QString& text)
{
    QByteArray bytes(text.size() * 2, '\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        put16(bytes, 2 * i, text.at(i).unicode());
    return bytes;
}

// A "name" table: format 0, the records in order, their strings one after another.
inline QByteArray nameTable(const QList<NameRecord>& records)
{
    const qsizetype storage = 6 + 12 * records.size();
    QByteArray table(storage, '\0');
    put16(table, 2, quint16(records.size()));
    put16(table, 4, quint16(storage));
    QByteArray strings;
    for (qsizetype k = 0; k < records.size(); ++k) {
        const NameRecord& r = records.at(k);
        const qsizetype at = 6 + 12 * k;
        put16(table, at, r.platform);
        put16(table, at + 2, r.encoding);
        put16(table, at + 4, r.language);
        put16(table, at + 6, r.nameId);
        put16(table, at + 8, quint16(r.text.size()));
        put16(table, at + 10, quint16(strings.size()));
        strings += r.text;
    }
    return table + strings;
}

// A TrueType collection whose faces hold only a "name" table with the given Windows
// US-English family (a face with an empty name has no table at all).
inline QByteArray collection(const QStringList& faceFamilies)
{
    QList<QByteArray> faces;
    for (const QString& family : faceFamilies) {
        QByteArray face(12, '\0');
        put32(face, 0, 0x00010000);
        if (!family.isEmpty()) {
            face.resize(12 + 16);
            put16(face, 4, 1);
            face.replace(12, 4, "name");
        }
        faces.append(face);
    }
    QByteArray file(12 + 4 * faceFamilies.size(), '\0');
    file.replace(0, 4, "ttcf");
    put32(file, 4, 0x00010000);
    put32(file, 8, quint32(faceFamilies.size()));
    // Directories first, then the name tables, whose offsets are patched in.
    QList<qsizetype> directoryOffsets;
    for (qsizetype i = 0; i < faces.size(); ++i) {
        put32(file, 12 + 4 * i, quint32(file.size()));
        directoryOffsets.append(file.size());
        file += faces.at(i);
    }
    for (qsizetype i = 0; i < faces.size(); ++i) {
        if (faceFamilies.at(i).isEmpty())
            continue;
        const QByteArray table =
            nameTable({NameRecord{3, 1, 0x0409, 1, utf16be(faceFamilies.at(i))}});
        put32(file, directoryOffsets.at(i) + 12 + 8, quint32(file.size()));
        put32(file, directoryOffsets.at(i) + 12 + 12, quint32(table.size()));
        file += table;
    }
    return file;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A copy of an installed TrueType face whose family names (name IDs 1, 4, 16, 21) are
// replaced by `family`, written in place of the old strings: the new family must not be
// longer than the old one. Returns the bytes, empty when that could not be done.
inline QByteArray renamedFace(const QString& sourcePath, const QString& family)
{
    QByteArray font = readFile(sourcePath);
    if (font.size() < 12)
        return {};
    const int tables = get16(font, 4);
    for (int i = 0; i < tables; ++i) {
        const qsizetype record = 12 + 16 * i;
        if (font.mid(record, 4) != "name")
            continue;
        const qsizetype table = get32(font, record + 8);
        const int count = get16(font, table + 2);
        const qsizetype storage = table + get16(font, table + 4);
        for (int k = 0; k < count; ++k) {
            const qsizetype at = table + 6 + 12 * k;
            const quint16 nameId = get16(font, at + 6);
            if (nameId != 1 && nameId != 4 && nameId != 16 && nameId != 21)
                continue;
            const QByteArray text = get16(font, at) == 1 ? family.toLatin1() : utf16be(family);
            if (text.size() > get16(font, at + 8))
                return {};
            font.replace(storage + get16(font, at + 10), text.size(), text);
            put16(font, at + 8, quint16(text.size()));
        }
        return font;
    }
    return {};
}

} // namespace FontTestFiles
