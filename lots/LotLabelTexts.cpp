#include "lots/LotLabelTexts.h"

#include "lots/CdtCoordinateOrder.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace Velmo
{

namespace
{

bool isBlockSeparator(QChar c)
{
    static const QString separators = QStringLiteral("-–—,:/_");
    return c.isSpace() || separators.contains(c);
}

// The name without a leading block word ("Manzana", "Mz." or "Mz", any case), trimmed.
QString withoutBlockWord(const QString& name)
{
    for (const QLatin1String word :
         {QLatin1String("Manzana"), QLatin1String("Mz."), QLatin1String("Mz")}) {
        if (name.startsWith(word, Qt::CaseInsensitive))
            return name.mid(word.size()).trimmed();
    }
    return name;
}

} // namespace

QStringList ownerNameParts(const QString& owners)
{
    QString text = owners.trimmed();
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char(';'), QLatin1Char(','));
    text.replace(QLatin1Char('\n'), QLatin1Char(','));

    QStringList parts;
    const QStringList pieces = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString& piece : pieces) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            parts.append(name);
    }
    return parts;
}

QString formatOwnerNamesMultiline(const QString& owners, const QString& fallback)
{
    const QStringList parts = ownerNameParts(owners);
    return parts.isEmpty() ? fallback : parts.join(QLatin1Char('\n'));
}

QString normalizedOwnerLabelTerm(const QString& term, const QString& fallback)
{
    const QString trimmed = term.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

QString formatCentralOwnerLabel(const QString& owners, const QString& singularTerm,
                                const QString& pluralTerm)
{
    const QStringList parts = ownerNameParts(owners);
    const QString names = parts.isEmpty() ? QStringLiteral("N/A") : parts.join(QLatin1Char('\n'));
    const QString term =
        parts.size() >= 2 ? normalizedOwnerLabelTerm(pluralTerm, QStringLiteral("Propietarios"))
                          : normalizedOwnerLabelTerm(singularTerm, QStringLiteral("Propietario"));
    const QString heading = QStringLiteral("%1:").arg(term);
    return QStringLiteral("%1\n%2").arg(heading, names);
}

QString fallbackLotDisplayName(const Lot& lot, int index)
{
    const QString name = lot.display_name.trimmed();
    if (!name.isEmpty())
        return name;
    if (index < 0)
        return QCoreApplication::translate("QObject", "Lote");
    return QCoreApplication::translate("QObject", "Lote %1").arg(static_cast<qint64>(index) + 1);
}

QString formatLotUiLabel(const Lot& lot, Project::OperationMode mode, int index)
{
    const QString name = fallbackLotDisplayName(lot, index).trimmed();
    QString block = lot.report_data.manzana.trimmed().toUpper();
    if (block.isEmpty())
        block = QStringLiteral("S/M");

    if (mode == Project::Lotizacion)
        return QStringLiteral("%1 - %2").arg(block, name);

    if (block.compare(QLatin1String("S/M"), Qt::CaseInsensitive) == 0)
        return name;

    const QString stripped = withoutBlockWord(name);
    if (stripped.startsWith(block, Qt::CaseInsensitive) &&
        (stripped.size() == block.size() || isBlockSeparator(stripped.at(block.size()))))
        return name;

    return QStringLiteral("Mz. %1 - %2").arg(block, name);
}

QString formatProjectVertexLabel(const QString& vertexId, int index, const QString& prefix,
                                 bool alphabetic)
{
    static const QRegularExpression numRx(QStringLiteral("^(?:[A-Za-z])?(\\d+)$"));

    const QString id = vertexId.trimmed();
    qint64 number = 0;
    if (id.isEmpty()) {
        number = static_cast<qint64>(index) + 1;
    } else if (const QRegularExpressionMatch match = numRx.match(id); match.hasMatch()) {
        bool ok = false;
        const int digits = match.captured(1).toInt(&ok);
        number = ok ? digits : 0;
    } else {
        bool ok = false;
        const int whole = id.toInt(&ok, 10);
        if (!ok)
            return id;
        number = whole;
    }

    if (!alphabetic)
        return prefix.trimmed() + QString::number(number);

    if (number <= 0)
        return QStringLiteral("A");
    const QChar letter(static_cast<char16_t>(u'A' + (number - 1) % 26));
    const qint64 cycle = (number - 1) / 26;
    return cycle > 0 ? QString(letter) + QString::number(cycle) : QString(letter);
}

QStringList LotCentroidLabel::lines(const QPointF& centroid, const FormatConfig& config)
{
    const QString easting = QStringLiteral("E: %1").arg(
        fixedTextWithoutRounding(centroid.x(), config.decimales_coordenada));
    const QString northing = QStringLiteral("N: %1").arg(
        fixedTextWithoutRounding(centroid.y(), config.decimales_coordenada));
    const QString heading = QStringLiteral("Centroide:");

    if (normalizedCdtCoordinateOrder(config.orden_coordenadas, QStringLiteral("EN")) ==
        QLatin1String("NE"))
        return {heading, northing, easting};
    return {heading, easting, northing};
}

} // namespace Velmo
