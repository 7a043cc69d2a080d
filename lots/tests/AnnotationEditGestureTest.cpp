#include "lots/AnnotationEditGesture.h"

#include "lots/LotAnnotationDocument.h"
#include "model/Vertex.h"
#include "testing/Rings.h"

#include <gtest/gtest.h>

#include <QList>
#include <QPointF>
#include <QString>
#include <QTransform>

#include <cmath>
#include <limits>
#include <optional>

namespace
{

using Velmo::AnnotationEditGesture;
using Velmo::AnnotationEditHandle;
using Velmo::AnnotationEditKind;
using Velmo::AnnotationEditScope;
using Velmo::AnnotationGrip;
using Velmo::AnnotationManualPlacement;
using Velmo::LotAnnotationEditState;

const QString kLot = QStringLiteral("5a0c3f0e-8c1b-4f7e-9d55-2f4a5b6c7d8e");

// Model to widget: 10 px per metre, y down, origin at pixel (100, 500).
const QTransform kView(10, 0, 0, -10, 100, 500);

QPointF px(double x, double y)
{
    return kView.map(QPointF(x, y));
}

struct Fixture {
    // Rectangle 20 m x 15 m: P1 (0, 0), P2 (20, 0), P3 (20, 15), P4 (0, 15).
    QList<Velmo::Vertex> ring = VelmoTest::namedRectangle(0, 0, 20, 15);
    LotAnnotationEditState state = *LotAnnotationEditState::create(kLot, ring);

