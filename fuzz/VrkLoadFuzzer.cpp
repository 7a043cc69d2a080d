// Fuzzes the project document reader: any bytes as a .vrk file. A document that loads
// must save, and loading what was saved must give the same project (the same document,
// apart from the modification date the writer stamps).
//
// Built with -DVELMO_BUILD_FUZZ=ON (clang); run by hand, e.g.
//   build-fuzz/fuzz/velmo_fuzz_vrk_load -max_total_time=600 fuzz/corpus/vrk_load

#include "FuzzSupport.h"

#include "model/Project.h"

#include <QDir>
#include <QFile>

namespace
{

QJsonObject withoutDate(QJsonObject doc)
{
    doc.remove(QLatin1String("fecha_modificacion_proyecto"));
    return doc;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    VelmoFuzz::quietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString folder = VelmoFuzz::scratchFolder("vrk");
    const QString input = folder + QStringLiteral("/entrada.vrk");
    const QString output = folder + QStringLiteral("/salida.vrk");
    for (const QString& stale : {input, output, output + QStringLiteral(".bak")})
        QFile::remove(stale);
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly))
            VelmoFuzz::fail("cannot write the input file");
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    Velmo::Project first;
    if (!first.loadFromJson(input))
        return 0;
    const QJsonObject written = withoutDate(first.serializeToJsonObject(output));
    if (!first.saveToJson(output))
        VelmoFuzz::fail("a document that loads does not save", VelmoFuzz::compact(written));

    Velmo::Project second;
    if (!second.loadFromJson(output))
        VelmoFuzz::fail("a saved document does not load", VelmoFuzz::compact(written));
    const QJsonObject again = withoutDate(second.serializeToJsonObject(output));
    if (again != written)
        VelmoFuzz::fail("load, save, load gives another project",
                        VelmoFuzz::compact(written) + "\n---\n" + VelmoFuzz::compact(again));
    return 0;
}
