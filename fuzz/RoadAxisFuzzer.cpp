// Fuzzes the road axis record of a lotizacion session: its reader, its sampling and the
// point removal that rewrites its bulges. Reading what was written must give the same
// axis, also after a point was removed (which can leave an arc longer than a half
// circle).
//
//   build-fuzz/fuzz/velmo_fuzz_road_axis -max_total_time=600 fuzz/corpus/road_axis

#include "FuzzSupport.h"

#include "lots/lotizacion/LotizacionRoadAxis.h"

#include <cmath>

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
    const Velmo::LotizacionRoadAxis axis = Velmo::LotizacionRoadAxis::fromJson(input);
    QList<double> widths;
    QList<int> segments;
    const QList<Velmo::Vec3> samples = Velmo::lotizacionSampledAxisPoints(axis, &widths, &segments);
    if (widths.size() != samples.size() ||
        (!samples.isEmpty() && segments.size() != samples.size() - 1))
        VelmoFuzz::fail("sampled lists out of step", VelmoFuzz::compact(input));
    (void)axis.isCurved();
    (void)axis.bankLine(QLineF(0, 0, 1, 1), false);
    VelmoFuzz::expectRoundTrip(axis, "read, write, read gives another axis");

    // Every inner point removed in turn, as the canvas does.
    for (qsizetype i = 1; i + 1 < axis.points.size() && i < 8; ++i) {
        Velmo::LotizacionRoadAxis edited = axis;
        const Velmo::Vec3 removed = edited.points.takeAt(i);
        if (edited.vertex_widths.size() > i)
            edited.vertex_widths.removeAt(i);
        Velmo::lotizacionAxisVertexRemoved(edited, int(i), removed);
        (void)Velmo::lotizacionSampledAxisPoints(edited);
        // Neighbours that now coincide are one point to the reader, which drops the
        // repeat by design; the check is about everything else, the bulges above all.
        const Velmo::Vec3& a = edited.points.at(i - 1);
        const Velmo::Vec3& b = edited.points.at(i);
        if (std::hypot(a.x - b.x, a.y - b.y) > 1e-7)
            VelmoFuzz::expectRoundTrip(edited, "an axis with a point removed does not read back");
    }
    return 0;
}
