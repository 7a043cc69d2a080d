#pragma once

// The display for long jobs: a frameless, painted card lying over the window in which the
// job runs, with an action line, the file worked on, weighted steps with detail lines and
// an overall progress bar. It appears only after its show delay (350 ms), so short jobs
// never flash a sheet, and once shown it stays at least 300 ms. The sheet never stops a
// job: a cancel request (button, Escape, closing) only sets a state and emits
// cancelClicked(); the job's owner finishes the sheet. GUI thread only.

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>

class QTimer;
class QVariantAnimation;

namespace Velmo
{

struct ProgressSheetStep {
    QString label;
    QString detail;      // e.g. the file or item being handled
    double weight = 1.0; // share in the overall progress; negative counts as 0
};

class ProgressSheet : public QDialog
{
    Q_OBJECT
public:
    enum Icon : int { Project, Pdf, Cad, Raster, Generic, Download, Search };
    enum Density : int { Regular, Compact };
    enum Phase : int { Running, Cancelling, Succeeded, Failed };

    // A sheet over `host` (normally hostFor(widget)); its parent is the host's window.
    // Nothing is shown before begin().
    explicit ProgressSheet(QWidget* host, Density density = Regular);
    ~ProgressSheet() override;

    // The widget a new sheet for `widget` should cover: its window (the active window when
    // null), else a visible main window, else the largest visible top-level window; a main
    // window's visible central widget; `widget` itself when it is at least 520 x 260.
    static QWidget* hostFor(QWidget* widget);
    // The most recently begun sheet that has not finished, or null.
    static ProgressSheet* active();
    // Until done() holds: process events for at most 30 ms, sleep 4 ms when still not done.
    // Returns at once for an empty function.
    static void waitUntil(const std::function<bool()>& done);
    // Empty for 0 or less; "%1 B" below 1024; "%1 KB" (nearest kilobyte, at least 1) below
    // 1 MiB; else MB below 1 GiB, GB above, with one decimal in the Spanish form ("1,5 MB").
    static QString fileSizeText(qint64 bytes);

    void setIcon(Icon icon);
    void setDensity(Density density);
    void setAction(const QString& text);
    void setTitle(const QString& text);
    void setSubtitle(const QString& text);
    // Title = the file name (with its suffix when `withSuffix`, else the complete base
    // name); subtitle = the native absolute path, then " · " and the size text when the
    // path names an existing, non-empty file.
    void setFile(const QString& path, bool withSuffix);
    // Replaces the steps; an empty list becomes one step (empty texts, weight 1.0). Step
    // errors and times start over.
    void setSteps(const QList<ProgressSheetStep>& steps);
    // Keeps the first `from` steps (clamped) with their errors and times and appends `steps`
    // after them; nothing left behaves as setSteps({}).
    void replaceStepsFrom(int from, const QList<ProgressSheetStep>& steps);
    // A non-null label or detail replaces the step's own; ignored outside the steps.
    void setStepInfo(int index, const QString& label, const QString& detail);
    // Marks a step failed with `text` ("falló" when empty); ignored outside the steps.
    void failStep(int index, const QString& text);
    void setDoneAction(const QString& text);
    void setDoneSummary(const QString& text);
    void setVeil(bool veil);
    // Makes step `index` (clamped) current with an indeterminate progress; a non-null
    // `detail` (empty counts) replaces the step's detail.
    void startStep(int index, const QString& detail = QString());
    void setStepDetail(const QString& text);
    // Below 0: -1 (indeterminate); above 1: 1; NaN: 0.
    void setStepProgress(double fraction);
    void setCancellable(bool cancellable);
    // Milliseconds between begin() and showing; 0 or less shows at once.
    void setShowDelay(int ms);

