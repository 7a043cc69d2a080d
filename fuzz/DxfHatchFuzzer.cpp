// Fuzzes the DXF group pair tokeniser and the HATCH reading with any bytes as the DXF
// text: every HATCH entity goes through the reader's entity parser, and the whole pair
// list is also read as one hatch body. What is accepted must be a usable hatch (paths,
// pattern lines for a pattern fill, positive ellipse ratios, finite numbers), read the
// same way twice, and survive writing, reading back and render preparation.
//
//   build-fuzz/fuzz/velmo_fuzz_dxf_hatch -dict=fuzz/dict/dxf_hatch.dict \
//       -max_total_time=600 /tmp/corpus/dxf_hatch

#include "FuzzSupport.h"

#include "dxf_export/entities/DxfHatch.h"
#include "dxf_export/entities/DxfHatchRender.h"
#include "io/NativeDxfReader.h"

namespace
{

using Velmo::DxfHatch;
using Velmo::NativeDxfReader;

void expectUsable(const QJsonObject& hatch, const char* what)
{
    if (!DxfHatch::isValid(hatch))
        VelmoFuzz::fail(what, VelmoFuzz::compact(hatch));
}

// Writing then reading back may refuse (numbers can overflow when the transform is
// baked in) but never yields an unusable hatch; the render preparation over a bounded
// view always answers.
void exercise(const QJsonObject& hatch)
{
    QList<NativeDxfReader::GroupPair> written;
    DxfHatch::write(hatch, [&written](int code, auto value) {
        if constexpr (std::is_same_v<decltype(value), QString>)
            written.append({code, value});
        else
            written.append({code, QString::number(value, 'g', 17)});
    });
    const QJsonObject back = DxfHatch::parse(written, 0, int(written.size()));
    if (!back.isEmpty())
        expectUsable(back, "a written hatch read back");

    using Render = DxfHatch::renderDetail;
    const Render::SourcePtr source = Render::prepareSource(hatch);
    const Render::PatternPtr pattern =
        Render::preparePattern(source, DxfHatch::matrix(hatch), QRectF(-50, -50, 100, 100), true);
    if (pattern->status != Render::Status::Ok && !pattern->strokes.isEmpty())
        VelmoFuzz::fail("strokes kept for a refused pattern");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    VelmoFuzz::quietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<NativeDxfReader::GroupPair> pairs = NativeDxfReader::tokenize(text);

    const QJsonObject whole = DxfHatch::parse(pairs, 0, int(pairs.size()));
    if (!whole.isEmpty()) {
        expectUsable(whole, "the pair list read as one hatch");
        if (DxfHatch::parse(pairs, 0, int(pairs.size())) != whole)
            VelmoFuzz::fail("two reads of one hatch differ");
        exercise(whole);
    }

    Velmo::DxfBridge::ReadResult result;
    int i = 0;
    while (i < int(pairs.size())) {
        const bool hatch = pairs.at(i).code == 0 && pairs.at(i).value == QLatin1String("HATCH");
        ++i;
        if (hatch)
            NativeDxfReader::parseHatch(pairs, i, result);
    }
    for (const auto& layer : std::as_const(result.polygonsByLayer)) {
        for (const Velmo::DxfBridge::DxfPolygon& p : layer) {
            if (p.vertices.size() <= 2)
                VelmoFuzz::fail("a stored hatch outline of two points or fewer");
            expectUsable(p.hatch, "a stored hatch");
        }
    }
    return 0;
}
