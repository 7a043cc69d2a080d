#include "cad/text/CadFontFeatures.h"
#include "cad/text/CadPaperText.h"
#include "cad/text/FontManager.h"
#include "cad/text/ShxFontFiles.h"

#include <QFontDatabase>
#include <QMutexLocker>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace Velmo::CadPaperText::detail
{

namespace
{

using Face = CadFontMetrics::Face;

constexpr qsizetype kMaxFaces = 512;

// The registered SHX path at a 1-based index; empty when there is none.
QString registryPath(quint32 index)
{
    const QMutexLocker locker(&Shx::registryMutex());
    const QStringList& paths = Shx::registryPaths();
    if (index < 1 || index > static_cast<quint32>(paths.size()))
        return {};
    return paths.at(static_cast<qsizetype>(index) - 1);
}

bool isWhitespace(QChar ch)
{
    const char16_t c = ch.unicode();
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0)
        return true;
    return c >= 0x80 && ch.isSpace();
}

} // namespace

bool usableFace(const Face* face)
{
    return face != nullptr && CadTextLayout::usableFace(*face);
}

std::shared_ptr<const Face> cadFace(const QFont& font)
{
    struct Cache {
        QHash<QString, std::shared_ptr<const Face>> faces;
        quint64 fontGeneration = 0;
    };
    thread_local Cache cache;
    const quint64 generation = FontManager::instance().generation();
    if (cache.fontGeneration != generation) {
        cache.faces.clear();
        cache.fontGeneration = generation;
    }
    const auto insert = [](const QString& key, Face&& face) {
        if (cache.faces.size() > kMaxFaces)
            cache.faces.clear();
        auto shared = std::make_shared<const Face>(std::move(face));
        cache.faces.insert(key, shared);
        return shared;
    };

    if (hasFontFeature(font, CadFontTags::ShxFont)) {
        const QString path = registryPath(fontFeature(font, CadFontTags::ShxFont));
        std::shared_ptr<const Shx::Font> primary = path.isEmpty() ? nullptr : Shx::Font::load(path);
        if (primary && primary->valid && primary->above > 0 && primary->kind != 2) {
            QString bigPath;
            std::shared_ptr<const Shx::Font> big;
            if (hasFontFeature(font, CadFontTags::ShxBigFont)) {
                bigPath = registryPath(fontFeature(font, CadFontTags::ShxBigFont));
                big = bigPath.isEmpty() ? nullptr : Shx::Font::load(bigPath);
                if (!big || !big->valid || big->kind != 2) {
                    big.reset();
                    bigPath.clear();
                }
            }
            const QString key = QStringLiteral("shx:") + path + QChar(0x1F) + bigPath;
            if (const auto it = cache.faces.constFind(key); it != cache.faces.constEnd())
                return it.value();
            Face face;
            face.shx = primary;
            face.bigFont = big;
            face.bigFontScale =
                big ? primary->above / (big->above < 1 ? 8.0 : double(big->above)) : 1.0;
            face.unitsPerEm = face.capHeight = face.ascent = primary->above;
            face.descent = primary->below;
            face.lineHeight = primary->above + primary->below;
            return insert(key, std::move(face));
        }
    }

    QFont copy = font;
    copy.setPixelSize(1000);
    copy.setStretch(0);
    for (const quint32 tag :
         {CadFontTags::CapHeight, CadFontTags::CapHeightPixelSize, CadFontTags::Oblique,
          CadFontTags::LineSpacingStyle, CadFontTags::Tracking, CadFontTags::BackgroundFlags,
          CadFontTags::MaskColor, CadFontTags::MaskScale})
        unsetFontFeature(copy, tag);
    copy.setUnderline(false);
    copy.setOverline(false);
    copy.setStrikeOut(false);
    const QString key = copy.key();
    if (const auto it = cache.faces.constFind(key); it != cache.faces.constEnd())
        return it.value();
    return insert(key, CadFontMetrics::makeFace(QRawFont::fromFont(copy, QFontDatabase::Any)));
}

PreparedParagraph shapeParagraph(const QFont& font, const Face& face, const QString& paragraph,
                                 int textOffset)
{
    PreparedParagraph out;
    out.textOffset = textOffset;
    const bool tracked = hasFontFeature(font, CadFontTags::Tracking);
    const double t =
        tracked ? std::clamp(fontFeature(font, CadFontTags::Tracking) / 10000.0, 0.75, 4.0) : 1.0;
    CadTextLayout::ShapedParagraph& shaped = out.shaped;
    shaped = CadTextLayout::shapeParagraph(face, paragraph, t);
    if (!shaped.oneToOne)
        return out;

    CadFontMetrics::Run& run = shaped.run;
    bool resum = false;
    const int n = static_cast<int>(paragraph.size());
    for (int i = 0; i < n; ++i) {
        const QChar ch = paragraph.at(i);
        const char16_t c = ch.unicode();
        if (c == 0x09) {
            resum = true;
            continue;
        }
        if (c == 0x2028 || c == 0x2029 || ch.category() == QChar::Other_Control) {
            run.advances[i] = 0.0;
            run.inkBoxes[i] = QRectF();
            resum = true;
            continue;
        }
        if (run.glyphs.at(i) != 0 || isWhitespace(ch))
            continue;

        QTextLayout text(QString(ch), font);
        text.beginLayout();
        QTextLine line = text.createLine();
        if (line.isValid())
            line.setLineWidth(1e9);
        text.endLayout();
        const QList<QGlyphRun> glyphRuns = text.glyphRuns();
        const auto found =
            std::find_if(glyphRuns.cbegin(), glyphRuns.cend(),
                         [](const QGlyphRun& r) { return !r.glyphIndexes().isEmpty(); });
        if (found == glyphRuns.cend())
            continue;
        QRawFont raw = found->rawFont();
        const quint32 g = found->glyphIndexes().first();
        if (!raw.isValid() || g == 0)
            continue;
        raw.setPixelSize(face.unitsPerEm);
        const QList<QPointF> advances =
            raw.advancesForGlyphIndexes({g}, QRawFont::UseDesignMetrics);
        const double a = advances.isEmpty() ? 0.0 : advances.first().x();
        const QRectF b = raw.boundingRect(g);
        const QRectF box = b.width() > 0.0 && b.height() > 0.0
                               ? QRectF(b.x(), -(b.y() + b.height()), b.width(), b.height())
                               : QRectF();
        FallbackGlyph fallback{raw, g, 0.0};
        const double w = run.advances.at(i);
        if (!face.shx && w > 0.0) {
            fallback.xOffset = (w - a) / 2.0;
            if (!CadFontMetrics::inked(run.inkBoxes.at(i)))
                run.inkBoxes[i] = box.isNull() ? box : box.translated(fallback.xOffset, 0.0);
        } else {
            double advance = a;
            if (tracked && std::abs(t - 1.0) > 1e-9)
                advance = face.shx ? advance * t : advance + (t - 1.0) * face.unitsPerEm * 0.5;
            run.advances[i] = advance;
            run.inkBoxes[i] = box;
            resum = true;
        }
        out.fallbacks.insert(i, fallback);
    }

    if (resum) {
        const double q = 4.0 * face.capHeight;
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            if (paragraph.at(i).unicode() == 0x09) {
                run.advances[i] = q > 0.0 ? (std::floor(sum / q + 1e-9) + 1.0) * q - sum : 0.0;
                run.inkBoxes[i] = QRectF();
            }
            shaped.offsets[i] = sum;
            sum += run.advances.at(i);
        }
        shaped.offsets[n] = sum;
        run.width = sum;
    }
    return out;
}

} // namespace Velmo::CadPaperText::detail
