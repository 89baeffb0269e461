// A first start of an installed program on a full disk: nothing can be copied into the
// user's settings folder, config.ini neither. The window shows and uses the factory
// settings, in the factory's language, the user is told once why, the mouse gets the
// factory settings, and each save tries again to put config.ini in place.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "../app/app_fixture.h"
#include "device/download.h"
#include "file_call_spy.h"
#include "mainwnd/page_paint.h"
#include "platform/ini_file.h"
#include "profile/paths.h"
#include "profile/settings.h"
#include "profile/settings_check.h"
#include "profile/settings_tree.h"
#include "skin/language_texts.h"

namespace fs = std::filesystem;

namespace {

class FullDiskStart : public apptest::ProgramTest {
 protected:
  std::string factoryTree;
  std::string userTree;
  std::optional<std::string> savedConfigHome;

  void SetUp() override {
    apptest::ProgramTest::SetUp();
    if (const char* home = std::getenv("XDG_CONFIG_HOME")) savedConfigHome = home;
    // The installed layout: the program without a skins tree beside it, the factory
    // tree where an installation puts it, the user's folder under the configuration home.
    const std::string configHome = ProgramDir() + "/home/.config";
    fs::create_directories(configHome);
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    g_appDir = ProgramDir() + "/bin";
    fs::create_directories(g_appDir);
    const SettingsTreeLocation where = LocateSettingsTree(g_appDir);
    factoryTree = where.skinsDir;
    userTree = where.settingsDir;
    fs::create_directories(fs::path(factoryTree).parent_path());
    fs::rename(ProgramDir() + "/skins", factoryTree);
    spy::Reset();
  }

  void TearDown() override {
    spy::Reset();
    apptest::ProgramTest::TearDown();
    if (savedConfigHome) {
      ::setenv("XDG_CONFIG_HOME", savedConfigHome->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }

  std::string FactorySettings() const { return factoryTree + "/config/configReset.ini"; }
};

}  // namespace

TEST_F(FullDiskStart, TheFactorySettingsAreShownAndUsedTheUserIsToldOnceAndSavesTryAgain) {
  spy::Fail("write", userTree, ENOSPC);
  auto mouse = PlugMouse();
  COVK_DOvaruDlg& window = Start();
  ASSERT_FALSE(window.Ending());
  ASSERT_TRUE(WaitForDownloads());
  const std::string config = userTree + "/config/config.ini";
  ASSERT_EQ(g_configIniPath, config);
  ASSERT_FALSE(fs::exists(config));

  // One box, naming the folder, config.ini and why, for everything the start could not
  // write.
  const std::vector<apptest::Warning> warnings = Warnings();
  EXPECT_EQ(warnings.size(), 1u);
  ASSERT_FALSE(warnings.empty());
  EXPECT_NE(warnings[0].text.find(userTree), std::string::npos) << warnings[0].text;
  EXPECT_NE(warnings[0].text.find("config/config.ini"), std::string::npos) << warnings[0].text;
  EXPECT_NE(warnings[0].text.find(std::strerror(ENOSPC)), std::string::npos) << warnings[0].text;
  EXPECT_TRUE(Messages().empty());

  // The factory's language and device description: the English window with its title
  // and a caption on every button of the main page.
  EXPECT_EQ(g_language.load(), ReadLanguageIndex(FactorySettings()));
  EXPECT_EQ(g_language.load(), 1);
  EXPECT_EQ(g_keyCount.load(), ini::ReadInt(FactorySettings(), "KEYNUM", "KeyNum", 15));
  EXPECT_EQ(MainWindowTitle(), ini::ReadString(FactorySettings(), "PRODUCTNAME", "PRODUCTNAME_EN", 50));
  EXPECT_FALSE(MainWindowTitle().empty());
  for (int button = 0; button < g_keyCount.load(); ++button)
    EXPECT_FALSE(AssignmentLabel(0, button).empty()) << "button " << button;

  // The factory's tables, and the mouse holds them: the image a download of the factory
  // settings gives.
  EXPECT_EQ(g_keyFunc[0][0], 1);
  EXPECT_EQ(CheckSettingsForMouse(), SettingsVerdict::Fit);
  const auto started = mouse->Memory();
  Finish();
  const auto shown = g_keyFunc;
  ClearSettingsTables();
  LoadDeviceDescription(FactorySettings());
  LoadSettingsProfiles(FactorySettings());
  EXPECT_EQ(g_keyFunc, shown);
  g_currentProfile = ReadCurrentProfile(FactorySettings());
  mouse->SetMemory(0, std::vector<std::uint8_t>(started.size(), 0));
  ASSERT_EQ(DownloadSettings(), DownloadOutcome::Completed);
  EXPECT_TRUE(mouse->Memory() == started);

  // A save tries again, and its failure is told as a save's.
  g_keyFunc[0][1] = 3;
  EXPECT_FALSE(SaveAll());
  ASSERT_EQ(Warnings().size(), 2u);
  EXPECT_EQ(Warnings()[1].tip, 6);
  EXPECT_NE(Warnings()[1].text.find(config), std::string::npos) << Warnings()[1].text;
  EXPECT_FALSE(fs::exists(config));

  // With room again, the next save puts a whole settings file in place, with the edit,
  // and the settings are read from it from now on.
  spy::Reset();
  EXPECT_TRUE(SaveAll());
  EXPECT_EQ(Warnings().size(), 2u);
  ASSERT_TRUE(IsUsableSettingsFile(config));
  EXPECT_EQ(ini::ReadInt(config, "Config0", "K1", 10), 3);
  EXPECT_EQ(ReadLanguageIndex(config), 1);
  EXPECT_EQ(ini::ReadString(config, "KEYMAP", "K1_MAP", 15), ini::ReadString(FactorySettings(), "KEYMAP", "K1_MAP", 15));
  ASSERT_TRUE(ini::WriteString(config, "PRODUCTNAME", "PRODUCTNAME_EN", "Saved"));
  LoadDeviceDescription();
  EXPECT_EQ(g_titleEn, "Saved");
}
