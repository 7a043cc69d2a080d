#include "dxf_export/entities/DxfFaceFiles.h"

#include "cad/text/FontManager.h"
#include "dxf_export/entities/DxfFaceData.h"
#include "dxf_export/entities/DxfFaceGeometry.h"
#include "dxf_export/entities/DxfFontResources.h"
#include "dxf_export/entities/DxfFontSubstitution.h"
#include "dxf_export/entities/DxfFontTables.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace Velmo
{

namespace
{

QString failWith(QString* error, const QString& message)
{
    if (error != nullptr)
        *error = message;
    return {};
}

std::optional<QByteArray> readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

QString writeDxfFontFace(const QRawFont& face, const QString& dxfPath, QString* error)
{
    QString dataError;
    const QByteArray data = dxfFontFaceData(face, &dataError);
    if (data.isEmpty())
        return failWith(error, dataError);

    const QString digits = QString::fromLatin1(
        QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().left(16));
    const QString folder = QDir::cleanPath(QFileInfo(dxfPath).absolutePath());
    const QString target = folder + QStringLiteral("/VK_") + digits + QStringLiteral(".ttf");

    const QFileInfoList fonts = QDir(folder).entryInfoList(
        {QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.ttc")},
        QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& info : fonts) {
        if (info.absoluteFilePath().compare(target, Qt::CaseInsensitive) == 0)
            continue;
        const std::optional<QByteArray> other = readAll(info.absoluteFilePath());
        if (!other || *other == data)
            continue;
        if (dxfFontResourceHasConflictingFace(data, *other))
            return failWith(error,
                            QStringLiteral("Hay otra cara de %1 junto al DXF (%2) que AutoCAD "
                                           "puede cargar en su lugar. Guarde el DXF en una "
                                           "carpeta nueva para conservar la fuente "
                                           "seleccionada.")
                                .arg(face.familyName(), info.fileName()));
    }

    if (QFileInfo(target).size() == data.size()) {
        const std::optional<QByteArray> existing = readAll(target);
        if (existing && *existing == data)
            return target;
    }

    QDir().mkpath(folder);
    QSaveFile file(target);
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return target;
    return failWith(error, QStringLiteral("No se pudo guardar la fuente de %1: %2")
                               .arg(face.familyName(), file.errorString()));
}

DxfTextStyleExport::Face DxfTextStyleExport::writeFaceBeside(const QString& family, bool bold,
                                                             bool italic, const QString& dxfPath)
{
    Face result;
    result.family = family.trimmed().isEmpty() ? QStringLiteral("Arial") : family.trimmed();
    if (result.family.endsWith(QStringLiteral(".shx"), Qt::CaseInsensitive) || dxfPath.isEmpty())
        return result;

    const QString render = FontManager::instance()->renderFamily(result.family);
    const QRawFont raw = dxfFamilyFace(render, bold, italic, false);
    QString written;
    QString message;
    if (raw.isValid()) {
        written = writeDxfFontFace(raw, dxfPath, &message);
        if (written.isEmpty() && !dxfGlyphPhysicalDesignFace(raw).isValid()) {
            const QStringList substitutes = dxfSubstituteFamilies(raw, result.family, 1);
            const QString sub =
                substitutes.isEmpty() ? QStringLiteral("Arial") : substitutes.first();
            const QRawFont raw2 = dxfFamilyFace(sub, bold, italic, false);
            QString message2;
            written = writeDxfFontFace(raw2, dxfPath, &message2);
            if (!written.isEmpty()) {
                result.family = dxfGlyphFamily(raw2);
                result.substitute = sub;
                message.clear();
            } else if (message.isEmpty()) {
                message = message2;
            }
        }
    }
    result.error = message;
    if (!written.isEmpty())
        result.relativeFile =
            QDir(QDir::cleanPath(QFileInfo(dxfPath).absolutePath())).relativeFilePath(written);
    return result;
}

} // namespace Velmo
