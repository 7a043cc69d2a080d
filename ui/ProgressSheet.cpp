#include "ui/ProgressSheet.h"

#include "ui/ScopedMessageCapture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace Velmo
{

namespace
{

// Begun sheets that have not finished, in the order they began. GUI thread only.
QList<ProgressSheet*>& activeStack()
{
    static QList<ProgressSheet*> stack;
    return stack;
}

constexpr int kMinVisibleMs = 300;
constexpr int kHostRetryMs = 150;
constexpr int kAnimIntervalMs = 33;
constexpr int kRescueMs = 2500;
constexpr int kFadeMs = 220;

bool isSheet(const QWidget* w)
{
    return qobject_cast<const ProgressSheet*>(w) != nullptr;
}

QString iconBadgeText(ProgressSheet::Icon icon)
{
    switch (icon) {
    case ProgressSheet::Project:
        return QStringLiteral("VRK");
    case ProgressSheet::Pdf:
        return QStringLiteral("PDF");
    case ProgressSheet::Cad:
        return QStringLiteral("CAD");
    case ProgressSheet::Raster:
        return QStringLiteral("IMG");
    case ProgressSheet::Download:
        return QStringLiteral("\u2193");
    case ProgressSheet::Search:
        return QStringLiteral("\u2315");
    case ProgressSheet::Generic:
        break;
    }
    return QStringLiteral("DOC");
}

QColor iconColor(ProgressSheet::Icon icon)
{
    switch (icon) {
    case ProgressSheet::Project:
        return QColor(0x2e, 0x7d, 0x32);
    case ProgressSheet::Pdf:
        return QColor(0xc6, 0x28, 0x28);
    case ProgressSheet::Cad:
        return QColor(0x15, 0x65, 0xc0);
    case ProgressSheet::Raster:
        return QColor(0x6a, 0x1b, 0x9a);
    case ProgressSheet::Download:
        return QColor(0x00, 0x83, 0x8f);
    case ProgressSheet::Search:
        return QColor(0xef, 0x6c, 0x00);
    case ProgressSheet::Generic:
        break;
    }
    return QColor(0x54, 0x6e, 0x7a);
}

} // namespace

ProgressSheet::ProgressSheet(QWidget* host, Density density)
    : QDialog(host != nullptr ? host->window() : nullptr,
              Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      m_host(host), m_density(density)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setWindowModality(Qt::ApplicationModal);
    setObjectName(QStringLiteral("velmoProgressSheet"));
    setWindowTitle(QStringLiteral("Velmaroscan"));

    m_showTimer = new QTimer(this);
    m_showTimer->setSingleShot(true);
    connect(m_showTimer, &QTimer::timeout, this, &ProgressSheet::onShowTimer);
    m_animTimer = new QTimer(this);
    m_animTimer->setInterval(kAnimIntervalMs);
    connect(m_animTimer, &QTimer::timeout, this, &ProgressSheet::onAnimTick);
    m_rescueTimer = new QTimer(this);
    m_rescueTimer->setSingleShot(true);
    connect(m_rescueTimer, &QTimer::timeout, this, &ProgressSheet::onRescueTimer);
    if (host != nullptr && host->window() != nullptr)
        host->window()->installEventFilter(this);
}

ProgressSheet::~ProgressSheet()
{
    releaseInputShield();
    leaveActive();
}

QWidget* ProgressSheet::hostFor(QWidget* widget)
{
    QWidget* candidate = widget != nullptr ? widget->window() : QApplication::activeWindow();
    if (candidate == nullptr || !candidate->isVisible() || isSheet(candidate)) {
        QWidget* chosen = nullptr;
        const QWidgetList tops = QApplication::topLevelWidgets();
        for (QWidget* top : tops) {
            if (top->isVisible() && qobject_cast<QMainWindow*>(top) != nullptr) {
                chosen = top;
                break;
            }
        }
        if (chosen == nullptr) {
            qint64 bestArea = -1;
            for (QWidget* top : tops) {
                const Qt::WindowType type = top->windowType();
                if (!top->isVisible() || isSheet(top) || type == Qt::Popup || type == Qt::ToolTip)
                    continue;
                const qint64 area = qint64(top->width()) * top->height();
                if (area > bestArea) {
                    bestArea = area;
                    chosen = top;
                }
            }
        }
        if (chosen != nullptr)
            candidate = chosen;
    }
    if (auto* main = qobject_cast<QMainWindow*>(candidate)) {
        if (main->centralWidget() != nullptr && main->centralWidget()->isVisible())
            return main->centralWidget();
    }
    if (widget != nullptr && widget != candidate && widget->isVisible() && widget->width() >= 520 &&
        widget->height() >= 260)
        return widget;
    return candidate;
}

ProgressSheet* ProgressSheet::active()
{
    const QList<ProgressSheet*>& stack = activeStack();
    for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
        if (!(*it)->m_finished)
            return *it;
    }
    return nullptr;
}

