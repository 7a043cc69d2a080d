#include "io/NativeDxfReader.h"

#include "dxf_export/entities/DxfHatch.h"
#include "dxf_export/entities/DxfHatchRender.h"

#include <QPolygonF>
#include <QStringView>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Velmo
{

namespace
{

using GroupPair = NativeDxfReader::GroupPair;

// Integers and reals of values: base 10 / C locale, surrounding spaces ignored, 0 for
// anything that is not a number (or not a 32-bit integer).
int intValue(const QString& value, bool* ok = nullptr)
{
    bool parsed = false;
    const int v = QStringView(value).trimmed().toInt(&parsed, 10);
    if (ok)
        *ok = parsed;
    return parsed ? v : 0;
}

double realValue(const QString& value)
{
    bool parsed = false;
    const double v = QStringView(value).trimmed().toDouble(&parsed);
    return parsed ? v : 0.0;
}

struct CommonProps {
    int color = 0;
    int trueColor = -1;
    int lineweight = -1;
    QString linetype = QStringLiteral("ByLayer");
    double linetypeScale = 1.0;
};

CommonProps readCommonProps(const QList<GroupPair>& pairs, int begin, int end)
{
    CommonProps props;
    end = std::min(end, int(pairs.size()));
    for (int i = std::max(begin, 0); i < end; ++i) {
        const GroupPair& p = pairs.at(i);
        switch (p.code) {
        case 6: {
            const QString linetype = p.value.trimmed();
            if (!linetype.isEmpty())
                props.linetype = linetype;
            break;
        }
        case 48:
            props.linetypeScale = realValue(p.value);
            break;
        case 62:
            props.color = intValue(p.value);
            break;
        case 370:
            props.lineweight = intValue(p.value);
            break;
        case 420:
            props.trueColor = intValue(p.value);
            break;
        default:
            break;
        }
    }
    return props;
}

// Transparency of group 440: an alpha in the low byte when the high byte says so,
// otherwise the value itself when it is 1..255; -1 for none.
int transparencyValue(const QString& value)
{
    bool ok = false;
    const int v = intValue(value, &ok);
    if (!ok || v == 0)
        return -1;
    const int kind = int((unsigned(v) >> 24) & 0xFF);
    if (kind == 2 || kind == 3)
        return v & 0xFF;
    return v >= 1 && v <= 255 ? v : -1;
}

// Equal up to a relative 1e-12 (absolute where either value is 0).
bool sameCoordinate(double a, double b)
{
    if (a == 0.0 || b == 0.0)
        return std::abs(a - b) <= 1e-12;
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

// The end of the line starting at from: the first CR or LF, or the text's end.
qsizetype lineEnd(const QChar* d, qsizetype n, qsizetype from)
{
    while (from < n && d[from] != u'\n' && d[from] != u'\r')
        ++from;
    return from;
}

// Past one terminator: LF, CR or CRLF.
qsizetype pastTerminator(const QChar* d, qsizetype n, qsizetype at)
{
    if (at < n && d[at] == u'\r') {
        ++at;
        if (at < n && d[at] == u'\n')
            ++at;
    } else if (at < n && d[at] == u'\n') {
        ++at;
    }
    return at;
}

} // namespace

QList<NativeDxfReader::GroupPair> NativeDxfReader::tokenize(const QString& text)
{
    QList<GroupPair> pairs;
    const qsizetype n = text.size();
    pairs.reserve(n / 20);
    const QChar* d = text.constData();
    qsizetype p = 0;
    while (p < n) {
        while (p < n && (d[p] == u'\t' || d[p] == u'\n' || d[p] == u'\r' || d[p] == u' '))
            ++p;
        if (p >= n)
            break;
        qsizetype e = lineEnd(d, n, p);
        bool ok = false;
        const int code = QStringView(d + p, e - p).trimmed().toInt(&ok, 10);
        p = pastTerminator(d, n, e);
        if (!ok)
            continue; // resynchronise: the next line is tried as a code
        if (p >= n)
            break;
        e = lineEnd(d, n, p);
        const QStringView line(d + p, e - p);
        pairs.append({code, code == 1 || code == 3 ? line.toString() : line.trimmed().toString()});
        p = pastTerminator(d, n, e);
    }
    return pairs;
}

void NativeDxfReader::parseHatch(const QList<GroupPair>& pairs, int& index,
                                 DxfBridge::ReadResult& result)
{
    const int size = int(std::min<qsizetype>(pairs.size(), INT_MAX));
    const int start = std::clamp(index, 0, size);
    int end = start;
    while (end < size && pairs.at(end).code != 0)
        ++end;
    index = end;

    const QJsonObject hatch = DxfHatch::parse(pairs, start, end);
    if (hatch.isEmpty())
        return;

    const CommonProps props = readCommonProps(pairs, start, end);
    DxfBridge::DxfPolygon polygon;
    polygon.layer = QStringLiteral("0");
    polygon.color = props.color;
    polygon.trueColor = props.trueColor;
    polygon.lineweight = props.lineweight;
    polygon.linetype = props.linetype;
    polygon.linetypeScale = props.linetypeScale;
    for (int i = start; i < end; ++i) {
        const GroupPair& p = pairs.at(i);
        if (p.code == 5)
            polygon.handle = p.value;
        else if (p.code == 8)
            polygon.layer = p.value;
        else if (p.code == 440)
            polygon.transparency = transparencyValue(p.value);
    }
    polygon.closed = true;
    polygon.drawOrder = result.nextDrawOrder++;
    polygon.entityType = QStringLiteral("HATCH");
    polygon.hatchPattern = hatch.value(QLatin1String("pattern")).toString();
    polygon.solidFill = hatch.value(QLatin1String("solid")).toBool(false);
    polygon.hatch = hatch;

    // The outline is the first loop only; islands and further loops stay in the hatch.
    const QPainterPath outline =
        DxfHatch::matrix(hatch).map(DxfHatch::renderDetail::prepareSource(hatch)->path);
    const QList<QPolygonF> loops = outline.toSubpathPolygons();
    if (loops.isEmpty())
        return;
    QPolygonF loop = loops.first();
    if (loop.size() > 1 && sameCoordinate(loop.first().x(), loop.last().x()) &&
        sameCoordinate(loop.first().y(), loop.last().y()))
        loop.removeLast();
    if (loop.size() <= 2)
        return;
    for (const QPointF& p : std::as_const(loop)) {
        Vertex v;
        v.pos = Vec3{p.x(), p.y(), 0.0};
        polygon.vertices.append(v);
    }
    result.polygonsByLayer[polygon.layer].append(polygon);
}

} // namespace Velmo
