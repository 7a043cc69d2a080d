#include "mainwindow/MainWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace
{

constexpr int kRevealOpenDelayMs = 250;

bool isProjectSuffix(const QString& suffix)
{
    return suffix == QLatin1String("vrk");
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("projectSummary"));
    auto* layout = new QVBoxLayout(central);
    m_projectLabel = new QLabel(tr("Ningún proyecto abierto"), central);
    m_projectLabel->setObjectName(QStringLiteral("projectName"));
    QFont heading = m_projectLabel->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.4);
    m_projectLabel->setFont(heading);
    m_summaryLabel = new QLabel(central);
    m_summaryLabel->setObjectName(QStringLiteral("projectCounts"));
    m_lotList = new QListWidget(central);
    m_lotList->setObjectName(QStringLiteral("lotList"));
    layout->addWidget(m_projectLabel);
    layout->addWidget(m_summaryLabel);
    layout->addWidget(m_lotList, 1);
    setCentralWidget(central);

    // The reveal runs from the event loop, after the start-up has placed the window.
    QTimer::singleShot(0, this, &MainWindow::revealAfterStartup);
}

MainWindow::~MainWindow() = default;

QString MainWindow::projectName() const
{
    return m_projectPath.isEmpty() ? QString() : QFileInfo(m_projectPath).completeBaseName();
}

void MainWindow::revealAfterStartup()
{
    if (!m_revealPending)
        return;
    m_revealPending = false;
    if (m_startMaximized)
        showMaximized();
    else
        show();
    raise();
    activateWindow();
    if (!m_fileRequestedBeforeReveal.isEmpty()) {
        const QString path = std::exchange(m_fileRequestedBeforeReveal, QString());
        QTimer::singleShot(kRevealOpenDelayMs, this, [this, path] { openFile(path); });
    }
}

void MainWindow::openFile(const QString& path)
{
    if (m_revealPending) {
        m_fileRequestedBeforeReveal = path;
        return;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (isProjectSuffix(suffix)) {
        openProject(path);
        return;
    }
    showMessage(QStringLiteral("Formato no soportado"),
                QStringLiteral("Formato no soportado: %1").arg(suffix));
}

void MainWindow::openProject(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        showMessage(QStringLiteral("Abrir proyecto"),
                    QStringLiteral("No se encontró el archivo del proyecto: %1")
                        .arg(QDir::toNativeSeparators(path)));
        return;
    }
    // Loaded into a fresh project, so that a failed load leaves the open one as it was.
    Velmo::Project loaded;
    if (!loaded.loadFromJson(path)) {
        showMessage(QStringLiteral("Abrir proyecto"),
                    QStringLiteral("No se pudo abrir el proyecto %1: el archivo no se puede leer "
                                   "o no es un proyecto de Velmaroscan válido.")
                        .arg(QDir::toNativeSeparators(path)));
        return;
    }
    m_project = std::move(loaded);
    m_project.file_path = info.absoluteFilePath();
    m_projectPath = info.absoluteFilePath();
    showProjectSummary();
    emit projectOpened(m_projectPath);
}

void MainWindow::showProjectSummary()
{
    m_projectLabel->setText(QStringLiteral("Proyecto: %1").arg(projectName()));
    m_summaryLabel->setText(QStringLiteral("%1 lotes · %2 líneas · %3 polilíneas · %4 textos")
                                .arg(m_project.lots.size())
                                .arg(m_project.lines.size())
                                .arg(m_project.polylines.size())
                                .arg(m_project.texts.size()));
    m_lotList->clear();
    for (const Velmo::Lot& lot : m_project.lots) {
        QString label = lot.display_name.trimmed();
        if (label.isEmpty())
            label = lot.id_lote.trimmed();
        if (label.isEmpty())
            label = lot.report_data.nombre.trimmed();
        if (label.isEmpty())
            label = QStringLiteral("Lote sin nombre");
        const QString block = lot.report_data.manzana.trimmed();
        if (!block.isEmpty())
            label = QStringLiteral("Mz. %1 · %2").arg(block, label);
        m_lotList->addItem(label);
    }
    setWindowFilePath(m_projectPath);
}

void MainWindow::showMessage(const QString& title, const QString& text)
{
    m_lastMessageTitle = title;
    m_lastMessage = text;
    emit messageShown(title, text);
    // Window-modal and shown with open(): the event loop keeps running, and nothing
    // waits for the user's answer.
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
