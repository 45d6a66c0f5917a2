/*
 * Checks the shell's rules that need no window. It covers defaults read through one settings
 * table, how skin numbers map, which menu actions each set of session conditions enables, and that
 * action names are unique. It also covers how startup picks what to open and the status-bar date
 * and weekday text. Each test calls the free functions directly. Only the settings and startup
 * tests touch the disk, through a temporary folder.
 */
#include "app/SettingsDefaults.h"
#include "app/ShellActions.h"
#include "app/StartupChoice.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vek;

TEST(SettingsDefaults, OneTableServesEveryReader)
{
    // The folder starts empty, so every read before setValue can only come from the defaults
    // table.
    QTemporaryDir dir;
    IniFile ini(QDir(dir.path()).filePath("vek2000.Ini"));
    EXPECT_EQ(SettingInt(ini, "vek2000", "LoginCount"), 3);
    EXPECT_FALSE(SettingBool(ini, "VEK2000", "usercancel")) << "names match ignoring case";
    EXPECT_TRUE(SettingBool(ini, "vek2000", "UserList"));
    EXPECT_EQ(SettingText(ini, "Login", "UserName"), "系统管理员");
    EXPECT_EQ(SettingInt(ini, "Message", "Time"), 5);
    EXPECT_EQ(SettingText(ini, "vek2000", "InfoPlat"), "资源中心");
    // Per-user colours are found under any user's section.
    EXPECT_EQ(SettingColor(ini, "bob", "TreeView_BColor"), 16777215);
    // A value in the file comes before the default: LoginCount reads 3 from the table, then 5 once
    // written.
    ASSERT_TRUE(ini.setValue("vek2000", "LoginCount", "5"));
    EXPECT_EQ(SettingInt(ini, "vek2000", "LoginCount"), 5);
    // A section and key with no entry give nullptr, not an empty default.
    EXPECT_EQ(FindSettingDefault("nosuch", "key"), nullptr);
}

TEST(SettingsDefaults, SkinNumber)
{
    // Here 7 and 5 both come back as 1, while 4 is kept as it is.
    EXPECT_EQ(EffectiveSkin(7), 1);
    EXPECT_EQ(EffectiveSkin(5), 1);
    EXPECT_EQ(EffectiveSkin(4), 4);
}

TEST(ShellActions, AvailabilityFollowsLibraryLevelGridAndEditing)
{
    // libraryOpen, browseMode, userLevel, gridActive, editing
    const ShellConditions none{};
    // Level 0 is the system level in these cases: admin differs from user only in that field, and
    // only admin gets actSysSet, actNewMainDir, actNewExternal and actDictionary.
    const ShellConditions user{true, false, 1, false, false};
    const ShellConditions admin{true, false, 0, false, false};
    // browse has level 0 yet no system command is enabled for it, so browse mode outweighs the
    // level.
    const ShellConditions browse{true, true, 0, false, false};
    const ShellConditions grid{true, false, 1, true, false};
    // editing keeps gridActive set as well: actAddRecord, actClearRecords and actReplace need the
    // editing flag, since grid alone leaves them off.
    const ShellConditions editing{true, false, 1, true, true};
    // One row per action, with one expected enabled state for each condition set above, in the
    // same order.
    const struct {
        const char *action;
        bool none, user, admin, browse, grid, editing;
    } cases[] = {
        {"actNewLibrary", true, false, false, false, false, false},
        {"actOpen", true, false, false, false, false, false},
        {"actCloseLibrary", false, true, true, true, true, true},
        {"actLock", false, true, true, true, true, true},
        {"actSysSet", false, false, true, false, false, false},
        {"actNewMainDir", false, false, true, false, false, false},
        {"actNewExternal", false, false, true, false, false, false},
        {"actConnectDatabase", true, true, true, true, true, true},
        {"actDictionary", false, false, true, false, false, false},
        {"actFirst", false, false, false, false, true, true},         // goes to the active grid
        {"actEdit", false, false, false, false, true, true},
        {"actAddRecord", false, false, false, false, false, true},    // only while "编辑" is ticked
        {"actClearRecords", false, false, false, false, false, true},
        {"actReplace", false, false, false, false, false, true},      // a record action
        {"actQuery", false, false, false, false, true, true},         // tools on the active window
        {"actStatResult", false, false, false, false, false, false},  // its window is not built yet
    };
    // Each action is checked against all six condition sets, and its name is streamed into every
    // failure so the broken row can be found.
    for (const auto &c : cases) {
        const ShellActionDef *d = FindShellAction(c.action);
        // ASSERT ends the test at an action missing from the table, since *d below would be null.
        ASSERT_NE(d, nullptr) << c.action;
        EXPECT_EQ(ShellActionEnabled(*d, none), c.none) << c.action;
        EXPECT_EQ(ShellActionEnabled(*d, user), c.user) << c.action;
        EXPECT_EQ(ShellActionEnabled(*d, admin), c.admin) << c.action;
        EXPECT_EQ(ShellActionEnabled(*d, browse), c.browse) << c.action;
        EXPECT_EQ(ShellActionEnabled(*d, grid), c.grid) << c.action;
        EXPECT_EQ(ShellActionEnabled(*d, editing), c.editing) << c.action;
    }
}