    Velmo::AnnotationEditTarget target(AnnotationEditKind kind, int index) const
    {
        return *state.target(kind, index);
    }
    std::optional<AnnotationManualPlacement> stored(const Velmo::AnnotationEditTarget& t,
                                                    const AnnotationEditScope& scope) const
    {
        const int at = state.placementLookup.value(Velmo::editPlacementKey(t, scope), -1);
        if (at < 0)
            return std::nullopt;
        return state.placements.at(at);
    }
};

AnnotationEditHandle vertexHandle(const Fixture& f, QPointF position, double rotation)
{
    AnnotationEditHandle h;
    h.target = f.target(AnnotationEditKind::Vertex, 0);
    h.position = position;
    h.rotation = rotation;
    return h;
}

TEST(AnnotationEditGesture, RotationFollowsPointerAroundLabel)
{
    Fixture f;
    struct Row {
        const char* name;
        double startRotation;
        QPointF press;   // model
        QPointF pointer; // model
        double expected; // degrees, hand computed
    };
    // Label at (10, 5); pressing east of it and moving north is a quarter turn CCW.
    const Row rows[] = {
        {"quarter_turn_ccw_adds_90", 30.0, {12, 5}, {10, 7}, 120.0},
        {"quarter_turn_cw_subtracts_90", 30.0, {12, 5}, {10, 3}, -60.0},
        {"result_190_wraps_to_minus_170", 100.0, {12, 5}, {10, 8}, -170.0},
        {"half_turn_from_zero", 0.0, {12, 5}, {7, 5}, 180.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto g = AnnotationEditGesture::begin(
            f.state, f.ring, {}, vertexHandle(f, {10, 5}, row.startRotation),
            AnnotationGrip::Rotation, kView, px(row.press.x(), row.press.y()));
        ASSERT_TRUE(g);
        const auto s = g->commit(f.state, px(row.pointer.x(), row.pointer.y()));
        ASSERT_TRUE(s);
        const auto p = Fixture{f.ring, *s}.stored(f.target(AnnotationEditKind::Vertex, 0), {});
        ASSERT_TRUE(p && p->rotation);
        if (row.expected == 180.0)
            EXPECT_NEAR(std::abs(*p->rotation), 180.0, 1e-9); // IEEE remainder: +180 or -180
        else
            EXPECT_NEAR(*p->rotation, row.expected, 1e-9);
        EXPECT_FALSE(p->position);
    }
}

TEST(AnnotationEditGesture, BeginRefusesUnusableInput)
{
    Fixture f;
    const AnnotationEditHandle plain = vertexHandle(f, {10, 5}, 0.0);
    AnnotationEditHandle twoPointLeader = plain;
    twoPointLeader.leader = {{1, 1}, {2, 2}};
    AnnotationEditHandle nanPosition = plain;
    nanPosition.position = {std::nan(""), 5};
    AnnotationEditHandle locked = plain;
    locked.rotationLocked = true;
    AnnotationEditHandle callout = plain;
    callout.target = f.target(AnnotationEditKind::CentralCallout, 0);
    QList<Velmo::Vertex> otherRing = f.ring;
    otherRing[2].pos.x = 21.0;
    QTransform projective = kView;
    projective.setMatrix(10, 0, 0.001, 0, -10, 0, 100, 500, 1);
    const double inf = std::numeric_limits<double>::infinity();

    struct Row {
        const char* name;
        const QList<Velmo::Vertex>* ring;
        AnnotationEditScope scope;
        AnnotationEditHandle handle;
        int grip;
        QTransform view;
        QPointF press;
    };
    const Row rows[] = {
        {"ring_changed_since_state", &otherRing, {}, plain, 0, kView, px(3, 3)},
        {"viewport_without_profile", &f.ring, {{}, "v"}, plain, 0, kView, px(3, 3)},
        {"grip_out_of_range", &f.ring, {}, plain, 4, kView, px(3, 3)},
        {"projective_view", &f.ring, {}, plain, 0, projective, px(3, 3)},
        {"singular_view", &f.ring, {}, plain, 0, QTransform(0, 0, 0, 0, 1, 1), px(3, 3)},
        {"press_not_finite", &f.ring, {}, plain, 0, kView, QPointF(inf, 0)},
        {"position_not_finite", &f.ring, {}, nanPosition, 0, kView, px(3, 3)},
        {"leader_of_two_points", &f.ring, {}, twoPointLeader, 0, kView, px(3, 3)},
        {"rotation_pressed_on_position", &f.ring, {}, plain, 1, kView, px(10, 5)},
        {"rotation_of_locked_label", &f.ring, {}, locked, 1, kView, px(12, 5)},
        {"rotation_of_callout_box", &f.ring, {}, callout, 1, kView, px(12, 5)},
        {"elbow_without_leader", &f.ring, {}, plain, 2, kView, px(3, 3)},
        {"arc_radius_of_vertex_label", &f.ring, {}, plain, 3, kView, px(3, 3)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(AnnotationEditGesture::begin(f.state, *row.ring, row.scope, row.handle,
                                                  AnnotationGrip(row.grip), row.view, row.press));
    }
    // The same press with a usable grip starts.
    EXPECT_TRUE(AnnotationEditGesture::begin(f.state, f.ring, {}, plain, AnnotationGrip::Rotation,
                                             kView, px(12, 5)));
}

TEST(AnnotationEditGesture, BodyDragMovesAbsolutePositionAndNoOpDragsCommitNothing)
{
    Fixture f;
    const auto t = f.target(AnnotationEditKind::Vertex, 0);
    const auto g = AnnotationEditGesture::begin(f.state, f.ring, {}, vertexHandle(f, {3, 3}, 0.0),
                                                AnnotationGrip::Body, kView, px(5, 5));
    ASSERT_TRUE(g);
    // Back at the press point: the base itself, same revision, and nothing to commit.
    const auto same = g->preview(px(5, 5));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->revision.get(), f.state.revision.get());
    EXPECT_FALSE(g->commit(f.state, px(5, 5)));
    EXPECT_FALSE(g->preview(QPointF(std::nan(""), 0)));

    const auto moved = g->commit(f.state, px(6.5, 3));
    ASSERT_TRUE(moved);
    EXPECT_NE(moved->revision.get(), f.state.revision.get());
    const auto p = Fixture{f.ring, *moved}.stored(t, {});
    ASSERT_TRUE(p && p->position);
    EXPECT_EQ(p->mode, Velmo::AnnotationPlacementMode::Absolute);
    EXPECT_NEAR(p->position->x(), 4.5, 1e-9); // (3, 3) + (1.5, -2)
    EXPECT_NEAR(p->position->y(), 1.0, 1e-9);
    // The state given to begin is untouched.
    EXPECT_TRUE(f.state.placements.isEmpty());

    // The stored placement already sits where the drag ends: nothing to commit.
    Fixture g2;
    AnnotationManualPlacement at44;
    at44.target = g2.target(AnnotationEditKind::Vertex, 0);
    at44.mode = Velmo::AnnotationPlacementMode::Absolute;
    at44.position = QPointF(4, 4);
    ASSERT_TRUE(g2.state.setPlacement(at44));
    const auto again =
        AnnotationEditGesture::begin(g2.state, g2.ring, {}, vertexHandle(g2, {3, 3}, 0.0),
                                     AnnotationGrip::Body, kView, px(5, 5));
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->commit(g2.state, px(6, 6)));
    EXPECT_TRUE(again->commit(g2.state, px(6, 7)));

    // Another edit reached the lot after the press: the drag is void.
    LotAnnotationEditState changed = f.state;
    ASSERT_TRUE(changed.setHidden(f.target(AnnotationEditKind::Vertex, 2), {}, true));
    EXPECT_FALSE(g->commit(changed, px(6.5, 3)));
}

TEST(AnnotationEditGesture, ArcRadiusDrag)
{
    Fixture f;
    AnnotationEditHandle h;
    h.target = f.target(AnnotationEditKind::VertexAngle, 1); // at P2 (20, 0)
    h.position = {18, 2};
    h.arcCentre = {20, 0};
    h.radiusHandle = QPointF(17, 0); // radius 3
    const auto g = AnnotationEditGesture::begin(f.state, f.ring, {}, h, AnnotationGrip::ArcRadius,
                                                kView, px(17, 0));
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->placement.arcRadius);
    EXPECT_NEAR(*g->placement.arcRadius, 3.0, 1e-12);
    // Handle to (17, 4): radius hypot(3, 4) = 5.
    const auto s = g->commit(f.state, px(17, 4));
    ASSERT_TRUE(s);
    const auto p = Fixture{f.ring, *s}.stored(h.target, {});
    ASSERT_TRUE(p && p->arcRadius);
    EXPECT_NEAR(*p->arcRadius, 5.0, 1e-9);
    // Handle brought onto the centre: no preview.
    EXPECT_FALSE(g->preview(px(20, 0)));

