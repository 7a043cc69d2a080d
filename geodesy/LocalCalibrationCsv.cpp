#include "geodesy/LocalCalibrationCsv.h"

#include <QFile>
#include <QLocale>
#include <QSet>
#include <QStringList>
#include <QTextStream>

#include <cmath>

namespace Velmo
{

namespace
{

// Lower-case, accents removed, only letters and digits kept: "Este UTM", "ESTE_UTM"
// and "este-utm" all give "esteutm".
QString normalizedHeader(const QString& text)
{
    const QString decomposed = text.trimmed().toLower().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        const ushort u = c.unicode();
        const bool asciiAlnum = (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        const bool otherAlnum = u > 0x7f && (c.isLetter() || c.isNumber());
        if (asciiAlnum || otherAlnum)
            out.append(c);
    }
    return out;
}

int findHeader(const QStringList& headers, const QStringList& aliases)
{
    QSet<QString> wanted;
    for (const QString& alias : aliases)
        wanted.insert(normalizedHeader(alias));
    for (int i = 0; i < headers.size(); ++i) {
        if (wanted.contains(normalizedHeader(headers.at(i))))
            return i;
    }
    return -1;
}

// Splits one line; double quotes group a field (anywhere in it) and "" inside quotes
// is a literal quote. Fields are trimmed; an empty line gives one empty field.
QStringList parseDelimitedLine(const QString& line, QChar delimiter)
{
    QStringList fields;
    QString field;
    bool inQuotes = false;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"')) {
            if (inQuotes && i + 1 < n && line.at(i + 1) == QLatin1Char('"')) {
                field.append(QLatin1Char('"'));
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
        } else if (c == delimiter && !inQuotes) {
            fields.append(field.trimmed());
            field.clear();
        } else {
            field.append(c);
        }
    }
    fields.append(field.trimmed());
    return fields;
}

bool parseNumber(const QString& text, double* out)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    t.remove(QLatin1Char(' ')); // ordinary spaces only: thousands separators

    double value = 0.0;
    bool ok = false;
    if (t.contains(QLatin1Char(',')) && !t.contains(QLatin1Char('.'))) {
        QString decimalComma = t;
        if (t.count(QLatin1Char(',')) == 1)
            decimalComma.replace(QLatin1Char(','), QLatin1Char('.'));
        else
            decimalComma.remove(QLatin1Char(','));
        value = QLocale::c().toDouble(decimalComma, &ok);
    }
    if (!ok)
        value = QLocale::c().toDouble(t, &ok);
    if (!ok)
        value = QLocale::system().toDouble(t, &ok);
    if (!ok || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}

// Key for the duplicate test: blanks simplified, case folded, accents dropped.
QString identityKey(const QString& id)
{
    const QString decomposed =
        id.simplified().toCaseFolded().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    }
    return out;
}

QChar detectDelimiter(const QString& line)
{
    const qsizetype commas = line.count(QLatin1Char(','));
    const qsizetype semicolons = line.count(QLatin1Char(';'));
    const qsizetype tabs = line.count(QLatin1Char('\t'));
    if (tabs > std::max(commas, semicolons))
        return QLatin1Char('\t');
    if (semicolons > commas)
        return QLatin1Char(';');
    return QLatin1Char(',');
}

const QStringList& idAliases()
{
    static const QStringList aliases = {
        QStringLiteral("punto"),  QStringLiteral("id"),       QStringLiteral("nombre"),
        QStringLiteral("point"),  QStringLiteral("point_id"), QStringLiteral("point name"),
        QStringLiteral("name"),   QStringLiteral("pt"),       QStringLiteral("pto"),
        QStringLiteral("numero"), QStringLiteral("nro"),      QStringLiteral("codigo"),
    };
    return aliases;
}

struct SideAliases {
    QStringList x;
    QStringList y;
    QStringList z;
};

const SideAliases& utmAliases()
{
    static const SideAliases aliases = {
        {QStringLiteral("este_utm"), QStringLiteral("e_utm"), QStringLiteral("easting_utm"),
         QStringLiteral("esteutm"), QStringLiteral("utm_este"), QStringLiteral("utm_este_m"),
         QStringLiteral("utm_e"), QStringLiteral("utm_easting"), QStringLiteral("easting"),
         QStringLiteral("este"), QStringLiteral("east"), QStringLiteral("e"), QStringLiteral("x")},
        {QStringLiteral("norte_utm"), QStringLiteral("n_utm"), QStringLiteral("northing_utm"),
         QStringLiteral("norteutm"), QStringLiteral("utm_norte"), QStringLiteral("utm_norte_m"),
         QStringLiteral("utm_n"), QStringLiteral("utm_northing"), QStringLiteral("northing"),
         QStringLiteral("norte"), QStringLiteral("north"), QStringLiteral("n"),
         QStringLiteral("y")},
        {QStringLiteral("z_gnss"), QStringLiteral("altura_gnss"), QStringLiteral("cota_utm"),
         QStringLiteral("z_utm"), QStringLiteral("ellipsoidal_height"), QStringLiteral("height"),
         QStringLiteral("elevacion"), QStringLiteral("elevation"), QStringLiteral("altura"),
         QStringLiteral("cota"), QStringLiteral("z")},
    };
    return aliases;
}

