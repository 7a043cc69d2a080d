// Cutting DXF text into group pairs and reading HATCH entities into the read result.

#include "io/NativeDxfReader.h"

#include "dxf_export/entities/DxfHatch.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <random>

namespace Velmo
{
void PrintTo(const DxfGroupPair& p, std::ostream* os)
{
    *os << "(" << p.code << ", \"" << p.value.toStdString() << "\")";
}
} // namespace Velmo

using namespace Velmo;
using Pairs = QList<NativeDxfReader::GroupPair>;

namespace
{

Pairs pairs(std::initializer_list<std::pair<int, const char*>> list)
{
    Pairs out;
    for (const auto& [code, value] : list)
        out.append({code, QString::fromUtf8(value)});
    return out;
}

QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// A HATCH entity as a DXF writer emits it: its leading pairs, then the hatch body.
Pairs hatchEntity(const QJsonObject& hatch, const Pairs& leading)
{
    Pairs out = pairs({{0, "HATCH"}}) + leading;
    DxfHatch::write(hatch, [&out](int code, auto value) {
        if constexpr (std::is_same_v<decltype(value), QString>)
            out.append({code, value});
        else
            out.append({code, QString::number(value, 'g', 17)});
    });
    return out;
}

// Every HATCH of a pair list, read as the reader's entity walk does.
DxfBridge::ReadResult readHatches(const Pairs& list)
{
    DxfBridge::ReadResult result;
    int i = 0;
    while (i < int(list.size())) {
        const bool hatch = list.at(i).code == 0 && list.at(i).value == QLatin1String("HATCH");
        ++i;
        if (hatch)
            NativeDxfReader::parseHatch(list, i, result);
    }
    return result;
}

const char* const kSquareWithIsland = R"({"pattern": "SOLID", "solid": true, "paths": [
    {"flags": 3, "closed": true, "vertices": [[0,0,0],[4,0,0],[4,4,0],[0,4,0],[0,0,0]]},
    {"flags": 16, "closed": true, "vertices": [[1,1,0],[2,1,0],[2,2,0]]}]})";

} // namespace

TEST(NativeDxfReaderTokenize, LineEndsBlankLinesAndValueSpaces)
{
    const Pairs expected =
        pairs({{0, "SECTION"}, {2, "ENTITIES"}, {1, "  a b  "}, {3, " c "}, {2, "d"}, {0, "EOF"}});
    EXPECT_EQ(NativeDxfReader::tokenize(
                  "  0\nSECTION\n  2\nENTITIES\n1\n  a b  \n3\n c \n2\n  d  \n0\nEOF\n"),
              expected);
    EXPECT_EQ(NativeDxfReader::tokenize(
                  "0\r\nSECTION\r2\nENTITIES\r\n\r\n1\r  a b  \n3\r\n c \r\n\n 2\rd\n0\nEOF"),
              expected);
}

TEST(NativeDxfReaderTokenize, ResynchronisesOnBadCodeLinesAndDropsAnOddEnd)
{
    // "x" and a code beyond 32 bits are dropped; the line after each is read as a code.
    EXPECT_EQ(NativeDxfReader::tokenize("x\n8\nL1\n4294967296\n62\n5\n10\n"),
              pairs({{8, "L1"}, {62, "5"}}));
    EXPECT_EQ(NativeDxfReader::tokenize("8\n\n62\n"), pairs({{8, ""}}));
    EXPECT_EQ(NativeDxfReader::tokenize(""), Pairs());
    EXPECT_EQ(NativeDxfReader::tokenize(" \r\n\t "), Pairs());
    EXPECT_EQ(NativeDxfReader::tokenize("0"), Pairs());
    EXPECT_EQ(NativeDxfReader::tokenize("-5\nv"), pairs({{-5, "v"}}));
}

