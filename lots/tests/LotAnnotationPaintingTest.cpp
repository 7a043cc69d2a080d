#include "lots/LotAnnotationPainting.h"

#include "cad/text/FontManager.h"
#include "lots/LotAnnotationEditing.h"
#include "model/Lot.h"
#include "testing/GuiTestApplication.h"
#include "testing/Rings.h"
#include "testing/model/Lots.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTransform>
#include <QUuid>

#include <cmath>
#include <functional>

namespace
{

namespace Editing = Velmo::LotAnnotationEditing;
using Velmo::AnnotationEditKind;
using Velmo::AnnotationEditScope;
using Velmo::AnnotationManualPlacement;
using Velmo::LotAnnotationHit;

// Model to view: 10 px per metre, y down, model origin at pixel (100, 300).
const QTransform kView(10, 0, 0, -10, 100, 300);

// Rectangle 20 m x 15 m: P1 (0, 0), P2 (20, 0), P3 (20, 15), P4 (0, 15).
Velmo::Lot makeLot()
{
    return VelmoTest::lotWithRing(VelmoTest::namedRectangle(0, 0, 20, 15),
                                  QStringLiteral("0b7d4e4a-3f0c-4c1e-9a57-6c2d8e9f1a20"));
}

// Stores one placement (built by `fill` on the label's target) as the lot's committed edits.
void place(Velmo::Lot& lot, AnnotationEditKind kind, int index, const AnnotationEditScope& scope,
           const std::function<void(AnnotationManualPlacement&)>& fill)
{
    Velmo::LotAnnotationEditState s = Editing::current(lot)->state;
    AnnotationManualPlacement p;
    p.target = *s.target(kind, index);
    p.scope = scope;
    fill(p);
    ASSERT_TRUE(s.setPlacement(p));
    Editing::apply(lot, s);
}

struct Canvas {
    QImage image{400, 400, QImage::Format_ARGB32};
    Canvas() { image.fill(Qt::white); }

    // Bounding box of every pixel that is not white; empty when nothing was painted.
    QRect painted() const
    {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    box |= QRect(x, y, 1, 1);
        return box;
    }
};

class LotAnnotationPainting : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { VelmoTest::ensureGuiApplication(); }
};

