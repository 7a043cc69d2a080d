#include "cad/text/DxfVariableFontInstance.h"

#include "cad/text/SfntBytes.h"

#include <QCryptographicHash>
#include <QHash>

#include <mutex>

namespace Velmo
{

namespace
{

const std::shared_ptr<const DxfVariableInstance>& staticFace()
{
    static const std::shared_ptr<const DxfVariableInstance> face =
        std::make_shared<const DxfVariableInstance>();
    return face;
}

struct InstanceCache {
    std::mutex mutex;
    QHash<QString, std::shared_ptr<const DxfVariableInstance>> faces;
};

InstanceCache& cache()
{
    static InstanceCache instance;
    return instance;
}

QString faceKey(const QRawFont& face, const QByteArray& fvar, const QByteArray& name)
{
    const QChar separator(0x001F);
    const QByteArray digest =
        QCryptographicHash::hash(fvar + name, QCryptographicHash::Sha256).toHex();
    return face.familyName() + separator + face.styleName() + separator +
           QString::number(face.weight()) + separator + QString::number(int(face.style())) +
           separator + QString::number(face.unitsPerEm(), 'g', 12) + separator +
           QString::fromLatin1(digest);
}

// Whether the "fvar" table declares at least one axis inside its own bytes: the
// header is 16 bytes, axis records at least 20 bytes, instance records hold one
// 16.16 coordinate per axis after 4 bytes, and both arrays lie inside the table.
bool fvarHasReadableAxes(const QByteArray& fvar)
{
    if (fvar.size() < 16)
        return false;
    const qint64 axesOffset = Sfnt::u16(fvar, 4);
    const qint64 axisCount = Sfnt::u16(fvar, 8);
    const qint64 axisSize = Sfnt::u16(fvar, 10);
    const qint64 instanceCount = Sfnt::u16(fvar, 12);
    const qint64 instanceSize = Sfnt::u16(fvar, 14);
    if (axisSize < 20 || instanceSize < 4 * axisCount + 4)
        return false;
    if (fvar.size() < axesOffset + axisSize * axisCount + instanceSize * instanceCount)
        return false;
    return axisCount > 0;
}

} // namespace

std::shared_ptr<const DxfVariableInstance> dxfVariableInstance(const QRawFont& face)
{
    if (!face.isValid())
        return staticFace();
    const QByteArray fvar = face.fontTable("fvar");
    if (fvar.isEmpty())
        return staticFace();
    const QString key = faceKey(face, fvar, face.fontTable("name"));

    InstanceCache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto found = c.faces.constFind(key);
    if (found != c.faces.constEnd())
        return *found;

    auto record = std::make_shared<DxfVariableInstance>();
    record->variable = true;
    if (!fvarHasReadableAxes(fvar))
        record->error =
            QStringLiteral("La tabla de variaciones de %1 no es legible.").arg(face.familyName());
    else
        record->error =
            QStringLiteral("No se pudo identificar qué instancia de la fuente variable %1 "
                           "pinta Designer.")
                .arg(face.familyName());
    std::shared_ptr<const DxfVariableInstance> published = std::move(record);
    c.faces.insert(key, published);
    return published;
}

QByteArray dxfFaceTable(const QRawFont& face, const char* tag)
{
    if (!face.isValid())
        return {};
    if (face.fontTable("fvar").isEmpty())
        return face.fontTable(tag);
    const auto instance = dxfVariableInstance(face);
    if (instance->available)
        return instance->tables.value(QByteArray(tag));
    return face.fontTable(tag);
}

} // namespace Velmo
