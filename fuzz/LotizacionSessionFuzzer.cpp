// Fuzzes the lotizacion session reader ("lotizacion_dinamica" of the project document):
// reading what was written (through its bytes, as a saved file holds it) must give the
// same record again.
//
//   build-fuzz/fuzz/velmo_fuzz_lotizacion_session -max_total_time=600 \
//       fuzz/corpus/lotizacion_session

#include "FuzzSupport.h"

#include "lots/lotizacion/LotizacionSession.h"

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
    const Velmo::LotizacionSession session = Velmo::LotizacionSession::fromJson(input);
    const QJsonObject first = VelmoFuzz::throughBytes(session.toJson());
    const Velmo::LotizacionSession back = Velmo::LotizacionSession::fromJson(first);
    // Compared through what is written (see RoadAxisFuzzer.cpp on operator==).
    const QJsonObject second = VelmoFuzz::throughBytes(back.toJson());
    if (second != first)
        VelmoFuzz::fail("read, write, read gives another session record",
                        VelmoFuzz::compact(first) + "\n---\n" + VelmoFuzz::compact(second));
    return 0;
}
