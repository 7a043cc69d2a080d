#include "ShxFont.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPainterPathStroker>
#include <QStringConverter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Velmo::Shx
{

namespace
{

constexpr int kMaxDepth = 16;

int u8(const QByteArray& d, qsizetype i)
{
    return static_cast<unsigned char>(d.at(i));
}

int u16(const QByteArray& d, qsizetype i)
{
    return u8(d, i) | (u8(d, i + 1) << 8);
}

quint32 u32(const QByteArray& d, qsizetype i)
{
    return static_cast<quint32>(u16(d, i)) | (static_cast<quint32>(u16(d, i + 2)) << 16);
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

std::shared_ptr<const Font> Font::load(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return nullptr;
    const QString absolute = info.absoluteFilePath();
    const QString key = absolute + QChar(0x1F) + QString::number(info.size()) + QChar(0x1F) +
                        QString::number(info.lastModified().toMSecsSinceEpoch());

    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const Font>> cache;
    const QMutexLocker locker(&mutex);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return it.value();

    QFile file(absolute);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray data = file.readAll();

    auto font = std::make_shared<Font>();
    font->path = absolute;
    if (data.startsWith("AutoCAD-86 shapes 1.0") || data.startsWith("AutoCAD-86 shapes 1.1"))
        font->parseShapes(data);
    else if (data.startsWith("AutoCAD-86 unifont 1.0"))
        font->parseUnifont(data);
    else if (data.startsWith("AutoCAD-86 bigfont 1.0"))
        font->parseBigfont(data);

    if (cache.size() > 64)
        cache.clear();
    cache.insert(key, font);
    return font;
}

void Font::parseShapes(const QByteArray& data)
{
    kind = 0;
    const qsizetype size = data.size();
    if (size < 30 || u8(data, 23) != 0x1A)
        return;
    const int count = u16(data, 28);
    const qsizetype indexEnd = 30 + 4 * static_cast<qsizetype>(count);
    if (indexEnd > size)
        return;
    qsizetype offset = indexEnd;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 30 + 4 * static_cast<qsizetype>(i);
        const quint32 number = static_cast<quint32>(u16(data, entry));
        const int length = u16(data, entry + 2);
        if (length < 1 || offset + length > size)
            return;
        const QByteArray definition = data.mid(offset, length);
        offset += length;
        const qsizetype nul = definition.indexOf('\0');
        if (nul < 0)
            continue;
        if (number == 0) {
            name = QString::fromLatin1(definition.left(nul));
            if (definition.size() - nul - 1 >= 3) {
                above = u8(definition, nul + 1);
                below = u8(definition, nul + 2);
                modes = u8(definition, nul + 3);
            }
        } else {
            shapes.insert(number, definition.mid(nul + 1));
        }
    }
    valid = !shapes.isEmpty();
}

void Font::parseBigfont(const QByteArray& data)
{
    kind = 2;
    const qsizetype size = data.size();
    if (size <= 30 || u8(data, 24) != 0x1A)
        return;
    const int count = u16(data, 27);
    const int rangeCount = u16(data, 29);
    const qsizetype rangesEnd = 31 + 4 * static_cast<qsizetype>(rangeCount);
    if (rangesEnd > size)
        return;
    const qsizetype indexEnd = rangesEnd + 8 * static_cast<qsizetype>(count);
    if (indexEnd > size)
        return;
    for (int i = 0; i < rangeCount; ++i) {
        const qsizetype at = 31 + 4 * static_cast<qsizetype>(i);
        escapeRanges.append({u16(data, at), u16(data, at + 2)});
    }
    for (int i = 0; i < count; ++i) {
        const qsizetype at = rangesEnd + 8 * static_cast<qsizetype>(i);
        const quint32 code = static_cast<quint32>(u16(data, at));
        const quint32 length = static_cast<quint32>(u16(data, at + 2));
        const quint32 start = u32(data, at + 4);
        // The sum is taken in 32 bits as the format stores it; a wrapped sum is caught by the
        // start check.
        const quint32 end = start + length;
        if (length == 0 || end < start || end > static_cast<quint64>(size))
            continue;
        const QByteArray definition = data.mid(start, length);
        const qsizetype nul = definition.indexOf('\0');
        if (nul < 0)
            continue;
        if (code == 0) {
            const qsizetype rest = definition.size() - nul - 1;
            if (rest >= 3) {
                above = u8(definition, nul + 1);
                below = u8(definition, nul + 2);
                modes = u8(definition, nul + 3);
            }
            if (rest >= 5 && u8(definition, nul + 2) == 0 && u8(definition, nul + 4) != 0) {
                extendedHeight = u8(definition, nul + 1);
                extendedWidth = u8(definition, nul + 4);
            }
        } else if (!shapes.contains(code)) {
            shapes.insert(code, definition.mid(nul + 1));
        }
    }
    encoding = bigfontEncoding(path, escapeRanges);
    valid = !shapes.isEmpty();
}

void Font::parseUnifont(const QByteArray& data)
{
    kind = 1;
    const qsizetype size = data.size();
    if (size <= 30 || u8(data, 24) != 0x1A || size == 31)
        return;
    const qsizetype p = data.indexOf('\0', 31);
    if (p < 0 || p + 7 > size)
        return;
    name = QString::fromLatin1(data.mid(31, p - 31));
    // p + 7 <= size leaves the three information bytes inside the file.
    above = u8(data, p + 1);
    below = u8(data, p + 2);
    modes = u8(data, p + 3);
    qsizetype offset = p + 7;
    while (offset + 4 <= size) {
        const quint32 code = static_cast<quint32>(u16(data, offset));
        const int length = u16(data, offset + 2);
        offset += 4;
        if (length == 0 || offset + length > size)
            break;
        const QByteArray record = data.mid(offset, length);
        offset += length;
        const qsizetype nul = record.indexOf('\0');
        if (nul >= 0)
            shapes.insert(code, record.mid(nul + 1));
    }
    valid = !shapes.isEmpty();
}

QString Font::bigfontEncoding(const QString& path, const QList<std::pair<int, int>>& ranges)
{
    const QString b = QFileInfo(path).completeBaseName().toLower();
    if (b.startsWith(u"gb") || b.contains(u"chs"))
        return QStringLiteral("GBK");
    if (b.startsWith(u"chineset") || b.startsWith(u"cht") || b.contains(u"big5"))
        return QStringLiteral("Big5");
    if (b.contains(u"ext") || b == u"bigfont" || b.contains(u"jis"))
        return QStringLiteral("Shift_JIS");
    if (b.startsWith(u"wh") || b.contains(u"kor"))
        return QStringLiteral("EUC-KR");
    for (const auto& [first, last] : ranges) {
        if (first >= 0x81 && first <= 0x9F && last >= 0x81)
            return QStringLiteral("Shift_JIS");
    }
    return QStringLiteral("GBK");
}

quint32 Font::codeFor(char16_t c) const
{
    static constexpr char16_t cp1252[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (kind == 1 || c <= 0x7E)
        return c;
    if (c == 0x00B0)
        return 127;
    if (c == 0x00B1)
        return 128;
    if (c == 0x2205 || c == 0x2300)
        return 129;
    if (c >= 0x00A0 && c <= 0x00FF)
        return c;
    for (int i = 0; i < 32; ++i) {
        if (cp1252[i] == c)
            return 128 + static_cast<quint32>(i);
    }
    return 0;
}

int Font::bigCodeFor(char16_t c) const
{
    if (kind != 2 || c < 0x80)
        return 0;
    const QMutexLocker locker(&mutex);
    if (const auto it = bigCodes.constFind(c); it != bigCodes.constEnd())
        return it.value();
    int result = 0;
    QStringEncoder encoder(encoding.toLatin1().constData());
    if (encoder.isValid()) {
        const QChar ch(c);
        const QByteArray bytes = encoder.encode(QStringView(&ch, 1));
        if (!encoder.hasError() && bytes.size() == 2) {
            const int lead = u8(bytes, 0);
            const int code = lead * 256 + u8(bytes, 1);
            const bool escaped =
                std::any_of(escapeRanges.cbegin(), escapeRanges.cend(),
                            [lead](const auto& r) { return r.first <= lead && lead <= r.second; });
            if (escaped && shapes.contains(static_cast<quint32>(code)))
                result = code;
        }
    }
    bigCodes.insert(c, result);
    return result;
}

const Glyph* Font::glyph(quint32 code) const
{
    const QMutexLocker locker(&mutex);
    if (const auto it = glyphCache.find(code); it != glyphCache.end())
        return &it->second;
    if (!shapes.contains(code))
        return nullptr;
    State state;
    run(state, code);
    Glyph g;
    g.path = state.path;
    g.advance = state.pos.x();
    if (state.hasBounds) {
        g.bounds =
            QRectF(state.minX, state.minY, std::max(state.maxX, state.minX + 1e-6) - state.minX,
                   std::max(state.maxY, state.minY + 1e-6) - state.minY);
    }
    return &glyphCache.emplace(code, std::move(g)).first->second;
}

QPainterPath Font::outline(quint32 code) const
{
    const Glyph* g = glyph(code);
    if (g == nullptr || g->path.isEmpty())
        return {};
    const QPainterPath mirrored = QTransform::fromScale(1, -1).map(g->path);
    double width = 0.0;
    if (above > 0)
        width = above * 0.021248339973439574;
    else if (kind == 2)
        width = 0.1699867197875166;
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath result = stroker.createStroke(mirrored);
    result.setFillRule(Qt::WindingFill);
    return result;
}

void Font::addBound(State& state, const QPointF& p)
{
    if (!state.hasBounds) {
        state.minX = state.maxX = p.x();
        state.minY = state.maxY = p.y();
        state.hasBounds = true;
        return;
    }
    state.minX = std::min(state.minX, p.x());
    state.maxX = std::max(state.maxX, p.x());
    state.minY = std::min(state.minY, p.y());
    state.maxY = std::max(state.maxY, p.y());
}

bool Font::spend(State& state, qint64 units)
{
    if (state.work >= kWorkLimit)
        return false;
    state.work += units;
    return true;
}

void Font::lineTo(State& state, const QPointF& target)
{
    if (state.penDown && spend(state, 1)) {
        if (!state.subpathOpen) {
            state.path.moveTo(state.pos);
            state.subpathOpen = true;
            addBound(state, state.pos);
        }
        state.path.lineTo(target);
        addBound(state, target);
    } else {
        state.subpathOpen = false;
    }
    state.pos = target;
}

void Font::arc(State& state, const QPointF& centre, double radius, double start, double sweep)
{
    const QPointF end = centre + radius * QPointF(std::cos(radians(start + sweep)),
                                                  std::sin(radians(start + sweep)));
    if (!state.penDown) {
        state.subpathOpen = false;
        state.pos = end;
        return;
    }
    if (radius <= 0 || std::abs(sweep) < 1e-12) {
        lineTo(state, end);
        return;
    }
    const int n = std::max(2, static_cast<int>(std::ceil(std::abs(sweep) / 5.0)));
    for (int i = 1; i <= n; ++i) {
        const double a = start + i * sweep / n;
        lineTo(state, i == n
                          ? end
                          : centre + radius * QPointF(std::cos(radians(a)), std::sin(radians(a))));
    }
    const double lo = std::min(start, start + sweep);
    const double hi = std::max(start, start + sweep);
    for (double k = std::ceil(lo / 90.0); k * 90.0 <= hi + 1e-9; k += 1.0) {
        const double a = k * 90.0;
        addBound(state, centre + radius * QPointF(std::cos(radians(a)), std::sin(radians(a))));
    }
}

void Font::octantArc(State& state, double radius, int spec, double startOffset, double endOffset,
                     bool fractional)
{
    const int f = (spec >> 4) & 7;
    const int count = (spec & 7) == 0 ? 8 : (spec & 7);
    const bool clockwise = (spec & 0x80) != 0;
    const double r = radius * state.scale;
    double start = 45.0 * f;
    double end = 0.0;
    if (!fractional) {
        end = clockwise ? start - 45.0 * count : start + 45.0 * count;
    } else {
        const double e = endOffset == 0 ? 45.0 : endOffset * 45.0 / 256.0;
        if (!clockwise) {
            start += startOffset * 45.0 / 256.0;
            end = 45.0 * (f + count - 1) + e;
        } else {
            start -= startOffset * 45.0 / 256.0;
            end = 45.0 * (f - count + 1) - e;
        }
    }
    const QPointF centre =
        state.pos - r * QPointF(std::cos(radians(start)), std::sin(radians(start)));
    arc(state, centre, r, start, end - start);
}

void Font::bulgeTo(State& state, int dx, int dy, int bulge)
{
    const QPointF target = state.pos + QPointF(dx, dy) * state.scale;
    if (bulge == 0 || !state.penDown) {
        lineTo(state, target);
        return;
    }
    const QPointF d = target - state.pos;
    const double c = std::hypot(d.x(), d.y());
    if (c <= 0) {
        lineTo(state, target);
        return;
    }
    const double theta = 4.0 * std::atan(std::abs(bulge) / 127.0);
    const double r = c / (2.0 * std::sin(theta / 2.0));
    const QPointF m = (state.pos + target) / 2.0;
    const QPointF n = QPointF(-d.y(), d.x()) / c;
    const double h = r * std::cos(theta / 2.0);
    const QPointF centre = bulge > 0 ? m + h * n : m - h * n;
    const double sweep = (bulge > 0 ? theta : -theta) * 180.0 / std::numbers::pi;
    const double start = std::atan2(state.pos.y() - centre.y(), state.pos.x() - centre.x()) *
                         180.0 / std::numbers::pi;
    arc(state, centre, r, start, sweep);
}

void Font::run(State& state, quint32 code) const
{
    static constexpr double vx[16] = {1,  1,  1,  0.5,  0, -0.5, -1, -1,
                                      -1, -1, -1, -0.5, 0, 0.5,  1,  1};
    static constexpr double vy[16] = {0, 0.5,  1,  1,  1,  1,  1,  0.5,
                                      0, -0.5, -1, -1, -1, -1, -1, -0.5};

    const auto it = shapes.constFind(code);
    if (it == shapes.constEnd() || it->isEmpty())
        return;
    if (state.depth + 1 > kMaxDepth || !spend(state, 1))
        return;
    ++state.depth;
    const QByteArray& bytes = *it;
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    bool ended = false; // an operand ran past the end: finish this command, then stop
    auto next = [&]() -> int {
        if (i < size)
            return u8(bytes, i++);
        ended = true;
        return 0;
    };
    auto nextSigned = [&]() -> int {
        return static_cast<signed char>(static_cast<unsigned char>(next()));
    };

    state.penDown = true;
    bool skip = false;
    while (i < size && !ended && spend(state, 1)) {
        const int b = u8(bytes, i++);
        if (b == 0)
            break;
        const bool execute = !skip;
        if (b == 14) {
            skip = !skip;
            continue;
        }
        skip = false;
        if (b >= 16) {
            if (!execute)
                continue;
            const int length = b >> 4;
            const int dir = b & 15;
            lineTo(state, state.pos + QPointF(vx[dir], vy[dir]) * (length * state.scale));
            continue;
        }
        switch (b) {
        case 1:
            if (execute) {
                state.penDown = true;
                addBound(state, state.pos);
            }
            break;
        case 2:
            if (execute) {
                state.penDown = false;
                state.subpathOpen = false;
            }
            break;
        case 3:
        case 4: {
            if (i >= size) {
                ended = true;
                break;
            }
            const int n = next();
            if (execute && n != 0)
                state.scale = b == 3 ? state.scale / n : state.scale * n;
            break;
        }
        case 5:
            if (execute)
                state.stack.append(state.pos);
            break;
        case 6:
            if (execute && !state.stack.isEmpty()) {
                state.pos = state.stack.takeLast();
                state.subpathOpen = false;
            }
            break;
        case 7: {
            if (kind == 1) {
                const int high = next();
                const quint32 sub = static_cast<quint32>(high * 256 + next());
                if (execute) {
                    run(state, sub);
                    state.subpathOpen = false;
                }
            } else if (kind == 2) {
                const int first = next();
                if (first != 0 || ended) {
                    if (execute) {
                        run(state, static_cast<quint32>(first));
                        state.subpathOpen = false;
                    }
                } else {
                    const int high = next();
                    const quint32 sub = static_cast<quint32>(high * 256 + next());
                    const int x = next();
                    const int y = next();
                    const int w = next();
                    const int h = next();
                    if (execute)
                        runExtended(state, sub, x, y, w, h);
                }
            } else {
                const quint32 sub = static_cast<quint32>(next());
                if (execute) {
                    run(state, sub);
                    state.subpathOpen = false;
                }
            }
            break;
        }
        case 8: {
            const int dx = nextSigned();
            const int dy = nextSigned();
            if (execute)
                lineTo(state, state.pos + QPointF(dx, dy) * state.scale);
            break;
        }
        case 9:
            while (size - i >= 2) {
                const int dx = nextSigned();
                const int dy = nextSigned();
                if (dx == 0 && dy == 0)
                    break;
                if (execute && spend(state, 1))
                    lineTo(state, state.pos + QPointF(dx, dy) * state.scale);
            }
            break;
        case 10: {
            const int r = next();
            const int s = next();
            if (execute)
                octantArc(state, r, s, 0, 0, false);
            break;
        }
        case 11: {
            const int so = next();
            const int eo = next();
            const int rh = next();
            const int rl = next();
            const int s = next();
            if (execute)
                octantArc(state, rh * 256 + rl, s, so, eo, true);
            break;
        }
        case 12: {
            const int dx = nextSigned();
            const int dy = nextSigned();
            const int h = nextSigned();
            if (execute)
                bulgeTo(state, dx, dy, h);
            break;
        }
        case 13:
            while (size - i >= 2) {
                const int dx = nextSigned();
                const int dy = nextSigned();
                if (dx == 0 && dy == 0)
                    break;
                const int h = i < size ? nextSigned() : 0;
                if (execute && spend(state, 1))
                    bulgeTo(state, dx, dy, h);
            }
            break;
        default: // 15: no operation
            break;
        }
    }
    --state.depth;
}

void Font::runExtended(State& state, quint32 code, int x, int y, int width, int height) const
{
    State fresh;
    fresh.depth = state.depth;
    fresh.work = state.work;
    run(fresh, code);
    state.work = fresh.work;

    const int f = above > 0 ? above : (kind == 2 ? 8 : 0);
    const int dxDiv = extendedWidth > 0 ? extendedWidth : f;
    const int dyDiv = extendedHeight > 0 ? extendedHeight : f;
    const double s = state.scale;
    // A divisor of 0 only arises for a font without height information; such a shape cannot be
    // placed, so it is dropped rather than scaled to infinity.
    if (dxDiv > 0 && dyDiv > 0) {
        QTransform t;
        t.translate(x * s + state.pos.x(), y * s + state.pos.y());
        t.scale(width * s / dxDiv, height * s / dyDiv);
        if (!fresh.path.isEmpty())
            state.path.addPath(t.map(fresh.path));
        if (fresh.hasBounds) {
            addBound(state, t.map(QPointF(fresh.minX, fresh.minY)));
            addBound(state, t.map(QPointF(fresh.maxX, fresh.maxY)));
        }
    }
    state.subpathOpen = false;
}

} // namespace Velmo::Shx
