#include "ui/StatusBar.h"

#include "app/services/AppConfig.h"
#include "ui/ActionCheckMirror.h"
#include "ui/CenterLabelSwitchRow.h"
#include "ui/PopoverColorSwatch.h"
#include "ui/StatusBarPopover.h"
#include "ui/StatusChrome.h"
#include "ui/StatusGroup.h"
#include "ui/StatusInfoLabel.h"
#include "ui/TooltipSpec.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

using Velmo::Ui::CenterLabelSwitchRow;
using Velmo::Ui::StatusBarPopover;
using Velmo::Ui::TooltipSpec;
namespace Chrome = Velmo::Ui::StatusChrome;

namespace
{

const char* const kCoordinateUsage = "Coordenadas: escribe «E N» (ej. 500123.45 8654321.10)";

int coordinateDecimals()
{
    return std::clamp(Velmo::AppConfig::instance().formatos_decimales.decimales_coordenada, 0, 6);
}

QSpacerItem* zoneSpacer()
{
    return new QSpacerItem(12, 0, QSizePolicy::Maximum, QSizePolicy::Minimum);
}

TooltipSpec spec(const QString& title, const QString& what, const QString& how,
                 const QString& condition = QString(), const QString& note = QString())
{
    TooltipSpec s;
    s.title = title;
    s.whatItDoes = what;
    s.howToApply = how;
    s.condition = condition;
    s.note = note;
    return s;
}

} // namespace

StatusBar::StatusBar(QWidget* parent, Contents contents) : QStatusBar(parent), m_contents(contents)
{
    setSizeGripEnabled(false);
    connect(this, &StatusBar::userStyleEditStarted, this,
            [this]() { m_styleEditInProgress = true; });
    connect(this, &StatusBar::userStyleEditFinished, this,
            [this]() { m_styleEditInProgress = false; });
    if (contents == AnnotationControls)
        buildAnnotationOnly();
    else
        buildFull();
}

StatusBar::~StatusBar() = default;

// ---- Construction -------------------------------------------------------------------

