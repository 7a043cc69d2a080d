#pragma once

#include <QList>
#include <QString>

// Neighbour ("colindante") texts: the letter case the project chose for neighbour names
// and the one-phrase list of several neighbours that a lindero prints.
namespace Velmo
{

// Letter case of neighbour names. Settings ids: "as_is", "upper", "lower", "title".
// Stored as an int in interface state, so any other value acts as AsIs.
enum ColindantesTextCaseMode : int {
    ColindantesCaseAsIs = 0,
    ColindantesCaseUpper = 1,
    ColindantesCaseLower = 2,
    ColindantesCaseTitle = 3,
};

// Spanish title case: simplified and lower-cased, then the first UTF-16 unit of every
// space-separated word raised, except the connectives de, del, la, las, los, y, e, o, u
// when they are not the first word. Blank text gives an empty string.
QString colindantesTitleCase(const QString& text);

// The simplified text in the given letter case (full Unicode mappings).
QString applyColindantesTextCase(const QString& text, ColindantesTextCaseMode mode);

// "A", "A y B", "A, B y C" (" Y " in upper-case mode) from simplified, non-blank,
// not-repeated names, then the letter case applied to the whole phrase. Null string
// when nothing remains.
QString formatColindanteList(const QList<QString>& names, ColindantesTextCaseMode mode);

} // namespace Velmo
