// A block of twelve 10 x 20 m lots (four columns, three rows) in UTM 18S, with an
// easement over the two south-west lots and a street name beside one north side.

#include "geodesy/GeodeticMeasure.h"
#include "lots/ColindanteText.h"
#include "lots/LotLinderos.h"
#include "lots/tools/ColindantesDetector.h"
#include "lots/tools/tests/ColindantesTestLots.h"
#include "testing/QtPrinters.h"
#include "testing/model/RecordPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Velmo;
using CD = ColindantesDetector;

namespace
{
constexpr double E = 280000.0;
constexpr double N = 8660000.0;
constexpr int kColumns = 4;
constexpr int kRows = 3;
constexpr int kLots = kColumns * kRows;
constexpr int kStreetLot = 9; // row 2, column 1: its north side faces the street text

QString lotName(int i)
{
    return QStringLiteral("Lote %1").arg(i + 1);
}

// `offset` moves every odd column east and every odd row north, so that neighbouring
// lots miss each other's sides by that much.
QList<Lot> block(double offset)
{
    QList<Lot> lots;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const double x = E + 10.0 * column + offset * (column % 2);
            const double y = N + 20.0 * row + offset * (row % 2);
            lots.append(ColindantesTest::rect(lotName(row * kColumns + column), x, y, 10, 20));
        }
    }
    Lot paso = ColindantesTest::rect(QStringLiteral("Paso 1"), E - 1, N - 1, 22, 22);
    paso.es_servidumbre = true;
    lots.append(paso);
    return lots;
}

ColindantesDetectionParams params()
{
    ColindantesDetectionParams p;
    p.includeTexts = true;
    ColindantesDetectionParams::TextCandidate street;
    street.text = QStringLiteral("CALLE LOS OLIVOS");
    street.pos = {E + 15.0, N + 61.5, 0.0};
    street.alignment = QStringLiteral("center");
    p.texts = {street};
    return p;
}

// The names each side of lot i (south, east, north, west: segments 0..3) should get.
QList<QList<QString>> expectedSides(int i)
{
    const int row = i / kColumns;
    const int column = i % kColumns;
    const auto at = [](int r, int c) -> QList<QString> {
        if (r < 0 || r >= kRows || c < 0 || c >= kColumns)
            return {};
        return {lotName(r * kColumns + c)};
    };
    QList<QList<QString>> out = {at(row - 1, column), at(row, column + 1), at(row + 1, column),
                                 at(row, column - 1)};
    for (QList<QString>& names : out) {
        if (names.isEmpty() && row == 0 && column <= 1)
            names = {QStringLiteral("Paso 1")};
    }
    if (i == kStreetLot)
        out[2] = {QStringLiteral("CALLE LOS OLIVOS")};
    return out;
}

QString key(const Lot& lot, int k)
{
    return QStringLiteral("%1-%2").arg(lot.vertices.at(k).id, lot.vertices.at((k + 1) % 4).id);
}

class ColindantesBlock : public ::testing::TestWithParam<double>
{
};

} // namespace

TEST_P(ColindantesBlock, DetectionIsSymmetricCompleteAndStable)
{
    QList<Lot> lots = block(GetParam());
    CD::detectAll(lots, params());
    for (int i = 0; i < kLots; ++i) {
        SCOPED_TRACE(lotName(i).toStdString());
        const Lot& lot = lots.at(i);
        const QList<QList<QString>> expected = expectedSides(i);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(lot.colindantes_por_tramo.value(key(lot, k)), expected.at(k)) << k;
        // A names B on a side exactly when B names A on a side.
        for (int j = 0; j < kLots; ++j) {
            bool aNamesB = false;
            bool bNamesA = false;
            for (const QList<QString>& names : lot.colindantes_por_tramo)
                aNamesB = aNamesB || names.contains(lotName(j));
            for (const QList<QString>& names : lots.at(j).colindantes_por_tramo)
                bNamesA = bNamesA || names.contains(lotName(i));
            EXPECT_EQ(aNamesB, bNamesA) << lotName(j).toStdString();
        }
    }
    const QList<Lot> once = lots;
    CD::detectAll(lots, params());
    for (int i = 0; i < int(lots.size()); ++i)
        EXPECT_EQ(lots[i].colindantes_por_tramo, once[i].colindantes_por_tramo);
}