void StatusBar::buildFull()
{
    QHBoxLayout* row = Chrome::styleStatusBar(this);
    buildFirstZone(Chrome::makeZone(row, 6, 0));
    row->addItem(zoneSpacer());
    buildCentreZone(Chrome::makeZone(row, 9, 1));
    row->addItem(zoneSpacer());

    QHBoxLayout* third = Chrome::makeZone(row, 2, 0);
    auto* annotationGroup = new Chrome::StatusGroup(third->parentWidget());
    third->addWidget(annotationGroup, 0);
    buildAnnotationControls(true, [annotationGroup](QWidget* w) { annotationGroup->addWidget(w); });

    auto* modeGroup = new Chrome::StatusGroup(third->parentWidget());
    m_modeGroup = modeGroup;
    auto* viewerGroup = new Chrome::StatusGroup(third->parentWidget());
    viewerGroup->autoHide = true;
    auto* viewGroup = new Chrome::StatusGroup(third->parentWidget());
    third->addWidget(modeGroup, 0);
    third->addWidget(viewerGroup, 0);
    third->addWidget(viewGroup, 0);

    m_lotFocusToggle = makeToggle(modeGroup, tr("Enfoque de lote"), Chrome::Toggle, Chrome::Focus,
                                  false, &StatusBar::lotFocusModeToggled);
    Velmo::Ui::setRichToolTip(
        m_lotFocusToggle,
        spec(tr("Enfoque de lote"),
             tr("Atenúa contornos, vértices y etiquetas cerca del lote activo para mejorar la "
                "lectura."),
             tr("Actívalo cuando el dibujo esté cargado de información y necesites revisar un "
                "lote sin perder contexto."),
             QString(), tr("Al alejarse, los elementos recuperan su color original.")));
    m_selectionCyclingToggle = makeToggle(modeGroup, tr("Selección cíclica"), Chrome::Toggle,
                                          Chrome::Cycle, true, &StatusBar::selectionCyclingToggled);
    Velmo::Ui::setRichToolTip(
        m_selectionCyclingToggle,
        spec(tr("Selección cíclica"),
             tr("Muestra un listado cuando el clic encuentra varias entidades superpuestas, "
                "incluidos los polígonos del plano."),
             tr("Desactívala para elegir directamente la entidad que está más al frente en el "
                "orden de dibujo."),
             tr("Activa de forma predeterminada.")));
    m_lineweightToggle = makeToggle(modeGroup, QStringLiteral("LWT"), Chrome::Toggle,
                                    Chrome::LineWeight, true, &StatusBar::lineweightDisplayToggled);
    Velmo::Ui::setRichToolTip(
        m_lineweightToggle,
        spec(tr("Mostrar grosores de línea"),
             tr("Activa la previsualización de grosores CAD en pantalla."),
             tr("Úsalo para revisar cómo se verán líneas, lotes y elementos antes de exportar o "
                "imprimir."),
             QString(), tr("No cambia el grosor real; solo alterna su visualización.")));
    m_orthoToggle = makeToggle(modeGroup, tr("Modo ORTHO"), Chrome::Toggle, Chrome::Ortho, false,
                               &StatusBar::orthoModeToggled);
    Velmo::Ui::setRichToolTip(
        m_orthoToggle,
        spec(tr("Modo ORTHO"), tr("Restringe movimientos y trazos a direcciones ortogonales."),
             tr("Actívalo al dibujar, mover o editar cuando necesites conservar "
                "horizontal/vertical respecto al visor.")));
    m_relativeOrthoToggle =
        makeToggle(modeGroup, tr("Orto relativo 90°"), Chrome::Toggle, Chrome::RelativeOrtho, false,
                   &StatusBar::relativeOrthoToggled);
    Velmo::Ui::setRichToolTip(
        m_relativeOrthoToggle,
        spec(tr("Orto relativo 90°"),
             tr("Cada segmento nuevo solo puede ir al frente o a 90° del segmento anterior, sin "
                "depender de la grilla ni de los ejes del dibujo."),
             tr("Actívalo para calcar casas y lotes sobre un ortomosaico: alinea el primer "
                "segmento con un borde y los siguientes salen a escuadra. En Polígono, doble "
                "clic o Enter cierra a escuadra."),
             tr("Aplica a Polígono, Polilínea y Línea encadenada. Con el grip intermedio de un "
                "lado, el lado avanza a 90° y sus extremos corren sobre los lados vecinos, sin "
                "torcer la geometría. Mayús libera."),
             tr("Un snap a vértice de otra entidad gana para conservar la colindancia. "
                "Excluyente con ORTHO.")));

    m_pointCloud3DToggle = new QPushButton(QStringLiteral("2D"), viewerGroup);
    m_pointCloud3DToggle->setAccessibleName(tr("Visor 2D / 3D"));
    Chrome::install(m_pointCloud3DToggle, Chrome::ViewSwitch, Chrome::None);
    Velmo::Ui::setRichToolTip(
        m_pointCloud3DToggle,
        spec(tr("Visor 2D / 3D"),
             tr("Alterna la visualización de nube de puntos entre visor 2D y visor 3D."),
             tr("Actívalo cuando el proyecto tenga nube de puntos cargada y necesites revisar "
                "altura, relieve o geometría en profundidad."),
             tr("Se habilita solo cuando hay datos compatibles.")));
    m_pointCloud3DToggle->setCursor(Qt::PointingHandCursor);
    m_pointCloud3DToggle->setCheckable(true);
    m_pointCloud3DToggle->setChecked(false);
    m_pointCloud3DToggle->setEnabled(false);
    m_pointCloud3DToggle->setVisible(false);
    viewerGroup->addWidget(m_pointCloud3DToggle);
    viewerGroup->syncVisibility();
    connect(m_pointCloud3DToggle, &QPushButton::toggled, this, [this](bool checked) {
        m_pointCloud3DToggle->update();
        emit pointCloud3DViewToggled(checked);
    });

    m_gridToggle = makeToggle(viewGroup, tr("Mostrar grilla"), Chrome::Toggle, Chrome::Grid, false,
                              &StatusBar::gridToggled);
    Velmo::Ui::setRichToolTip(m_gridToggle,
                              spec(tr("Mostrar grilla"),
                                   tr("Muestra u oculta la grilla visual del canvas principal."),
                                   tr("Acceso rápido al mismo interruptor del menú Ver.")));
    m_backgroundToggle = makeToggle(viewGroup, tr("Fondo del visor"), Chrome::Toggle,
                                    Chrome::Background, false, &StatusBar::canvasBackgroundToggled);
    m_backgroundToggle->setProperty("sbNeutral", true);
    Velmo::Ui::setRichToolTip(
        m_backgroundToggle,
        spec(tr("Fondo del visor"), tr("Alterna el fondo del canvas entre claro y oscuro."),
             tr("Usa fondo oscuro para trabajar con líneas claras o fondo claro para revisar "
                "impresión y contraste de plano.")));

    connect(this, &QStatusBar::messageChanged, this, &StatusBar::routeMessage);
}