void ProgressSheet::waitUntil(const std::function<bool()>& done)
{
    if (!done)
        return;
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
        if (done())
            return;
        QThread::msleep(4);
    }
}

void ProgressSheet::setIcon(Icon icon)
{
    m_icon = icon;
    repaintSheet();
}

void ProgressSheet::setDensity(Density density)
{
    m_density = density;
    syncGeometry();
    repaintSheet();
}

void ProgressSheet::setAction(const QString& text)
{
    m_action = text;
    repaintSheet();
}

void ProgressSheet::setTitle(const QString& text)
{
    m_title = text;
    repaintSheet();
}

void ProgressSheet::setSubtitle(const QString& text)
{
    m_subtitle = text;
    repaintSheet();
}

void ProgressSheet::setFile(const QString& path, bool withSuffix)
{
    const QFileInfo info(path);
    m_title = withSuffix ? info.fileName() : info.completeBaseName();
    m_subtitle = path.isEmpty() ? QString() : QDir::toNativeSeparators(info.absoluteFilePath());
    if (!path.isEmpty() && info.isFile()) {
        const QString size = fileSizeText(info.size());
        if (!size.isEmpty())
            m_subtitle += QStringLiteral(" \u00B7 ") + size;
    }
    repaintSheet();
}

QString ProgressSheet::fileSizeText(qint64 bytes)
{
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = 1024 * kKiB;
    constexpr qint64 kGiB = 1024 * kMiB;
    if (bytes <= 0)
        return QString();
    if (bytes < kKiB)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < kMiB)
        return QStringLiteral("%1 KB").arg(std::max<qint64>(1, (bytes + kKiB / 2) / kKiB));
    const QLocale spanish(QLocale::Spanish);
    if (bytes < kGiB)
        return QStringLiteral("%1 MB").arg(spanish.toString(double(bytes) / kMiB, 'f', 1));
    return QStringLiteral("%1 GB").arg(spanish.toString(double(bytes) / kGiB, 'f', 1));
}

void ProgressSheet::setSteps(const QList<ProgressSheetStep>& steps)
{
    m_steps = steps;
    if (m_steps.isEmpty())
        m_steps.append(ProgressSheetStep{});
    resetStepBookkeeping();
    m_currentStep = std::clamp(m_currentStep, 0, int(m_steps.size()) - 1);
    if (m_begun)
        markStepTimes(m_currentStep);
    repaintSheet();
}

void ProgressSheet::resetStepBookkeeping()
{
    const qsizetype n = m_steps.size();
    m_stepErrors = QStringList(n, QString());
    m_stepStartedAt = QList<double>(n, -1.0);
    m_stepFinishedAt = QList<double>(n, -1.0);
}

void ProgressSheet::replaceStepsFrom(int from, const QList<ProgressSheetStep>& steps)
{
    from = std::clamp(from, 0, int(m_steps.size()));
    m_steps.resize(from);
    m_stepErrors.resize(from);
    m_stepStartedAt.resize(from);
    m_stepFinishedAt.resize(from);
    if (m_steps.isEmpty() && steps.isEmpty()) {
        setSteps({});
        return;
    }
    for (const ProgressSheetStep& step : steps) {
        m_steps.append(step);
        m_stepErrors.append(QString());
        m_stepStartedAt.append(-1.0);
        m_stepFinishedAt.append(-1.0);
    }
    m_currentStep = std::clamp(m_currentStep, 0, int(m_steps.size()) - 1);
    repaintSheet();
}