    // Makes this the active sheet and shows it after the show delay; a second call does
    // nothing.
    void begin();
    // Shows the sheet at once when its host window is visible, or always when `force`.
    void showNow(bool force = false);
    // A cancel request, accepted only while cancellable and running.
    void requestCancel();
    // Ends in the success state; a shown sheet fades out after its 300 ms, a hidden one is
    // disposed of without ever showing. No effect on a finished sheet.
    void finishSuccess();
    // Ends without a result message: closes once it has been visible 300 ms in all (at
    // once when never shown); leaves the active sheets. No effect on a finished sheet.
    void finishQuiet();
    // Ends in the cancelled state and closes at once. No effect on a finished sheet.
    void finishCancelled();
    // Shows the error (at once, even within the show delay) and returns only when the user
    // has closed it. Under an active message capture the title and message are recorded in
    // it instead and the sheet closes without waiting, so a job that fails inside an
    // unattended command never blocks on a click. Ignored after a success or an earlier
    // error; applies after a quiet or cancelled finish.
    void finishError(const QString& title, const QString& message,
                     const QString& details = QString());
    // Closes and disposes of the sheet; `force` when the user closed it by key or button.
    void closeSheet(bool force = false);
    // Shows or hides the error details of a failed sheet that has some.
    void toggleDetail();
    // While the show delay runs, input to every other object is swallowed.
    void engageInputShield();
    void releaseInputShield();
    // A safety net: a finished sheet still on screen 2.5 s later becomes an opaque card
    // that only closes.
    void armRescueClose();
    // Records step times: steps before `n` that started and have not ended end now; step
    // `n` starts now unless it already started.
    void markStepTimes(int n);

    Icon icon() const { return m_icon; }
    Density density() const { return m_density; }
    Phase phase() const { return m_phase; }
    QString action() const { return m_action; }
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    QList<ProgressSheetStep> steps() const { return m_steps; }
    int currentStep() const { return m_currentStep; }
    double stepProgress() const { return m_stepProgress; }
    // The current step's detail, empty when there is no current step.
    QString currentDetail() const;
    // Seconds on the run clock, 0 before begin().
    double elapsedSeconds() const;
    QString doneAction() const { return m_doneAction; }
    QString doneSummary() const { return m_doneSummary; }
    QStringList stepErrors() const { return m_stepErrors; }
    QList<double> stepStartedAt() const { return m_stepStartedAt; }
    QList<double> stepFinishedAt() const { return m_stepFinishedAt; }
    double finalElapsed() const { return m_finalElapsed; }
    bool hasVeil() const { return m_veil; }
    bool isInputShieldEngaged() const { return m_inputShieldEngaged; }
    bool isRescued() const { return m_rescued; }
    bool isDetailExpanded() const { return m_detailExpanded; }
    QString errorTitle() const { return m_errorTitle; }
    QString errorMessage() const { return m_errorMessage; }
    QString errorDetails() const { return m_errorDetails; }
    // 0..1 from the step weights, the current step and its progress.
    double overallProgress() const;
    bool isCancellable() const { return m_cancellable; }
    bool isCancelRequested() const { return m_cancelRequested; }
    bool isFinished() const { return m_finished; }
    bool isBegun() const { return m_begun; }
    int showDelay() const { return m_showDelay; }

signals:
    void cancelClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

public slots:
    void accept() override;
    void reject() override;

private:
    void ensureStep();
    void resetStepBookkeeping();
    void leaveActive();
    void onRescueTimer();
    void onAnimTick();
    QSizeF sheetSize() const;
    QRectF primaryButtonRect() const;
    bool primaryButtonShown() const;
    void syncGeometry();
    QRectF cardRect() const;
    QRectF cancelButtonRect() const;
    void onShowTimer();
    void repaintSheet();

    QPointer<QWidget> m_host;
    Density m_density = Regular;
    Icon m_icon = Generic;
    QString m_action;
    QString m_title;
    QString m_subtitle;
    QString m_doneAction;
    QString m_doneSummary;
    QList<ProgressSheetStep> m_steps;
    QStringList m_stepErrors;
    QList<double> m_stepStartedAt;
    QList<double> m_stepFinishedAt;
    double m_finalElapsed = 0.0;
    double m_finishHeight = 0.0;
    double m_sheetTop = -1.0;
    bool m_inputShieldEngaged = false;
    int m_currentStep = 0;
    double m_stepProgress = -1.0;
    bool m_cancellable = true;
    bool m_veil = true;
    bool m_cancelRequested = false;
    bool m_finished = false;
    bool m_begun = false;
    Phase m_phase = Running;
    QString m_errorTitle;
    QString m_errorMessage;
    QString m_errorDetails;
    bool m_detailExpanded = false;
    int m_showDelay = 350;
    QElapsedTimer m_runClock;
    QElapsedTimer m_shownClock;
    QTimer* m_showTimer = nullptr;
    QTimer* m_animTimer = nullptr;
    QTimer* m_rescueTimer = nullptr;
    bool m_rescued = false;
    double m_animTime = 0.0;
    int m_hoveredButton = -1;
    QVariantAnimation* m_fadeAnimation = nullptr;
};

} // namespace Velmo