void StatusBar::buildFirstZone(QHBoxLayout* zone)
{
    auto* tabsGroup = new Chrome::StatusGroup(zone->parentWidget());
    m_modelTab = new QPushButton(tr("Modelo"), tabsGroup);
    m_modelTab->setProperty("sbActive", true);
    Chrome::install(m_modelTab, Chrome::Tab, Chrome::None);
    tabsGroup->addWidget(m_modelTab);
    m_layoutTabArea = new QWidget(tabsGroup);
    m_layoutTabLayout = new QHBoxLayout(m_layoutTabArea);
    m_layoutTabLayout->setContentsMargins(0, 0, 0, 0);
    m_layoutTabLayout->setSpacing(1);
    m_layoutTabArea->setVisible(false);
    tabsGroup->addWidget(m_layoutTabArea);
    zone->addWidget(tabsGroup);

    m_newLayoutButton = new QToolButton(zone->parentWidget());
    m_newLayoutButton->setAccessibleName(tr("Nuevo layout"));
    Chrome::install(m_newLayoutButton, Chrome::AddButton, Chrome::Plus);
    zone->addWidget(m_newLayoutButton);
}

void StatusBar::buildCentreZone(QHBoxLayout* zone)
{
    QWidget* host = zone->parentWidget();
    zone->addStretch(1);

    m_messageLabel = new Chrome::StatusInfoLabel(host);
    m_messageLabel->shrinkable = true;
    m_messageLabel->shrinkFloor = 0;
    m_messageLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_messageLabel->setFixedHeight(16);
    m_messageLabel->setVisible(false);
    zone->addWidget(m_messageLabel);

    m_messageSeparator = new Chrome::StatusSeparator(host);
    m_messageSeparator->setFixedSize(1, 10);
    m_messageSeparator->setVisible(false);
    zone->addWidget(m_messageSeparator);

    m_coordLabel = new Chrome::StatusInfoLabel(host);
    m_coordLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_coordLabel->setFixedHeight(16);
    m_coordLabel->setToolTip(tr("Doble clic para ingresar coordenadas E N y crear un punto"));
    m_coordLabel->installEventFilter(this);
    zone->addWidget(m_coordLabel);

    m_coordEntry = new QLineEdit(host);
    m_coordEntry->setFixedSize(260, 18);
    QFont entryFont = Chrome::monoFont(10.5);
    entryFont.setWeight(QFont::Normal);
    m_coordEntry->setFont(entryFont);
    m_coordEntry->setPlaceholderText(tr("E  N  (Z opcional) — Enter crea punto, Esc cierra"));
    m_coordEntry->setStyleSheet(
        QStringLiteral("QLineEdit { background: #3A3B3A; color: #FFFFFF; border: 1px solid "
                       "rgba(255, 255, 255, 36); border-radius: 4px; padding: 0 4px; }"
                       "QLineEdit[coordError=\"true\"] { border: 1px solid #E5534B; }"));
    m_coordEntry->installEventFilter(this);
    m_coordEntry->setVisible(false);
    connect(m_coordEntry, &QLineEdit::returnPressed, this, &StatusBar::commitCoordinateEntry);
    zone->addWidget(m_coordEntry);

    zone->addStretch(1);
    updateCoordinates(0, 0);
}

