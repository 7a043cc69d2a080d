#include "lots/LotLinderos.h"
#include "geodesy/InjectedMeasure.h"
#include "model/Lot.h"
#include "testing/Rings.h"
#include "testing/model/Lots.h"

#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <cmath>
#include <memory>
#include <numbers>

namespace
{

using Velmo::LinderoInfo;
using Velmo::Lot;
using Velmo::SubtramoInfo;
using Velmo::Vertex;
using VelmoTest::lotWithRing;
using VelmoTest::namedRing;

constexpr double kPi = std::numbers::pi;

Lot unitSquare()
{
    return lotWithRing(namedRing({{"P1", 0, 0}, {"P2", 1, 0}, {"P3", 1, 1}, {"P4", 0, 1}}));
}

// Forward half P1-P2-P3 is 3 + 4 = 7 m, the backward half P1-P4-P3 is 2 + √13 ≈ 5.606 m.
Lot lopsidedQuad()
{
    return lotWithRing(namedRing({{"P1", 0, 0}, {"P2", 3, 0}, {"P3", 3, 4}, {"P4", 0, 2}}));
}

QStringList ids(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* id : list)
        out.append(QString::fromLatin1(id));
    return out;
}

LinderoInfo storedLindero(const char* start, const char* end, int tramos, double distancia)
{
    LinderoInfo info;
    info.start_id = QString::fromLatin1(start);
    info.end_id = QString::fromLatin1(end);
    info.tramos = tramos;
    info.distancia = distancia;
    return info;
}

// Installs a process-wide injected segment length for the life of the guard.
class InjectedLength
{
public:
    explicit InjectedLength(Velmo::InjectedMeasure::SegmentLengthFn fn)
        : m_previous(Velmo::InjectedMeasure::detail::slot().load())
    {
        auto state = std::make_shared<Velmo::InjectedMeasure::State>();
        state->segmentLength = std::move(fn);
        Velmo::InjectedMeasure::detail::slot().store(std::move(state));
    }
    ~InjectedLength() { Velmo::InjectedMeasure::detail::slot().store(m_previous); }
    InjectedLength(const InjectedLength&) = delete;
    InjectedLength& operator=(const InjectedLength&) = delete;

private:
    std::shared_ptr<const Velmo::InjectedMeasure::State> m_previous;
};