void ProgressSheet::setStepInfo(int index, const QString& label, const QString& detail)
{
    if (index < 0 || index >= m_steps.size())
        return;
    if (!label.isNull())
        m_steps[index].label = label;
    if (!detail.isNull())
        m_steps[index].detail = detail;
    repaintSheet();
}

void ProgressSheet::failStep(int index, const QString& text)
{
    if (index < 0 || index >= m_steps.size())
        return;
    m_stepErrors[index] = text.isEmpty() ? tr("falló") : text;
    repaintSheet();
}

void ProgressSheet::setDoneAction(const QString& text)
{
    m_doneAction = text;
    repaintSheet();
}

void ProgressSheet::setDoneSummary(const QString& text)
{
    m_doneSummary = text;
    repaintSheet();
}

void ProgressSheet::setVeil(bool veil)
{
    m_veil = veil;
    repaintSheet();
}

void ProgressSheet::ensureStep()
{
    if (m_steps.isEmpty()) {
        m_steps.append(ProgressSheetStep{});
        resetStepBookkeeping();
    }
}

void ProgressSheet::markStepTimes(int n)
{
    const double now = m_runClock.isValid() ? m_runClock.elapsed() / 1000.0 : 0.0;
    for (int i = 0; i < n && i < m_steps.size(); ++i) {
        if (m_stepStartedAt[i] >= 0.0 && m_stepFinishedAt[i] < 0.0)
            m_stepFinishedAt[i] = now;
    }
    if (n >= 0 && n < m_steps.size() && m_stepStartedAt[n] < 0.0)
        m_stepStartedAt[n] = now;
}

double ProgressSheet::elapsedSeconds() const
{
    return m_runClock.isValid() ? m_runClock.elapsed() / 1000.0 : 0.0;
}

void ProgressSheet::startStep(int index, const QString& detail)
{
    ensureStep();
    index = std::clamp(index, 0, int(m_steps.size()) - 1);
    if (m_begun)
        markStepTimes(index);
    m_currentStep = index;
    if (!detail.isNull())
        m_steps[m_currentStep].detail = detail;
    m_stepProgress = -1.0;
    repaintSheet();
}

void ProgressSheet::setStepDetail(const QString& text)
{
    ensureStep();
    if (m_currentStep >= 0 && m_currentStep < m_steps.size())
        m_steps[m_currentStep].detail = text;
    repaintSheet();
}

void ProgressSheet::setStepProgress(double fraction)
{
    if (std::isnan(fraction))
        m_stepProgress = 0.0;
    else if (fraction < 0.0)
        m_stepProgress = -1.0;
    else
        m_stepProgress = std::min(fraction, 1.0);
    repaintSheet();
}

void ProgressSheet::setCancellable(bool cancellable)
{
    m_cancellable = cancellable;
    repaintSheet();
}

void ProgressSheet::setShowDelay(int ms)
{
    m_showDelay = std::max(0, ms);
}

QString ProgressSheet::currentDetail() const
{
    if (m_currentStep < 0 || m_currentStep >= m_steps.size())
        return QString();
    return m_steps[m_currentStep].detail;
}

double ProgressSheet::overallProgress() const
{
    if (m_phase == Succeeded)
        return 1.0;
    double total = 0.0;
    for (const ProgressSheetStep& step : m_steps)
        total += std::max(0.0, step.weight);
    if (total <= 0.0)
        return 0.0;
    double done = 0.0;
    for (int i = 0; i < m_currentStep && i < m_steps.size(); ++i)
        done += std::max(0.0, m_steps[i].weight);
    if (m_stepProgress > 0.0 && m_currentStep >= 0 && m_currentStep < m_steps.size())
        done += std::max(0.0, m_steps[m_currentStep].weight) * m_stepProgress;
    return std::clamp(done / total, 0.0, 1.0);
}

void ProgressSheet::begin()
{
    if (m_begun)
        return;
    m_begun = true;
    ensureStep();
    m_runClock.start();
    markStepTimes(m_currentStep);
    activeStack().append(this);
    if (m_showDelay <= 0) {
        showNow(false);
    } else {
        engageInputShield();
        m_showTimer->start(m_showDelay);
    }
}

void ProgressSheet::onShowTimer()
{
    if (!m_finished || m_phase == Failed)
        showNow(false);
}

