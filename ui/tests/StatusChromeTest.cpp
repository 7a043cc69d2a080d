#include "ui/StatusChrome.h"

#include "testing/QtPrinters.h"
#include "testing/WidgetTestApplication.h"
#include "ui/BarMenu.h"
#include "ui/StatusBarPopover.h"
#include "ui/StatusGroup.h"
#include "ui/StatusInfoLabel.h"
#include "ui/TooltipSpec.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTransform>

#include <cmath>
#include <functional>

namespace Chrome = Velmo::Ui::StatusChrome;

namespace
{

constexpr int kScale = 4;
constexpr int kSide = 20 * kScale;
const QColor kInk(255, 255, 255);

QImage blank()
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage glyphImage(int glyph, bool checked = false)
{
    QImage image = blank();
    QPainter p(&image);
    p.scale(kScale, kScale);
    Chrome::paintGlyph(p, glyph, QPointF(2, 2), kInk, checked);
    return image;
}

// The reference is drawn in image pixels: every coordinate of the glyph's drawing is
// mapped by hand (offset 2, scale, any rotation), so no painter transform is shared
// with the code under test.
QImage referenceImage(const std::function<void(QPainter&, const QTransform&)>& draw)
{
    QImage image = blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    QTransform t;
    t.scale(kScale, kScale);
    t.translate(2, 2);
    draw(p, t);
    return image;
}

QPen scaledPen(double width, double alpha = 1.0)
{
    QColor c = kInk;
    c.setAlphaF(alpha);
    return QPen(c, width * kScale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void strokeLine(QPainter& p, const QTransform& t, QPointF a, QPointF b)
{
    p.drawLine(t.map(a), t.map(b));
}

// Share of pixels whose alpha differs by more than a quarter, over the inked pixels.
double mismatch(const QImage& a, const QImage& b)
{
    int inked = 0;
    int differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int aa = qAlpha(a.pixel(x, y));
            const int ba = qAlpha(b.pixel(x, y));
            if (aa > 0 || ba > 0)
                ++inked;
            if (std::abs(aa - ba) > 64)
                ++differ;
        }
    }
    return inked == 0 ? 0.0 : double(differ) / inked;
}

// The widget's own painting on a transparent image, without a window background.
QImage render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

class StatusChromeTest : public ::testing::Test
{
protected:
    void SetUp() override { VelmoTest::ensureWidgetApplication(); }
};

TEST_F(StatusChromeTest, GlyphPicturesMatchTheirDrawings)
{
    struct Case {
        const char* name;
        int glyph;
        std::function<void(QPainter&, const QTransform&)> draw;
    };
    const Case cases[] = {
        {"LineWeight", Chrome::LineWeight,
         [](QPainter& p, const QTransform& t) {
             const double ys[] = {1.6, 4.7, 8.0, 11.3};
             const double xs[] = {8.5, 11.5, 14.0, 16.5};
             const double ws[] = {1.0, 1.5, 2.0, 2.4};
             for (int i = 0; i < 4; ++i) {
                 p.setPen(scaledPen(ws[i]));
                 strokeLine(p, t, {1.5, ys[i]}, {xs[i], ys[i]});
             }
         }},
        {"Ortho", Chrome::Ortho,
         [](QPainter& p, const QTransform& t) {
             const double k = 7.0 / 12.0;
             p.setPen(scaledPen(1.9 * k));
             strokeLine(p, t, {4 * k, 20 * k}, {20 * k, 20 * k});
             strokeLine(p, t, {4 * k, 20 * k}, {4 * k, 4 * k});
             p.setPen(Qt::NoPen);
             p.setBrush(kInk);
             p.drawPolygon(t.map(QRectF(4 * k, 15 * k, 5 * k, 5 * k)));
         }},
        {"RelativeOrtho", Chrome::RelativeOrtho,
         [](QPainter& p, const QTransform& t) {
             const double k = 7.0 / 12.0;
             const double a = -24.0 * M_PI / 180.0;
             auto rot = [&](QPointF q) {
                 const QPointF d = q - QPointF(8, 17);
                 const QPointF r(8 + d.x() * std::cos(a) - d.y() * std::sin(a),
                                 17 + d.x() * std::sin(a) + d.y() * std::cos(a));
                 return r * k;
             };
             p.setPen(scaledPen(1.9 * k));
             strokeLine(p, t, rot({8, 17}), rot({21, 17}));
             strokeLine(p, t, rot({8, 17}), rot({8, 4}));
             p.setPen(Qt::NoPen);
             p.setBrush(kInk);
             const QPointF sq[] = {t.map(rot({8, 12.5})), t.map(rot({12.5, 12.5})),
                                   t.map(rot({12.5, 17})), t.map(rot({8, 17}))};
             p.drawPolygon(sq, 4);
         }},
        {"Plus", Chrome::Plus,
         [](QPainter& p, const QTransform& t) {
             p.setPen(scaledPen(1.5));
             strokeLine(p, t, {5, 1.2}, {5, 8.8});
             strokeLine(p, t, {1.2, 5}, {8.8, 5});
         }},
        {"SurveyPoint", Chrome::SurveyPoint,
         [](QPainter& p, const QTransform& t) {
             p.setPen(scaledPen(1.2));
             p.drawEllipse(t.mapRect(QRectF(3.5, 3.5, 5, 5)));
             strokeLine(p, t, {6, 0.7}, {6, 2.8});
             strokeLine(p, t, {6, 9.2}, {6, 11.3});
             strokeLine(p, t, {0.7, 6}, {2.8, 6});
             strokeLine(p, t, {9.2, 6}, {11.3, 6});
         }},
        {"Snap", Chrome::Snap,
         [](QPainter& p, const QTransform& t) {
             // Outline of the 9 x 9 square without what lies in the top-left 8 x 8 box.
             QPainterPath outline;
             outline.addRect(QRectF(4, 4, 9, 9));
             QPainterPathStroker stroker;
             stroker.setWidth(1.4);
             stroker.setCapStyle(Qt::SquareCap);
             stroker.setJoinStyle(Qt::MiterJoin);
             QPainterPath ring = stroker.createStroke(outline);
             QPainterPath cut;
             cut.addRect(QRectF(0, 0, 8, 8));
             ring = ring.subtracted(cut);
             p.setPen(Qt::NoPen);
             p.setBrush(kInk);
             p.drawPath(t.map(ring));
             p.drawPolygon(t.map(QRectF(1, 1, 6, 6)));
         }},
        {"Grid", Chrome::Grid,
         [](QPainter& p, const QTransform& t) {
             const double k = 0.875;
             p.setPen(scaledPen(1.4 * k));
             p.drawRoundedRect(t.mapRect(QRectF(2.3 * k, 2.3 * k, 11.4 * k, 11.4 * k)),
                               1.8 * k * kScale, 1.8 * k * kScale);
             for (double v : {6.1, 9.9}) {
                 strokeLine(p, t, {v * k, 2.6 * k}, {v * k, 13.4 * k});
                 strokeLine(p, t, {2.6 * k, v * k}, {13.4 * k, v * k});
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage drawn = glyphImage(c.glyph);
        const QImage reference = referenceImage(c.draw);
        EXPECT_LT(mismatch(drawn, reference), 0.06);
    }
    // The comparison tells neighbours apart.
    const QImage ortho = glyphImage(Chrome::Ortho);
    EXPECT_GT(mismatch(ortho, glyphImage(Chrome::RelativeOrtho)), 0.2);
    EXPECT_GT(mismatch(glyphImage(Chrome::Grid), glyphImage(Chrome::Snap)), 0.2);
}

TEST_F(StatusChromeTest, BackgroundSwatchIgnoresColourAndShowsState)
{
    QImage on = blank();
    QImage off = blank();
    {
        QPainter p(&on);
        Chrome::paintGlyph(p, Chrome::Background, QPointF(2, 2), QColor(Qt::red), true);
    }
    {
        QPainter p(&off);
        Chrome::paintGlyph(p, Chrome::Background, QPointF(2, 2), QColor(Qt::red), false);
    }
    EXPECT_EQ(QColor(on.pixel(9, 7)), QColor(Qt::white));
    EXPECT_EQ(QColor(off.pixel(9, 7)), QColor(0x11, 0x11, 0x11));
}

TEST_F(StatusChromeTest, NoneAndUnknownGlyphsDrawNothing)
{
    for (int glyph : {int(Chrome::None), 19, 400}) {
        QImage image = blank();
        {
            QPainter p(&image);
            Chrome::paintGlyph(p, glyph, QPointF(2, 2), kInk, false);
        }
        EXPECT_EQ(image, blank()) << glyph;
    }
}

TEST_F(StatusChromeTest, CentredGlyphLandsAtItsBoxOffset)
{
    QImage centred(30, 20, QImage::Format_ARGB32_Premultiplied);
    centred.fill(Qt::transparent);
    QImage placed = centred;
    {
        QPainter p(&centred);
        Chrome::paintGlyphCentered(p, Chrome::LineWeight, QRectF(0, 0, 30, 20), kInk, false);
    }
    {
        QPainter p(&placed);
        Chrome::paintGlyph(p, Chrome::LineWeight, QPointF(6, 3.5), kInk, false);
    }
    EXPECT_EQ(centred, placed);
}

TEST_F(StatusChromeTest, ButtonSizesFollowRoleAndGlyph)
{
    struct Case {
        int role;
        int glyph;
        int width;
        int height;
    };
    const Case cases[] = {
        {Chrome::Toggle, Chrome::LineWeight, 30, 20},
        {Chrome::Toggle, Chrome::Focus, 28, 20},
        {Chrome::Toggle, Chrome::Cycle, 28, 20},
        {Chrome::Toggle, Chrome::Grid, 26, 20},
        {Chrome::Toggle, Chrome::Ortho, 26, 20},
        {Chrome::Toggle, Chrome::Background, 26, 20},
        {Chrome::Toggle, Chrome::Snap, 26, 20},
        {Chrome::Toggle, Chrome::Locked, 25, 20},
        {Chrome::Toggle, Chrome::TextScale, 29, 20},
        {Chrome::Toggle, Chrome::Angle, 27, 20},
        {Chrome::Toggle, Chrome::Chevron, 24, 20},
        {Chrome::Toggle, Chrome::Plus, 24, 20},
        {Chrome::Toggle, Chrome::North, 24, 20},
        {Chrome::Toggle, Chrome::SurveyPoint, 24, 20},
        {Chrome::SplitMain, Chrome::LineWeight, 29, 20},
        {Chrome::SplitMain, Chrome::Chevron, 19, 20},
        {Chrome::SplitMain, Chrome::Snap, 25, 20},
        {Chrome::SplitMain, Chrome::Angle, 26, 20},
        {Chrome::SplitArrow, Chrome::None, 17, 20},
        {Chrome::AddButton, Chrome::Plus, 24, 24},
        {42, Chrome::None, 24, 20},
    };
    for (const Case& c : cases) {
        QPushButton button;
        Chrome::install(&button, c.role, c.glyph);
        EXPECT_EQ(button.size(), QSize(c.width, c.height)) << c.role << "/" << c.glyph;
        EXPECT_EQ(button.minimumSize(), button.maximumSize());
    }
    QPushButton text(QStringLiteral("Modelo"));
    Chrome::install(&text, Chrome::Tab, Chrome::None);
    const int inactive = text.width();
    EXPECT_EQ(inactive, Chrome::textWidth(Chrome::uiFont(11, 400), QStringLiteral("Modelo")) + 24);
    text.setProperty("sbActive", true);
    Chrome::refreshSize(&text);
    EXPECT_EQ(text.width(),
              Chrome::textWidth(Chrome::uiFont(11, 600), QStringLiteral("Modelo")) + 24);

    Chrome::install(nullptr, Chrome::Toggle, Chrome::Grid);
}

TEST_F(StatusChromeTest, SplitArrowLightsWithItsMain)
{
    QWidget host;
    host.resize(60, 20);
    auto* main = new QPushButton(QStringLiteral("V"), &host);
    auto* arrow = new QToolButton(&host);
    main->setCheckable(true);
    Chrome::linkSplit(main, arrow, Chrome::None);
    arrow->move(main->width(), 0);
    EXPECT_EQ(arrow->property("sbPartner").value<QObject*>(), main);
    EXPECT_EQ(main->property("sbRole").toInt(), int(Chrome::SplitMain));
    EXPECT_EQ(arrow->size(), QSize(17, 20));
    const QImage off = render(*arrow);
    main->setChecked(true);
    const QImage on = render(*arrow);
    const QColor lit = on.pixelColor(12, 15);
    EXPECT_GT(lit.green(), lit.red() + 40);
    EXPECT_NE(off, on);
}

TEST_F(StatusChromeTest, NeutralCheckedToggleStaysGrey)
{
    QPushButton button;
    button.setCheckable(true);
    button.setProperty("sbNeutral", true);
    Chrome::install(&button, Chrome::Toggle, Chrome::Background);
    button.setChecked(true);
    const QImage image = render(button);
    const QColor corner = image.pixelColor(3, 10);
    EXPECT_LT(corner.alpha(), 40);
}

TEST_F(StatusChromeTest, FontsHonourFractionalSizes)
{
    EXPECT_EQ(Chrome::uiFont(11, 400).pixelSize(), 11);
    const QFont fractional = Chrome::uiFont(10.5, 400);
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_NEAR(fractional.pointSizeF(), 10.5 * 72.0 / screen->logicalDotsPerInchY(), 1e-6);
    EXPECT_EQ(Chrome::monoFont(12.004).pixelSize(), 12);
    EXPECT_TRUE(Chrome::monoFont(10.5).fixedPitch());
    EXPECT_EQ(Chrome::textWidth(Chrome::uiFont(11, 400), QString()), 0);
}

TEST_F(StatusChromeTest, MessagesSplitIntoLabelAndBody)
{
    struct Case {
        const char* text;
        bool hasLabel;
        bool command;
        const char* label;
        const char* body;
    };
    const Case cases[] = {
        {"ORTHO: activado", true, true, "ORTHO", "activado"},
        {"Guardado: proyecto.vrk", true, false, "Guardado", "proyecto.vrk"},
        {"Hora:12", false, false, "", "Hora:12"},
        {"Una etiqueta demasiado larga para ser: nada", false, false, "",
         "Una etiqueta demasiado larga para ser: nada"},
        {"  sin etiqueta  ", false, false, "", "sin etiqueta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto split = Chrome::StatusInfoLabel::splitMessage(QString::fromUtf8(c.text));
        EXPECT_EQ(split.hasLabel, c.hasLabel);
        EXPECT_EQ(split.labelIsCommand, c.command);
        EXPECT_EQ(split.label, QString::fromUtf8(c.label));
        EXPECT_EQ(split.body, QString::fromUtf8(c.body));
    }
}

TEST_F(StatusChromeTest, StructuredWidthUsesTheGapRules)
{
    using Part = Chrome::StatusInfoLabel::Part;
    Chrome::StatusInfoLabel label;
    const QList<Part> parts{{Chrome::StatusInfoLabel::Caption, QStringLiteral("X")},
                            {Chrome::StatusInfoLabel::Value, QStringLiteral("12")},
                            {Chrome::StatusInfoLabel::Caption, QStringLiteral("Y")},
                            {Chrome::StatusInfoLabel::Value, QStringLiteral("34")},
                            {Chrome::StatusInfoLabel::Unit, QStringLiteral("mm")}};
    Chrome::setInfo(&label, QStringLiteral("X 12 Y 34 mm"), Chrome::None, parts);
    QFont caption = Chrome::uiFont(8.5, 600);
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    QFont value = Chrome::monoFont(10.5);
    value.setWeight(QFont::Normal);
    const int expected = Chrome::textWidth(caption, QStringLiteral("X")) + 4 +
                         Chrome::textWidth(value, QStringLiteral("12")) + 7 +
                         Chrome::textWidth(caption, QStringLiteral("Y")) + 4 +
                         Chrome::textWidth(value, QStringLiteral("34")) + 3 +
                         Chrome::textWidth(Chrome::uiFont(9.5, 400), QStringLiteral("mm"));
    EXPECT_EQ(label.contentWidth(), expected);
    EXPECT_EQ(label.sizeHint(), QSize(expected, 16));

    // A later plain text falls back to the message form.
    label.setText(QStringLiteral("Hola"));
    EXPECT_FALSE(label.showsParts());
    EXPECT_EQ(label.contentWidth(),
              Chrome::textWidth(Chrome::uiFont(10.5, 400), QStringLiteral("Hola")));
    label.shrinkable = true;
    label.shrinkFloor = 0;
    EXPECT_EQ(label.minimumSizeHint(), QSize(0, 16));

    QLabel plain;
    Chrome::setInfo(&plain, QStringLiteral("texto"), Chrome::None, parts);
    EXPECT_EQ(plain.text(), QStringLiteral("texto"));
    Chrome::setInfo(nullptr, QStringLiteral("x"), Chrome::None, parts);
}

TEST_F(StatusChromeTest, AutoHideGroupFollowsItsWidgets)
{
    QWidget host;
    auto* group = new Chrome::StatusGroup(&host);
    group->autoHide = true;
    auto* a = new QPushButton(group);
    auto* b = new QPushButton(group);
    a->hide();
    b->hide();
    group->addWidget(a);
    group->addWidget(b);
    host.show();
    EXPECT_FALSE(group->isVisibleTo(&host));
    b->show();
    EXPECT_TRUE(group->isVisibleTo(&host));
    b->hide();
    EXPECT_FALSE(group->isVisibleTo(&host));
}

TEST_F(StatusChromeTest, BalloonCaretIsClampedInsideTheBody)
{
    auto caretTipX = [](double anchor) {
        QImage image(120, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            Chrome::paintBalloon(p, QRect(0, 0, 120, 60), anchor, false);
        }
        // The caret is the only ink below the body (rows 52 .. 59): its middle column.
        int first = -1;
        int last = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, 55)) > 128) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        return (first + last) / 2.0;
    };
    EXPECT_NEAR(caretTipX(60), 60, 1.5);
    EXPECT_NEAR(caretTipX(-40), 0.5 + 17, 1.5);
    EXPECT_NEAR(caretTipX(500), 119.5 - 17, 1.5);
}

TEST_F(StatusChromeTest, PopoverToggleOpensAboveAndDoesNotReopenOnTheClosingClick)
{
    QWidget host;
    host.resize(400, 300);
    auto* button = new QPushButton(QStringLiteral("x"), &host);
    button->setGeometry(180, 250, 40, 20);
    auto* popover = new Velmo::Ui::StatusBarPopover(&host);
    popover->setFixedSize(232, 120);
    Velmo::Ui::installPopoverToggle(button, popover);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    button->click();
    ASSERT_TRUE(popover->isVisible());
    const QPoint top = button->mapToGlobal(QPoint(20, 0));
    EXPECT_EQ(popover->property("caretGlobalX").toInt(), top.x());
    EXPECT_EQ(popover->geometry().bottom() + 1, top.y() - 2);

    // Qt closes the popup on the press; the click arrives right after.
    popover->hide();
    button->click();
    EXPECT_FALSE(popover->isVisible());
    QTest::qWait(250);
    button->click();
    EXPECT_TRUE(popover->isVisible());

    // Growing keeps the bottom edge.
    const int bottom = popover->geometry().bottom();
    popover->setFixedSize(232, 160);
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() { return popover->height() == 160 && popover->geometry().bottom() == bottom; },
        1000));
    button->click();
    EXPECT_FALSE(popover->isVisible());
}

