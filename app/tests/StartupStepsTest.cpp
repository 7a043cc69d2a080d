#include "app/StartupSteps.h"

#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using Velmo::MainWindowPlacement;

TEST(MainWindowPlacement, ScreensOfTheStartUp)
{
    const struct {
        const char* name;
        std::optional<QRect> available;
        bool compact;
        MainWindowPlacement expected;
    } rows[] = {
        // int(1366 x 0.96) = 1311, int(728 x 0.96) = 698; (55 / 2, 30 / 2) from the corner.
        {"laptop_1366x728", QRect(0, 0, 1366, 728), false, {QRect(27, 15, 1311, 698), true}},
        // 1843 x 998 capped at 1400 x 900 and centred: (520 / 2, 140 / 2).
        {"desktop_1920x1040", QRect(0, 0, 1920, 1040), false, {QRect(260, 70, 1400, 900), false}},
        {"desktop_compact_profile",
         QRect(0, 0, 1920, 1040),
         true,
         {QRect(260, 70, 1400, 900), true}},
        // A second screen to the right, below a top panel: the offset carries over.
        {"offset_screen", QRect(1920, 32, 1920, 1048), false, {QRect(2180, 106, 1400, 900), false}},
        // 768 x 576 raised to the minimum 900 x 640, then held to the area.
        {"tiny_800x600", QRect(0, 0, 800, 600), false, {QRect(0, 0, 800, 600), true}},
        // 1382 x 662 lies within the bounds; narrower than 1400, so maximised.
        {"wide_short_1440x690", QRect(0, 0, 1440, 690), false, {QRect(29, 14, 1382, 662), true}},
        // Exactly 1400 x 900 is neither narrower nor lower: 1344 x 864, not maximised.
        {"exact_1400x900", QRect(0, 0, 1400, 900), false, {QRect(28, 18, 1344, 864), false}},
        // Odd leftover halves truncate: (1000 - 960) / 2 = 20, (700 - 672) / 2 = 14.
        {"negative_origin",
         QRect(-1000, -700, 1000, 700),
         false,
         {QRect(-980, -686, 960, 672), true}},
        {"no_screen", std::nullopt, false, {QRect(100, 100, 1400, 900), false}},
        {"no_screen_compact_ignored", std::nullopt, true, {QRect(100, 100, 1400, 900), false}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const MainWindowPlacement placement =
            Velmo::mainWindowPlacement(row.available, row.compact);
        EXPECT_EQ(placement.geometry, row.expected.geometry);
        EXPECT_EQ(placement.startMaximized, row.expected.startMaximized);
    }
}

TEST(CanvasBackend, Normalisation)
{
    const struct {
        const char* value;
        const char* expected;
    } rows[] = {
        {"opengl", "opengl"},
        {"  OpenGL ", "opengl"},
        {"Software-OpenGL", "software-opengl"},
        {"software_opengl", "auto"},
        {"direct3d", "auto"},
        {"", "auto"},
        {"auto", "auto"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(Velmo::normalizedCanvasBackend(QString::fromLatin1(row.value)),
                  QString::fromLatin1(row.expected));
    }
}

TEST(CanvasBackend, EnvironmentFirstThenLocalFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    const QString software =
        write(QStringLiteral("software.json"), R"({"canvas_render_backend": " Software-OpenGL"})");
    const QString autoFile =
        write(QStringLiteral("auto.json"), R"({"canvas_render_backend": "auto"})");
    const QString wrongType =
        write(QStringLiteral("number.json"), R"({"canvas_render_backend": 3})");
    const QString notObject = write(QStringLiteral("array.json"), R"(["opengl"])");
    const QString garbage = write(QStringLiteral("garbage.json"), "{opengl");
    const struct {
        const char* name;
        QString environment;
        QString localFile;
        const char* expected;
    } rows[] = {
        {"env_opengl_skips_file", QStringLiteral(" OPENGL "), software, "opengl"},
        {"env_other_name_lets_file_decide", QStringLiteral("vulkan"), software, "software-opengl"},
        {"env_unset_file_decides", QString(), software, "software-opengl"},
        {"file_auto", QString(), autoFile, "auto"},
        {"file_wrong_type", QString(), wrongType, "auto"},
        {"file_not_object", QString(), notObject, "auto"},
        {"file_garbage", QString(), garbage, "auto"},
        {"file_missing", QString(), dir.filePath(QStringLiteral("none.json")), "auto"},
        {"no_path", QString(), QString(), "auto"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Velmo::chooseCanvasBackend(row.environment, row.localFile),
                  QString::fromLatin1(row.expected));
    }
}

TEST(CanvasBackend, LocalFileLocationBeforeTheApplication)
{
    EXPECT_EQ(
        Velmo::earlyLocalConfigPath(QStringLiteral("/opt/velmo/bin/VelmaroscanPro"), QString()),
        QStringLiteral("/opt/velmo/bin/velmaroscan_config.json"));
    EXPECT_EQ(Velmo::earlyLocalConfigPath(QStringLiteral("/opt/velmo/bin/VelmaroscanPro"),
                                          QStringLiteral("/tmp/conf")),
              QStringLiteral("/tmp/conf/velmaroscan_config.json"));
    EXPECT_EQ(Velmo::earlyLocalConfigPath(QStringLiteral("build/app/VelmaroscanPro"), QString()),
              QDir::current().absoluteFilePath(QStringLiteral("build/app")) +
                  QStringLiteral("/velmaroscan_config.json"));
    EXPECT_TRUE(Velmo::earlyLocalConfigPath(QString(), QString()).isEmpty());
}

TEST(RuntimePath, ProgramFolderGoesFirstUnlessPresent)
{
    const struct {
        const char* name;
        QString path;
        QStringList folders;
        Qt::CaseSensitivity sensitivity;
        QChar separator;
        QString expected;
    } rows[] = {
        {"prepended",
         "/usr/bin:/bin",
         {"/opt/velmo"},
         Qt::CaseSensitive,
         ':',
         "/opt/velmo:/usr/bin:/bin"},
        {"already_last_not_moved",
         "/usr/bin:/opt/velmo",
         {"/opt/velmo"},
         Qt::CaseSensitive,
         ':',
         "/usr/bin:/opt/velmo"},
        {"other_case_is_another_folder_on_linux",
         "/usr/bin:/OPT/velmo",
         {"/opt/velmo"},
         Qt::CaseSensitive,
         ':',
         "/opt/velmo:/usr/bin:/OPT/velmo"},
        {"empty_parts_ignored",
         "/usr/bin::/opt/velmo:",
         {"/opt/velmo"},
         Qt::CaseSensitive,
         ':',
         "/usr/bin::/opt/velmo:"},
        // No empty entry is left behind: on POSIX an empty entry means the current folder.
        {"empty_path", "", {"/opt/velmo"}, Qt::CaseSensitive, ':', "/opt/velmo"},
        {"two_folders_in_order",
         "/usr/bin",
         {"/opt/velmo", "/opt/tools"},
         Qt::CaseSensitive,
         ':',
         "/opt/velmo:/opt/tools:/usr/bin"},
        {"second_present_first_missing",
         "/opt/tools:/usr/bin",
         {"/opt/velmo", "/opt/tools"},
         Qt::CaseSensitive,
         ':',
         "/opt/velmo:/opt/tools:/usr/bin"},
        {"windows_any_case",
         "C:\\WINDOWS;c:\\program files\\velmo",
         {"C:\\Program Files\\Velmo"},
         Qt::CaseInsensitive,
         ';',
         "C:\\WINDOWS;c:\\program files\\velmo"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            Velmo::pathWithFoldersInFront(row.path, row.folders, row.separator, row.sensitivity),
            row.expected);
    }
}

TEST(Translation, OnlyExactEnglishAndItsFolders)
{
    EXPECT_TRUE(Velmo::wantsTranslation(QStringLiteral("en")));
    for (const char* other : {"es", "EN", "en_US", "en-GB", " en", ""}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(Velmo::wantsTranslation(QString::fromLatin1(other)));
    }
    EXPECT_EQ(Velmo::translationFileName(QStringLiteral("en")),
              QStringLiteral("velmaroscan_en.qm"));
    EXPECT_EQ(Velmo::translationFolders(QStringLiteral("/opt/velmo"), QStringLiteral("/home/ana")),
              QStringList({QStringLiteral("/opt/velmo/translations"),
                           QStringLiteral("/home/ana/translations")}));
    // Started from its own folder: one candidate.
    EXPECT_EQ(Velmo::translationFolders(QStringLiteral("/opt/velmo"), QStringLiteral("/opt/velmo")),
              QStringList({QStringLiteral("/opt/velmo/translations")}));
}

TEST(CanvasBackend, AutoAfterTheRuntimeProbe)
{
    const struct {
        const char* chosen;
        bool nvidia;
        bool cuda;
        const char* expected;
    } rows[] = {
        {"auto", false, false, "auto"},
        {"auto", true, false, "opengl"},
        {"auto", false, true, "opengl"},
        {"auto", true, true, "opengl"},
        {"software-opengl", true, true, "software-opengl"},
        {"opengl", false, false, "opengl"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.chosen << " nvidia " << row.nvidia << " cuda " << row.cuda);
        EXPECT_EQ(
            Velmo::canvasBackendAfterProbe(QString::fromLatin1(row.chosen), row.nvidia, row.cuda),
            QString::fromLatin1(row.expected));
    }
}
