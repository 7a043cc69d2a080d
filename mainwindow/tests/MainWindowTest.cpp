#include "mainwindow/MainWindow.h"

#include "testing/QtPrinters.h"
#include "testing/Rings.h"
#include "testing/WidgetTestApplication.h"
#include "testing/model/Lots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace
{

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VelmoTest::ensureWidgetApplication();
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override
    {
        // Message boxes the window opened close with it; nothing waits for them.
        QApplication::closeAllWindows();
    }

    // A project with two named lots in one block, written by the document writer.
    QString writeProject(const QString& fileName)
    {
        Velmo::Project project;
        Velmo::Lot a =
            VelmoTest::lotWithRing(VelmoTest::ring({{0, 0}, {10, 0}, {10, 20}, {0, 20}}));
        a.display_name = QStringLiteral("Lote 1");
        a.report_data.manzana = QStringLiteral("A");
        Velmo::Lot b =
            VelmoTest::lotWithRing(VelmoTest::ring({{10, 0}, {20, 0}, {20, 20}, {10, 20}}));
        b.id_lote = QStringLiteral("Lote 2");
        b.report_data.manzana = QStringLiteral("A");
        project.lots = {a, b};
        const QString path = m_dir.filePath(fileName);
        EXPECT_TRUE(project.saveToJson(path));
        return path;
    }

    QString writeBytes(const QString& fileName, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(fileName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // A window past its reveal.
    static void reveal(MainWindow& window)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.revealPending(); }, 2000));
    }

    QTemporaryDir m_dir;
};

QStringList listedLots(const MainWindow& window)
{
    QStringList labels;
    const auto* list = window.findChild<QListWidget*>(QStringLiteral("lotList"));
    for (int i = 0; list != nullptr && i < list->count(); ++i)
        labels << list->item(i)->text();
    return labels;
}

} // namespace

TEST_F(MainWindowTest, BuiltHiddenAndRevealedOnceFromTheEventLoop)
{
    MainWindow window;
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.revealPending());
    reveal(window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMaximized());

    // A second reveal does nothing.
    window.hide();
    window.revealAfterStartup();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(MainWindowTest, RevealMaximisesWhenFlagged)
{
    MainWindow window;
    window.setStartMaximized(true);
    reveal(window);
    EXPECT_TRUE(window.windowState().testFlag(Qt::WindowMaximized));
}

TEST_F(MainWindowTest, OpensAProjectAndListsItsLots)
{
    const QString path = writeProject(QStringLiteral("Urbanizacion Los Olivos.vrk"));
    MainWindow window;
    reveal(window);
    QSignalSpy opened(&window, &MainWindow::projectOpened);
    window.openFile(path);

    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(window.projectName(), QStringLiteral("Urbanizacion Los Olivos"));
    EXPECT_EQ(window.project().lots.size(), 2);
    const auto* label = window.findChild<QLabel*>(QStringLiteral("projectName"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Proyecto: Urbanizacion Los Olivos"));
    EXPECT_EQ(listedLots(window),
              QStringList({QStringLiteral("Mz. A · Lote 1"), QStringLiteral("Mz. A · Lote 2")}));
    EXPECT_TRUE(window.lastMessage().isEmpty());
}

TEST_F(MainWindowTest, SuffixIsMatchedWithoutRegardToCase)
{
    const QString path = writeProject(QStringLiteral("mayusculas.VRK"));
    MainWindow window;
    reveal(window);
    window.openFile(path);
    EXPECT_EQ(window.projectName(), QStringLiteral("mayusculas"));
}

TEST_F(MainWindowTest, UnsupportedSuffixIsRefusedWithoutBlocking)
{
    const struct {
        const char* name;
        QString file;
        QString message;
    } rows[] = {
        {"unknown_suffix", QStringLiteral("plano.XYZ"),
         QStringLiteral("Formato no soportado: xyz")},
        {"no_suffix", QStringLiteral("sin_extension"), QStringLiteral("Formato no soportado: ")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = writeBytes(row.file, "contenido");
        MainWindow window;
        reveal(window);
        QSignalSpy shown(&window, &MainWindow::messageShown);
        window.openFile(path); // returns at once: the box does not wait for the user
        EXPECT_EQ(window.lastMessage(), row.message);
        ASSERT_EQ(shown.count(), 1);
        EXPECT_EQ(shown.at(0).at(1).toString(), row.message);
        const auto* box = window.findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->text(), row.message);
        EXPECT_TRUE(window.projectPath().isEmpty());
    }
}

TEST_F(MainWindowTest, BrokenProjectKeepsTheOpenOne)
{
    const QString good = writeProject(QStringLiteral("bueno.vrk"));
    const struct {
        const char* name;
        QString path;
    } rows[] = {
        {"garbage", writeBytes(QStringLiteral("roto.vrk"), QByteArray("\x00\x01{no es json", 14))},
        {"empty", writeBytes(QStringLiteral("vacio.vrk"), QByteArray())},
        {"json_array", writeBytes(QStringLiteral("lista.vrk"), "[1, 2, 3]")},
        {"missing", m_dir.filePath(QStringLiteral("no_existe.vrk"))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MainWindow window;
        reveal(window);
        window.openFile(good);
        ASSERT_EQ(window.projectName(), QStringLiteral("bueno"));
        window.openFile(row.path);
        EXPECT_TRUE(window.lastMessage().startsWith(QStringLiteral("No se")))
            << window.lastMessage().toStdString();
        EXPECT_TRUE(window.lastMessage().contains(QFileInfo(row.path).fileName()));
        EXPECT_EQ(window.projectName(), QStringLiteral("bueno"));
        EXPECT_EQ(window.project().lots.size(), 2);
        EXPECT_EQ(listedLots(window).size(), 2);
    }
}

TEST_F(MainWindowTest, FileAskedForBeforeTheRevealOpensAfterIt)
{
    const QString path = writeProject(QStringLiteral("temprano.vrk"));
    MainWindow window;
    window.openFile(path);
    EXPECT_TRUE(window.projectPath().isEmpty()); // kept for the reveal
    reveal(window);
    EXPECT_TRUE(window.projectPath().isEmpty()); // opens 250 ms after the reveal
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.projectPath().isEmpty(); }, 3000));
    EXPECT_EQ(window.projectName(), QStringLiteral("temprano"));
}