const SideAliases& localAliases()
{
    static const SideAliases aliases = {
        {QStringLiteral("x_local"), QStringLiteral("este_local"), QStringLiteral("local_x"),
         QStringLiteral("local_e"), QStringLiteral("xlocal"), QStringLiteral("estelocal"),
         QStringLiteral("x"), QStringLiteral("este"), QStringLiteral("e")},
        {QStringLiteral("y_local"), QStringLiteral("norte_local"), QStringLiteral("local_y"),
         QStringLiteral("local_n"), QStringLiteral("ylocal"), QStringLiteral("nortelocal"),
         QStringLiteral("y"), QStringLiteral("norte"), QStringLiteral("n")},
        {QStringLiteral("z_local"), QStringLiteral("cota_local"), QStringLiteral("local_z"),
         QStringLiteral("zlocal"), QStringLiteral("elevacion"), QStringLiteral("elevation"),
         QStringLiteral("altura"), QStringLiteral("cota"), QStringLiteral("z")},
    };
    return aliases;
}

LocalCalibrationCsvReadResult failed(QChar delimiter, const QString& error)
{
    LocalCalibrationCsvReadResult r;
    r.delimiter = delimiter;
    r.error = error;
    return r;
}

QString cellAt(const QStringList& fields, int column)
{
    return column >= 0 && column < fields.size() ? fields.at(column).trimmed() : QString();
}

} // namespace

LocalCalibrationCsvReadResult LocalCalibrationCsvReader::readFile(const QString& path,
                                                                  LocalCalibrationCsvSide side)
{
    const QChar comma = QLatin1Char(',');
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return failed(comma, QStringLiteral("No se pudo abrir el archivo seleccionado."));

    QStringList lines;
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    stream.setAutoDetectUnicode(true);
    QString line;
    while (stream.readLineInto(&line)) {
        if (lines.isEmpty() && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1); // a byte-order mark the stream did not consume
        if (!line.trimmed().isEmpty())
            lines.append(line);
    }
    if (lines.isEmpty())
        return failed(comma, QStringLiteral("El archivo no contiene filas."));

    const QChar delimiter = detectDelimiter(lines.first());
    const bool utmSide = side == LocalCalibrationCsvSide::Utm;
    const SideAliases& aliases = utmSide ? utmAliases() : localAliases();
    const QStringList headers = parseDelimitedLine(lines.first(), delimiter);
    const int idColumn = findHeader(headers, idAliases());
    const int xColumn = findHeader(headers, aliases.x);
    const int yColumn = findHeader(headers, aliases.y);
    const int zColumn = findHeader(headers, aliases.z);
    if (idColumn < 0 || xColumn < 0 || yColumn < 0) {
        return failed(
            delimiter,
            utmSide
                ? QStringLiteral("No se encontraron las columnas de Punto, Este UTM y "
                                 "Norte UTM. El archivo GNSS debe estar proyectado; "
                                 "Latitud/Longitud no se toma como UTM.")
                : QStringLiteral("No se encontraron las columnas de Punto, X local y Y local."));
    }

    QList<LocalCalibrationCsvRecord> records;
    QSet<QString> seen;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const int rowNumber = static_cast<int>(i) + 1;
        const QStringList fields = parseDelimitedLine(lines.at(i), delimiter);
        const QString id = cellAt(fields, idColumn);
        const QString xCell = cellAt(fields, xColumn);
        const QString yCell = cellAt(fields, yColumn);
        const QString zCell = cellAt(fields, zColumn);
        if (id.isEmpty()) {
            if (xCell.isEmpty() && yCell.isEmpty() && zCell.isEmpty())
                continue; // a line of separators only
            return failed(
                delimiter,
                QStringLiteral("La fila %1 no tiene identificador de punto.").arg(rowNumber));
        }
        const QString key = identityKey(id);
        if (seen.contains(key)) {
            return failed(delimiter, QStringLiteral("El punto %1 está repetido en el archivo; el "
                                                    "emparejamiento sería ambiguo.")
                                         .arg(id));
        }
        seen.insert(key);

        LocalCalibrationCsvRecord record;
        record.id = id;
        record.row = rowNumber;
        if (!parseNumber(xCell, &record.x) || !parseNumber(yCell, &record.y)) {
            return failed(
                delimiter,
                QStringLiteral("Revise las dos coordenadas horizontales de la fila %1 (%2).")
                    .arg(QString::number(rowNumber), id));
        }
        if (!zCell.isEmpty()) {
            if (!parseNumber(zCell, &record.z)) {
                return failed(delimiter, QStringLiteral("Revise la cota de la fila %1 (%2).")
                                             .arg(QString::number(rowNumber), id));
            }
            record.hasHeight = true;
        }
        records.append(record);
    }

    if (records.isEmpty())
        return failed(delimiter, QStringLiteral("No se encontró ninguna fila de punto válida."));
    LocalCalibrationCsvReadResult r;
    r.ok = true;
    r.delimiter = delimiter;
    r.records = records;
    return r;
}

} // namespace Velmo