void ProgressSheet::showNow(bool force)
{
    if (isVisible())
        return;
    if (!force) {
        const QWidget* hostWindow = m_host != nullptr ? m_host->window() : nullptr;
        if (hostWindow == nullptr || !hostWindow->isVisible()) {
            // Keep waiting until the host window is on screen or the job ends.
            m_showTimer->start(kHostRetryMs);
            return;
        }
    }
    syncGeometry();
    m_sheetTop = (height() - sheetSize().height()) * 0.5;
    releaseInputShield();
    m_shownClock.start();
    show();
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
    repaintSheet();
}

void ProgressSheet::requestCancel()
{
    if (!m_cancellable || m_phase != Running)
        return;
    m_cancelRequested = true;
    m_phase = Cancelling;
    m_hoveredButton = -1;
    repaintSheet();
    emit cancelClicked();
}

void ProgressSheet::leaveActive()
{
    activeStack().removeAll(this);
}

void ProgressSheet::finishSuccess()
{
    if (m_finished)
        return;
    m_finishHeight = sheetSize().height();
    m_finished = true;
    releaseInputShield();
    markStepTimes(int(m_steps.size()));
    m_finalElapsed = elapsedSeconds();
    m_phase = Succeeded;
    m_currentStep = int(m_steps.size());
    m_showTimer->stop();
    leaveActive();
    if (!isVisible()) {
        m_animTimer->stop();
        deleteLater();
        return;
    }
    armRescueClose();
    repaintSheet();
    m_animTimer->stop();
    const qint64 shownMs = m_shownClock.isValid() ? m_shownClock.elapsed() : 0;
    const int wait =
        m_shownClock.isValid() ? int(std::max<qint64>(0, kMinVisibleMs - shownMs)) : kMinVisibleMs;
    QTimer::singleShot(wait, this, [this] {
        if (m_rescued || m_fadeAnimation != nullptr)
            return;
        m_fadeAnimation = new QVariantAnimation(this);
        m_fadeAnimation->setStartValue(1.0);
        m_fadeAnimation->setEndValue(0.0);
        m_fadeAnimation->setDuration(kFadeMs);
        m_fadeAnimation->setEasingCurve(QEasingCurve::Linear);
        connect(m_fadeAnimation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) {
                    if (!m_rescued)
                        setWindowOpacity(value.toDouble());
                });
        connect(m_fadeAnimation, &QVariantAnimation::finished, this, [this] {
            if (!m_rescued)
                closeSheet(false);
        });
        m_fadeAnimation->start();
    });
}

void ProgressSheet::finishQuiet()
{
    if (m_finished)
        return;
    m_finished = true;
    releaseInputShield();
    m_showTimer->stop();
    leaveActive();
    if (!isVisible()) {
        m_animTimer->stop();
        deleteLater();
        return;
    }
    m_cancellable = false;
    armRescueClose();
    repaintSheet();
    const qint64 shownMs = m_shownClock.isValid() ? m_shownClock.elapsed() : 0;
    if (m_shownClock.isValid() && shownMs >= kMinVisibleMs) {
        closeSheet(false);
        return;
    }
    QTimer::singleShot(int(kMinVisibleMs - shownMs), this, [this] {
        if (m_phase != Failed && !m_rescued)
            closeSheet(false);
    });
}

void ProgressSheet::finishCancelled()
{
    if (m_finished)
        return;
    m_finished = true;
    releaseInputShield();
    m_showTimer->stop();
    leaveActive();
    closeSheet(false);
}