TEST(ShellActions, NamesAreUnique)
{
    QSet<QString> seen;
    // A name seen a second time fails and reports that name; the first sighting only records it.
    for (const ShellActionDef &d : ShellActionDefs()) {
        const QString name = QString::fromLatin1(d.name);
        EXPECT_FALSE(seen.contains(name)) << d.name;
        seen.insert(name);
    }
}

TEST(StartupChoice, ServerArgumentOrTheOneLibraryOfTheFolder)
{
    QTemporaryDir dir;
    // An empty file is enough, because ChooseStartup counts it as a library here.
    auto touch = [&](const char *name) {
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    // With no argument and no library in the folder, nothing is chosen.
    EXPECT_EQ(ChooseStartup(false, {}, dir.path()).kind, StartupChoice::Kind::None);
    touch("school.VEK");
    // A single library in the folder is chosen, and its full path is returned.
    StartupChoice c = ChooseStartup(false, {}, dir.path());
    EXPECT_EQ(c.kind, StartupChoice::Kind::LibraryFile);
    EXPECT_TRUE(c.path.endsWith("school.VEK"));
    // The extension matches without regard to case: .vek counts next to .VEK, so the folder now
    // holds two libraries.
    touch("other.vek");
    EXPECT_EQ(ChooseStartup(false, {}, dir.path()).kind, StartupChoice::Kind::None) << "two libraries: none opens";
    // An argument with the library extension is chosen over the folder, even though the folder has
    // two libraries, and its path is returned unchanged.
    c = ChooseStartup(false, "/x/Lib.Vek", dir.path());
    EXPECT_EQ(c.kind, StartupChoice::Kind::LibraryFile);
    EXPECT_EQ(c.path, "/x/Lib.Vek");
    // An argument without the library extension gives None.
    EXPECT_EQ(ChooseStartup(false, "/x/notes.txt", dir.path()).kind, StartupChoice::Kind::None);
    // With the first flag set the result is Server, whatever the path.
    EXPECT_EQ(ChooseStartup(true, "/x/Lib.vek", dir.path()).kind, StartupChoice::Kind::Server);
}

TEST(StartupChoice, StatusBarDateAndWeekday)
{
    // A Sunday is used so that adding 1 and 6 days reaches both ends of the weekday names; the
    // weekday text starts with a space.
    const QDateTime sunday(QDate(2026, 12, 13), QTime(9, 5, 7));
    // Hours, minutes and seconds are padded to two digits: 9, 5 and 7 become 09:05:07.
    EXPECT_EQ(StatusDateText(sunday), "2026年12月13日 09:05:07");
    EXPECT_EQ(WeekdayText(sunday), " 星期天");
    EXPECT_EQ(WeekdayText(sunday.addDays(1)), " 星期一");
    EXPECT_EQ(WeekdayText(sunday.addDays(6)), " 星期六");
}