    AnnotationEditHandle onCentre = h;
    onCentre.radiusHandle = h.arcCentre;
    EXPECT_FALSE(AnnotationEditGesture::begin(f.state, f.ring, {}, onCentre,
                                              AnnotationGrip::ArcRadius, kView, px(17, 0)));
}

TEST(AnnotationEditGesture, SegmentDistanceLabelWithAndWithoutLeader)
{
    Fixture f;
    const auto side = f.target(AnnotationEditKind::SegmentDistance, 1); // P2 -> P3
    AnnotationEditHandle led;
    led.target = side;
    led.position = {26, 8};
    led.leader = {{20, 7.5}, {23, 8}, {26, 8}};

    EXPECT_FALSE(AnnotationEditGesture::begin(f.state, f.ring, {}, led, AnnotationGrip::Rotation,
                                              kView, px(28, 8)));

    const auto body = AnnotationEditGesture::begin(f.state, f.ring, {}, led, AnnotationGrip::Body,
                                                   kView, px(26, 8));
    ASSERT_TRUE(body);
    ASSERT_TRUE(body->placement.directrix);
    EXPECT_EQ(body->placement.directrix->anchor, QStringLiteral("P2"));
    EXPECT_TRUE(body->boundary.isEmpty());
    const auto s1 = body->commit(f.state, px(27, 10));
    ASSERT_TRUE(s1);
    const auto p1 = Fixture{f.ring, *s1}.stored(side, {});
    ASSERT_TRUE(p1 && p1->directrix);
    EXPECT_FALSE(p1->position);
    EXPECT_EQ(p1->directrix->text, QPointF(27, 10));
    EXPECT_EQ(p1->directrix->elbow, QPointF(23, 8));

    const auto elbow = AnnotationEditGesture::begin(f.state, f.ring, {}, led, AnnotationGrip::Elbow,
                                                    kView, px(23, 8));
    ASSERT_TRUE(elbow);
    const auto s2 = elbow->commit(f.state, px(24, 6));
    ASSERT_TRUE(s2);
    const auto p2 = Fixture{f.ring, *s2}.stored(side, {});
    ASSERT_TRUE(p2 && p2->directrix);
    EXPECT_EQ(p2->directrix->elbow, QPointF(24, 6));
    EXPECT_EQ(p2->directrix->text, QPointF(26, 8));

    AnnotationEditHandle plain = led;
    plain.leader.clear();
    plain.position = {21, 7.5};
    plain.rotation = 90.0;
    const auto turn = AnnotationEditGesture::begin(f.state, f.ring, {}, plain,
                                                   AnnotationGrip::Rotation, kView, px(21, 9.5));
    ASSERT_TRUE(turn);
    const auto s3 = turn->commit(f.state, px(19, 7.5)); // north -> west: +90
    ASSERT_TRUE(s3);
    const auto p3 = Fixture{f.ring, *s3}.stored(side, {});
    ASSERT_TRUE(p3 && p3->rotation);
    EXPECT_NEAR(*p3->rotation, 180.0, 1e-9);
    const auto move = AnnotationEditGesture::begin(f.state, f.ring, {}, plain, AnnotationGrip::Body,
                                                   kView, px(21, 7.5));
    ASSERT_TRUE(move);
    const auto s4 = move->commit(f.state, px(22, 7.5));
    ASSERT_TRUE(s4);
    const auto p4 = Fixture{f.ring, *s4}.stored(side, {});
    ASSERT_TRUE(p4 && p4->position);
    EXPECT_FALSE(p4->directrix);
    EXPECT_EQ(*p4->position, QPointF(22, 7.5));

    // Regression: a label that already holds a position could not be dragged by a leader
    // (a placement with both is refused); the leader placement now replaces the position.
    const auto relead =
        AnnotationEditGesture::begin(*s4, f.ring, {}, led, AnnotationGrip::Body, kView, px(26, 8));
    ASSERT_TRUE(relead);
    const auto s5 = relead->commit(*s4, px(27, 9));
    ASSERT_TRUE(s5);
    const auto p5 = Fixture{f.ring, *s5}.stored(side, {});
    ASSERT_TRUE(p5 && p5->directrix);
    EXPECT_FALSE(p5->position);
    EXPECT_EQ(p5->directrix->text, QPointF(27, 9));
}