TEST_F(StatusChromeTest, RichTooltipsCarryTheSpec)
{
    Velmo::Ui::TooltipSpec spec;
    EXPECT_EQ(Velmo::Ui::richToolTip(spec), QString());
    spec.title = QStringLiteral("  Modo ORTHO ");
    spec.whatItDoes = QStringLiteral("Restringe.");
    spec.note = QStringLiteral("Nota breve");
    QPushButton button;
    Velmo::Ui::setRichToolTip(&button, spec);
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Modo ORTHO"));
    EXPECT_TRUE(button.toolTip().contains(QStringLiteral("Qué hace")));
    EXPECT_TRUE(button.toolTip().contains(QStringLiteral("Nota")));
    EXPECT_FALSE(button.toolTip().contains(QStringLiteral("Cómo aplicarlo")));
    EXPECT_TRUE(button.accessibleDescription().contains(QStringLiteral("Restringe.")));
    EXPECT_EQ(button.property("_vrTipSpec").value<Velmo::Ui::TooltipSpec>().note,
              QStringLiteral("Nota breve"));

    QAction action;
    Velmo::Ui::setRichToolTip(&action, spec);
    EXPECT_EQ(action.statusTip(), QStringLiteral("Modo ORTHO - Restringe."));
    Velmo::Ui::TooltipSpec howOnly;
    howOnly.howToApply = QStringLiteral("Haz clic.");
    Velmo::Ui::setRichToolTip(&action, howOnly);
    EXPECT_EQ(action.statusTip(), QStringLiteral("Haz clic."));
}

TEST_F(StatusChromeTest, BarMenuIsAFramelessBalloon)
{
    Chrome::BarMenu menu;
    EXPECT_EQ(menu.contentsMargins(), QMargins(0, 0, 0, 7));
    EXPECT_EQ(menu.minimumWidth(), 150);
    EXPECT_TRUE(menu.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(menu.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(menu.property("vkMenuSuppressNativeFrame").toBool());
}

} // namespace
