#include "lots/tools/ColindantesDetector.h"
#include "lots/tools/tests/ColindantesTestLots.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Velmo;
using ColindantesTest::rect;
using CD = ColindantesDetector;

namespace
{
constexpr double E = 280000.0;
constexpr double N = 8660000.0;

Lot easement(const QString& name, double x0, double y0, double w, double h)
{
    Lot l = rect(name, x0, y0, w, h);
    l.es_servidumbre = true;
    return l;
}

QList<QString> containing(const QList<Lot>& lots, int lotIndex = 0)
{
    const CD::EdgeIndex index = CD::buildEdgeIndex(lots, 0.001);
    return CD::findContainingServidumbres(lotIndex, lots, 0.001, index.servidumbres);
}

ColindantesDetectionParams::TextCandidate text(const QString& content, double x, double y,
                                               double rotation = 0.0, double height = 1.0)
{
    ColindantesDetectionParams::TextCandidate t;
    t.text = content;
    t.pos = {x, y, 0.0};
    t.rotationDeg = rotation;
    t.height = height;
    t.alignment = QStringLiteral("center");
    return t;
}

// The text found beside the north side (V3 -> V4) of lot 0, a 20 x 10 m rectangle.
QList<QString> northText(const QList<Lot>& lots,
                         const QList<ColindantesDetectionParams::TextCandidate>& texts)
{
    ColindantesDetectionParams params;
    params.texts = texts;
    const Lot& l = lots.at(0);
    return CD::findTextColindantes(l.vertices[2].pos, l.vertices[3].pos, 0, lots, params, 2);
}
} // namespace

TEST(ColindantesEasements, CoveringEasementsSmallestFirst)
{
    const Lot inner = rect(QStringLiteral("A"), E, N, 10, 10);
    EXPECT_EQ(containing({inner, easement(QStringLiteral("Paso 1"), E - 1, N - 1, 12, 12)}),
              QList<QString>{QStringLiteral("Paso 1")});
    EXPECT_EQ(containing({inner, easement(QStringLiteral("Grande"), E - 5, N - 5, 30, 30),
                          easement(QStringLiteral("Chica"), E - 1, N - 1, 12, 12)}),
              (QList<QString>{QStringLiteral("Chica"), QStringLiteral("Grande")}));
    EXPECT_EQ(containing({inner, easement(QStringLiteral("Zeta"), E - 1, N - 1, 12, 12),
                          easement(QStringLiteral("Alfa"), E - 2, N, 12, 12)}),
              (QList<QString>{QStringLiteral("Alfa"), QStringLiteral("Zeta")}));
    // Sticking out by 5 mm is still covered, by 2 cm it is not.
    EXPECT_EQ(containing({inner, easement(QStringLiteral("P"), E + 0.005, N - 1, 12, 12)}).size(),
              1);
    EXPECT_TRUE(
        containing({inner, easement(QStringLiteral("P"), E + 0.02, N - 1, 12, 12)}).isEmpty());
}

TEST(ColindantesEasements, NamesFallbackAndIneligibleEasements)
{
    const Lot inner = rect(QStringLiteral("A"), E, N, 10, 10);
    Lot unnamed = easement(QString(), E - 1, N - 1, 12, 12);
    EXPECT_EQ(containing({inner, unnamed}), QList<QString>{QStringLiteral("Servidumbre")});
    unnamed.layer = QStringLiteral(" SERV-01 ");
    EXPECT_EQ(containing({inner, unnamed}), QList<QString>{QStringLiteral("SERV-01")});
    Lot hidden = easement(QStringLiteral("Paso"), E - 1, N - 1, 12, 12);
    hidden.is_visible = false;
    EXPECT_TRUE(containing({inner, hidden}).isEmpty());
    // An easement never gets easement neighbours itself.
    Lot innerEasement = inner;
    innerEasement.es_servidumbre = true;
    EXPECT_TRUE(containing({innerEasement, easement(QStringLiteral("Paso"), E - 1, N - 1, 12, 12)})
                    .isEmpty());
    // A two-vertex lot has no easement neighbours.
    Lot two = ColindantesTest::lot(QStringLiteral("L"), {{E + 1, N + 1}, {E + 2, N + 2}});
    EXPECT_TRUE(
        containing({two, easement(QStringLiteral("Paso"), E - 1, N - 1, 12, 12)}).isEmpty());
}

TEST(ColindantesTexts, StreetTextOutsideTheSideIsChosen)
{
    const QList<Lot> lots = {rect(QStringLiteral("Lote 1"), E, N, 20, 10)};
    const QString street = QStringLiteral("CALLE LOS OLIVOS");
    EXPECT_EQ(northText(lots, {text(street, E + 10, N + 11)}), QList<QString>{street});
    // Inside the lot, on a side, or on the lot's side of the line: not chosen.
    EXPECT_TRUE(northText(lots, {text(street, E + 10, N + 9)}).isEmpty());
    EXPECT_TRUE(northText(lots, {text(street, E + 10, N + 10.0005)}).isEmpty());
    EXPECT_TRUE(northText(lots, {text(street, E + 25, N + 5)}).isEmpty());
    // Too far (automatic distance 7 m for a 1 m text).
    EXPECT_TRUE(northText(lots, {text(street, E + 10, N + 17.5)}).isEmpty());
    // Own label, one character, paragraph codes.
    EXPECT_TRUE(northText(lots, {text(QStringLiteral("lote 1"), E + 10, N + 11)}).isEmpty());
    EXPECT_TRUE(northText(lots, {text(QStringLiteral("X"), E + 10, N + 11)}).isEmpty());
    EXPECT_EQ(northText(lots, {text(QStringLiteral("{AV. LOS\\PINCAS}"), E + 10, N + 11)}),
              QList<QString>{QStringLiteral("AV. LOS INCAS")});
}

TEST(ColindantesTexts, PenaltiesAndTies)
{
    const QList<Lot> lots = {rect(QStringLiteral("Lote 1"), E, N, 20, 10)};
    // A parallel text 1.2 m out beats a perpendicular one 1 m out (angle penalty 0.35 m).
    EXPECT_EQ(northText(lots, {text(QStringLiteral("PERPENDICULAR"), E + 10, N + 11, 90.0),
                               text(QStringLiteral("PARALELO"), E + 8, N + 11.2)}),
              QList<QString>{QStringLiteral("PARALELO")});
    // Beside the side's extension (span penalty 0.15 m) loses to one 1.1 m out beside it.
    EXPECT_EQ(northText(lots, {text(QStringLiteral("EXTENSION"), E + 21, N + 11),
                               text(QStringLiteral("DENTRO"), E + 3, N + 11.1)}),
              QList<QString>{QStringLiteral("DENTRO")});
    // Equal score and distance: the name that sorts first.
    EXPECT_EQ(northText(lots, {text(QStringLiteral("BETA"), E + 5, N + 11),
                               text(QStringLiteral("ALFA"), E + 15, N + 11)}),
              QList<QString>{QStringLiteral("ALFA")});
    // The search distance grows with the text height: 7 h.
    EXPECT_TRUE(
        northText(lots, {text(QStringLiteral("CALLE"), E + 10, N + 13.2, 0.0, 0.2)}).isEmpty());
    EXPECT_EQ(northText(lots, {text(QStringLiteral("CALLE"), E + 10, N + 13.4, 0.0, 0.5)}),
              QList<QString>{QStringLiteral("CALLE")});
}