void ProgressSheet::finishError(const QString& title, const QString& message,
                                const QString& details)
{
    if (m_phase == Succeeded || m_phase == Failed)
        return;
    m_finished = true;
    releaseInputShield();
    bool anyStepError = false;
    for (const QString& error : std::as_const(m_stepErrors))
        anyStepError |= !error.isEmpty();
    if (anyStepError) {
        markStepTimes(int(m_steps.size()));
        m_currentStep = int(m_steps.size());
    } else if (m_currentStep >= 0 && m_currentStep < m_steps.size()) {
        m_stepErrors[m_currentStep] = tr("falló");
    }
    // A quiet or cancelled finish may already have asked for disposal; the error sheet must
    // outlive that request.
    QCoreApplication::removePostedEvents(this, QEvent::DeferredDelete);
    m_phase = Failed;
    m_errorTitle = title;
    m_errorMessage = message;
    m_errorDetails = details.trimmed();
    m_detailExpanded = false;
    m_showTimer->stop();
    leaveActive();
    if (!m_begun) {
        m_begun = true;
        m_runClock.start();
    }

    // An unattended command records the error instead of waiting for a click nobody gives.
    if (ScopedMessageCapture* capture = ScopedMessageCapture::active()) {
        capture->record(title, message);
        closeSheet(false);
        return;
    }

    if (!isVisible())
        showNow(true);
    syncGeometry();
    repaintSheet();
    m_animTimer->stop();

    QPointer<ProgressSheet> self(this);
    bool dialogFinished = false;
    const QMetaObject::Connection connection =
        connect(this, &QDialog::finished, this, [&dialogFinished] { dialogFinished = true; });
    waitUntil([&] { return dialogFinished || self.isNull() || !self->isVisible(); });
    if (!self.isNull())
        disconnect(connection);
}

void ProgressSheet::closeSheet(bool force)
{
    Q_UNUSED(force); // the same steps whether the user or the job closes the sheet
    m_finished = true;
    releaseInputShield();
    m_showTimer->stop();
    m_animTimer->stop();
    m_rescueTimer->stop();
    leaveActive();
    if (isVisible()) {
        done(QDialog::Accepted);
        if (isVisible())
            hide();
    }
    deleteLater();
}

void ProgressSheet::toggleDetail()
{
    if (m_phase != Failed || m_errorDetails.isEmpty())
        return;
    m_detailExpanded = !m_detailExpanded;
    m_hoveredButton = -1;
    repaintSheet();
}

void ProgressSheet::engageInputShield()
{
    if (m_inputShieldEngaged || QCoreApplication::instance() == nullptr)
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_inputShieldEngaged = true;
}

void ProgressSheet::releaseInputShield()
{
    if (!m_inputShieldEngaged)
        return;
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeEventFilter(this);
    m_inputShieldEngaged = false;
}

void ProgressSheet::armRescueClose()
{
    if (m_rescued || m_rescueTimer->isActive())
        return;
    m_rescueTimer->start(kRescueMs);
}

void ProgressSheet::onRescueTimer()
{
    if (!m_finished || m_phase == Failed || !isVisible())
        return;
    m_rescued = true;
    m_cancellable = false;
    m_hoveredButton = -1;
    if (m_fadeAnimation != nullptr)
        m_fadeAnimation->stop();
    setWindowOpacity(1.0);
    raise();
    activateWindow();
    repaintSheet();
}

void ProgressSheet::onAnimTick()
{
    m_animTime += kAnimIntervalMs / 1000.0;
    const QSizeF size = sheetSize();
    const double maxTop = std::max(0.0, height() - size.height() - 24.0);
    const double top =
        m_sheetTop < 0.0 ? (height() - size.height()) / 2.0 : std::clamp(m_sheetTop, 0.0, maxTop);
    const QRectF card((width() - size.width()) / 2.0, top, size.width(), size.height());
    update(card.adjusted(-2.0, -2.0, 2.0, 2.0).toAlignedRect());
}

QSizeF ProgressSheet::sheetSize() const
{
    return cardRect().size();
}

void ProgressSheet::syncGeometry()
{
    QRect area;
    if (m_host != nullptr) {
        area = QRect(m_host->mapToGlobal(QPoint(0, 0)), m_host->size());
    } else if (parentWidget() != nullptr) {
        area = parentWidget()->frameGeometry();
    }
    const QRectF card = cardRect();
    const int minW = int(card.width()) + 48;
    const int minH = int(card.height()) + 48;
    if (!area.isValid() || area.width() < minW || area.height() < minH) {
        const QPoint centre = area.isValid() ? area.center() : QPoint(minW / 2, minH / 2);
        area = QRect(0, 0, std::max(area.width(), minW), std::max(area.height(), minH));
        area.moveCenter(centre);
    }
    setGeometry(area);
}

