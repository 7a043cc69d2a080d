#pragma once

#include <QChar>
#include <QList>
#include <QString>

namespace Velmo
{

// Which side of a local site calibration a point file holds.
enum class LocalCalibrationCsvSide : int {
    Utm = 0,   // GNSS coordinates projected in UTM (easting, northing, height)
    Local = 1, // local grid X, Y, height (any value other than Utm counts as Local)
};

// One point of a calibration file. Coordinates in the file's units (metres).
struct LocalCalibrationCsvRecord {
    QString id;             // the identifier cell as read (trimmed)
    double x = 0.0;         // easting or local X
    double y = 0.0;         // northing or local Y
    double z = 0.0;         // height; 0 without one
    bool hasHeight = false; // the height cell was present and numeric
    int row = 0;            // 1 = header; blank lines are not counted
};

struct LocalCalibrationCsvReadResult {
    bool ok = false;
    QString error;                            // Spanish sentence when !ok
    QChar delimiter = QLatin1Char(',');       // ',', ';' or '\t', detected from the header line
    QList<LocalCalibrationCsvRecord> records; // meaningful only when ok
};

// Reads one delimited calibration point file (UTF-8 unless a byte-order mark says
// otherwise; LF or CRLF). The delimiter is detected from the header line; the
// identifier, easting/X, northing/Y and optional height columns are found by their
// header names only (Spanish and English aliases; case, accents, blanks and
// punctuation ignored), never guessed from the content. Numbers take '.' or a single
// ',' as decimal separator and ordinary spaces as thousands separators.
//
// Every failure ends the read with `ok` false and one Spanish message naming the row
// (1 = header, blank lines not counted) or the point; duplicate identifiers (compared
// ignoring case, accents and repeated blanks) are refused because pairing would be
// ambiguous. Stateless; runs on the calling thread.
class LocalCalibrationCsvReader
{
public:
    static LocalCalibrationCsvReadResult readFile(const QString& path,
                                                  LocalCalibrationCsvSide side);
};

} // namespace Velmo
