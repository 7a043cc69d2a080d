#include "lots/ColindanteText.h"

#include <QStringList>

namespace Velmo
{

QString colindantesTitleCase(const QString& text)
{
    static const QStringList smallWords = {
        QStringLiteral("de"),  QStringLiteral("del"), QStringLiteral("la"),
        QStringLiteral("las"), QStringLiteral("los"), QStringLiteral("y"),
        QStringLiteral("e"),   QStringLiteral("o"),   QStringLiteral("u"),
    };
    const QStringList words =
        text.simplified().toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList out;
    out.reserve(words.size());
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        if (i > 0 && smallWords.contains(word)) {
            out.append(word);
            continue;
        }
        out.append(word.left(1).toUpper() + word.mid(1));
    }
    return out.join(QLatin1Char(' '));
}

QString applyColindantesTextCase(const QString& text, ColindantesTextCaseMode mode)
{
    switch (mode) {
    case ColindantesCaseUpper:
        return text.simplified().toUpper();
    case ColindantesCaseLower:
        return text.simplified().toLower();
    case ColindantesCaseTitle:
        return colindantesTitleCase(text);
    default:
        return text.simplified();
    }
}

QString formatColindanteList(const QList<QString>& names, ColindantesTextCaseMode mode)
{
    QStringList kept;
    for (const QString& name : names) {
        const QString simple = name.simplified();
        if (!simple.isEmpty() && !kept.contains(simple))
            kept.append(simple);
    }
    if (kept.isEmpty())
        return QString();
    if (kept.size() == 1)
        return applyColindantesTextCase(kept.first(), mode);
    const QString conjunction =
        mode == ColindantesCaseUpper ? QStringLiteral(" Y ") : QStringLiteral(" y ");
    const QString last = kept.takeLast();
    const QString phrase =
        QStringLiteral("%1%2%3").arg(kept.join(QStringLiteral(", ")), conjunction, last);
    return applyColindantesTextCase(phrase, mode);
}

} // namespace Velmo