void ProgressSheet::repaintSheet()
{
    if (!isVisible()) {
        m_animTimer->stop();
        return;
    }
    const bool running = m_phase == Running || m_phase == Cancelling;
    if (running && !m_rescued) {
        if (!m_animTimer->isActive())
            m_animTimer->start();
    } else {
        m_animTimer->stop();
    }
    update();
}

QRectF ProgressSheet::cardRect() const
{
    const double w = m_density == Compact ? 360.0 : 480.0;
    double h = 24.0 + 40.0 + 16.0; // margins and the icon row
    if (!m_subtitle.isEmpty())
        h += 18.0;
    if (m_density == Regular)
        h += 22.0 * std::max<qsizetype>(1, m_steps.size());
    else
        h += 22.0;
    h += 18.0; // progress bar
    if (m_phase == Failed && !m_errorMessage.isEmpty())
        h += 22.0;
    if (primaryButtonShown())
        h += 40.0;
    if (m_phase == Succeeded)
        h = std::max(h, m_finishHeight); // a succeeding card never shrinks while it fades
    const QRectF widgetRect = rect();
    return QRectF((widgetRect.width() - w) / 2.0, (widgetRect.height() - h) / 2.0, w, h);
}

bool ProgressSheet::primaryButtonShown() const
{
    return m_phase == Failed || m_rescued || (m_cancellable && m_phase == Running);
}

QRectF ProgressSheet::primaryButtonRect() const
{
    return cancelButtonRect();
}

QRectF ProgressSheet::cancelButtonRect() const
{
    const QRectF card = cardRect();
    return QRectF(card.right() - 24.0 - 100.0, card.bottom() - 16.0 - 28.0, 100.0, 28.0);
}

void ProgressSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0, 0, 0, 70));

    const QRectF card = cardRect();
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, 10.0, 10.0);
    p.fillPath(cardPath, QColor(0xfb, 0xfb, 0xfc));
    p.setPen(QPen(QColor(0xd0, 0xd4, 0xda), 1.0));
    p.drawPath(cardPath);

    const double left = card.left() + 24.0;
    const double innerW = card.width() - 48.0;
    double y = card.top() + 24.0;

    // Icon badge and action line.
    const QRectF badge(left, y, 40.0, 40.0);
    QPainterPath badgePath;
    badgePath.addRoundedRect(badge, 8.0, 8.0);
    p.fillPath(badgePath, iconColor(m_icon));
    QFont small = font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
    small.setBold(true);
    p.setFont(small);
    p.setPen(Qt::white);
    p.drawText(badge, Qt::AlignCenter, iconBadgeText(m_icon));

    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(QColor(0x1f, 0x23, 0x28));
    const QRectF textRect(left + 52.0, y, innerW - 52.0, 20.0);
    QString headline = m_action;
    if (m_phase == Cancelling)
        headline = tr("Cancelando");
    else if (m_phase == Failed)
        headline = m_errorTitle;
    else if (m_phase == Succeeded && !m_doneAction.isEmpty())
        headline = m_doneAction;
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(headline, Qt::ElideRight, int(textRect.width())));
    p.setFont(font());
    p.setPen(QColor(0x44, 0x4b, 0x55));
    const QRectF titleRect(left + 52.0, y + 20.0, innerW - 52.0, 20.0);
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(m_title, Qt::ElideMiddle, int(titleRect.width())));
    y += 40.0 + 16.0;

    if (!m_subtitle.isEmpty()) {
        p.setPen(QColor(0x6b, 0x72, 0x7c));
        p.drawText(QRectF(left, y, innerW, 18.0), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(m_subtitle, Qt::ElideMiddle, int(innerW)));
        y += 18.0;
    }

    // Steps: all of them on a regular card, the current detail on a compact one.
    if (m_density == Regular) {
        for (int i = 0; i < m_steps.size(); ++i) {
            const ProgressSheetStep& step = m_steps[i];
            const bool current = i == m_currentStep;
            const bool done = i < m_currentStep;
            p.setPen(current ? QColor(0x1f, 0x23, 0x28)
                             : (done ? QColor(0x2e, 0x7d, 0x32) : QColor(0x8a, 0x90, 0x99)));
            const QString error = i < m_stepErrors.size() ? m_stepErrors[i] : QString();
            if (!error.isEmpty())
                p.setPen(QColor(0xc6, 0x28, 0x28));
            QString line =
                (done ? QStringLiteral("\u2713 ") : QStringLiteral("\u2022 ")) + step.label;
            if (!step.detail.isEmpty())
                line += QStringLiteral(" \u2014 ") + step.detail;
            if (!error.isEmpty())
                line += QStringLiteral(" \u2014 ") + error;
            p.drawText(QRectF(left, y, innerW, 22.0), Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(line, Qt::ElideRight, int(innerW)));
            y += 22.0;
        }
    } else {
        p.setPen(QColor(0x44, 0x4b, 0x55));
        p.drawText(QRectF(left, y, innerW, 22.0), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(currentDetail(), Qt::ElideRight, int(innerW)));
        y += 22.0;
    }

    // Progress bar: a moving segment while the current step is indeterminate.
    const QRectF track(left, y + 6.0, innerW, 6.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe3, 0xe6, 0xea));
    p.drawRoundedRect(track, 3.0, 3.0);
    p.setBrush(QColor(0x1e, 0x88, 0xe5));
    const double overall = overallProgress();
    if (overall > 0.0)
        p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * overall, 6.0), 3.0,
                          3.0);
    if (m_stepProgress < 0.0 && m_phase == Running) {
        const double segment = track.width() * 0.25;
        const double phase = std::fmod(m_animTime * 0.8, 1.0);
        const double x = track.left() + (track.width() + segment) * phase - segment;
        const QRectF moving = QRectF(x, track.top(), segment, 6.0).intersected(track);
        p.setBrush(QColor(0x64, 0xb5, 0xf6));
        p.drawRoundedRect(moving, 3.0, 3.0);
    }

    y += 18.0;
    if (m_phase == Failed && !m_errorMessage.isEmpty()) {
        p.setPen(QColor(0xc6, 0x28, 0x28));
        p.drawText(QRectF(left, y, innerW, 22.0), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(m_errorMessage, Qt::ElideRight, int(innerW)));
    }

    if (primaryButtonShown()) {
        const QRectF button = primaryButtonRect();
        p.setPen(QPen(QColor(0xb0, 0xb6, 0xbe), 1.0));
        p.setBrush(QColor(0xff, 0xff, 0xff));
        p.drawRoundedRect(button, 6.0, 6.0);
        p.setPen(QColor(0x1f, 0x23, 0x28));
        const QString label = m_phase == Failed ? tr("Aceptar")
                              : m_rescued       ? tr("Cerrar")
                                                : tr("Cancelar");
        p.drawText(button, Qt::AlignCenter, label);
    }
}

