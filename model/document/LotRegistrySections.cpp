// The matrix-lot data of the project ("datos_lote_matriz"): the registry texts of the
// property being subdivided, edited by the matrix-lot dialog. The document stores and
// restores the object whole without looking into it.

#include "model/Project.h"
#include "model/document/DocumentSections.h"

namespace Velmo
{

void writeLotRegistrySections(const Project& project, QJsonObject& doc, const DocumentContext&)
{
    if (!project.datos_lote_matriz.isEmpty())
        doc.insert(QLatin1String("datos_lote_matriz"), project.datos_lote_matriz);
}

void readLotRegistrySections(Project& project, const QJsonObject& doc, const DocumentContext&)
{
    if (doc.contains(QLatin1String("datos_lote_matriz")))
        project.datos_lote_matriz = doc.value(QLatin1String("datos_lote_matriz")).toObject();
}

} // namespace Velmo