TEST(NativeDxfReaderTokenize, GarbageAndLargeTextsStayBounded)
{
    std::mt19937 random(7);
    const QString alphabet = QStringLiteral("0123456789 \t\r\n-+.eEaZ\xe9");
    for (int round = 0; round < 300; ++round) {
        QString text;
        const int length = int(random() % 400);
        for (int i = 0; i < length; ++i)
            text.append(alphabet.at(qsizetype(random() % alphabet.size())));
        const Pairs p = NativeDxfReader::tokenize(text);
        // Each pair takes at least two characters of text.
        EXPECT_LE(p.size() * 2, text.size() + 1) << round;
    }
    QString big;
    const QString block = QStringLiteral("0\nLINE\n8\nLOTES\n10\n1.5\n20\n-2.25\n");
    for (int i = 0; i < 100000; ++i)
        big.append(block);
    const Pairs p = NativeDxfReader::tokenize(big);
    ASSERT_EQ(p.size(), 400000);
    EXPECT_EQ(p.last(), (NativeDxfReader::GroupPair{20, QStringLiteral("-2.25")}));
}

TEST(NativeDxfReaderHatch, StoresOutlineLayerHandleAndColours)
{
    const QJsonObject hatch = json(kSquareWithIsland);
    const Pairs list = hatchEntity(hatch, pairs({{5, "1F"},
                                                 {100, "AcDbEntity"},
                                                 {8, "LOTES"},
                                                 {62, "3"},
                                                 {370, "25"},
                                                 {440, "33554559"}})) +
                       pairs({{0, "LINE"}, {8, "X"}});
    int index = 1;
    DxfBridge::ReadResult result;
    NativeDxfReader::parseHatch(list, index, result);
    EXPECT_EQ(list.at(index).value, QStringLiteral("LINE"));
    EXPECT_EQ(result.nextDrawOrder, 1);
    ASSERT_EQ(result.polygonsByLayer.value("LOTES").size(), 1);
    const DxfBridge::DxfPolygon& p = result.polygonsByLayer.value("LOTES").first();
    EXPECT_EQ(p.handle, QStringLiteral("1F"));
    EXPECT_EQ(p.color, 3);
    EXPECT_EQ(p.lineweight, 25);
    EXPECT_EQ(p.transparency, 127);
    EXPECT_EQ(p.drawOrder, 0);
    EXPECT_EQ(p.entityType, QStringLiteral("HATCH"));
    EXPECT_EQ(p.hatchPattern, QStringLiteral("SOLID"));
    EXPECT_TRUE(p.solidFill);
    EXPECT_TRUE(p.closed);
    const Pairs body = list.mid(1, index - 1);
    EXPECT_EQ(p.hatch, DxfHatch::parse(body, 0, int(body.size())));
    // The square's closing repeat is dropped and the island is not part of the outline.
    QList<QPointF> corners;
    for (const Vertex& v : p.vertices) {
        corners.append(QPointF(v.pos.x, v.pos.y));
        EXPECT_EQ(v.id, QString());
    }
    EXPECT_EQ(corners, (QList<QPointF>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
}

TEST(NativeDxfReaderHatch, TransparencyValues)
{
    const struct {
        const char* value;
        int expected;
    } cases[] = {{"33554559", 127}, {"50331903", 255}, {"0", -1}, {"200", 200},
                 {"300", -1},       {"x", -1},         {"-5", -1}};
    for (const auto& c : cases) {
        const Pairs list = hatchEntity(json(kSquareWithIsland), pairs({{440, c.value}}));
        const DxfBridge::ReadResult r = readHatches(list);
        ASSERT_EQ(r.polygonsByLayer.value("0").size(), 1) << c.value;
        EXPECT_EQ(r.polygonsByLayer.value("0").first().transparency, c.expected) << c.value;
    }
}

// Refused hatches leave no trace; a hatch collapsing to two points still used its
// draw-order number.
TEST(NativeDxfReaderHatch, DroppedHatchesAndDrawOrder)
{
    const Pairs spline = pairs(
        {{0, "HATCH"}, {8, "A"}, {70, "1"}, {91, "1"}, {92, "0"}, {93, "1"}, {72, "4"}, {94, "3"}});
    const Pairs flat = hatchEntity(json(R"({"solid": true, "paths": [{"flags": 2,
        "vertices": [[0,0,0],[5,0,0]]}]})"),
                                   pairs({{8, "A"}}));
    const Pairs good = hatchEntity(json(kSquareWithIsland), pairs({{8, "A"}}));

    const DxfBridge::ReadResult afterSpline = readHatches(spline + good);
    EXPECT_EQ(afterSpline.nextDrawOrder, 1);
    ASSERT_EQ(afterSpline.polygonsByLayer.value("A").size(), 1);
    EXPECT_EQ(afterSpline.polygonsByLayer.value("A").first().drawOrder, 0);

    const DxfBridge::ReadResult afterFlat = readHatches(flat + good);
    EXPECT_EQ(afterFlat.nextDrawOrder, 2);
    ASSERT_EQ(afterFlat.polygonsByLayer.value("A").size(), 1);
    EXPECT_EQ(afterFlat.polygonsByLayer.value("A").first().drawOrder, 1);
    EXPECT_EQ(afterFlat.polygonsByLayer.value("A").first().handle, QString());
}

