// Fuzzes one lot record with its manual label edits ("qa_annotations_v1" and
// "qa_annotation_angles_v1"): the lot reader, the edit codec's integrity check and its
// minimal-lot builder. A lot that reads must write a record that passes the integrity
// check (else its document could not be saved), and reading what was written must give
// the same record again. Metrics must stay finite.
//
//   build-fuzz/fuzz/velmo_fuzz_lot_record -max_total_time=600 fuzz/corpus/lot_record

#include "FuzzSupport.h"

#include "lots/LotAnnotationEditing.h"
#include "model/Project.h"

#include <cmath>

namespace
{

void expectFiniteMetrics(const Velmo::Lot& lot, const QJsonObject& record)
{
    lot.ensureMetrics();
    for (const double v : {lot.area, lot.perimetro, lot.centro.x, lot.centro.y, lot.minX, lot.maxX,
                           lot.minY, lot.maxY}) {
        if (!std::isfinite(v))
            VelmoFuzz::fail("lot metrics are not finite", VelmoFuzz::compact(record));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    VelmoFuzz::quietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QJsonObject input;
    if (!VelmoFuzz::parseObject(data, size, input))
        return 0;
    namespace Editing = Velmo::LotAnnotationEditing;
    (void)Editing::validateLotJson(input);
    (void)Editing::exportLot(input);

    const Velmo::Project project;
    const Velmo::Lot lot = project.lotFromJson(input);
    expectFiniteMetrics(lot, input);
    const QJsonObject first = VelmoFuzz::throughBytes(project.lotToJson(lot));
    if (!Editing::validateLotJson(first))
        VelmoFuzz::fail("a lot that reads writes a record its document refuses",
                        VelmoFuzz::compact(first));

    const Velmo::Lot back = project.lotFromJson(first);
    expectFiniteMetrics(back, first);
    const QJsonObject second = VelmoFuzz::throughBytes(project.lotToJson(back));
    if (second != first)
        VelmoFuzz::fail("read, write, read gives another lot record",
                        VelmoFuzz::compact(first) + "\n---\n" + VelmoFuzz::compact(second));
    return 0;
}