TEST(AnnotationEditGesture, CentralCalloutLeaderSlidesAlongBoundary)
{
    Fixture f;
    AnnotationEditHandle h;
    h.target = f.target(AnnotationEditKind::CentralCalloutLeader, 0);
    h.position = {10, 0.5}; // leader point by the south side P1 -> P2
    for (int grip = 0; grip <= 3; ++grip) {
        SCOPED_TRACE(grip);
        EXPECT_FALSE(AnnotationEditGesture::begin(f.state, f.ring, {}, h, AnnotationGrip(grip),
                                                  kView, px(10, 0.5)));
    }
    h.leader = {{10, 0.5}, {10, 6}, {14, 6}};
    const auto g = AnnotationEditGesture::begin(f.state, f.ring, {}, h, AnnotationGrip::Body, kView,
                                                px(10, 0.5));
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->placement.directrix);
    EXPECT_EQ(g->placement.directrix->anchor, QStringLiteral("P1"));
    EXPECT_FALSE(g->boundary.isEmpty());
    struct Row {
        const char* name;
        QPointF pointer;
        QPointF expected; // nearest point of the rectangle, by hand
    };
    const Row rows[] = {
        {"outside_south_side", {12, -3.5}, {12, 0}},
        {"inside_near_east_side", {19, 8}, {20, 8}},
        {"beyond_corner_p3", {23, 19}, {20, 15}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto s = g->preview(px(row.pointer.x(), row.pointer.y()));
        ASSERT_TRUE(s);
        const auto p = Fixture{f.ring, *s}.stored(h.target, {});
        ASSERT_TRUE(p && p->directrix);
        EXPECT_NEAR(p->directrix->text.x(), row.expected.x(), 1e-9);
        EXPECT_NEAR(p->directrix->text.y(), row.expected.y(), 1e-9);
        EXPECT_EQ(p->directrix->elbow, QPointF(10, 6));
    }
    EXPECT_FALSE(AnnotationEditGesture::begin(f.state, f.ring, {}, h, AnnotationGrip::Rotation,
                                              kView, px(12, 0.5)));
}