TEST(NativeDxfReaderHatch, IndexAtOrPastTheEnd)
{
    const Pairs list = pairs({{0, "HATCH"}});
    DxfBridge::ReadResult result;
    for (int start : {1, 5}) {
        int index = start;
        NativeDxfReader::parseHatch(list, index, result);
        EXPECT_EQ(index, 1);
    }
    EXPECT_EQ(result.nextDrawOrder, 0);
}

// A file written with hatches, cut at every line and damaged at random: reading it
// never fails hard, and whatever is stored is a usable hatch.
TEST(NativeDxfReaderHatch, DamagedFilesGiveValidHatchesOrNone)
{
    QString text;
    const Pairs list = hatchEntity(json(kSquareWithIsland), pairs({{8, "A"}})) +
                       hatchEntity(json(R"({"pattern": "ANSI31", "solid": false,
        "paths": [{"flags": 1, "edges": [
          {"type": 3, "center": [0,0], "major": [2,0], "ratio": 0.5, "start_angle": 0, "end_angle": 360, "ccw": true}]}],
        "lines": [{"angle": 45, "base": [0,0], "offset": [-0.2,0.2], "dashes": [0.3,-0.1]}]})"),
                                   pairs({{8, "B"}}));
    for (const auto& p : list)
        text += QString::number(p.code) + QLatin1Char('\n') + p.value + QLatin1Char('\n');
    const DxfBridge::ReadResult whole = readHatches(NativeDxfReader::tokenize(text));
    ASSERT_EQ(whole.polygonsByLayer.value("A").size(), 1);
    ASSERT_EQ(whole.polygonsByLayer.value("B").size(), 1);

    const auto check = [](const DxfBridge::ReadResult& r, const QString& what) {
        for (const auto& layer : r.polygonsByLayer) {
            for (const DxfBridge::DxfPolygon& p : layer) {
                EXPECT_GT(p.vertices.size(), 2) << what.toStdString();
                EXPECT_FALSE(p.hatch.value("paths").toArray().isEmpty()) << what.toStdString();
            }
        }
    };
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n <= lines.size(); ++n)
        check(readHatches(NativeDxfReader::tokenize(lines.mid(0, n).join('\n'))),
              QStringLiteral("cut at line %1").arg(n));
    std::mt19937 random(11);
    for (int round = 0; round < 500; ++round) {
        QString damaged = text;
        for (int k = 0; k < 3; ++k)
            damaged[qsizetype(random() % damaged.size())] = QChar(u"0-9.\nx e"[random() % 8]);
        check(readHatches(NativeDxfReader::tokenize(damaged)),
              QStringLiteral("damage round %1").arg(round));
    }
}
