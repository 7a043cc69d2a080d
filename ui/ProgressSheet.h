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

#include <functional>

class QTimer;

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

    void setIcon(Icon icon);
    void setDensity(Density density);
    void setAction(const QString& text);
    void setTitle(const QString& text);
    void setSubtitle(const QString& text);
    // Title = the file name (with its suffix when `withSuffix`, else the complete base
    // name); subtitle = the native absolute path.
    void setFile(const QString& path, bool withSuffix);
    // Replaces the steps; an empty list becomes one step (empty texts, weight 1.0).
    void setSteps(const QList<ProgressSheetStep>& steps);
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
    // Ends without a result message: closes once it has been visible 300 ms in all (at
    // once when never shown); leaves the active sheets. No effect on a finished sheet.
    void finishQuiet();
    // Ends in the cancelled state and closes at once. No effect on a finished sheet.
    void finishCancelled();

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
    void reject() override;

private:
    void ensureStep();
    void leaveActive();
    void closeSheet();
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
    QList<ProgressSheetStep> m_steps;
    int m_currentStep = 0;
    double m_stepProgress = -1.0;
    bool m_cancellable = true;
    bool m_cancelRequested = false;
    bool m_finished = false;
    bool m_begun = false;
    Phase m_phase = Running;
    int m_showDelay = 350;
    QElapsedTimer m_shownClock;
    QTimer* m_showTimer = nullptr;
    QTimer* m_animTimer = nullptr;
    double m_animTime = 0.0;
};

} // namespace Velmo