TEST_P(ColindantesBlock, LinderosRunOnceRoundEachRingAndCarryTheNeighbours)
{
    QList<Lot> lots = block(GetParam());
    CD::detectAll(lots, params());
    for (int i = 0; i < kLots; ++i)
        CD::assignLinderos(lots[i], CD::NORTE, 2, ColindantesCaseAsIs);

    // The user fixes two texts, then everything runs again.
    LinderoInfo& locked = lots[5].linderos[QStringLiteral("ESTE")];
    locked.colindante = QStringLiteral("Juan Perez");
    locked.colindante_locked = true;
    locked.colindante_locked_reason = QStringLiteral("usuario");
    LinderoInfo& manual = lots[6].linderos[QStringLiteral("OESTE")];
    manual.colindante = QStringLiteral("Calle Sol");
    manual.tipo_colindante = QStringLiteral("manual");
    CD::detectAll(lots, params());
    for (int i = 0; i < kLots; ++i)
        CD::assignLinderos(lots[i], CD::NORTE, 2, ColindantesCaseAsIs);

    const QStringList order = {QStringLiteral("SUR"), QStringLiteral("ESTE"),
                               QStringLiteral("NORTE"), QStringLiteral("OESTE")};
    for (int i = 0; i < kLots; ++i) {
        SCOPED_TRACE(lotName(i).toStdString());
        const Lot& lot = lots.at(i);
        ASSERT_EQ(lot.linderos.size(), 4);
        // Each ring edge belongs to exactly one lindero, the sides chain end to start.
        QList<int> edgeUse(4, 0);
        double total = 0.0;
        double ring = 0.0;
        for (int k = 0; k < 4; ++k)
            ring += GeodeticMeasure::roundMeasure(
                std::hypot(lot.vertices[(k + 1) % 4].pos.x - lot.vertices[k].pos.x,
                           lot.vertices[(k + 1) % 4].pos.y - lot.vertices[k].pos.y),
                2);
        for (int s = 0; s < 4; ++s) {
            const LinderoInfo& l = lot.linderos.value(order.at(s));
            EXPECT_EQ(l.end_id, lot.linderos.value(order.at((s + 1) % 4)).start_id);
            const QStringList path = linderoPathIds(lot, l);
            EXPECT_EQ(path.size() - 1, l.tramos);
            for (qsizetype p = 0; p + 1 < path.size(); ++p)
                ++edgeUse[path.at(p).mid(1).toInt() - 1];
            total += l.distancia;

            QString expected = formatColindanteList(expectedSides(i).at(s), ColindantesCaseAsIs);
            if (i == 5 && s == 1)
                expected = QStringLiteral("Juan Perez");
            if (i == 6 && s == 3)
                expected = QStringLiteral("Calle Sol");
            EXPECT_EQ(l.colindante, expected) << order.at(s).toStdString();
        }
        EXPECT_EQ(edgeUse, QList<int>(4, 1));
        EXPECT_NEAR(total, ring, 1e-9);
    }
    EXPECT_TRUE(lots[5].linderos.value(QStringLiteral("ESTE")).colindante_locked);
    EXPECT_TRUE(lots[6].linderos.value(QStringLiteral("OESTE")).colindante_locked);
    EXPECT_EQ(lots[6].linderos.value(QStringLiteral("OESTE")).tipo_colindante,
              QStringLiteral("manual"));
    // An interior lot names all four neighbours.
    EXPECT_EQ(lots[6].linderos.value(QStringLiteral("NORTE")).colindante, lotName(10));
}

INSTANTIATE_TEST_SUITE_P(ExactAndSubMillimetre, ColindantesBlock, ::testing::Values(0.0, 0.0006));
