#include "dxf_export/entities/DxfFontSubstitution.h"

#include "dxf_export/entities/DxfFaceData.h"
#include "dxf_export/entities/DxfFontTables.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

namespace Velmo
{

namespace
{

struct KnownSubstitute {
    QString key;
    bool prefix;
    QStringList substitutes;
};

const QList<KnownSubstitute>& known()
{
    static const QList<KnownSubstitute> table{
        {"MS Sans Serif", false, {"Microsoft Sans Serif"}},
        {"MS Serif", false, {"Times New Roman"}},
        {"Small Fonts", false, {"Arial"}},
        {"System", false, {"Arial"}},
        {"Fixedsys", false, {"Lucida Console", "Consolas"}},
        {"Terminal", false, {"Lucida Console", "Consolas"}},
        {"Modern", false, {"Arial"}},
        {"Roman", false, {"Times New Roman"}},
        {"Script", false, {"Monotype Corsiva", "Lucida Handwriting"}},
        {"Courier", false, {"Courier New"}},
        {"Segoe UI Emoji", false, {"Segoe UI Symbol"}},
        {"Segoe UI Variable", true, {"Segoe UI"}},
        {"Bahnschrift", true, {"Segoe UI", "Arial Narrow"}},
        {"Cascadia", true, {"Consolas"}},
        {"Sitka", true, {"Cambria", "Georgia"}},
    };
    return table;
}

// The Windows families first, in the order that breaks ties; then the free families
// that Linux installs in their place (metric-compatible Liberation, DejaVu), so that
// a look-alike is found where none of the Windows families exists. On Windows they
// are rarely installed and the ranking stays as it was.
const QStringList& pool()
{
    static const QStringList families{
        "Arial",
        "Segoe UI",
        "Calibri",
        "Verdana",
        "Tahoma",
        "Microsoft Sans Serif",
        "Trebuchet MS",
        "Century Gothic",
        "Franklin Gothic Medium",
        "Arial Narrow",
        "Gill Sans MT",
        "Candara",
        "Corbel",
        "Times New Roman",
        "Cambria",
        "Georgia",
        "Book Antiqua",
        "Palatino Linotype",
        "Constantia",
        "Century Schoolbook",
        "Bookman Old Style",
        "Consolas",
        "Courier New",
        "Lucida Console",
        "Lucida Sans Typewriter",
        "Comic Sans MS",
        "Segoe Print",
        "Lucida Handwriting",
        "Monotype Corsiva",
        "Brush Script MT",
        "Impact",
        "Arial Black",
        "Helvetica",
        "Times",
        // Linux
        "Liberation Sans",
        "Liberation Serif",
        "Liberation Mono",
        "Liberation Sans Narrow",
        "DejaVu Sans",
        "DejaVu Serif",
        "DejaVu Sans Mono",
    };
    return families;
}

// Tried last, in order, when nothing ranked was admitted.
const QStringList& lastResorts()
{
    static const QStringList families{"Arial", "Helvetica", "Segoe UI", "Liberation Sans",
                                      "DejaVu Sans"};
    return families;
}

struct Caches {
    std::mutex mutex;
    QHash<QString, DxfFaceTraits> traits;
    QHash<QString, bool> exportable;
};

Caches& caches()
{
    static Caches instance;
    return instance;
}

bool containsIgnoringCase(const QStringList& list, const QString& value)
{
    return list.contains(value, Qt::CaseInsensitive);
}

bool sameIgnoringCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool writableFace(const QRawFont& face, const QString& family)
{
    return dxfFaceExportable(face) && sameIgnoringCase(face.familyName(), family);
}

bool exportableFamily(const QString& family, const QStringList& installed)
{
    if (family.isEmpty() || !containsIgnoringCase(installed, family))
        return false;
    Caches& c = caches();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        const auto found = c.exportable.constFind(family);
        if (found != c.exportable.constEnd())
            return *found;
    }
    const bool answer = writableFace(dxfSubstitutionFace(family, false, false), family);
    std::lock_guard<std::mutex> lock(c.mutex);
    c.exportable.insert(family, answer);
    return answer;
}

DxfFaceTraits familyTraits(const QString& family)
{
    Caches& c = caches();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        const auto found = c.traits.constFind(family);
        if (found != c.traits.constEnd())
            return *found;
    }
    const DxfFaceTraits traits = dxfFaceTraits(dxfSubstitutionFace(family, false, false));
    std::lock_guard<std::mutex> lock(c.mutex);
    c.traits.insert(family, traits);
    return traits;
}

