#include "dxf_export/entities/DxfFaceData.h"

#include "cad/text/DxfVariableFontInstance.h"
#include "cad/text/SfntBytes.h"

namespace Velmo
{

namespace
{

QByteArray failed(QString* error, const QString& message)
{
    if (error != nullptr)
        *error = message;
    return {};
}

} // namespace

bool dxfFaceExportable(const QRawFont& font)
{
    if (!font.isValid())
        return false;
    for (const char* tag : {"sbix", "CBDT", "COLR"}) {
        if (!font.fontTable(tag).isEmpty())
            return false;
    }
    const auto instance = dxfVariableInstance(font);
    if (instance->variable)
        return instance->available;
    return !font.fontTable("glyf").isEmpty() && !font.fontTable("loca").isEmpty();
}

QByteArray dxfFontFaceData(const QRawFont& font, QString* error)
{
    const auto instance = dxfVariableInstance(font);
    if (instance->variable && !instance->available)
        return failed(error, instance->error);

    QMap<QByteArray, QByteArray> tables;
    for (const QByteArray& tag : dxfSfntTableTagList()) {
        const QByteArray bytes =
            instance->available ? instance->tables.value(tag) : font.fontTable(tag.constData());
        if (!bytes.isEmpty())
            tables.insert(tag, bytes);
    }

    const QString family = font.familyName();
    if (!font.isValid() || !tables.contains("glyf") || !tables.contains("loca") ||
        tables.value("head").size() < 54 || !tables.contains("maxp"))
        return failed(
            error, QStringLiteral("La fuente %1 no tiene una cara TrueType exportable a AutoCAD.")
                       .arg(family));

    const QByteArray maxp = tables.value("maxp");
    QByteArray hhea = tables.value("hhea");
    const QByteArray hmtx = tables.value("hmtx");
    const qint64 numGlyphs = Sfnt::u16(maxp, 4);
    const qint64 metrics = Sfnt::u16(hhea, 34);
    if (hhea.size() < 36 || maxp.size() < 6 || numGlyphs == 0 || metrics == 0 ||
        numGlyphs < metrics || hmtx.size() < 2 * (numGlyphs + metrics))
        return failed(
            error, QStringLiteral("La fuente %1 tiene métricas horizontales TrueType incompletas.")
                       .arg(family));

    if (metrics < numGlyphs) {
        QByteArray wide = hmtx.left(4 * metrics);
        wide.reserve(4 * numGlyphs);
        const QByteArray lastAdvance = hmtx.mid(4 * metrics - 4, 2);
        for (qint64 i = metrics; i < numGlyphs; ++i) {
            wide.append(lastAdvance);
            wide.append(hmtx.mid(4 * metrics + 2 * (i - metrics), 2));
        }
        Sfnt::putU16(hhea, 34, static_cast<quint16>(numGlyphs));
        tables.insert("hmtx", wide);
        tables.insert("hhea", hhea);
    }
    return dxfAssembleSfnt(tables);
}

} // namespace Velmo
