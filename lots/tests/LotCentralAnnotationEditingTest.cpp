#include "lots/LotCentralAnnotationEditing.h"

#include "lots/CalloutLeaderRecord.h"
#include "lots/LotAnnotationEditing.h"
#include "model/Lot.h"
#include "testing/GuiTestApplication.h"
#include "testing/Rings.h"
#include "testing/model/Lots.h"

#include <gtest/gtest.h>

#include <QTransform>
#include <QUuid>

#include <functional>

namespace
{

namespace Editing = Velmo::LotAnnotationEditing;
namespace Central = Velmo::LotCentralAnnotationEditing;
using Velmo::AnnotationEditKind;
using Velmo::AnnotationManualPlacement;
using Velmo::LotAnnotationHit;
using Plan = Velmo::LotCentralCallout::Plan;
using Row = Velmo::LotCentralCallout::Row;

// Model to view: 10 px per metre, y down, model origin at pixel (100, 300); det = 100.
const QTransform kView(10, 0, 0, -10, 100, 300);

// Rectangle 20 m x 15 m: P1 (0, 0), P2 (20, 0), P3 (20, 15), P4 (0, 15).
Velmo::Lot makeLot()
{
    return VelmoTest::lotWithRing(VelmoTest::namedRectangle(0, 0, 20, 15),
                                  QStringLiteral("7c1f9a52-0d3e-4b6a-8e21-5f4b3c2a1d09"));
}

void place(Velmo::Lot& lot, AnnotationEditKind kind,
           const std::function<void(AnnotationManualPlacement&)>& fill)
{
    Velmo::LotAnnotationEditState s = Editing::current(lot)->state;
    AnnotationManualPlacement p;
    p.target = *s.target(kind, 0);
    fill(p);
    ASSERT_TRUE(s.setPlacement(p));
    Editing::apply(lot, s);
}

Row makeRow(const char* text, int kind, QPointF position)
{
    Row r;
    r.text = QString::fromUtf8(text);
    r.height = 1.0;
    r.color = Qt::black;
    r.position = position;
    r.editKind = kind;
    return r;
}

// Box 10 x 6 east of the lot; owner block of two lines, area block of one line; leader
// from the lot's east side (20, 3) to the box's west side (30, 3).
Plan makePlan()
{
    Plan plan;
    plan.box = {{30, 0}, {40, 0}, {40, 6}, {30, 6}};
    plan.rows = {makeRow("JUAN", 2, {35, 5}), makeRow("PEREZ", 2, {35, 4}),
                 makeRow("A: 300", 4, {35, 2})};
    plan.leader = Velmo::CalloutLeaderRecord::fromPoints({{20, 3}, {25, 3}, {30, 3}}, 0.5);
    plan.angle = 0.0;
    plan.style = Velmo::LotCentralCallout::Style::Frame;
    return plan;
}

void expectSamePlan(const Plan& a, const Plan& b)
{
    EXPECT_EQ(a.box, b.box);
    ASSERT_EQ(a.rows.size(), b.rows.size());
    for (qsizetype i = 0; i < a.rows.size(); ++i) {
        EXPECT_EQ(a.rows[i].position, b.rows[i].position);
        EXPECT_EQ(a.rows[i].rotation, b.rows[i].rotation);
    }
    EXPECT_EQ(a.leader, b.leader);
}

class LotCentralAnnotationEditing : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { VelmoTest::ensureGuiApplication(); }
};

TEST_F(LotCentralAnnotationEditing, ContextsNestPerThread)
{
    EXPECT_EQ(Central::Context::current(), nullptr);
    const Velmo::Lot lot = makeLot();
    {
        Central::Context outer(lot, {}, kView, nullptr);
        EXPECT_EQ(Central::Context::current(), &outer);
        {
            Central::Context inner(lot, {QStringLiteral("p"), {}}, kView, nullptr);
            EXPECT_EQ(Central::Context::current(), &inner);
            EXPECT_EQ(inner.previous, &outer);
        }
        EXPECT_EQ(Central::Context::current(), &outer);
    }
    EXPECT_EQ(Central::Context::current(), nullptr);
    EXPECT_TRUE(Central::isKind(2));
    EXPECT_TRUE(Central::isKind(5));
    EXPECT_FALSE(Central::isKind(6));
    EXPECT_FALSE(Central::isKind(1));
}

