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
    VelmoFuzz::expectRoundTrip(Velmo::LotizacionSession::fromJson(input),
                               "read, write, read gives another session record");
    return 0;
}
