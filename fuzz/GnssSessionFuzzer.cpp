// Fuzzes the GNSS session record ("gnss_sessions" of the project document): reading
// what was written (through its bytes) must write the same record again.
//
//   build-fuzz/fuzz/velmo_fuzz_gnss_session -max_total_time=600 fuzz/corpus/gnss_session

#include "FuzzSupport.h"

#include "gnss/session/GnssSession.h"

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
    VelmoFuzz::expectRoundTrip(Velmo::GnssSession::fromJson(input),
                               "read, write, read gives another session record");
    return 0;
}