bool serifStyle(int v)
{
    return v >= 2 && v <= 10;
}

double likeness(const DxfFaceTraits& s, const DxfFaceTraits& t)
{
    if (!t.valid)
        return 1000000.0;
    double score = s.fixedPitch == t.fixedPitch ? 0.0 : 100.0;
    if (s.panoseFamily != 0 && t.panoseFamily != 0 && s.panoseFamily != t.panoseFamily)
        score += 40.0;
    if ((serifStyle(s.panoseSerif) && t.panoseSerif > 10) ||
        (s.panoseSerif > 10 && serifStyle(t.panoseSerif)))
        score += 30.0;
    if (s.panoseWeight > 1 && t.panoseWeight > 1)
        score += 3.0 * std::abs(s.panoseWeight - t.panoseWeight);
    if (s.panoseProportion > 1 && t.panoseProportion > 1 &&
        s.panoseProportion != t.panoseProportion)
        score += 5.0;
    score += 150.0 * std::abs(s.xHeightRatio - t.xHeightRatio);
    if (s.widthRatio > 0 && t.widthRatio > 0)
        score += 120.0 * std::abs(s.widthRatio - t.widthRatio);
    return score;
}

} // namespace

QStringList dxfKnownSubstitutes(const QString& family)
{
    for (const KnownSubstitute& entry : known()) {
        const bool match = entry.prefix ? family.startsWith(entry.key, Qt::CaseInsensitive)
                                        : sameIgnoringCase(family, entry.key);
        if (match)
            return entry.substitutes;
    }
    return {};
}

QRawFont dxfFamilyFace(const QString& family, bool bold, bool italic, bool noHinting)
{
    QFont font(QStringList{family}, -1, -1, false);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyle(italic ? QFont::StyleItalic : QFont::StyleNormal);
    if (noHinting)
        font.setHintingPreference(QFont::PreferNoHinting);
    font.setPixelSize(100);
    return QRawFont::fromFont(font);
}

QRawFont dxfSubstitutionFace(const QString& family, bool bold, bool italic)
{
    return dxfFamilyFace(family, bold, italic, true);
}

QStringList dxfSubstituteFamilies(const QRawFont& source, const QString& requested, int maxCount)
{
    QStringList result;
    if (maxCount <= 0)
        return result;
    const QStringList installed = QFontDatabase::families();
    const QString sourceFamily = source.isValid() ? source.familyName() : QString();

    const auto admit = [&](const QString& family) {
        if (result.size() >= maxCount || containsIgnoringCase(result, family) ||
            sameIgnoringCase(family, requested) || sameIgnoringCase(family, sourceFamily))
            return;
        if (exportableFamily(family, installed))
            result.append(family);
    };

    for (const QString& family : dxfKnownSubstitutes(requested))
        admit(family);
    if (!sameIgnoringCase(sourceFamily, requested)) {
        for (const QString& family : dxfKnownSubstitutes(sourceFamily))
            admit(family);
    }

    const DxfFaceTraits sourceTraits = dxfFaceTraits(source);
    if (sourceTraits.valid && result.size() < maxCount) {
        QList<std::pair<double, QString>> ranked;
        for (const QString& family : pool()) {
            if (exportableFamily(family, installed))
                ranked.append({likeness(sourceTraits, familyTraits(family)), family});
        }
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [score, family] : ranked)
            admit(family);
    }

    for (const QString& family : lastResorts())
        admit(family);
    return result;
}

} // namespace Velmo