void ProgressSheet::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && primaryButtonShown() &&
        primaryButtonRect().contains(event->position())) {
        event->accept();
        if (m_phase == Failed || m_rescued)
            closeSheet(true);
        else
            requestCancel();
        return;
    }
    event->accept();
}

void ProgressSheet::keyPressEvent(QKeyEvent* event)
{
    const bool closable = m_phase == Failed || m_rescued;
    event->accept(); // nothing reaches QDialog: Return must not close a running sheet
    switch (event->key()) {
    case Qt::Key_Escape:
        if (closable)
            closeSheet(true);
        else
            requestCancel();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (closable)
            closeSheet(true);
        break;
    default:
        break;
    }
}

void ProgressSheet::closeEvent(QCloseEvent* event)
{
    if (!m_finished && m_phase != Failed) {
        requestCancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ProgressSheet::accept()
{
    if (m_phase == Failed || m_finished)
        closeSheet(false);
}

void ProgressSheet::reject()
{
    if (m_phase == Failed || m_rescued)
        closeSheet(true);
    else
        requestCancel();
}

bool ProgressSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (m_inputShieldEngaged && watched != this) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::DragEnter:
        case QEvent::Drop:
        case QEvent::ContextMenu:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        case QEvent::ShortcutOverride:
            event->accept(); // taken here, so no shortcut fires behind the coming sheet
            return true;
        case QEvent::Close:
            if (event->spontaneous() && watched->isWidgetType() &&
                static_cast<QWidget*>(watched)->isWindow()) {
                event->ignore();
                return true;
            }
            break;
        default:
            break;
        }
    }
    if (isVisible() && m_host != nullptr && watched == m_host->window() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        syncGeometry();
        update();
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace Velmo
