#include "cad/text/CadTextFonts.h"

#include <QLatin1StringView>

#include <initializer_list>

namespace Velmo
{

namespace
{

struct FontStemGroup {
    std::initializer_list<const char*> stems;
    const char* family;
};

// Searched in order; the first match wins.
const FontStemGroup kFontStems[] = {
    {{"standard", "arial", "arial_0", "arialbd", "arialbi", "ariali"}, "Arial"},
    {{"ariblk"}, "Arial Black"},
    {{"times", "timesbd", "timesbi", "timesi"}, "Times New Roman"},
    {{"cour", "courbd", "courbi", "couri"}, "Courier New"},
    {{"calibri", "calibrib", "calibrii", "calibriz"}, "Calibri"},
    {{"verdana", "verdanab", "verdanai", "verdanaz"}, "Verdana"},
    {{"tahoma", "tahomabd"}, "Tahoma"},
    {{"georgia", "georgiab", "georgiai", "georgiaz"}, "Georgia"},
    // SHX fonts and their closest TrueType look.
    {{"romanc", "romand", "romant"}, "Times New Roman"},
    {{"romans", "roman", "isocp", "isocp2", "isocp3", "isocpeur", "isoct", "isoct2", "isoct3",
      "isocteur", "simplex", "complex", "duplex", "triplex", "txt", "swissc", "swiss721"},
     "Arial"},
    {{"monotxt", "mono"}, "Courier New"},
    {{"gothice", "gothicg", "gothici"}, "Century Gothic"},
};

const QString& arialFamily()
{
    static const QString arial = QStringLiteral("Arial");
    return arial;
}

} // namespace

QString cadResolvedFontFamily(const QString& name, bool isShxFont)
{
    QString fileName = name.trimmed();
    fileName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    fileName = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);

    const bool endsWithShx = fileName.endsWith(QLatin1String(".shx"), Qt::CaseInsensitive);

    // Cut the extension, but keep a leading dot: ".hidden" is a name, not an extension.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString withoutExtension = dot > 0 ? fileName.left(dot) : fileName;

    const QString stem = withoutExtension.trimmed().toLower();
    if (stem.isEmpty())
        return arialFamily();

    for (const FontStemGroup& group : kFontStems) {
        for (const char* candidate : group.stems) {
            if (stem == QLatin1StringView(candidate))
                return QString::fromLatin1(group.family);
        }
    }

    if (isShxFont || endsWithShx)
        return arialFamily();
    const QString family = withoutExtension.trimmed();
    return family.isEmpty() ? arialFamily() : family;
}

} // namespace Velmo