TEST(Lindero, BuildTable)
{
    const auto timesTen = [](const Vertex& a, const Vertex& b) {
        return 10.0 * a.segmentLengthTo(b);
    };
    // 1.005 × 100 is just below 100.5, so each side prints 1.00.
    const Lot twoShortSides = lotWithRing(namedRing(
        {{"P1", 0, 0}, {"P2", 1.005, 0}, {"P3", 2.01, 0}, {"P4", 2.01, 5}, {"P5", 0, 5}}));
    // P4 → P1 is a half circle of radius 1 bulging outwards: π instead of the chord 2.
    const Lot arcSide =
        lotWithRing(namedRing({{"P1", 0, 0}, {"P2", 2, 0}, {"P3", 2, 2}, {"P4", 0, 2, 1.0}}));
    const Lot duplicateIds = lotWithRing(
        namedRing({{"P1", 0, 0}, {"P2", 1, 0}, {"P2", 2, 0}, {"P3", 2, 1}, {"P4", 0, 1}}));
    struct Row {
        const char* name;
        Lot lot;
        const char* start;
        const char* end;
        int decimals;
        Lot::SegmentLengthFn lengthFn;
        bool built;
        int tramos;
        double distancia;
    };
    const Row rows[] = {
        {"opposite_corner_tie_walks_forward", unitSquare(), "P1", "P3", 2, {}, true, 2, 2.0},
        {"previous_corner_walks_backward", unitSquare(), "P1", "P4", 2, {}, true, 1, 1.0},
        {"ids_are_trimmed", unitSquare(), " P2 ", "P3\t", 2, {}, true, 1, 1.0},
        {"sides_rounded_before_summing", twoShortSides, "P1", "P3", 2, {}, true, 2, 2.00},
        {"negative_decimals_do_not_round", twoShortSides, "P1", "P3", -1, {}, true, 2, 2.01},
        {"length_function_measures_sides", unitSquare(), "P1", "P3", 2, timesTen, true, 2, 20.0},
        {"arc_side_measured_by_its_length", arcSide, "P4", "P1", 4, {}, true, 1, 3.1416},
        {"last_vertex_with_an_id_wins", duplicateIds, "P2", "P4", 3, {}, true, 2, 2.0 + 1.0},
        {"equal_after_trimming", unitSquare(), " P1 ", "P1", 2, {}, false, 0, 0.0},
        {"unknown_id", unitSquare(), "P1", "P9", 2, {}, false, 0, 0.0},
        {"blank_id", unitSquare(), "  ", "P2", 2, {}, false, 0, 0.0},
        {"ring_of_one_vertex",
         lotWithRing(namedRing({{"P1", 0, 0}})),
         "P1",
         "P2",
         2,
         {},
         false,
         0,
         0.0},
        {"two_vertex_ring",
         lotWithRing(namedRing({{"P1", 0, 0}, {"P2", 3, 4}})),
         "P1",
         "P2",
         2,
         {},
         true,
         1,
         5.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto info =
            row.lot.buildLinderoInfo(QString::fromLatin1(row.start), QString::fromLatin1(row.end),
                                     QStringLiteral("  Lote 5 "), row.decimals, row.lengthFn);
        ASSERT_EQ(info.has_value(), row.built);
        if (!info)
            continue;
        EXPECT_EQ(info->tramos, row.tramos);
        EXPECT_NEAR(info->distancia, row.distancia, 1e-9);
        EXPECT_EQ(info->start_id, QString::fromLatin1(row.start).trimmed());
        EXPECT_EQ(info->end_id, QString::fromLatin1(row.end).trimmed());
        EXPECT_EQ(info->colindante, QStringLiteral("Lote 5"));
        EXPECT_TRUE(info->tipo_colindante.isEmpty());
        EXPECT_FALSE(info->colindante_locked);
        EXPECT_EQ(info->colindante_locked_ts, 0);
        EXPECT_TRUE(info->subtramos.isEmpty());
    }
}

TEST(Lindero, DirectionChosenOnPlanarLengthsEvenWithInjectedMeasure)
{
    // The injected measure makes the planar-shorter way (P4 → P1, 5.02 m against
    // 6.5 m) look long; the walk must still go that way and sum the injected length,
    // rounded with ties to even (1002.5 → 1002).
    const InjectedLength injected(
        [](const Vertex& a, const Vertex&) { return a.id == QLatin1String("P4") ? 100.25 : 0.1; });
    const Lot lot =
        lotWithRing(namedRing({{"P1", 0, 0}, {"P2", 1, 0}, {"P3", 1, 5}, {"P4", 0.5, 5}}));
    const auto info =
        lot.buildLinderoInfo(QStringLiteral("P1"), QStringLiteral("P4"), QString(), 1, {});
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->tramos, 1);
    EXPECT_NEAR(info->distancia, 100.2, 1e-12);
}

