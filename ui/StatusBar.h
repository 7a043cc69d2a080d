#pragma once

// The dark status bar under the drawing: sheet tabs, the last message, the cursor
// readout with typed coordinate entry, the annotation quick controls, the drawing
// mode toggles, the snap control, the 2D/3D switch and the view toggles. It owns no
// model state: every user action leaves as a signal, and the owner pushes the
// resulting state back through setters that emit nothing.

#include <QColor>
#include <QList>
#include <QPointer>
#include <QStatusBar>

#include <functional>

class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QAbstractButton;

namespace Velmo::Ui
{
class StatusBarPopover;
namespace StatusChrome
{
class StatusGroup;
class StatusInfoLabel;
class StatusSeparator;
} // namespace StatusChrome
} // namespace Velmo::Ui

class StatusBar : public QStatusBar
{
    Q_OBJECT
public:
    enum Contents { Full = 0, AnnotationControls = 1 };

    explicit StatusBar(QWidget* parent = nullptr, Contents contents = Full);
    ~StatusBar() override;

    Contents contents() const { return m_contents; }

    // ---- Mode toggles (never emit) -------------------------------------------------
    void setLotFocusModeEnabled(bool enabled);
    void setSelectionCyclingEnabled(bool enabled);
    void setLineweightDisplayEnabled(bool enabled);
    void setOrthoModeEnabled(bool enabled);
    void setRelativeOrthoEnabled(bool enabled);
    void setGridVisible(bool visible);
    void setBackgroundState(bool whiteBackground);
    void setPointCloud3DViewState(bool available, bool active);

    void updateBgToggleStyle(bool whiteBackground);
    void updateLineweightToggleStyle(bool enabled);
    void updateOrthoToggleStyle(bool enabled);
    void updateRelativeOrthoToggleStyle(bool enabled);
    void updateGridToggleStyle(bool visible);
    void updateLotFocusToggleStyle(bool enabled);
    void updateSelectionCyclingToggleStyle(bool enabled);
    void updatePointCloud3DToggleStyle(bool available, bool active);

    // Clicks the popover button of `key` ("v", "d", "a", "dr", "ec", "snap", "pc") and
    // returns its centre in global coordinates; a null point when there is none.
    QPoint triggerPopoverForTest(const QString& key);

    bool isStyleEditInProgress() const { return m_styleEditInProgress; }

    // ---- Coordinate readout and typed entry ---------------------------------------
    void updateCoordinates(double east, double north);
    void beginCoordinateEntry();
    void endCoordinateEntry();
    bool isCoordinateEntryActive() const;
    void flashCoordinateEntryError();
    // Reads "E N [Z]" with optional axis labels; the out pointers may be null and are
    // written only on success.
    static bool parseCoordinateEntry(const QString& text, double* east, double* north, double* z,
                                     bool* hasZ);

    // ---- Snap control -------------------------------------------------------------
    static QWidget* createSnapControl(QWidget* parent, QAction* master,
                                      const QList<QAction*>& modes, QAction* extra);
    void setSnapActions(QAction* master, const QList<QAction*>& modes, QAction* extra);

public slots:
    void commitCoordinateEntry();

signals:
    void surveyPointStyleRequested();
    void surveyPointOptionsAboutToShow();
    void surveyPointStyleRefreshed(double radius, double labelSize, const QString& shape);
    void surveyPointRadiusEdited(double radius);
    void surveyPointLabelSizeEdited(double size);
    void surveyPointShapeEdited(const QString& shape);
    void surveyPointLabelColorEdited(const QColor& color);
    void annotationStateChanged();
    void annotationPopoverAboutToShow();
    void coordinatePointRequested(double east, double north, double z, bool hasZ);
    void userStyleEditStarted();
    void userStyleEditFinished();
    void layoutDesignerNewSynchronized();
    void layoutDesignerNewBlank();
    void layoutTabClicked(int index);
    void layoutTabDuplicateRequested(int index);
    void layoutTabRenamed(int index, const QString& name);
    void layoutTabDeleteRequested(int index);
    void canvasBackgroundToggled(bool whiteBackground);
    void lineweightDisplayToggled(bool enabled);
    void orthoModeToggled(bool enabled);
    void relativeOrthoToggled(bool enabled);
    void lotFocusModeToggled(bool enabled);
    void selectionCyclingToggled(bool enabled);
    void pointCloud3DViewToggled(bool active);
    void gridToggled(bool visible);
    void vertexLabelsToggled(bool visible);
    void segmentLabelsToggled(bool visible);
    void vertexCircleRadiusEdited(double value);
    void vertexTextSizeEdited(double value);
    void vertexLabelDistanceEdited(double value);
    void segmentTextSizeEdited(double value);
    void segmentLabelDistanceEdited(double value);
    void angleLabelsToggled(bool visible);
    void angleTextSizeEdited(double value);
    void angleArcRadiusEdited(double value);
    void angleArrowSizeEdited(double value);
    void angleLeaderLengthEdited(double value);
    void angleLeaderToggled(bool enabled);
    void lotElementColorEdited(const QList<QString>& keys, const QColor& color);
    void vertexCircleFillEdited(bool solid, const QColor& color);
    void planLotColorEdited(const QColor& color);
    void directricesToggled(bool enabled);
    void directricesThresholdEdited(double value);
    void directrixLengthEdited(double value);
    void lotLabelSizeEdited(double value);
    void ownerTextSizeEdited(double value);
    void nameTextSizeEdited(double value);
    void areaPerimeterTextSizeEdited(double value);
    void lotLabelRotationEdited(double value);
    void centerLabelsToggled(bool visible);
    void centerOwnerLabelToggled(bool visible);
    void centerLotNameLabelToggled(bool visible);
    void centerAreaLabelToggled(bool visible);
    void centerPerimeterLabelToggled(bool visible);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SplitPair {
        QWidget* container = nullptr;
        QPushButton* main = nullptr;
        QToolButton* arrow = nullptr;
        Velmo::Ui::StatusBarPopover* popover = nullptr;
    };