TEST_F(LotAnnotationPainting, MappedAngleFollowsMirrorsAndRotations)
{
    QTransform rotate90;
    rotate90.rotate(90);
    struct Row {
        const char* name;
        QTransform t;
        double in;
        double expected;
    };
    const Row rows[] = {
        {"mirror_about_y_axis", QTransform::fromScale(-1, 1), 30.0, 150.0},
        {"rotation_by_90", rotate90, 0.0, 90.0},
        {"view_with_y_down", kView, 30.0, -30.0},
        {"identity_keeps_180", QTransform(), 180.0, 180.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(Editing::mappedAngle(row.t, row.in), row.expected, 1e-9);
    }
}

TEST_F(LotAnnotationPainting, DrawTextAppliesEditsAndRecordsHits)
{
    // Label "P1" of vertex 0, automatic at model (5, 5) = view (150, 250), cap height 10 px.
    struct Row {
        const char* name;
        std::function<void(Velmo::Lot&)> edit;
        bool rotatable;
        QPointF expectedModel;   // hit position
        double expectedRotation; // hit model angle, degrees
        bool hidden;
    };
    const Row rows[] = {
        {"no_placement_stays_where_given", [](Velmo::Lot&) {}, true, {5, 5}, 0.0, false},
        {"offset_placement_moves_label",
         [](Velmo::Lot& l) {
             place(l, AnnotationEditKind::Vertex, 0, {},
                   [](AnnotationManualPlacement& p) { p.position = QPointF(3, -2); });
         },
         true,
         {8, 3},
         0.0,
         false},
        {"absolute_placement_with_rotation",
         [](Velmo::Lot& l) {
             place(l, AnnotationEditKind::Vertex, 0, {}, [](AnnotationManualPlacement& p) {
                 p.mode = Velmo::AnnotationPlacementMode::Absolute;
                 p.position = QPointF(12, 9);
                 p.rotation = 30.0;
             });
         },
         true,
         {12, 9},
         30.0,
         false},
        {"rotation_ignored_when_not_rotatable",
         [](Velmo::Lot& l) {
             place(l, AnnotationEditKind::Vertex, 0, {},
                   [](AnnotationManualPlacement& p) { p.rotation = 30.0; });
         },
         false,
         {5, 5},
         0.0,
         false},
        {"hidden_label_recorded_not_painted",
         [](Velmo::Lot& l) {
             place(l, AnnotationEditKind::Vertex, 0, {},
                   [](AnnotationManualPlacement& p) { p.hidden = true; });
         },
         true,
         {5, 5},
         0.0,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Velmo::Lot lot = makeLot();
        row.edit(lot);
        Canvas canvas;
        QList<LotAnnotationHit> hits;
        {
            QPainter painter(&canvas.image);
            Editing::drawText(&hits, &painter, lot, AnnotationEditKind::Vertex, 0, {}, kView,
                              QPointF(150, 250), QStringLiteral("P1"), 10.0, Qt::black, 0.0,
                              Qt::AlignCenter, row.rotatable);
        }
        ASSERT_EQ(hits.size(), 1);
        const LotAnnotationHit& hit = hits.first();
        EXPECT_EQ(hit.lotId, lot.uuid);
        EXPECT_EQ(hit.handle.target,
                  *Editing::current(lot)->state.target(AnnotationEditKind::Vertex, 0));
        EXPECT_NEAR(hit.handle.position.x(), row.expectedModel.x(), 1e-9);
        EXPECT_NEAR(hit.handle.position.y(), row.expectedModel.y(), 1e-9);
        EXPECT_NEAR(hit.handle.rotation, row.expectedRotation, 1e-9);
        EXPECT_TRUE(hit.handle.leader.isEmpty());
        EXPECT_EQ(hit.hidden, row.hidden);
        EXPECT_EQ(hit.text, QStringLiteral("P1"));
        EXPECT_DOUBLE_EQ(hit.textHeight, 10.0);
        EXPECT_EQ(hit.fontFamily, QStringLiteral("Arial"));
        EXPECT_TRUE(hit.clip.isEmpty());
        // The pick shape is centred on the view image of the label position.
        const QPointF view = kView.map(row.expectedModel);
        const QRectF shape = hit.shape.boundingRect();
        // Unturned, the outline's box is centred exactly; a turned outline's box only roughly.
        const double centreTolerance = row.expectedRotation == 0.0 ? 1e-6 : 2.0;
        EXPECT_NEAR(shape.center().x(), view.x(), centreTolerance);
        EXPECT_NEAR(shape.center().y(), view.y(), centreTolerance);
        const QRect painted = canvas.painted();
        if (row.hidden) {
            EXPECT_TRUE(painted.isEmpty());
        } else {
            ASSERT_FALSE(painted.isEmpty());
            EXPECT_NEAR(painted.center().x(), view.x(), 2.0);
            EXPECT_NEAR(painted.center().y(), view.y(), 2.0);
            EXPECT_TRUE(shape.adjusted(-2, -2, 2, 2).contains(QRectF(painted)));
        }
        if (row.expectedRotation == 30.0) {
            // Turned 30 degrees CCW on screen: the outline is taller than unturned text.
            EXPECT_GT(shape.height(), 12.0);
        } else if (!row.hidden) {
            EXPECT_NEAR(shape.height(), 10.0, 1.5); // "P1" is cap height only
        }
    }
}

TEST_F(LotAnnotationPainting, DrawTextRecordsNothingItCannotAddress)
{
    Velmo::Lot duplicate = makeLot();
    duplicate.uuid.clear(); // no edit state can be made for a lot without uuid
    QTransform singular(0, 0, 0, 0, 100, 300);
    struct Row {
        const char* name;
        Velmo::Lot lot;
        int index;
        QTransform view;
        bool nullList;
    };
    const Row rows[] = {
        {"null_hit_list", makeLot(), 0, kView, true},
        {"no_document_for_lot", duplicate, 0, kView, false},
        {"index_without_target", makeLot(), 9, kView, false},
        {"non_invertible_view", makeLot(), 0, singular, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Canvas canvas;
        QList<LotAnnotationHit> hits;
        {
            QPainter painter(&canvas.image);
            Editing::drawText(row.nullList ? nullptr : &hits, &painter, row.lot,
                              AnnotationEditKind::Vertex, row.index, {}, row.view,
                              QPointF(150, 250), QStringLiteral("P1"), 10.0, Qt::black, 0.0,
                              Qt::AlignCenter, true);
        }
        EXPECT_TRUE(hits.isEmpty());
        const QRect painted = canvas.painted();
        ASSERT_FALSE(painted.isEmpty());
        EXPECT_NEAR(painted.center().x(), 150, 2.0);
        EXPECT_NEAR(painted.center().y(), 250, 2.0);
    }

    // A full list takes no more hits.
    Velmo::Lot lot = makeLot();
    QList<LotAnnotationHit> full(100000);
    Editing::drawText(&full, nullptr, lot, AnnotationEditKind::Vertex, 0, {}, kView,
                      QPointF(150, 250), QStringLiteral("P1"), 10.0, Qt::black, 0.0,
                      Qt::AlignCenter, true);
    EXPECT_EQ(full.size(), 100000);

    // A label wholly outside the painter's clip is not recorded; inside it is, with the clip.
    for (const QRect& clip : {QRect(300, 0, 100, 100), QRect(100, 200, 100, 100)}) {
        Canvas canvas;
        QList<LotAnnotationHit> hits;
        QPainter painter(&canvas.image);
        painter.setClipRect(clip);
        Editing::drawText(&hits, &painter, lot, AnnotationEditKind::Vertex, 0, {}, kView,
                          QPointF(150, 250), QStringLiteral("P1"), 10.0, Qt::black, 0.0,
                          Qt::AlignCenter, true);
        painter.end();
        const bool inside = clip.contains(QPoint(150, 250));
        EXPECT_EQ(hits.size(), inside ? 1 : 0);
        EXPECT_EQ(canvas.painted().isEmpty(), !inside);
        if (inside) {
            EXPECT_EQ(hits.first().clip.boundingRect(), QRectF(clip));
        }
    }
}

TEST_F(LotAnnotationPainting, FontDatabaseChangeEmptiesGlyphCache)
{
    Velmo::lotLabelGlyphs(QStringLiteral("P1"));
    Velmo::lotLabelGlyphs(QStringLiteral("P2"));
    ASSERT_GE(Velmo::lotLabelGlyphCacheSize(), 2);
    const qsizetype before = Velmo::lotLabelGlyphCacheSize();
    Velmo::lotLabelGlyphs(QStringLiteral("P1")); // a hit adds nothing
    EXPECT_EQ(Velmo::lotLabelGlyphCacheSize(), before);
    Velmo::FontManager::instance().databaseChanged();
    const Velmo::LotLabelGlyphs again = Velmo::lotLabelGlyphs(QStringLiteral("P1"));
    EXPECT_EQ(Velmo::lotLabelGlyphCacheSize(), 1);
    EXPECT_FALSE(again.path.isEmpty());
    EXPECT_GT(again.capHeight, 0.0);
}

TEST_F(LotAnnotationPainting, AlignmentAnchorsTheOutline)
{
    Velmo::Lot lot = makeLot();
    struct Row {
        const char* name;
        Qt::Alignment alignment;
        double edgeX; // which edge of the shape sits on view x = 150
        double edgeY; // and on view y = 250
    };
    const Row rows[] = {
        {"left_top", Qt::AlignLeft | Qt::AlignTop, 0, 0},
        {"right_bottom", Qt::AlignRight | Qt::AlignBottom, 1, 1},
        {"both_flags_right_and_bottom_win",
         Qt::AlignLeft | Qt::AlignRight | Qt::AlignTop | Qt::AlignBottom, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QList<LotAnnotationHit> hits;
        Editing::drawText(&hits, nullptr, lot, AnnotationEditKind::Vertex, 0, {}, kView,
                          QPointF(150, 250), QStringLiteral("P1"), 10.0, Qt::black, 0.0,
                          row.alignment, true);
        ASSERT_EQ(hits.size(), 1);
        const QRectF b = hits.first().shape.boundingRect();
        EXPECT_NEAR(row.edgeX == 0 ? b.left() : b.right(), 150.0, 1e-6);
        EXPECT_NEAR(row.edgeY == 0 ? b.top() : b.bottom(), 250.0, 1e-6);
    }
}

TEST_F(LotAnnotationPainting, SetAngleHandleCompletesOnlyAnAngleHit)
{
    Velmo::Lot lot = makeLot();
    const auto draw = [&](QList<LotAnnotationHit>& hits, AnnotationEditKind kind) {
        Editing::drawText(&hits, nullptr, lot, kind, 1, {}, kView, QPointF(150, 250),
                          QStringLiteral("90°"), 10.0, Qt::black, -30.0, Qt::AlignCenter, true);
    };
    QList<LotAnnotationHit> hits;
    draw(hits, AnnotationEditKind::VertexAngle);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_NEAR(hits.first().handle.rotation, 30.0, 1e-9); // view -30 under a y-down view

    // No hit recorded since the first index: nothing changes.
    Editing::setAngleHandle(&hits, 1, {20, 0}, {18, 1}, true);
    EXPECT_FALSE(hits.first().handle.radiusHandle);
    Editing::setAngleHandle(nullptr, 0, {20, 0}, {18, 1}, true);

    // The last hit is a vertex label: nothing changes.
    QList<LotAnnotationHit> mixed = hits;
    draw(mixed, AnnotationEditKind::Vertex);
    Editing::setAngleHandle(&mixed, 1, {20, 0}, {18, 1}, true);
    EXPECT_FALSE(mixed.last().handle.radiusHandle);
    EXPECT_FALSE(mixed.first().handle.radiusHandle);

    Editing::setAngleHandle(&hits, 0, {20, 0}, {18, 1}, true);
    ASSERT_TRUE(hits.first().handle.radiusHandle);
    EXPECT_EQ(*hits.first().handle.radiusHandle, QPointF(18, 1));
    EXPECT_EQ(hits.first().handle.arcCentre, QPointF(20, 0));
    EXPECT_TRUE(hits.first().handle.rotationLocked);
    EXPECT_EQ(hits.first().handle.rotation, 0.0);
}

TEST_F(LotAnnotationPainting, DrawLeaderAutomaticRecordsPlannedTextPoint)
{
    // Side P1 -> P2, leader from (10, 0) down to the elbow (10, -2), shelf to the right.
    Velmo::DirectrixPlan plan;
    plan.segmentIndex = 0;
    plan.text = QStringLiteral("20.00");
    plan.leader.anchor = {10, 0};
    plan.leader.elbow = {10, -2};
    plan.leader.shelfEnd = {12.5, -2};
    plan.leaderLength = 1.0;
    // Non-uniform view (x 10 px/m, y 20 px/m) so that the sheet layout differs from the
    // model one: H = 1 m x 10 px/m = 10 px.
    const QTransform view(10, 0, 0, -20, 100, 300);
    // By hand, model frame (h = 1): first leg 1 down -> bend (10, -1); landing +x 1.375,
    // dogleg 0.9, gap 0.25 -> text point (12.525, -1).
    // Sheet frame (H = 10 px): anchor (200, 300), bend (200, 310), text x 200 + 13.75 +
    // 9 + 2.5 = 225.25 -> model (12.525, -0.5), bend (10, -0.5).
    struct Row {
        const char* name;
        AnnotationEditScope scope;
        QPointF text;
        QPointF bend;
    };
    const Row rows[] = {
        {"lot_scope_model_geometry", {}, {12.525, -1}, {10, -1}},
        {"viewport_scope_sheet_geometry",
         {QStringLiteral("perfil"), QStringLiteral("vp1")},
         {12.525, -0.5},
         {10, -0.5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Velmo::Lot lot = makeLot();
        Canvas canvas;
        QList<LotAnnotationHit> hits;
        bool handled = true;
        {
            QPainter painter(&canvas.image);
            handled =
                Editing::drawLeader(&hits, &painter, lot, row.scope, view, plan, 1.0, Qt::black);
        }
        EXPECT_FALSE(handled);
        EXPECT_TRUE(canvas.painted().isEmpty());
        ASSERT_EQ(hits.size(), 1);
        const auto& h = hits.first().handle;
        EXPECT_EQ(h.target.kind, AnnotationEditKind::SegmentDistance);
        EXPECT_NEAR(h.position.x(), row.text.x(), 1e-9);
        EXPECT_NEAR(h.position.y(), row.text.y(), 1e-9);
        ASSERT_EQ(h.leader.size(), 3);
        EXPECT_EQ(h.leader[0], QPointF(10, 0));
        EXPECT_NEAR(h.leader[1].x(), row.bend.x(), 1e-9);
        EXPECT_NEAR(h.leader[1].y(), row.bend.y(), 1e-9);
        EXPECT_DOUBLE_EQ(hits.first().textHeight, 10.0);
        // Left-aligned: the shape starts at the text point.
        EXPECT_NEAR(hits.first().shape.boundingRect().left(), view.map(row.text).x(), 1e-6);
    }

    // Invalid multileader (text height 0): false, nothing recorded.
    Velmo::Lot lot = makeLot();
    QList<LotAnnotationHit> hits;
    EXPECT_FALSE(Editing::drawLeader(&hits, nullptr, lot, {}, view, plan, 0.0, Qt::black));
    EXPECT_TRUE(hits.isEmpty());
}

TEST_F(LotAnnotationPainting, DrawLeaderPaintsManualLeader)
{
    Velmo::DirectrixPlan plan;
    plan.segmentIndex = 0;
    plan.text = QStringLiteral("20.00");
    plan.leader.anchor = {10, 0};
    plan.leader.elbow = {10, -2};
    plan.leader.shelfEnd = {12.5, -2};
    plan.leaderLength = 1.0;
    const auto pin = [](bool hidden) {
        return [hidden](AnnotationManualPlacement& p) {
            // The user dragged the text left of the elbow: the leader now goes left.
            p.directrix = Velmo::AnnotationDirectrix{QStringLiteral("P1"), {10, -4}, {6, -6}, true};
            if (hidden)
                p.hidden = true;
        };
    };
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "shown");
        Velmo::Lot lot = makeLot();
        place(lot, AnnotationEditKind::SegmentDistance, 0, {}, pin(hidden));
        Canvas canvas;
        QList<LotAnnotationHit> hits;
        bool handled = false;
        {
            QPainter painter(&canvas.image);
            painter.setPen(QPen(Qt::black, 1));
            handled = Editing::drawLeader(&hits, &painter, lot, {}, kView, plan, 1.0, Qt::black);
        }
        EXPECT_TRUE(handled);
        ASSERT_EQ(hits.size(), 1);
        const LotAnnotationHit& hit = hits.first();
        EXPECT_EQ(hit.hidden, hidden);
        EXPECT_EQ(hit.handle.position, QPointF(6, -6));
        ASSERT_EQ(hit.handle.leader.size(), 3);
        EXPECT_EQ(hit.handle.leader[1], QPointF(10, -4));
        // Right-aligned on the text point (view x 160).
        EXPECT_NEAR(hit.shape.boundingRect().right(), 160.0, 1e-6);
        const QRect painted = canvas.painted();
        if (hidden) {
            EXPECT_TRUE(painted.isEmpty());
            continue;
        }
        // Landing from model x 7.15 to 6.25 at y -6: view x 171.5 .. 162.5, y 360.
        EXPECT_NE(canvas.image.pixel(167, 360), qRgb(255, 255, 255));
        // Elbow (200, 340) to anchor (200, 300): vertical line at x 200.
        EXPECT_NE(canvas.image.pixel(200, 320), qRgb(255, 255, 255));
        // Text lies left of the text point; nothing right of the leader's elbow.
        EXPECT_LT(painted.left(), 150);
        EXPECT_LE(painted.right(), 203);
    }
}

} // namespace
