#include "lots/tools/ColindantesDetector.h"
#include "lots/tools/tests/ColindantesTestLots.h"
#include "testing/QtPrinters.h"
#include "testing/model/RecordPrinters.h"

#include <gtest/gtest.h>

using namespace Velmo;
using ColindantesTest::lot;
using ColindantesTest::rect;
using CD = ColindantesDetector;

namespace
{
using Ids = std::pair<QString, QString>;

QMap<QString, Ids> sides(const Lot& l)
{
    QMap<QString, Ids> out;
    for (auto it = l.linderos.cbegin(); it != l.linderos.cend(); ++it)
        out.insert(it.key(), {it->start_id, it->end_id});
    return out;
}

Ids ids(int s, int e)
{
    return {QStringLiteral("V%1").arg(s), QStringLiteral("V%1").arg(e)};
}

void assign(Lot& l, int decimals = 2)
{
    CD::assignLinderos(l, CD::NORTE, decimals, ColindantesCaseAsIs);
}

LinderoInfo side(const char* s, const char* e, const char* text = "", const char* tipo = "",
                 bool locked = false)
{
    LinderoInfo l;
    l.start_id = QString::fromLatin1(s);
    l.end_id = QString::fromLatin1(e);
    l.colindante = QString::fromLatin1(text);
    l.tipo_colindante = QString::fromLatin1(tipo);
    l.colindante_locked = locked;
    if (locked) {
        l.colindante_locked_reason = QStringLiteral("usuario");
        l.colindante_locked_ts = 1700000000000;
    }
    return l;
}
} // namespace

TEST(ColindantesLinderos, RingEdgeIndices)
{
    EXPECT_EQ(CD::ringEdgeIndices(3, 1, 5), (QList<int>{3, 4, 0}));
    EXPECT_EQ(CD::ringEdgeIndices(0, 0, 5), QList<int>{4});
    EXPECT_TRUE(CD::ringEdgeIndices(5, 1, 5).isEmpty());
    EXPECT_TRUE(CD::ringEdgeIndices(-1, 1, 5).isEmpty());
}