void StatusBar::buildAnnotationOnly()
{
    m_annotationContainer = new QWidget(this);
    auto* layout = new QHBoxLayout(m_annotationContainer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    buildAnnotationControls(false, [layout](QWidget* w) { layout->addWidget(w, 0); });
    setObjectName(QStringLiteral("layoutAnnotationControls"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    addPermanentWidget(m_annotationContainer, 0);
    setFixedHeight(20);
    setContentsMargins(-2, -3, 0, -2);
    setStyleSheet(QStringLiteral("QStatusBar { background: transparent; border: none; } "
                                 "QStatusBar::item { border: none; }"));
    setEnabled(false);
}

StatusBarPopover* StatusBar::makePopover(const QString& title, const QString& objectName, int width,
                                         bool minimumWidth, int spacing)
{
    auto* popover = new StatusBarPopover(this);
    if (!objectName.isEmpty())
        popover->setObjectName(objectName);
    if (minimumWidth)
        popover->setMinimumWidth(width);
    else
        popover->setFixedWidth(width);
    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(8, 8, 8, 9);
    layout->setSpacing(spacing);
    layout->addWidget(new Velmo::Ui::PopoverTitle(title, popover));
    return popover;
}

StatusBar::SplitPair StatusBar::makePair(const QString& text, int glyph,
                                         const QString& accessibleName, bool checked,
                                         const QString& arrowName, const QString& title,
                                         void (StatusBar::*signal)(bool))
{
    SplitPair pair;
    pair.container = new QWidget(this);
    auto* layout = new QHBoxLayout(pair.container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pair.main = new QPushButton(text, pair.container);
    pair.main->setAccessibleName(accessibleName);
    pair.main->setCheckable(true);
    pair.main->setChecked(checked);
    pair.arrow = new QToolButton(pair.container);
    pair.arrow->setAccessibleName(arrowName);
    Chrome::linkSplit(pair.main, pair.arrow, glyph);
    layout->addWidget(pair.main);
    layout->addWidget(pair.arrow);
    pair.container->setFixedSize(pair.main->width() + pair.arrow->width(), 20);
    connect(pair.main, &QPushButton::toggled, this,
            [this, signal](bool on) { emit(this->*signal)(on); });
    pair.popover = makePopover(title, QString(), 232, false, 0);
    connect(pair.arrow, &QToolButton::clicked, this,
            [this]() { emit annotationPopoverAboutToShow(); });
    Velmo::Ui::installPopoverToggle(pair.arrow, pair.popover);
    return pair;
}

void StatusBar::buildAnnotationControls(bool withSurveyPoint,
                                        const std::function<void(QWidget*)>& add)
{
    m_vertices =
        makePair(QStringLiteral("V"), Chrome::None, tr("Mostrar vértices"), true,
                 tr("Opciones de vértices"), tr("Vértices"), &StatusBar::vertexLabelsToggled);
    add(m_vertices.container);
    m_distances =
        makePair(QStringLiteral("D"), Chrome::None, tr("Mostrar distancias"), true,
                 tr("Opciones de distancias"), tr("Distancias"), &StatusBar::segmentLabelsToggled);
    add(m_distances.container);
    if (withSurveyPoint) {
        m_surveyPointButton = new QPushButton(this);
        m_surveyPointButton->setObjectName(QStringLiteral("statusSurveyPointStyle"));
        m_surveyPointButton->setAccessibleName(tr("Estilo de puntos topográficos"));
        Chrome::install(m_surveyPointButton, Chrome::Toggle, Chrome::SurveyPoint);
        m_surveyPointPopover = makePopover(
            tr("Puntos topográficos"), QStringLiteral("statusSurveyPointPopover"), 280, true, 2);
        connect(m_surveyPointButton, &QPushButton::clicked, this,
                [this]() { emit surveyPointOptionsAboutToShow(); });
        Velmo::Ui::installPopoverToggle(m_surveyPointButton, m_surveyPointPopover);
        add(m_surveyPointButton);
    }
    m_angles = makePair(QString(), Chrome::Angle, tr("Mostrar ángulos"), false,
                        tr("Opciones de ángulos"), tr("Ángulos"), &StatusBar::angleLabelsToggled);
    add(m_angles.container);
    m_centerLabels = makePair(QStringLiteral("EC"), Chrome::None, tr("Etiquetas centrales"), true,
                              tr("Opciones de etiquetas centrales"), tr("Etiquetas centrales"),
                              &StatusBar::centerLabelsToggled);
    add(m_centerLabels.container);
    m_directrices =
        makePair(QStringLiteral("DR"), Chrome::None, tr("Usar directrices"), false,
                 tr("Opciones de directrices"), tr("Directrices"), &StatusBar::directricesToggled);
    add(m_directrices.container);

    auto* chip = new Velmo::Ui::PopoverColorSwatch(this);
    chip->setObjectName(QStringLiteral("statusPlanPolygonColor"));
    chip->setAccessibleName(tr("Color del polígono"));
    chip->setFixedSize(38, 20);
    chip->setCursor(Qt::PointingHandCursor);
    m_planColorChip = chip;
    m_planColorPopover = makePopover(
        tr("Color del polígono"), QStringLiteral("statusPlanPolygonColorPopover"), 232, false, 0);
    connect(chip, &QAbstractButton::clicked, this,
            [this]() { emit annotationPopoverAboutToShow(); });
    Velmo::Ui::installPopoverToggle(chip, m_planColorPopover);
    add(chip);
}

QPushButton* StatusBar::makeToggle(QWidget* group, const QString& accessibleName, int role,
                                   int glyph, bool checked, void (StatusBar::*signal)(bool))
{
    auto* button = new QPushButton(group);
    Chrome::install(button, role, glyph);
    button->setAccessibleName(accessibleName);
    button->setCursor(Qt::PointingHandCursor);
    button->setCheckable(true);
    button->setChecked(checked);
    button->update();
    if (auto* statusGroup = qobject_cast<Chrome::StatusGroup*>(group))
        statusGroup->addWidget(button);
    connect(button, &QPushButton::toggled, this, [this, button, signal](bool on) {
        button->update();
        emit(this->*signal)(on);
    });
    return button;
}

// ---- Mode toggles -------------------------------------------------------------------

void StatusBar::setCheckedQuietly(QAbstractButton* button, bool checked)
{
    if (button == nullptr)
        return;
    const bool blocked = button->blockSignals(true);
    button->setChecked(checked);
    button->blockSignals(blocked);
    button->update();
}

void StatusBar::setLotFocusModeEnabled(bool enabled)
{
    setCheckedQuietly(m_lotFocusToggle, enabled);
}

void StatusBar::setSelectionCyclingEnabled(bool enabled)
{
    setCheckedQuietly(m_selectionCyclingToggle, enabled);
}

void StatusBar::setLineweightDisplayEnabled(bool enabled)
{
    setCheckedQuietly(m_lineweightToggle, enabled);
}

void StatusBar::setOrthoModeEnabled(bool enabled)
{
    setCheckedQuietly(m_orthoToggle, enabled);
}

void StatusBar::setRelativeOrthoEnabled(bool enabled)
{
    setCheckedQuietly(m_relativeOrthoToggle, enabled);
}

void StatusBar::setGridVisible(bool visible)
{
    setCheckedQuietly(m_gridToggle, visible);
}

void StatusBar::setBackgroundState(bool whiteBackground)
{
    setCheckedQuietly(m_backgroundToggle, whiteBackground);
}

void StatusBar::setPointCloud3DViewState(bool available, bool active)
{
    if (m_pointCloud3DToggle == nullptr)
        return;
    const bool blocked = m_pointCloud3DToggle->blockSignals(true);
    m_pointCloud3DToggle->setVisible(available);
    m_pointCloud3DToggle->setEnabled(available);
    m_pointCloud3DToggle->setChecked(available && active);
    m_pointCloud3DToggle->setText(m_pointCloud3DToggle->isChecked() ? QStringLiteral("3D")
                                                                    : QStringLiteral("2D"));
    m_pointCloud3DToggle->blockSignals(blocked);
    m_pointCloud3DToggle->update();
}

void StatusBar::updateBgToggleStyle(bool)
{
    if (m_backgroundToggle != nullptr)
        m_backgroundToggle->update();
}

void StatusBar::updateLineweightToggleStyle(bool)
{
    if (m_lineweightToggle != nullptr)
        m_lineweightToggle->update();
}

void StatusBar::updateOrthoToggleStyle(bool)
{
    if (m_orthoToggle != nullptr)
        m_orthoToggle->update();
}

void StatusBar::updateRelativeOrthoToggleStyle(bool)
{
    if (m_relativeOrthoToggle != nullptr)
        m_relativeOrthoToggle->update();
}

void StatusBar::updateGridToggleStyle(bool)
{
    if (m_gridToggle != nullptr)
        m_gridToggle->update();
}

void StatusBar::updateLotFocusToggleStyle(bool)
{
    if (m_lotFocusToggle != nullptr)
        m_lotFocusToggle->update();
}

void StatusBar::updateSelectionCyclingToggleStyle(bool)
{
    if (m_selectionCyclingToggle != nullptr)
        m_selectionCyclingToggle->update();
}

void StatusBar::updatePointCloud3DToggleStyle(bool, bool)
{
    if (m_pointCloud3DToggle != nullptr)
        m_pointCloud3DToggle->update();
}

QPoint StatusBar::triggerPopoverForTest(const QString& key)
{
    QAbstractButton* button = nullptr;
    if (key == QLatin1String("v"))
        button = m_vertices.arrow;
    else if (key == QLatin1String("d"))
        button = m_distances.arrow;
    else if (key == QLatin1String("a"))
        button = m_angles.arrow;
    else if (key == QLatin1String("dr"))
        button = m_directrices.arrow;
    else if (key == QLatin1String("ec"))
        button = m_centerLabels.arrow;
    else if (key == QLatin1String("snap") && m_snapControl != nullptr)
        button = m_snapControl->findChild<QAbstractButton*>(QStringLiteral("statusSnapMenu"));
    else if (key == QLatin1String("pc"))
        button = m_planColorChip.data();
    if (button == nullptr)
        return QPoint();
    button->click();
    return button->mapToGlobal(QPoint(button->width() / 2, button->height() / 2));
}

void StatusBar::routeMessage(const QString& text)
{
    if (text.isEmpty() || m_messageLabel == nullptr)
        return;
    m_messageLabel->setText(text);
    m_messageLabel->setVisible(true);
    m_messageSeparator->setVisible(true);
    clearMessage();
}

// ---- Coordinate readout and typed entry -----------------------------------------------

void StatusBar::updateCoordinates(double east, double north)
{
    if (m_coordLabel == nullptr)
        return;
    const int d = coordinateDecimals();
    const QString e = QString::number(east, 'f', d);
    const QString n = QString::number(north, 'f', d);
    const QString text = QStringLiteral("E: %1  N: %2").arg(e, n);
    using Part = Chrome::StatusInfoLabel::Part;
    const QList<Part> parts{
        Part{Chrome::StatusInfoLabel::Caption, QStringLiteral("E")},
        Part{Chrome::StatusInfoLabel::Value, e},
        Part{Chrome::StatusInfoLabel::Divider, QString()},
        Part{Chrome::StatusInfoLabel::Caption, QStringLiteral("N")},
        Part{Chrome::StatusInfoLabel::Value, n},
    };
    Chrome::setInfo(m_coordLabel, text, Chrome::SurveyPoint, parts);
    // The readout is as wide as its content. Pinning that width (its height is fixed
    // already) lets a new text of the same width repaint only the readout: a widget
    // whose size cannot change asks for no relayout, and a relayout would repaint the
    // whole bar on every cursor move.
    const int width = m_coordLabel->sizeHint().width();
    if (m_coordLabel->minimumWidth() != width || m_coordLabel->maximumWidth() != width)
        m_coordLabel->setFixedWidth(width);
}

bool StatusBar::parseCoordinateEntry(const QString& text, double* east, double* north, double* z,
                                     bool* hasZ)
{
    static const QRegularExpression labels(
        QStringLiteral("\\b(?:ESTE|NORTE|COTA|E|N|X|Y|Z)\\b\\s*[=:]?"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pointSeparators(QStringLiteral("[\\s;,]+"));
    static const QRegularExpression commaSeparators(QStringLiteral("[\\s;]+"));

    QString s = text.trimmed();
    s.replace(labels, QStringLiteral(" "));
    s = s.trimmed();
    if (s.isEmpty())
        return false;
    QStringList fields;
    if (s.contains(QLatin1Char('.'))) {
        fields = s.split(pointSeparators, Qt::SkipEmptyParts);
    } else if (s.contains(commaSeparators)) {
        fields = s.split(commaSeparators, Qt::SkipEmptyParts);
        for (QString& f : fields)
            f.replace(QLatin1Char(','), QLatin1Char('.'));
    } else {
        fields = s.split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    if (fields.size() < 2 || fields.size() > 3)
        return false;
    double values[3] = {0, 0, 0};
    for (int i = 0; i < fields.size(); ++i) {
        bool ok = false;
        const double v = fields[i].toDouble(&ok);
        if (!ok || !(std::abs(v) <= std::numeric_limits<double>::max()))
            return false;
        values[i] = v;
    }
    if (east != nullptr)
        *east = values[0];
    if (north != nullptr)
        *north = values[1];
    if (z != nullptr)
        *z = values[2];
    if (hasZ != nullptr)
        *hasZ = fields.size() == 3;
    return true;
}

void StatusBar::beginCoordinateEntry()
{
    if (m_coordLabel == nullptr || m_coordEntry == nullptr)
        return;
    if (m_coordEntry->isHidden()) {
        double east = 0;
        double north = 0;
        if (parseCoordinateEntry(m_coordLabel->text(), &east, &north, nullptr, nullptr)) {
            const int d = coordinateDecimals();
            m_coordEntry->setText(QStringLiteral("%1 %2").arg(QString::number(east, 'f', d),
                                                              QString::number(north, 'f', d)));
        }
        m_previousFocus = QApplication::focusWidget();
        m_coordLabel->hide();
        m_coordEntry->show();
    }
    m_coordEntry->setFocus(Qt::MouseFocusReason);
    m_coordEntry->selectAll();
}

void StatusBar::commitCoordinateEntry()
{
    if (m_coordEntry == nullptr || m_coordEntry->isHidden())
        return;
    double east = 0;
    double north = 0;
    double z = 0;
    bool hasZ = false;
    if (!parseCoordinateEntry(m_coordEntry->text(), &east, &north, &z, &hasZ)) {
        flashCoordinateEntryError();
        m_coordEntry->selectAll();
        return;
    }
    QPointer<QLineEdit> entry(m_coordEntry);
    m_committing = true;
    emit coordinatePointRequested(east, north, z, hasZ);
    m_committing = false;
    if (entry && entry->isVisible()) {
        entry->setFocus(Qt::OtherFocusReason);
        entry->selectAll();
    }
}

void StatusBar::endCoordinateEntry()
{
    if (m_coordEntry == nullptr || m_coordEntry->isHidden())
        return;
    const bool hadFocus = m_coordEntry->hasFocus();
    m_coordEntry->hide();
    m_coordEntry->setProperty("coordError", false);
    if (m_coordLabel != nullptr)
        m_coordLabel->show();
    if (hadFocus && m_previousFocus)
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    m_previousFocus.clear();
}

bool StatusBar::isCoordinateEntryActive() const
{
    return m_coordEntry != nullptr && m_coordEntry->isVisible();
}

void StatusBar::flashCoordinateEntryError()
{
    if (m_coordEntry == nullptr)
        return;
    auto repolish = [](QLineEdit* entry) {
        entry->style()->unpolish(entry);
        entry->style()->polish(entry);
    };
    m_coordEntry->setProperty("coordError", true);
    repolish(m_coordEntry);
    showMessage(tr(kCoordinateUsage), 4000);
    QPointer<QLineEdit> entry(m_coordEntry);
    QTimer::singleShot(900, this, [entry, repolish]() {
        if (!entry)
            return;
        entry->setProperty("coordError", false);
        repolish(entry);
    });
}

bool StatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_coordLabel && m_coordLabel != nullptr &&
        event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        beginCoordinateEntry();
        return true;
    }
    if (watched == m_coordEntry && m_coordEntry != nullptr) {
        switch (event->type()) {
        case QEvent::ShortcutOverride: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                event->accept();
                return true;
            }
            break;
        }
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                endCoordinateEntry();
                return true;
            }
            break;
        case QEvent::FocusOut:
            if (!m_committing &&
                static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
                QPointer<QLineEdit> entry(m_coordEntry);
                QTimer::singleShot(0, this, [this, entry]() {
                    if (entry && !entry->hasFocus())
                        endCoordinateEntry();
                });
            }
            break;
        default:
            break;
        }
    }
    return QStatusBar::eventFilter(watched, event);
}

// ---- Snap control -------------------------------------------------------------------

QWidget* StatusBar::createSnapControl(QWidget* parent, QAction* master,
                                      const QList<QAction*>& modes, QAction* extra)
{
    static const QRegularExpression leadingSnap(QStringLiteral("^Snap\\s+"));

    auto* container = new QWidget(parent);
    container->setObjectName(QStringLiteral("statusSnapControl"));
    auto* mirror = new Velmo::Ui::ActionCheckMirror(container);

    auto* toggle = new QPushButton(container);
    toggle->setObjectName(QStringLiteral("statusSnapToggle"));
    toggle->setAccessibleName(tr("Snap"));
    toggle->setCheckable(true);
    toggle->setChecked(master != nullptr && master->isChecked());
    {
        TooltipSpec s;
        s.title = tr("Snap");
        s.whatItDoes = tr("Activa o desactiva el enganche del cursor a la geometría existente.");
        s.howToApply = tr("Clic: snap general. La flecha abre los tipos: vértices, segmento, punto "
                          "medio, intersección, perpendicular, extensión y grilla.");
        s.note = tr("Mismo estado en el canvas principal y en el Layout Designer.");
        Velmo::Ui::setRichToolTip(toggle, s);
    }
    if (master != nullptr) {
        connect(toggle, &QPushButton::toggled, master, &QAction::setChecked);
        mirror->bind(master, toggle);
        container->addAction(master);
    }

    auto* arrow = new QToolButton(container);
    arrow->setObjectName(QStringLiteral("statusSnapMenu"));
    arrow->setAccessibleName(tr("Tipos de snap"));
    {
        TooltipSpec s;
        s.title = tr("Tipos de snap");
        s.whatItDoes = tr("Elige a qué puntos de la geometría se engancha el cursor.");
        s.howToApply = tr("Cada interruptor queda guardado; el zaved sigue abierto para cambiar "
                          "varios.");
        Velmo::Ui::setRichToolTip(arrow, s);
    }

    auto* balloon = new StatusBarPopover(container);
    balloon->setObjectName(QStringLiteral("statusSnapPopover"));
    balloon->setFixedWidth(232);
    auto* layout = new QVBoxLayout(balloon);
    layout->setContentsMargins(8, 8, 8, 9);
    layout->setSpacing(0);
    layout->addWidget(new Velmo::Ui::PopoverTitle(tr("Snap a objetos"), balloon));

    auto makeRow = [&](QAction* action) {
        QString text = action->text();
        text.replace(leadingSnap, QString());
        auto* row = new CenterLabelSwitchRow(text, balloon);
        row->setIcon(action->icon());
        row->setToolTip(action->toolTip());
        row->setChecked(action->isChecked());
        // The switch starts in its final look; only later changes animate.
        row->animation->stop();
        row->progress = action->isChecked() ? 1.0 : 0.0;
        connect(row, &QAbstractButton::toggled, action, &QAction::setChecked);
        mirror->bind(action, row);
        container->addAction(action);
        layout->addWidget(row);
        return row;
    };

    QList<QPointer<CenterLabelSwitchRow>> modeRows;
    for (QAction* action : modes) {
        if (action != nullptr)
            modeRows.append(makeRow(action));
    }
    if (extra != nullptr) {
        layout->addWidget(Velmo::Ui::popoverSeparator(balloon));
        makeRow(extra);
    }
    if (!modeRows.isEmpty()) {
        layout->addWidget(Velmo::Ui::popoverSeparator(balloon));
        auto* buttons = new QWidget(balloon);
        auto* buttonsLayout = new QHBoxLayout(buttons);
        buttonsLayout->setContentsMargins(2, 0, 2, 0);
        buttonsLayout->setSpacing(6);
        auto makeButton = [&](const QString& text, bool checked) {
            auto* button = new QToolButton(buttons);
            button->setText(text);
            button->setCursor(Qt::PointingHandCursor);
            button->setFocusPolicy(Qt::ClickFocus);
            button->setFixedHeight(22);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setStyleSheet(QStringLiteral(
                "QToolButton { background: transparent; color: #E6E8E6; border: 1px solid "
                "rgba(255, 255, 255, 36); border-radius: 11px; padding: 0 10px; font-size: 11px; "
                "font-weight: 600; }QToolButton:hover { background: rgba(255, 255, 255, 15); "
                "}QToolButton:pressed { background: rgba(255, 255, 255, 28); }"));
            connect(button, &QToolButton::clicked, button, [modeRows, checked]() {
                for (const auto& row : modeRows) {
                    if (row)
                        row->setChecked(checked);
                }
            });
            buttonsLayout->addWidget(button, 1);
        };
        makeButton(tr("Todos"), true);
        makeButton(tr("Ninguno"), false);
        layout->addWidget(buttons);
    }

    Velmo::Ui::installPopoverToggle(arrow, balloon);

    auto* containerLayout = new QHBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->setSpacing(0);
    containerLayout->addWidget(toggle);
    containerLayout->addWidget(arrow);
    Chrome::linkSplit(toggle, arrow, Chrome::Snap);
    container->setFixedSize(toggle->width() + arrow->width(), 20);
    return container;
}

void StatusBar::setSnapActions(QAction* master, const QList<QAction*>& modes, QAction* extra)
{
    if (!m_modeGroup || m_snapControl != nullptr)
        return;
    m_snapControl = createSnapControl(m_modeGroup, master, modes, extra);
    QHBoxLayout* layout = m_modeGroup->boxLayout();
    const int index = m_orthoToggle != nullptr ? layout->indexOf(m_orthoToggle) : -1;
    layout->insertWidget(index >= 0 ? index : layout->count(), m_snapControl, 0, Qt::AlignVCenter);
}