TEST(LinderoPath, PathIdsTable)
{
    const Lot square = unitSquare();
    const Lot quad = lopsidedQuad();
    struct Row {
        const char* name;
        const Lot* lot;
        bool followRing;
        const char* start;
        const char* end;
        QStringList expected;
    };
    const Row rows[] = {
        {"following_wraps_round", &square, true, "P3", "P1", ids({"P3", "P4", "P1"})},
        {"following_equal_ids_closes_ring", &square, true, "P2", "P2",
         ids({"P2", "P3", "P4", "P1", "P2"})},
        {"following_next_vertex", &square, true, "P1", "P2", ids({"P1", "P2"})},
        {"following_unknown_id", &square, true, "P1", "X", {}},
        {"following_blank_id", &square, true, "", "P2", {}},
        {"shorter_backward", &square, false, "P1", "P4", ids({"P1", "P4"})},
        {"shorter_tie_forward", &square, false, "P1", "P3", ids({"P1", "P2", "P3"})},
        {"shorter_backward_by_length", &quad, false, "P1", "P3", ids({"P1", "P4", "P3"})},
        {"shorter_equal_ids_closes_ring", &square, false, " P4", "P4 ",
         ids({"P4", "P1", "P2", "P3", "P4"})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString start = QString::fromLatin1(row.start);
        const QString end = QString::fromLatin1(row.end);
        const QStringList path = row.followRing ? row.lot->computePathIdsFollowingRing(start, end)
                                                : row.lot->computePathIds(start, end);
        EXPECT_EQ(path, row.expected);
    }
    EXPECT_TRUE(lotWithRing(namedRing({{"P1", 0, 0}}))
                    .computePathIds(QStringLiteral("P1"), QStringLiteral("P1"))
                    .isEmpty());
}

TEST(LinderoPath, StoredLinderoTable)
{
    struct Row {
        const char* name;
        Lot lot;
        LinderoInfo lindero;
        QStringList expected;
    };
    const Row rows[] = {
        {"ambiguous_half_without_length_forward", unitSquare(), storedLindero("P1", "P3", 2, 0.0),
         ids({"P1", "P2", "P3"})},
        {"length_picks_backward_half", lopsidedQuad(), storedLindero("P1", "P3", 2, 5.61),
         ids({"P1", "P4", "P3"})},
        {"length_picks_forward_half", lopsidedQuad(), storedLindero("P1", "P3", 2, 7.0),
         ids({"P1", "P2", "P3"})},
        {"tramos_decide_the_long_way", unitSquare(), storedLindero("P1", "P2", 3, 0.0),
         ids({"P1", "P4", "P3", "P2"})},
        {"tramos_decide_the_short_way", unitSquare(), storedLindero("P1", "P2", 1, 0.0),
         ids({"P1", "P2"})},
        {"unknown_tramos_follows_ring", unitSquare(), storedLindero("P1", "P2", 0, 0.0),
         ids({"P1", "P2"})},
        {"start_equals_end_whole_ring", unitSquare(), storedLindero("P3", "P3", 4, 4.0),
         ids({"P3", "P4", "P1", "P2", "P3"})},
        {"removed_vertex_gives_empty_path", unitSquare(), storedLindero("P1", "P7", 2, 0.0), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Lot lot = row.lot;
        lot.linderos.insert(QStringLiteral("NORTE"), row.lindero);
        EXPECT_EQ(lot.computeLinderoPathIds(QStringLiteral("NORTE")), row.expected);
        EXPECT_TRUE(lot.computeLinderoPathIds(QStringLiteral("SUR")).isEmpty());
    }
}

TEST(LinderoPath, StoredLengthMeasuredWithInjectedMeasure)
{
    // With an injected measure that doubles the forward half (3 and 4 → 14) and keeps
    // the backward half near 5.6, a stored 14 m picks the forward half.
    const InjectedLength injected([](const Vertex& a, const Vertex& b) {
        const double planar = a.segmentLengthTo(b);
        return a.id == QLatin1String("P1") || a.id == QLatin1String("P2") ? 2.0 * planar : planar;
    });
    Lot lot = lopsidedQuad();
    lot.linderos.insert(QStringLiteral("ESTE"), storedLindero("P1", "P3", 2, 14.0));
    EXPECT_EQ(lot.computeLinderoPathIds(QStringLiteral("ESTE")), ids({"P1", "P2", "P3"}));
    lot.linderos[QStringLiteral("ESTE")].distancia = 9.0; // |9 − 5.606| < |9 − 14|
    EXPECT_EQ(lot.computeLinderoPathIds(QStringLiteral("ESTE")), ids({"P1", "P4", "P3"}));
}

TEST(LinderoPath, PathLengthTable)
{
    // 2 × 2 square whose closing side P4 → P1 is a half circle of radius 1: π.
    const Lot arcSide =
        lotWithRing(namedRing({{"P1", 0, 0}, {"P2", 2, 0}, {"P3", 2, 2}, {"P4", 0, 2, 1.0}}));
    const auto doubled = [](const Vertex& a, const Vertex& b) {
        return 2.0 * a.segmentLengthTo(b);
    };
    struct Row {
        const char* name;
        Lot lot;
        QStringList path;
        int decimals;
        Lot::SegmentLengthFn lengthFn;
        double expected;
    };
    const Row rows[] = {
        {"forward_sides", unitSquare(), ids({"P1", "P2", "P3"}), -1, {}, 2.0},
        {"against_ring_uses_ring_direction_arc", arcSide, ids({"P1", "P4"}), -1, {}, kPi},
        {"with_ring_direction_arc", arcSide, ids({"P4", "P1"}), -1, {}, kPi},
        {"rounded_sides", arcSide, ids({"P3", "P4", "P1"}), 2, {}, 2.0 + 3.14},
        {"ids_trimmed", unitSquare(), ids({" P1", "P2 "}), -1, {}, 1.0},
        {"missing_id_pair_skipped", unitSquare(), ids({"P1", "X", "P2", "P3"}), -1, {}, 1.0},
        {"length_function", unitSquare(), ids({"P1", "P2", "P3"}), -1, doubled, 4.0},
        {"single_id", unitSquare(), ids({"P1"}), -1, {}, 0.0},
        {"lot_without_vertices", Lot(), ids({"P1", "P2"}), -1, {}, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(Velmo::linderoPathLength(row.lot, row.path, row.decimals, row.lengthFn),
                    row.expected, 1e-12);
    }
}

TEST(LinderoNeighbour, AssignWholeLindero)
{
    Lot base = unitSquare();
    LinderoInfo oeste = storedLindero("P1", "P4", 1, 1.0);
    oeste.subtramos = {
        SubtramoInfo{QStringLiteral("P1"), QStringLiteral("P4"), QStringLiteral("A"), 1.0}};
    LinderoInfo norte = storedLindero("P2", "P4", 2, 2.0);
    norte.subtramos = {
        SubtramoInfo{QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("A"), 1.0},
        SubtramoInfo{QStringLiteral("P3"), QStringLiteral("P4"), QStringLiteral("B"), 0.5},
        SubtramoInfo{QStringLiteral("P4"), QStringLiteral("P4"), QStringLiteral("C"), 0.5}};
    LinderoInfo broken = storedLindero("P1", "", 1, 1.0);
    LinderoInfo gone = storedLindero("P1", "P9", 1, 1.0);
    base.linderos.insert(QStringLiteral("OESTE"), oeste);
    base.linderos.insert(QStringLiteral("NORTE"), norte);
    base.linderos.insert(QStringLiteral("ROTO"), broken);
    base.linderos.insert(QStringLiteral("PERDIDO"), gone);
    base.colindantes_por_tramo.insert(QStringLiteral("P1-P4"), {QStringLiteral("viejo")});

    struct Row {
        const char* name;
        const char* lindero;
        const char* text;
        bool changed;
        bool several;
        QStringList sideKeys; // keys of colindantes_por_tramo written
    };
    const Row rows[] = {
        {"backward_lindero_one_subtramo", "OESTE", "  Calle Los Olivos ", true, false,
         ids({"P1-P4"})},
        {"three_subtramos_merged", "NORTE", "Lote 7", true, true, ids({"P2-P3", "P3-P4"})},
        {"blank_text", "NORTE", "   ", false, false, {}},
        {"missing_lindero", "SUR", "Lote 7", false, false, {}},
        {"lindero_without_end", "ROTO", "Lote 7", false, false, {}},
        {"lindero_with_removed_vertex", "PERDIDO", "Lote 7", false, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Lot lot = base;
        bool several = true; // must be cleared on every call
        const QString name = QString::fromLatin1(row.lindero);
        const bool changed = lot.assignWholeLinderoColindante(name, QString::fromLatin1(row.text),
                                                              1700000000123LL, &several);
        EXPECT_EQ(changed, row.changed);
        EXPECT_EQ(several, row.several);
        if (!changed) {
            EXPECT_EQ(lot.linderos, base.linderos);
            EXPECT_EQ(lot.colindantes_por_tramo, base.colindantes_por_tramo);
            continue;
        }
        const QString text = QString::fromLatin1(row.text).trimmed();
        const LinderoInfo& info = lot.linderos.value(name);
        EXPECT_EQ(info.colindante, text);
        EXPECT_EQ(info.tipo_colindante, QStringLiteral("manual"));
        EXPECT_TRUE(info.colindante_locked);
        EXPECT_EQ(info.colindante_locked_reason, QStringLiteral("manual"));
        EXPECT_EQ(info.colindante_locked_ts, 1700000000123LL);
        EXPECT_TRUE(info.subtramos.isEmpty());
        for (const QString& key : row.sideKeys)
            EXPECT_EQ(lot.colindantes_por_tramo.value(key), QStringList{text}) << key.toStdString();
        // Nothing but the written sides (and entries that were already there) appears.
        for (auto it = lot.colindantes_por_tramo.cbegin(); it != lot.colindantes_por_tramo.cend();
             ++it)
            EXPECT_TRUE(row.sideKeys.contains(it.key()) ||
                        base.colindantes_por_tramo.contains(it.key()))
                << it.key().toStdString();
    }
    // A null flag pointer is allowed.
    Lot lot = base;
    EXPECT_TRUE(
        lot.assignWholeLinderoColindante(QStringLiteral("NORTE"), QStringLiteral("X"), 0, nullptr));
}

} // namespace
