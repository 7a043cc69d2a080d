#include "ui/StatusBar.h"

#include "app/services/AppConfig.h"
#include "testing/QtPrinters.h"
#include "testing/WidgetTestApplication.h"
#include "ui/CenterLabelSwitchRow.h"
#include "ui/StatusBarPopover.h"
#include "ui/StatusChrome.h"
#include "ui/StatusInfoLabel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace Chrome = Velmo::Ui::StatusChrome;

namespace
{

class StatusBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VelmoTest::ensureWidgetApplication();
        m_savedDecimals = Velmo::AppConfig::instance().formatos_decimales.decimales_coordenada;
        Velmo::AppConfig::instance().formatos_decimales.decimales_coordenada = 4;
        window = std::make_unique<QMainWindow>();
        bar = new StatusBar(nullptr, StatusBar::Full);
        window->setStatusBar(bar);
        window->resize(1400, 300);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        Velmo::AppConfig::instance().formatos_decimales.decimales_coordenada = m_savedDecimals;
    }

    QPushButton* toggle(const QString& accessibleName) const
    {
        for (QPushButton* b : bar->findChildren<QPushButton*>()) {
            if (b->accessibleName() == accessibleName)
                return b;
        }
        return nullptr;
    }
    Chrome::StatusInfoLabel* readout() const
    {
        for (auto* label : bar->findChildren<Chrome::StatusInfoLabel*>()) {
            if (!label->toolTip().isEmpty())
                return label;
        }
        return nullptr;
    }
    QLineEdit* entry() const { return bar->findChild<QLineEdit*>(); }
    Chrome::StatusInfoLabel* messageLabel() const
    {
        for (auto* label : bar->findChildren<Chrome::StatusInfoLabel*>()) {
            if (label->toolTip().isEmpty())
                return label;
        }
        return nullptr;
    }

    std::unique_ptr<QMainWindow> window;
    StatusBar* bar = nullptr;

private:
    int m_savedDecimals = 4;
};

// The owner's snap actions: master, six modes and the grid snap as extra.
struct SnapActions {
    explicit SnapActions(QObject* parent)
    {
        auto make = [parent](const QString& text, bool checked) {
            auto* a = new QAction(text, parent);
            a->setCheckable(true);
            a->setChecked(checked);
            return a;
        };
        master = make(QStringLiteral("Snap"), true);
        for (const char* name : {"Snap Vértices", "Snap Segmento", "Snap Punto Medio",
                                 "Snap Intersección", "Snap Perpendicular", "Snap Extensión"})
            modes.append(make(QString::fromUtf8(name), false));
        modes[0]->setChecked(true);
        extra = make(QStringLiteral("Snap Grilla"), false);
    }
    QAction* master = nullptr;
    QList<QAction*> modes;
    QAction* extra = nullptr;
};

QStringList rowTexts(QWidget* balloon)
{
    QStringList texts;
    for (auto* row : balloon->findChildren<Velmo::Ui::CenterLabelSwitchRow*>())
        texts << row->text();
    return texts;
}