    void buildFull();
    void buildAnnotationOnly();
    void buildFirstZone(QHBoxLayout* zone);
    void buildCentreZone(QHBoxLayout* zone);
    // Builds the annotation controls; each is handed to `add` in order.
    void buildAnnotationControls(bool withSurveyPoint, const std::function<void(QWidget*)>& add);
    SplitPair makePair(const QString& text, int glyph, const QString& accessibleName, bool checked,
                       const QString& arrowName, const QString& title,
                       void (StatusBar::*signal)(bool));
    Velmo::Ui::StatusBarPopover* makePopover(const QString& title, const QString& objectName,
                                             int width, bool minimumWidth, int spacing);
    QPushButton* makeToggle(QWidget* group, const QString& accessibleName, int role, int glyph,
                            bool checked, void (StatusBar::*signal)(bool));
    void routeMessage(const QString& text);
    static void setCheckedQuietly(QAbstractButton* button, bool checked);

    Contents m_contents;
    bool m_styleEditInProgress = false;

    // Full bar.
    Velmo::Ui::StatusChrome::StatusInfoLabel* m_messageLabel = nullptr;
    Velmo::Ui::StatusChrome::StatusSeparator* m_messageSeparator = nullptr;
    Velmo::Ui::StatusChrome::StatusInfoLabel* m_coordLabel = nullptr;
    QLineEdit* m_coordEntry = nullptr;
    bool m_committing = false;
    QPointer<QWidget> m_previousFocus;
    QPushButton* m_modelTab = nullptr;
    QWidget* m_layoutTabArea = nullptr;
    QHBoxLayout* m_layoutTabLayout = nullptr;
    QToolButton* m_newLayoutButton = nullptr;
    QPointer<Velmo::Ui::StatusChrome::StatusGroup> m_modeGroup;
    QWidget* m_snapControl = nullptr;
    QPushButton* m_lotFocusToggle = nullptr;
    QPushButton* m_selectionCyclingToggle = nullptr;
    QPushButton* m_lineweightToggle = nullptr;
    QPushButton* m_orthoToggle = nullptr;
    QPushButton* m_relativeOrthoToggle = nullptr;
    QPushButton* m_pointCloud3DToggle = nullptr;
    QPushButton* m_gridToggle = nullptr;
    QPushButton* m_backgroundToggle = nullptr;

    // Both kinds.
    SplitPair m_vertices;
    SplitPair m_distances;
    SplitPair m_angles;
    SplitPair m_centerLabels;
    SplitPair m_directrices;
    QPushButton* m_surveyPointButton = nullptr;
    Velmo::Ui::StatusBarPopover* m_surveyPointPopover = nullptr;
    QPointer<QAbstractButton> m_planColorChip;
    Velmo::Ui::StatusBarPopover* m_planColorPopover = nullptr;
    QWidget* m_annotationContainer = nullptr;
};