TEST(AnnotationEditGesture, ProfileDragStartsFromLotWidePlacement)
{
    Fixture f;
    const auto side = f.target(AnnotationEditKind::SegmentDistance, 0); // P1 -> P2
    AnnotationManualPlacement lotWide;
    lotWide.target = side;
    lotWide.hidden = true;
    lotWide.directrix = Velmo::AnnotationDirectrix{"P1", {10, -2}, {10, -4}, true};
    ASSERT_TRUE(f.state.setPlacement(lotWide));
    const AnnotationEditScope profile{QStringLiteral("perfil-a"), {}};

    AnnotationEditHandle h;
    h.target = side;
    h.position = {10, -4};
    h.leader = {{10, 0}, {10, -2}, {10, -4}};
    const auto g = AnnotationEditGesture::begin(f.state, f.ring, profile, h, AnnotationGrip::Body,
                                                kView, px(10, -4));
    ASSERT_TRUE(g);
    const auto s = g->commit(f.state, px(11, -5));
    ASSERT_TRUE(s);
    const Fixture after{f.ring, *s};
    const auto p = after.stored(side, profile);
    ASSERT_TRUE(p && p->directrix);
    EXPECT_EQ(p->hidden, std::optional<bool>(true));
    EXPECT_EQ(p->directrix->text, QPointF(11, -5));
    EXPECT_EQ(p->directrix->elbow, QPointF(10, -2));
    const auto wide = after.stored(side, {});
    ASSERT_TRUE(wide && wide->directrix);
    EXPECT_EQ(wide->directrix->text, QPointF(10, -4));
}

TEST(AnnotationEditGesture, BeginRefusedWhenPlacementLimitReached)
{
    Fixture f;
    AnnotationManualPlacement p;
    p.target = f.target(AnnotationEditKind::Vertex, 0);
    p.rotation = 10.0;
    for (int i = 0; i < 100000; ++i) {
        p.scope = {QStringLiteral("p"), QString::number(i)};
        ASSERT_TRUE(f.state.setPlacement(p));
    }
    // A label with no placement in that scope cannot be added: no drag starts.
    EXPECT_FALSE(AnnotationEditGesture::begin(f.state, f.ring, {}, vertexHandle(f, {3, 3}, 0.0),
                                              AnnotationGrip::Body, kView, px(3, 3)));
    // One that replaces a stored placement still can.
    EXPECT_TRUE(AnnotationEditGesture::begin(f.state, f.ring, {QStringLiteral("p"), "7"},
                                             vertexHandle(f, {3, 3}, 0.0), AnnotationGrip::Body,
                                             kView, px(3, 3)));
}

} // namespace
