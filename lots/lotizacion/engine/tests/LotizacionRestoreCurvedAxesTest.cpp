#include "lots/lotizacion/engine/LotizacionRestoreCurvedAxes.h"

#include <gtest/gtest.h>

using namespace Velmo;
using namespace Velmo::lotengine;

namespace
{

LotizacionRoadAxis axis(const QString& id, const QList<Vec3>& points, const QString& name = {})
{
    LotizacionRoadAxis a;
    a.id = id;
    a.name = name;
    a.points = points;
    return a;
}

// A curved axis as drawn: three points with a bulge on each side.
LotizacionRoadAxis curved(const QString& id)
{
    LotizacionRoadAxis a = axis(id, {{0, 0, 0}, {50, 10, 0}, {100, 0, 0}}, QStringLiteral("drawn"));
    a.bulges = {0.2, -0.1, 0.0};
    a.width = 11.4;
    return a;
}

QStringList ids(const QList<LotizacionRoadAxis>& axes)
{
    QStringList out;
    for (const LotizacionRoadAxis& a : axes)
        out.append(a.id);
    return out;
}

} // namespace

TEST(LotizacionRestoreCurvedAxes, SplitPiecesGiveBackOneAxisWithTheFirstPieceName)
{
    const QHash<QString, LotizacionRoadAxis> store{{QStringLiteral("eje7"), curved("eje7")}};
    const QList<LotizacionRoadAxis> current{
        axis(QStringLiteral("otra"), {{0, 50, 0}, {100, 50, 0}}, QStringLiteral("Calle 2")),
        axis(QStringLiteral("eje7_u1"), {{1, 1, 0}, {40, 8, 0}}, QStringLiteral("Calle 1")),
        axis(QStringLiteral("eje7_u2"), {{60, 8, 0}, {99, 1, 0}}, QStringLiteral("Calle 9")),
    };
    const QList<LotizacionRoadAxis> out = restoredCurvedAxes(current, store);
    ASSERT_EQ(ids(out), (QStringList{QStringLiteral("otra"), QStringLiteral("eje7")}));
    EXPECT_EQ(out.at(0), current.at(0));
    LotizacionRoadAxis expected = curved("eje7");
    expected.name = QStringLiteral("Calle 1");
    // The pieces' ids differ from the key: the drawn end points stay.
    EXPECT_EQ(out.at(1), expected);
}

TEST(LotizacionRestoreCurvedAxes, UnsplitAxisKeepsTheSnappedEnds)
{
    const QHash<QString, LotizacionRoadAxis> store{{QStringLiteral("eje1"), curved("eje1")}};
    // The flattened axis: many sampled points, ends moved by the normalisation.
    QList<Vec3> sampled;
    for (int i = 0; i <= 20; ++i)
        sampled.append(Vec3{-2.0 + i * 5.2, 3.0, 0.0});
    const QList<LotizacionRoadAxis> out = restoredCurvedAxes(
        {axis(QStringLiteral("eje1"), sampled, QStringLiteral("Av. Sol"))}, store);
    ASSERT_EQ(out.size(), 1);
    LotizacionRoadAxis expected = curved("eje1");
    expected.name = QStringLiteral("Av. Sol");
    expected.points.first() = sampled.first();
    expected.points.last() = sampled.last();
    EXPECT_EQ(out.first(), expected);
}

TEST(LotizacionRestoreCurvedAxes, IdsHoldingTheSplitMarkAreLookedUpWholeFirst)
{
    // "calle_uno" is stored under its full id: no suffix is stripped.
    const QHash<QString, LotizacionRoadAxis> store{
        {QStringLiteral("calle_uno"), curved("calle_uno")}};
    const QList<LotizacionRoadAxis> out = restoredCurvedAxes(
        {axis(QStringLiteral("calle_uno"), {{0, 0, 0}, {100, 0, 0}}, QStringLiteral("N"))}, store);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out.first().bulges, curved("calle_uno").bulges);
    EXPECT_EQ(out.first().name, QStringLiteral("N"));

    // A piece whose base is not stored stays an ordinary axis.
    const LotizacionRoadAxis stray =
        axis(QStringLiteral("recta_u1"), {{0, 0, 0}, {10, 0, 0}}, QStringLiteral("R"));
    EXPECT_EQ(restoredCurvedAxes({stray}, store), QList<LotizacionRoadAxis>{stray});
}

TEST(LotizacionRestoreCurvedAxes, GuardRewritesTheSessionOnlyWithAStore)
{
    LotizacionSession session;
    session.road_axes = {axis(QStringLiteral("eje7_u1"), {{0, 0, 0}, {1, 0, 0}})};
    const QList<LotizacionRoadAxis> before = session.road_axes;
    QHash<QString, LotizacionRoadAxis> store;
    {
        const RestoreCurvedAxes guard(session, store);
    }
    EXPECT_EQ(session.road_axes, before);

    store.insert(QStringLiteral("eje7"), curved("eje7"));
    try {
        const RestoreCurvedAxes guard(session, store);
        throw std::runtime_error("pass failed");
    } catch (const std::runtime_error&) {
    }
    ASSERT_EQ(ids(session.road_axes), QStringList{QStringLiteral("eje7")});
    EXPECT_EQ(session.road_axes.first().bulges, curved("eje7").bulges);
}
