#include "geodesy/LocalCalibrationCsv.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QStringConverter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Velmo
{
namespace
{

using Side = LocalCalibrationCsvSide;

const char* const kUtmColumnsMissing =
    "No se encontraron las columnas de Punto, Este UTM y Norte UTM. El archivo GNSS debe estar "
    "proyectado; Latitud/Longitud no se toma como UTM.";
const char* const kLocalColumnsMissing =
    "No se encontraron las columnas de Punto, X local y Y local.";

QString dataFile(const char* name)
{
    return QDir(QStringLiteral(VELMO_TEST_DATA_DIR)).filePath(QString::fromUtf8(name));
}

class CalibrationCsv : public ::testing::Test
{
protected:
    // Writes the bytes to a fresh file and reads it.
    LocalCalibrationCsvReadResult read(const QByteArray& bytes, Side side)
    {
        const QString path = m_dir.filePath(QStringLiteral("f%1.csv").arg(m_count++));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        return LocalCalibrationCsvReader::readFile(path, side);
    }

    QTemporaryDir m_dir;
    int m_count = 0;
};

TEST_F(CalibrationCsv, FailuresGiveTheirMessage)
{
    const QByteArray utf8Bom("\xEF\xBB\xBF");
    struct Row {
        const char* name;
        QByteArray bytes; // written to a temporary file, unless a fixture is named
        Side side;
        const char* error;
        const char* fixture = nullptr;
    } rows[] = {
        {"empty_file", QByteArray(), Side::Utm, "El archivo no contiene filas."},
        {"blank_lines_only", "  \r\n\t\n\n", Side::Local, "El archivo no contiene filas."},
        {"bom_only", utf8Bom, Side::Utm, "El archivo no contiene filas."},
        {"wrong_delimiter", "Punto|Este|Norte\nP1|1|2\n", Side::Utm, kUtmColumnsMissing},
        {"missing_northing", "Punto,Este,Cota\nP1,1,2\n", Side::Utm, kUtmColumnsMissing},
        {"missing_identifier", "Este,Norte\n1,2\n", Side::Utm, kUtmColumnsMissing},
        {"header_with_unit", "Punto,Este (m),Norte (m)\nP1,1,2\n", Side::Utm, kUtmColumnsMissing},
        {"utm_names_on_local_side", "Punto,Este UTM,Norte UTM\nP1,1,2\n", Side::Local,
         kLocalColumnsMissing},
        {"header_only", "Punto,Este,Norte\n", Side::Utm,
         "No se encontró ninguna fila de punto válida."},
        {"separator_lines_only", "Punto,Este,Norte\n,,\n , , \n", Side::Utm,
         "No se encontró ninguna fila de punto válida."},
        {"missing_identifier_in_row", "Punto,Este,Norte\nP1,1,2\n,3,4\n", Side::Utm,
         "La fila 3 no tiene identificador de punto."},
        {"non_numeric_easting", "Punto,Este,Norte\nP1,abc,2\n", Side::Utm,
         "Revise las dos coordenadas horizontales de la fila 2 (P1)."},
        {"infinite_northing", "Punto,Este,Norte\nP1,1,inf\n", Side::Utm,
         "Revise las dos coordenadas horizontales de la fila 2 (P1)."},
        {"short_row_without_northing", "Punto,Este,Norte\nP7,1\n", Side::Utm,
         "Revise las dos coordenadas horizontales de la fila 2 (P7)."},
        {"non_numeric_height", "Punto,Este,Norte,Cota\nP1,1,2,n/a\n", Side::Utm,
         "Revise la cota de la fila 2 (P1)."},
        {"blank_line_not_counted", "Punto,Este,Norte\n\nP1,1,2\n   \nP2,x,2\n", Side::Utm,
         "Revise las dos coordenadas horizontales de la fila 3 (P2)."},
        {"duplicate_ignoring_case", "Punto,Este,Norte\np-01,1,2\nP-01,3,4\n", Side::Utm,
         "El punto P-01 está repetido en el archivo; el emparejamiento sería ambiguo."},
        {"duplicate_ignoring_accents_and_blanks",
         QStringLiteral("Punto;X;Y\nPé 1;1;2\npe  1;3;4\n").toUtf8(), Side::Local,
         "El punto pe  1 está repetido en el archivo; el emparejamiento sería ambiguo."},
        {"latitude_longitude_only", QByteArray(), Side::Utm, kUtmColumnsMissing,
         "gnss_latitud_longitud.csv"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LocalCalibrationCsvReadResult r =
            row.fixture ? LocalCalibrationCsvReader::readFile(dataFile(row.fixture), row.side)
                        : read(row.bytes, row.side);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error.toStdString(), row.error);
    }

    const LocalCalibrationCsvReadResult missing = LocalCalibrationCsvReader::readFile(
        m_dir.filePath(QStringLiteral("no_existe.csv")), Side::Utm);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, QStringLiteral("No se pudo abrir el archivo seleccionado."));
}

struct Expected {
    const char* id;
    double x, y, z;
    bool hasHeight;
    int row;
};

::testing::AssertionResult recordsAre(const LocalCalibrationCsvReadResult& r,
                                      std::initializer_list<Expected> expected)
{
    if (!r.ok)
        return ::testing::AssertionFailure() << "read failed: " << r.error.toStdString();
    if (r.records.size() != static_cast<qsizetype>(expected.size()))
        return ::testing::AssertionFailure()
               << r.records.size() << " records, expected " << expected.size();
    int i = 0;
    for (const Expected& e : expected) {
        const LocalCalibrationCsvRecord& got = r.records.at(i++);
        if (got.id != QString::fromUtf8(e.id) || std::abs(got.x - e.x) > 1e-9 ||
            std::abs(got.y - e.y) > 1e-9 || std::abs(got.z - e.z) > 1e-9 ||
            got.hasHeight != e.hasHeight || got.row != e.row) {
            return ::testing::AssertionFailure()
                   << "record " << i - 1 << ": got " << got.id.toStdString() << " " << got.x << " "
                   << got.y << " " << got.z << " h=" << got.hasHeight << " row " << got.row
                   << ", expected " << e.id << " " << e.x << " " << e.y << " " << e.z
                   << " h=" << e.hasHeight << " row " << e.row;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(CalibrationCsv, SemicolonsWithDecimalComma)
{
    const LocalCalibrationCsvReadResult r =
        LocalCalibrationCsvReader::readFile(dataFile("gnss_punto_coma_decimal.csv"), Side::Utm);
    EXPECT_EQ(r.delimiter, QLatin1Char(';'));
    EXPECT_TRUE(recordsAre(r, {{"GPS-01", 278123.456, 8667890.125, 152.3, true, 2},
                               {"GPS-02", 278410.5, 8668012.75, 149.85, true, 3},
                               {"GPS-03", 277998.0, 8668200.5, 0.0, false, 4}}));
}

TEST_F(CalibrationCsv, TabulatedStationFileWithBlankLine)
{
    const LocalCalibrationCsvReadResult r =
        LocalCalibrationCsvReader::readFile(dataFile("estacion_tabulada.txt"), Side::Local);
    EXPECT_EQ(r.delimiter, QLatin1Char('\t'));
    EXPECT_TRUE(recordsAre(r, {{"GPS-01", 1000.0, 5000.0, 100.0, true, 2},
                               {"GPS-02", 1286.95, 5122.4, 97.6, true, 3}}));
}

TEST_F(CalibrationCsv, EncodingsLineEndsAndCells)
{
    const QByteArray bom("\xEF\xBB\xBF");
    auto utf16 = [](const QString& text) {
        QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        return QByteArray(encoder(text));
    };
    struct Row {
        const char* name;
        QByteArray bytes;
        Side side;
        char delimiter;
        std::initializer_list<Expected> records;
    } rows[] = {
        {"utf8_bom_and_crlf",
         bom + "Punto,Este,Norte,Elevación\r\nA,10.5,20.25,3\r\nB,11,21,\r\n",
         Side::Utm,
         ',',
         {{"A", 10.5, 20.25, 3.0, true, 2}, {"B", 11.0, 21.0, 0.0, false, 3}}},
        {"utf16_with_bom",
         utf16(QStringLiteral("Punto;X;Y;Elevación\r\nÑ1;1,5;2,5;3,25\r\n")),
         Side::Local,
         ';',
         {{"Ñ1", 1.5, 2.5, 3.25, true, 2}}},
        {"gnss_file_with_x_y_z",
         "Nombre,X,Y,Z\nB1,278000.5,8667000.25,151.75\n",
         Side::Utm,
         ',',
         {{"B1", 278000.5, 8667000.25, 151.75, true, 2}}},
        {"same_file_on_local_side",
         "Nombre,X,Y,Z\nB1,278000.5,8667000.25,151.75\n",
         Side::Local,
         ',',
         {{"B1", 278000.5, 8667000.25, 151.75, true, 2}}},
        {"header_names_normalised",
         "  Nro. ,ESTE_UTM,norte-utm,Cota GNSS\nP,1,2,3\n",
         Side::Utm,
         ',',
         {{"P", 1.0, 2.0, 0.0, false, 2}}},
        {"quotes_and_escaped_quotes",
         "Punto,Este,Norte\n\"P \"\"1\"\", borde\",\"1,5\",\" 2 \"\nP2,3,4\"\n",
         Side::Utm,
         ',',
         {{"P \"1\", borde", 1.5, 2.0, 0.0, false, 2}, {"P2", 3.0, 4.0, 0.0, false, 3}}},
        {"spaces_as_thousands",
         "Punto;Este;Norte\nP;278 123.5;8 667 890\n",
         Side::Utm,
         ';',
         {{"P", 278123.5, 8667890.0, 0.0, false, 2}}},
        {"comma_and_point_go_to_locale",
         "Punto;Este;Norte\nP;278,123.5;8667890\n",
         Side::Utm,
         ';',
         {{"P", 278123.5, 8667890.0, 0.0, false, 2}}},
        {"several_commas_are_thousands",
         "Punto;Este;Norte\nP;8,667,890;1\n",
         Side::Utm,
         ';',
         {{"P", 8667890.0, 1.0, 0.0, false, 2}}},
        {"separator_line_skipped_extra_columns_ignored",
         "Punto,Este,Norte,Obs\n,,,\nP1,1,2,nota,mas\nP2,3,4\n",
         Side::Utm,
         ',',
         {{"P1", 1.0, 2.0, 0.0, false, 3}, {"P2", 3.0, 4.0, 0.0, false, 4}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LocalCalibrationCsvReadResult r = read(row.bytes, row.side);
        EXPECT_EQ(r.delimiter, QLatin1Char(row.delimiter));
        EXPECT_TRUE(recordsAre(r, row.records));
    }

    // One ',' and one ';' in the header: the comma wins; "Este;Norte" is then a single
    // header naming neither axis, so the local side finds no Y column.
    const LocalCalibrationCsvReadResult tie = read("Punto,Este;Norte,X\nP,1,2,3\n", Side::Local);
    EXPECT_EQ(tie.delimiter, QLatin1Char(','));
    EXPECT_EQ(tie.error.toStdString(), kLocalColumnsMissing);
}

TEST_F(CalibrationCsv, NonBreakingSpaceIsNotAThousandsSeparator)
{
    // Only meaningful when the system locale does not itself group with it.
    if (QLocale::system().groupSeparator() == QString(QChar(0x00A0)) ||
        QLocale::system().groupSeparator() == QString(QChar(0x202F)))
        GTEST_SKIP() << "system locale groups digits with a non-breaking space";
    const LocalCalibrationCsvReadResult r =
        read(QStringLiteral("Punto;Este;Norte\nP;278\u00A0123.5;1\n").toUtf8(), Side::Utm);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("Revise las dos coordenadas horizontales de la fila 2 (P)."));
}

} // namespace
} // namespace Velmo
