// Fuzzes the local site calibration point file reader with any bytes as the file, for
// both sides. The reader has no writer; what it accepts must be usable: finite
// coordinates, rows after the header, and the same result on a second read.
//
//   build-fuzz/fuzz/velmo_fuzz_calibration_csv -max_total_time=600 fuzz/corpus/calibration_csv

#include "FuzzSupport.h"

#include "geodesy/LocalCalibrationCsv.h"

#include <QFile>

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    VelmoFuzz::quietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString folder = VelmoFuzz::scratchFolder("csv");
    const QString path = folder + QStringLiteral("/puntos.csv");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            VelmoFuzz::fail("cannot write the input file");
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    using Velmo::LocalCalibrationCsvReader;
    using Velmo::LocalCalibrationCsvSide;
    for (const LocalCalibrationCsvSide side :
         {LocalCalibrationCsvSide::Utm, LocalCalibrationCsvSide::Local}) {
        const Velmo::LocalCalibrationCsvReadResult r =
            LocalCalibrationCsvReader::readFile(path, side);
        if (!r.ok) {
            if (r.error.isEmpty())
                VelmoFuzz::fail("a refused file without a message");
            continue;
        }
        for (const Velmo::LocalCalibrationCsvRecord& p : r.records) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || p.row < 2)
                VelmoFuzz::fail("an accepted point is not usable", p.id.toUtf8());
        }
        const Velmo::LocalCalibrationCsvReadResult again =
            LocalCalibrationCsvReader::readFile(path, side);
        if (again.records.size() != r.records.size() || again.delimiter != r.delimiter)
            VelmoFuzz::fail("two reads of one file differ");
    }
    return 0;
}