QToolButton* balloonButton(QWidget* balloon, const QString& text)
{
    for (auto* b : balloon->findChildren<QToolButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

TEST_F(StatusBarTest, MainPathOrthoTypedPointAndSnapBalloon)
{
    QSignalSpy ortho(bar, &StatusBar::orthoModeToggled);
    QSignalSpy point(bar, &StatusBar::coordinatePointRequested);

    QPushButton* orthoButton = toggle(QStringLiteral("Modo ORTHO"));
    ASSERT_NE(orthoButton, nullptr);
    QTest::mouseClick(orthoButton, Qt::LeftButton);
    ASSERT_EQ(ortho.count(), 1);
    EXPECT_EQ(ortho.at(0).at(0).toBool(), true);

    Chrome::StatusInfoLabel* label = readout();
    ASSERT_NE(label, nullptr);
    QTest::mouseDClick(label, Qt::LeftButton);
    ASSERT_TRUE(bar->isCoordinateEntryActive());
    QTest::keyClicks(entry(), QStringLiteral("500123,45 8654321,10"));
    QTest::keyClick(entry(), Qt::Key_Return);
    ASSERT_EQ(point.count(), 1);
    EXPECT_DOUBLE_EQ(point.at(0).at(0).toDouble(), 500123.45);
    EXPECT_DOUBLE_EQ(point.at(0).at(1).toDouble(), 8654321.10);
    EXPECT_DOUBLE_EQ(point.at(0).at(2).toDouble(), 0.0);
    EXPECT_FALSE(point.at(0).at(3).toBool());
    EXPECT_TRUE(bar->isCoordinateEntryActive());
    EXPECT_EQ(entry()->selectedText(), entry()->text());

    SnapActions actions(window.get());
    bar->setSnapActions(actions.master, actions.modes, actions.extra);
    auto* arrow = bar->findChild<QToolButton*>(QStringLiteral("statusSnapMenu"));
    ASSERT_NE(arrow, nullptr);
    QTest::mouseClick(arrow, Qt::LeftButton);
    auto* balloon = bar->findChild<QWidget*>(QStringLiteral("statusSnapPopover"));
    ASSERT_NE(balloon, nullptr);
    ASSERT_TRUE(balloon->isVisible());
    QToolButton* all = balloonButton(balloon, QStringLiteral("Todos"));
    ASSERT_NE(all, nullptr);
    QTest::mouseClick(all, Qt::LeftButton);
    for (QAction* a : actions.modes)
        EXPECT_TRUE(a->isChecked()) << a->text().toStdString();
    EXPECT_FALSE(actions.extra->isChecked());
    EXPECT_TRUE(balloon->isVisible());
}

TEST_F(StatusBarTest, SettersNeverEmitAndUserClicksEmitOnce)
{
    QSignalSpy ortho(bar, &StatusBar::orthoModeToggled);
    bar->setOrthoModeEnabled(true);
    QPushButton* orthoButton = toggle(QStringLiteral("Modo ORTHO"));
    EXPECT_TRUE(orthoButton->isChecked());
    EXPECT_EQ(ortho.count(), 0);
    QTest::mouseClick(orthoButton, Qt::LeftButton);
    ASSERT_EQ(ortho.count(), 1);
    EXPECT_FALSE(ortho.at(0).at(0).toBool());

    struct Case {
        const char* name;
        void (StatusBar::*setter)(bool);
        void (StatusBar::*signal)(bool);
        bool initial;
    };
    const Case cases[] = {
        {"Enfoque de lote", &StatusBar::setLotFocusModeEnabled, &StatusBar::lotFocusModeToggled,
         false},
        {"Selección cíclica", &StatusBar::setSelectionCyclingEnabled,
         &StatusBar::selectionCyclingToggled, true},
        {"LWT", &StatusBar::setLineweightDisplayEnabled, &StatusBar::lineweightDisplayToggled,
         true},
        {"Orto relativo 90°", &StatusBar::setRelativeOrthoEnabled, &StatusBar::relativeOrthoToggled,
         false},
        {"Mostrar grilla", &StatusBar::setGridVisible, &StatusBar::gridToggled, false},
        {"Fondo del visor", &StatusBar::setBackgroundState, &StatusBar::canvasBackgroundToggled,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPushButton* button = toggle(QString::fromUtf8(c.name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isChecked(), c.initial);
        QSignalSpy spy(bar, c.signal);
        (bar->*c.setter)(!c.initial);
        EXPECT_EQ(button->isChecked(), !c.initial);
        EXPECT_EQ(spy.count(), 0);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toBool(), c.initial);
    }
    // The bar does not make the two ortho modes exclusive; the owner does.
    bar->setOrthoModeEnabled(true);
    QTest::mouseClick(toggle(QStringLiteral("Orto relativo 90°")), Qt::LeftButton);
    EXPECT_TRUE(orthoButton->isChecked());
}

TEST_F(StatusBarTest, PointCloudSwitchFollowsAvailabilityWithoutEmitting)
{
    QPushButton* sw = toggle(QStringLiteral("Visor 2D / 3D"));
    ASSERT_NE(sw, nullptr);
    QWidget* group = sw->parentWidget();
    EXPECT_FALSE(sw->isVisibleTo(bar));
    EXPECT_FALSE(group->isVisibleTo(bar));
    QSignalSpy spy(bar, &StatusBar::pointCloud3DViewToggled);

    bar->setPointCloud3DViewState(false, true);
    EXPECT_FALSE(sw->isVisibleTo(bar));
    EXPECT_FALSE(sw->isEnabled());
    EXPECT_FALSE(sw->isChecked());
    EXPECT_EQ(sw->text(), QStringLiteral("2D"));
    EXPECT_FALSE(group->isVisibleTo(bar));

    bar->setPointCloud3DViewState(true, false);
    EXPECT_TRUE(sw->isVisibleTo(bar));
    EXPECT_TRUE(group->isVisibleTo(bar));
    EXPECT_TRUE(sw->isEnabled());
    EXPECT_FALSE(sw->isChecked());

    bar->setPointCloud3DViewState(true, true);
    EXPECT_TRUE(sw->isChecked());
    EXPECT_EQ(sw->text(), QStringLiteral("3D"));
    EXPECT_EQ(spy.count(), 0);

    bar->setPointCloud3DViewState(false, false);
    EXPECT_FALSE(group->isVisibleTo(bar));
}

TEST_F(StatusBarTest, MessagesStayInTheLabelUntilReplaced)
{
    Chrome::StatusInfoLabel* label = messageLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isVisibleTo(bar));
    bar->showMessage(QStringLiteral("ORTHO desactivado"), 50);
    EXPECT_TRUE(label->isVisibleTo(bar));
    EXPECT_EQ(label->text(), QStringLiteral("ORTHO desactivado"));
    EXPECT_EQ(bar->currentMessage(), QString());
    QTest::qWait(120);
    bar->clearMessage();
    EXPECT_EQ(label->text(), QStringLiteral("ORTHO desactivado"));
    bar->showMessage(QStringLiteral("Listo"));
    EXPECT_EQ(label->text(), QStringLiteral("Listo"));
}

TEST_F(StatusBarTest, PopoverKeysAreExactAndSnapNeedsItsControl)
{
    EXPECT_TRUE(bar->triggerPopoverForTest(QStringLiteral("V")).isNull());
    EXPECT_TRUE(bar->triggerPopoverForTest(QStringLiteral("snap")).isNull());
    EXPECT_TRUE(bar->triggerPopoverForTest(QStringLiteral("zz")).isNull());

    QSignalSpy about(bar, &StatusBar::annotationPopoverAboutToShow);
    const QPoint centre = bar->triggerPopoverForTest(QStringLiteral("ec"));
    ASSERT_FALSE(centre.isNull());
    EXPECT_EQ(about.count(), 1);
    QToolButton* arrow = nullptr;
    for (auto* b : bar->findChildren<QToolButton*>()) {
        if (b->accessibleName() == QStringLiteral("Opciones de etiquetas centrales"))
            arrow = b;
    }
    ASSERT_NE(arrow, nullptr);
    const QPoint expected = arrow->mapToGlobal(QPoint(arrow->width() / 2, arrow->height() / 2));
    EXPECT_EQ(centre.x(), expected.x());
    EXPECT_EQ(centre.y(), expected.y());
    bool titled = false;
    for (auto* title : bar->findChildren<Velmo::Ui::PopoverTitle*>()) {
        if (title->text == QStringLiteral("ETIQUETAS CENTRALES") && title->window()->isVisible())
            titled = true;
    }
    EXPECT_TRUE(titled);
}

TEST_F(StatusBarTest, ModeGroupOrderWithSnapControlAndOnlyOneBuild)
{
    SnapActions actions(window.get());
    bar->setSnapActions(actions.master, actions.modes, actions.extra);
    QWidget* snap = bar->findChild<QWidget*>(QStringLiteral("statusSnapControl"));
    ASSERT_NE(snap, nullptr);
    auto* group = snap->parentWidget();
    QStringList order;
    for (int i = 0; i < group->layout()->count(); ++i) {
        QWidget* w = group->layout()->itemAt(i)->widget();
        order << (w == snap ? QStringLiteral("snap") : w->accessibleName());
    }
    EXPECT_EQ(order.join(QLatin1Char('|')),
              QStringLiteral("Enfoque de lote|Selección cíclica|LWT|snap|Modo ORTHO|Orto "
                             "relativo 90°"));
    EXPECT_EQ(snap->size(), QSize(42, 20));

    SnapActions other(window.get());
    bar->setSnapActions(other.master, other.modes, other.extra);
    EXPECT_EQ(bar->findChildren<QWidget*>(QStringLiteral("statusSnapControl")).size(), 1);
    QPushButton* grid = toggle(QStringLiteral("Mostrar grilla"));
    QPushButton* background = toggle(QStringLiteral("Fondo del visor"));
    EXPECT_EQ(grid->parentWidget(), background->parentWidget());
    EXPECT_LT(grid->parentWidget()->layout()->indexOf(grid),
              grid->parentWidget()->layout()->indexOf(background));
}

TEST_F(StatusBarTest, ReadoutFormatsWithConfiguredDecimals)
{
    Chrome::StatusInfoLabel* label = readout();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("E: 0.0000  N: 0.0000"));
    bar->updateCoordinates(500123.456789, 8654321.1);
    EXPECT_EQ(label->text(), QStringLiteral("E: 500123.4568  N: 8654321.1000"));
    ASSERT_EQ(label->parts.size(), 5);
    EXPECT_EQ(label->parts[1].text, QStringLiteral("500123.4568"));
    EXPECT_EQ(label->parts[2].kind, Chrome::StatusInfoLabel::Divider);
    EXPECT_EQ(label->parts[4].text, QStringLiteral("8654321.1000"));
    EXPECT_EQ(label->glyph, Chrome::SurveyPoint);
    bar->updateCoordinates(-12.5, -0.25);
    EXPECT_EQ(label->text(), QStringLiteral("E: -12.5000  N: -0.2500"));
    // The readout follows its content's width, shorter and longer.
    QTest::qWait(0);
    const int narrow = label->width();
    EXPECT_EQ(narrow, label->sizeHint().width());
    bar->updateCoordinates(-123456789.5, 8654321.1);
    EXPECT_TRUE(
        QTest::qWaitFor([label]() { return label->width() == label->sizeHint().width(); }, 1000));
    EXPECT_GT(label->width(), narrow);
    Velmo::AppConfig::instance().formatos_decimales.decimales_coordenada = 0;
    bar->updateCoordinates(0, 0);
    EXPECT_EQ(label->text(), QStringLiteral("E: 0  N: 0"));
}

TEST_F(StatusBarTest, EntryOpensPrefilledOnLeftDoubleClickOnlyAndClosesOnEscape)
{
    Chrome::StatusInfoLabel* label = readout();
    bar->updateCoordinates(500123.456789, 8654321.1);
    QTest::mouseDClick(label, Qt::RightButton);
    EXPECT_FALSE(bar->isCoordinateEntryActive());
    QTest::mouseDClick(label, Qt::LeftButton);
    ASSERT_TRUE(bar->isCoordinateEntryActive());
    EXPECT_FALSE(label->isVisibleTo(bar));
    EXPECT_EQ(entry()->text(), QStringLiteral("500123.4568 8654321.1000"));
    EXPECT_EQ(entry()->selectedText(), entry()->text());

    bar->updateCoordinates(1, 2);
    QSignalSpy point(bar, &StatusBar::coordinatePointRequested);
    QTest::keyClick(entry(), Qt::Key_Return);
    QTest::keyClick(entry(), Qt::Key_Return);
    EXPECT_EQ(point.count(), 2);

    QTest::keyClick(entry(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isCoordinateEntryActive());
    EXPECT_TRUE(label->isVisibleTo(bar));
    EXPECT_EQ(label->text(), QStringLiteral("E: 1.0000  N: 2.0000"));
}

TEST_F(StatusBarTest, EntryClosesWhenFocusMovesToAnotherWidget)
{
    auto* other = new QLineEdit(window.get());
    window->setCentralWidget(other);
    other->show();
    QTest::mouseDClick(readout(), Qt::LeftButton);
    ASSERT_TRUE(bar->isCoordinateEntryActive());
    ASSERT_TRUE(QTest::qWaitFor([this]() { return entry()->hasFocus(); }, 1000));
    other->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([this]() { return !bar->isCoordinateEntryActive(); }, 1000));
}

TEST_F(StatusBarTest, BadTypedTextFlashesAndSendsNoPoint)
{
    QTest::mouseDClick(readout(), Qt::LeftButton);
    QSignalSpy point(bar, &StatusBar::coordinatePointRequested);
    for (const char* text : {"", "abc 2", "500123.45", "1 2 3 4", "1e999 2", "E N"}) {
        SCOPED_TRACE(text);
        entry()->setText(QString::fromUtf8(text));
        QTest::keyClick(entry(), Qt::Key_Return);
        EXPECT_EQ(point.count(), 0);
        EXPECT_TRUE(entry()->property("coordError").toBool());
        EXPECT_EQ(messageLabel()->text(),
                  QStringLiteral("Coordenadas: escribe «E N» (ej. 500123.45 8654321.10)"));
        EXPECT_TRUE(bar->isCoordinateEntryActive());
        EXPECT_EQ(entry()->selectedText(), entry()->text());
    }
    EXPECT_TRUE(
        QTest::qWaitFor([this]() { return !entry()->property("coordError").toBool(); }, 3000));
}

struct ParseCase {
    const char* text;
    bool ok;
    double east;
    double north;
    double z;
    bool hasZ;
};

class CoordinateGrammarTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(CoordinateGrammarTest, ReadsEastingNorthingAndOptionalHeight)
{
    const ParseCase& c = GetParam();
    double east = -1;
    double north = -1;
    double z = -1;
    bool hasZ = false;
    const bool ok =
        StatusBar::parseCoordinateEntry(QString::fromUtf8(c.text), &east, &north, &z, &hasZ);
    ASSERT_EQ(ok, c.ok);
    if (!ok) {
        EXPECT_EQ(east, -1.0);
        return;
    }
    EXPECT_DOUBLE_EQ(east, c.east);
    EXPECT_DOUBLE_EQ(north, c.north);
    EXPECT_DOUBLE_EQ(z, c.z);
    EXPECT_EQ(hasZ, c.hasZ);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CoordinateGrammarTest,
    ::testing::Values(
        ParseCase{"500123.45 8654321.10", true, 500123.45, 8654321.10, 0, false},
        ParseCase{"500123.45,8654321.10", true, 500123.45, 8654321.10, 0, false},
        ParseCase{"500123.45;8654321.10", true, 500123.45, 8654321.10, 0, false},
        ParseCase{"E=500123.45 N=8654321.10", true, 500123.45, 8654321.10, 0, false},
        ParseCase{"este: 500123.45 norte: 8654321.10", true, 500123.45, 8654321.10, 0, false},
        ParseCase{"500123,45 8654321,10", true, 500123.45, 8654321.10, 0, false},
        ParseCase{"500123,8654321", true, 500123, 8654321, 0, false},
        ParseCase{"500123,45", true, 500123, 45, 0, false},
        ParseCase{"500123.45 8654321.10 12.5", true, 500123.45, 8654321.10, 12.5, true},
        ParseCase{"E 500123.45 N 8654321.10 COTA 12.5", true, 500123.45, 8654321.10, 12.5, true},
        ParseCase{"N 8654321.10 E 500123.45", true, 8654321.10, 500123.45, 0, false},
        ParseCase{"  -1.5e2   7  ", true, -150, 7, 0, false}, ParseCase{"", false, 0, 0, 0, false},
        ParseCase{"E N", false, 0, 0, 0, false}, ParseCase{"500123.45", false, 0, 0, 0, false},
        ParseCase{"1 2 3 4", false, 0, 0, 0, false}, ParseCase{"1e999 2", false, 0, 0, 0, false},
        ParseCase{"inf 2", false, 0, 0, 0, false}, ParseCase{"abc 2", false, 0, 0, 0, false},
        ParseCase{"1,2,3,4", false, 0, 0, 0, false}));

TEST(StatusBarAnnotationOnly, BuildsOnlyAnnotationControlsDisabled)
{
    VelmoTest::ensureWidgetApplication();
    StatusBar bar(nullptr, StatusBar::AnnotationControls);
    EXPECT_EQ(bar.objectName(), QStringLiteral("layoutAnnotationControls"));
    EXPECT_FALSE(bar.isEnabled());
    EXPECT_EQ(bar.height(), 20);
    EXPECT_EQ(bar.findChild<QLineEdit*>(), nullptr);
    EXPECT_EQ(bar.findChild<QWidget*>(QStringLiteral("statusSurveyPointStyle")), nullptr);
    EXPECT_NE(bar.findChild<QWidget*>(QStringLiteral("statusPlanPolygonColor")), nullptr);
    QSignalSpy grid(&bar, &StatusBar::gridToggled);
    bar.setGridVisible(true);
    bar.updateCoordinates(1, 2);
    bar.beginCoordinateEntry();
    EXPECT_FALSE(bar.isCoordinateEntryActive());
    EXPECT_EQ(grid.count(), 0);
    bar.setEnabled(true);
    EXPECT_FALSE(bar.triggerPopoverForTest(QStringLiteral("v")).isNull());
    SnapActions actions(&bar);
    bar.setSnapActions(actions.master, actions.modes, actions.extra);
    EXPECT_EQ(bar.findChild<QWidget*>(QStringLiteral("statusSnapControl")), nullptr);
}

TEST(SnapControl, RowsFollowActionsBothWays)
{
    VelmoTest::ensureWidgetApplication();
    QWidget host;
    SnapActions actions(&host);
    QList<QAction*> modes = actions.modes;
    modes.insert(2, nullptr);
    QWidget* control = StatusBar::createSnapControl(&host, actions.master, modes, actions.extra);
    auto* balloon = control->findChild<QWidget*>(QStringLiteral("statusSnapPopover"));
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(rowTexts(balloon).join(QLatin1Char('|')),
              QString::fromUtf8("Vértices|Segmento|Punto Medio|Intersección|Perpendicular|"
                                "Extensión|Grilla"));
    EXPECT_EQ(balloon->width(), 232);
    auto rows = balloon->findChildren<Velmo::Ui::CenterLabelSwitchRow*>();
    auto* toggle = control->findChild<QPushButton*>(QStringLiteral("statusSnapToggle"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(rows[0]->isChecked());

    // A change made with the action's signals blocked still reaches the row.
    const bool was = actions.modes[3]->blockSignals(true);
    actions.modes[3]->setChecked(true);
    actions.modes[3]->blockSignals(was);
    EXPECT_TRUE(rows[3]->isChecked());

    rows[1]->click();
    EXPECT_TRUE(actions.modes[1]->isChecked());
    toggle->click();
    EXPECT_FALSE(actions.master->isChecked());

    // "Todos" with every mode on changes no action.
    for (QAction* a : actions.modes)
        a->setChecked(true);
    int changes = 0;
    for (QAction* a : actions.modes)
        QObject::connect(a, &QAction::toggled, [&changes](bool) { ++changes; });
    balloonButton(balloon, QStringLiteral("Todos"))->click();
    EXPECT_EQ(changes, 0);
    actions.extra->setChecked(true);
    balloonButton(balloon, QStringLiteral("Ninguno"))->click();
    EXPECT_EQ(changes, 6);
    for (QAction* a : actions.modes)
        EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(actions.extra->isChecked());
}

TEST(SnapControl, EdgeInputs)
{
    VelmoTest::ensureWidgetApplication();
    QWidget host;
    auto* plain = new QAction(QStringLiteral("Snap"), &host);
    plain->setCheckable(true);
    auto* other = new QAction(QStringLiteral("Grilla fina"), &host);
    other->setCheckable(true);
    QWidget* control = StatusBar::createSnapControl(&host, nullptr, {plain, other}, nullptr);
    auto* balloon = control->findChild<QWidget*>(QStringLiteral("statusSnapPopover"));
    EXPECT_EQ(rowTexts(balloon).join(QLatin1Char('|')), QStringLiteral("Snap|Grilla fina"));
    auto* toggle = control->findChild<QPushButton*>(QStringLiteral("statusSnapToggle"));
    EXPECT_FALSE(toggle->isChecked());
    toggle->click();
    EXPECT_TRUE(toggle->isChecked());

    QWidget* bare = StatusBar::createSnapControl(&host, nullptr, {}, nullptr);
    auto* bareBalloon = bare->findChild<QWidget*>(QStringLiteral("statusSnapPopover"));
    EXPECT_TRUE(rowTexts(bareBalloon).isEmpty());
    EXPECT_EQ(balloonButton(bareBalloon, QStringLiteral("Todos")), nullptr);
    EXPECT_NE(bareBalloon->findChild<Velmo::Ui::PopoverTitle*>(), nullptr);
}

} // namespace