TEST_F(LotCentralAnnotationEditing, BlockAppliesManualPositionAndAngle)
{
    // The owner block is painted automatically at model (10, 7.5) = view (200, 225), angle 0.
    struct Case {
        const char* name;
        std::function<void(Velmo::Lot&)> edit;
        bool inContext;
        int kind;
        QPointF expectedView;
        double expectedAngle;
        QPointF expectedHitModel; // when a hit is expected
        bool hit;
    };
    const Case cases[] = {
        {"outside_context", [](Velmo::Lot&) {}, false, 2, {200, 225}, 0.0, {}, false},
        {"callout_box_kind", [](Velmo::Lot&) {}, true, 6, {200, 225}, 0.0, {}, false},
        {"no_edit_recorded_in_place",
         [](Velmo::Lot&) {},
         true,
         2,
         {200, 225},
         0.0,
         {10, 7.5},
         true},
        {"manual_angle_only_keeps_position",
         [](Velmo::Lot& l) {
             place(l, AnnotationEditKind::CentralOwner,
                   [](AnnotationManualPlacement& p) { p.rotation = 45.0; });
         },
         true,
         2,
         {200, 225},
         45.0,
         {10, 7.5},
         true},
        {"manual_offset_moves_block",
         [](Velmo::Lot& l) {
             place(l, AnnotationEditKind::CentralOwner,
                   [](AnnotationManualPlacement& p) { p.position = QPointF(2, -1); });
         },
         true,
         2,
         {220, 235},
         0.0,
         {12, 6.5},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Velmo::Lot lot = makeLot();
        c.edit(lot);
        QList<LotAnnotationHit> hits;
        Central::BlockPlacement result{};
        if (c.inContext) {
            Central::Context context(lot, {}, kView, &hits);
            result = Central::block(c.kind, {200, 225}, 0.0, QStringLiteral("JUAN\nPEREZ"), 10.0,
                                    Qt::black, nullptr);
        } else {
            result = Central::block(c.kind, {200, 225}, 0.0, QStringLiteral("JUAN\nPEREZ"), 10.0,
                                    Qt::black, nullptr);
        }
        EXPECT_NEAR(result.position.x(), c.expectedView.x(), 1e-9);
        EXPECT_NEAR(result.position.y(), c.expectedView.y(), 1e-9);
        EXPECT_NEAR(result.angleDegrees, c.expectedAngle, 1e-9);
        ASSERT_EQ(hits.size(), c.hit ? 1 : 0);
        if (!c.hit)
            continue;
        const LotAnnotationHit& hit = hits.first();
        EXPECT_EQ(hit.handle.target.kind, AnnotationEditKind::CentralOwner);
        EXPECT_EQ(hit.handle.position, c.expectedHitModel);
        EXPECT_DOUBLE_EQ(hit.handle.rotation, c.expectedAngle);
        EXPECT_FALSE(hit.hidden);
        EXPECT_DOUBLE_EQ(hit.textHeight, 10.0);
        EXPECT_EQ(hit.fontFamily, QStringLiteral("Arial"));
        // Two lines 1.3 m apart (model height 10 px / 10 = 1 m) centred on the position.
        const QRectF shape = hit.shape.boundingRect();
        const QPointF view = kView.map(c.expectedHitModel);
        EXPECT_NEAR(shape.center().x(), view.x(), 3.0);
        EXPECT_NEAR(shape.center().y(), view.y(), 3.0);
        if (c.expectedAngle == 0.0) {
            EXPECT_GT(shape.height(), 22.0); // 1.3 m pitch + 1 m cap height = 23 px
        }
    }
}

TEST_F(LotCentralAnnotationEditing, LeavesUneditablePlansUnchanged)
{
    Velmo::Lot edited = makeLot();
    place(edited, AnnotationEditKind::CentralCallout,
          [](AnnotationManualPlacement& p) { p.position = QPointF(5, 5); });
    Plan three = makePlan();
    three.box.removeLast();
    Plan five = makePlan();
    five.box.append({35, 8});
    Plan noRows = makePlan();
    noRows.rows.clear();
    struct Case {
        const char* name;
        const Velmo::Lot* lot;
        Plan plan;
    };
    const Velmo::Lot plain = makeLot();
    const Case cases[] = {
        {"frame_of_three_points", &edited, three},
        {"frame_of_five_points", &edited, five},
        {"no_rows", &edited, noRows},
        {"export_without_committed_edits", &plain, makePlan()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Central::Context context(*c.lot, {}, kView, nullptr);
        expectSamePlan(Central::callout(c.plan, nullptr), c.plan);
    }
    Central::Context context(plain, {}, kView, nullptr);
    const auto b = Central::block(2, {200, 225}, 30.0, QStringLiteral("X"), 10, Qt::black, nullptr);
    EXPECT_EQ(b.position, QPointF(200, 225));
    EXPECT_EQ(b.angleDegrees, 30.0);
}

TEST_F(LotCentralAnnotationEditing, BoxMoveAndBlockEditsInExport)
{
    // An export context applies committed edits: box moved by (0, 2), owner block turned
    // by 90 degrees about its centre (35, 4.5) (after the box move: (35, 6.5)).
    Velmo::Lot lot = makeLot();
    place(lot, AnnotationEditKind::CentralCallout,
          [](AnnotationManualPlacement& p) { p.position = QPointF(0, 2); });
    place(lot, AnnotationEditKind::CentralOwner,
          [](AnnotationManualPlacement& p) { p.rotation = 90.0; });
    Central::Context context(lot, {}, kView, nullptr);
    const Plan out = Central::callout(makePlan(), nullptr);
    // (35, 7) - (35, 6.5) = (0, 0.5) turned 90 CCW = (-0.5, 0); (35, 6) -> (0.5, 0).
    ASSERT_EQ(out.rows.size(), 3);
    EXPECT_NEAR(out.rows[0].position.x(), 34.5, 1e-9);
    EXPECT_NEAR(out.rows[0].position.y(), 6.5, 1e-9);
    EXPECT_NEAR(out.rows[1].position.x(), 35.5, 1e-9);
    EXPECT_NEAR(out.rows[1].position.y(), 6.5, 1e-9);
    EXPECT_EQ(out.rows[0].rotation, std::optional<double>(90.0));
    EXPECT_EQ(out.rows[2].position, QPointF(35, 4));
    EXPECT_FALSE(out.rows[2].rotation);
    // The moved box contains (30, 2) .. (40, 8) and is not smaller.
    const QRectF box = QPolygonF(out.box).boundingRect();
    EXPECT_LE(box.left(), 30.0);
    EXPECT_LE(box.top(), 2.0);
    EXPECT_GE(box.right(), 40.0);
    EXPECT_GE(box.bottom(), 8.0);
    // The leader keeps its start on the lot and is re-routed to the moved box.
    const QList<QPointF> leader = Velmo::CalloutLeaderRecord::vertices(out.leader);
    ASSERT_GE(leader.size(), 2);
    EXPECT_EQ(leader.first(), QPointF(20, 3));
}

TEST_F(LotCentralAnnotationEditing, MovedBlockGrowsFrameWithMargin)
{
    struct Case {
        const char* name;
        QPointF offset;
        bool grows;
    };
    const Case cases[] = {
        {"block_moved_far_below", {0, -10}, true},
        {"block_moved_inside_box", {0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Velmo::Lot lot = makeLot();
        place(lot, AnnotationEditKind::CentralArea,
              [&](AnnotationManualPlacement& p) { p.position = c.offset; });
        QList<LotAnnotationHit> hits;
        Central::Context context(lot, {}, kView, &hits);
        const Plan out = Central::callout(makePlan(), nullptr);
        const QPointF moved = QPointF(35, 2) + c.offset;
        EXPECT_EQ(out.rows[2].position, moved);
        // Expected box: the old box united with the moved row's outline grown by 0.7.
        const QRectF outline =
            Velmo::LotCentralCallout::centeredTextPath(out.rows[2], 0.0).boundingRect();
        QRectF expected(30, 0, 10, 6);
        expected = expected.united(outline.adjusted(-0.7, -0.7, 0.7, 0.7));
        for (int i : {0, 1})
            expected = expected.united(Velmo::LotCentralCallout::centeredTextPath(out.rows[i], 0.0)
                                           .boundingRect()
                                           .adjusted(-0.7, -0.7, 0.7, 0.7));
        ASSERT_EQ(out.box.size(), 4);
        EXPECT_NEAR(out.box[0].x(), expected.left(), 1e-9);
        EXPECT_NEAR(out.box[0].y(), expected.top(), 1e-9);
        EXPECT_NEAR(out.box[2].x(), expected.right(), 1e-9);
        EXPECT_NEAR(out.box[2].y(), expected.bottom(), 1e-9);
        if (c.grows) {
            EXPECT_NEAR(out.box[0].y(), outline.top() - 0.7, 1e-9);
            EXPECT_LT(out.box[0].y(), -8.0);
        } else {
            // Never shrinks: the old corners stay inside.
            EXPECT_LE(out.box[0].x(), 30.0);
            EXPECT_LE(out.box[0].y(), 0.0);
            EXPECT_GE(out.box[2].x(), 40.0);
            EXPECT_GE(out.box[2].y(), 6.0);
        }
        // Hits: owner block, area block, box, leader.
        ASSERT_EQ(hits.size(), 4);
        EXPECT_EQ(hits[0].handle.target.kind, AnnotationEditKind::CentralOwner);
        EXPECT_EQ(hits[0].text, QStringLiteral("JUAN\nPEREZ"));
        EXPECT_EQ(hits[1].handle.target.kind, AnnotationEditKind::CentralArea);
        EXPECT_EQ(hits[1].handle.position, moved);
        EXPECT_DOUBLE_EQ(hits[1].textHeight, 10.0);
        EXPECT_EQ(hits[2].handle.target.kind, AnnotationEditKind::CentralCallout);
        EXPECT_EQ(hits[2].text, QStringLiteral("JUAN\nPEREZ\nA: 300"));
        EXPECT_EQ(hits[3].handle.target.kind, AnnotationEditKind::CentralCalloutLeader);
        EXPECT_EQ(hits[3].handle.position, QPointF(20, 3));
        EXPECT_EQ(hits[3].handle.leader.size(), 3);
    }
}

TEST_F(LotCentralAnnotationEditing, PinnedLeaderReanchoredOnBoundary)
{
    Velmo::Lot lot = makeLot();
    place(lot, AnnotationEditKind::CentralCalloutLeader, [](AnnotationManualPlacement& p) {
        p.directrix = Velmo::AnnotationDirectrix{QStringLiteral("P2"), {24, 8}, {21, 7}, true};
    });
    Central::Context context(lot, {}, kView, nullptr);
    const Plan out = Central::callout(makePlan(), nullptr);
    const QList<QPointF> leader = Velmo::CalloutLeaderRecord::vertices(out.leader);
    ASSERT_GE(leader.size(), 3);
    EXPECT_EQ(leader[0], QPointF(20, 7)); // nearest point of the east side to (21, 7)
    EXPECT_EQ(leader[1], QPointF(24, 8)); // the stored elbow
    EXPECT_EQ(out.box, makePlan().box);
}

TEST_F(LotCentralAnnotationEditing, FullHitListStillEdits)
{
    Velmo::Lot lot = makeLot();
    place(lot, AnnotationEditKind::CentralCallout,
          [](AnnotationManualPlacement& p) { p.position = QPointF(1, 0); });
    QList<LotAnnotationHit> hits(100000);
    Central::Context context(lot, {}, kView, &hits);
    const Plan out = Central::callout(makePlan(), nullptr);
    EXPECT_EQ(hits.size(), 100000);
    EXPECT_EQ(out.box.first(), QPointF(31, 0));
}

} // namespace