TEST(ColindantesLinderos, CornersDivideSquaresRotatedSquaresAndTriangles)
{
    Lot ccw = rect(QStringLiteral("A"), 0, 0, 10, 10);
    assign(ccw);
    EXPECT_EQ(sides(ccw), (QMap<QString, Ids>{{QStringLiteral("NORTE"), ids(3, 4)},
                                              {QStringLiteral("OESTE"), ids(4, 1)},
                                              {QStringLiteral("SUR"), ids(1, 2)},
                                              {QStringLiteral("ESTE"), ids(2, 3)}}));
    for (const LinderoInfo& l : ccw.linderos) {
        EXPECT_EQ(l.tramos, 1);
        EXPECT_DOUBLE_EQ(l.distancia, 10.0);
    }
    Lot cw = lot(QStringLiteral("A"), {{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    assign(cw);
    EXPECT_EQ(sides(cw), (QMap<QString, Ids>{{QStringLiteral("NORTE"), ids(2, 3)},
                                             {QStringLiteral("OESTE"), ids(1, 2)},
                                             {QStringLiteral("SUR"), ids(4, 1)},
                                             {QStringLiteral("ESTE"), ids(3, 4)}}));

    Lot diamond = lot(QStringLiteral("D"), {{0, -10}, {10, 0}, {0, 10}, {-10, 0}});
    assign(diamond);
    EXPECT_EQ(sides(diamond), (QMap<QString, Ids>{{QStringLiteral("NORTE"), ids(2, 3)},
                                                  {QStringLiteral("OESTE"), ids(3, 4)},
                                                  {QStringLiteral("SUR"), ids(4, 1)},
                                                  {QStringLiteral("ESTE"), ids(1, 2)}}));

    Lot triangle = lot(QStringLiteral("T"), {{0, 0}, {10, 0}, {0, 10}});
    assign(triangle);
    EXPECT_EQ(sides(triangle), (QMap<QString, Ids>{{QStringLiteral("NORTE"), ids(2, 3)},
                                                   {QStringLiteral("SUR"), ids(1, 2)},
                                                   {QStringLiteral("OESTE"), ids(3, 1)}}));
}

TEST(ColindantesLinderos, ProtectedTextsSurviveAndUnprotectedFollowTheEdges)
{
    Lot l = rect(QStringLiteral("A"), 0, 0, 10, 10);
    l.colindantes_por_tramo = {{QStringLiteral("V2-V3"), {QStringLiteral("Lote 7")}},
                               {QStringLiteral("V3-V4"), {QStringLiteral("Lote 8")}}};
    l.linderos.insert(QStringLiteral("ESTE"), side("V2", "V3", "Calle Sol", "", true));
    l.linderos.insert(QStringLiteral("NORTE"), side("V3", "V4", "Juan", "MANUAL"));
    l.linderos.insert(QStringLiteral("SUR"), side("V1", "V2", "Lote 5", "ai"));
    assign(l);
    const LinderoInfo este = l.linderos.value(QStringLiteral("ESTE"));
    EXPECT_EQ(este.colindante, QStringLiteral("Calle Sol"));
    EXPECT_EQ(este.tipo_colindante, QStringLiteral("manual"));
    EXPECT_TRUE(este.colindante_locked);
    EXPECT_EQ(este.colindante_locked_ts, 1700000000000);
    const LinderoInfo norte = l.linderos.value(QStringLiteral("NORTE"));
    EXPECT_EQ(norte.colindante, QStringLiteral("Juan"));
    EXPECT_EQ(norte.tipo_colindante, QStringLiteral("MANUAL"));
    EXPECT_TRUE(norte.colindante_locked);
    EXPECT_EQ(l.linderos.value(QStringLiteral("SUR")).colindante, QStringLiteral("Lote 5"));
    EXPECT_EQ(l.linderos.value(QStringLiteral("OESTE")).colindante, QString());

    l.colindantes_por_tramo.insert(QStringLiteral("V1-V2"), {QStringLiteral("Lote 12")});
    assign(l);
    EXPECT_EQ(l.linderos.value(QStringLiteral("SUR")).colindante, QStringLiteral("Lote 12"));
    EXPECT_EQ(l.linderos.value(QStringLiteral("SUR")).tipo_colindante, QStringLiteral("ai"));
}

TEST(ColindantesLinderos, ModesForNonCardinalLinderos)
{
    Lot visual = rect(QStringLiteral("A"), 0, 0, 10, 10);
    visual.linderos.insert(QStringLiteral("FRENTE"), side("V1", "V2", "Calle", "manual", true));
    visual.linderos.insert(QStringLiteral("FONDO"), side("V3", "V4"));
    assign(visual);
    EXPECT_EQ(visual.linderos.keys(),
              (QList<QString>{QStringLiteral("ESTE"), QStringLiteral("NORTE"),
                              QStringLiteral("OESTE"), QStringLiteral("SUR")}));

    Lot mixed = rect(QStringLiteral("A"), 0, 0, 10, 10);
    mixed.linderos.insert(QStringLiteral("NORTE"), side("V3", "V4"));
    mixed.linderos.insert(QStringLiteral("PASAJE"), side("V1", "V3", "Pasaje 1", "", true));
    assign(mixed);
    EXPECT_EQ(mixed.linderos.size(), 5);
    EXPECT_EQ(mixed.linderos.value(QStringLiteral("PASAJE")).tramos, 2);
    EXPECT_DOUBLE_EQ(mixed.linderos.value(QStringLiteral("PASAJE")).distancia, 20.0);
    EXPECT_EQ(mixed.linderos.value(QStringLiteral("PASAJE")).colindante,
              QStringLiteral("Pasaje 1"));
}

TEST(ColindantesLinderos, RefreshDropsLinderosWhoseVertexIsGone)
{
    Lot l = rect(QStringLiteral("A"), 0, 0, 10, 10);
    l.linderos.insert(QStringLiteral("OESTE"), side("V4", "V9", "X"));
    l.linderos.insert(QStringLiteral("SUR"), side("V1", "V2", "Lote 5", "ai"));
    l.vertices[1].pos.x = 12.0;
    CD::refreshExistingLinderos(l, 2);
    EXPECT_EQ(l.linderos.keys(), QList<QString>{QStringLiteral("SUR")});
    EXPECT_DOUBLE_EQ(l.linderos.value(QStringLiteral("SUR")).distancia, 12.0);
    EXPECT_EQ(l.linderos.value(QStringLiteral("SUR")).colindante, QStringLiteral("Lote 5"));
}
