// What survives a power cut, two starts at once, a full disk, a file system without
// exclusive renames or links, and a file changed behind the program's back, seen
// through the file calls the writes make (file_call_spy.h).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "../download/download_fixture.h"
#include "device/settings_import.h"
#include "file_call_spy.h"
#include "platform/checked_folder.h"
#include "profile/settings_tree.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct stat StatOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// Index of the first call after `from` that matches, or -1.
template <typename Match>
int Find(const std::vector<spy::Call>& calls, int from, Match match) {
  for (int i = std::max(from, 0); i < static_cast<int>(calls.size()); ++i)
    if (match(calls[static_cast<std::size_t>(i)])) return i;
  return -1;
}

// Whether each new name in `folder` is followed by a sync of the folder itself: only
// then does the rename reach the disk with the file.
void ExpectFolderSyncedAfterRenameOf(const fs::path& file) {
  const std::vector<spy::Call> calls = spy::Calls();
  const struct stat folder = StatOf(file.parent_path());
  const int renamed = Find(calls, 0, [&](const spy::Call& c) { return c.what == "rename" && c.path == file.string(); });
  ASSERT_GE(renamed, 0) << file << " was not renamed into place";
  const int synced = Find(calls, renamed + 1, [&](const spy::Call& c) {
    return c.what == "fsync" && c.folder && c.device == folder.st_dev && c.inode == folder.st_ino;
  });
  EXPECT_GE(synced, 0) << "the folder of " << file << " is not synced after the rename";
}

// Every file below `folder` with its bytes, by its path inside it.
std::map<std::string, std::string> FilesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadAll(entry.path());
  return files;
}

// Names below `folder` that a write or a seed left under a temporary name.
std::vector<std::string> Leftovers(const fs::path& folder) {
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().filename().string().find(".tmp.") != std::string::npos) left.push_back(entry.path().string());
  return left;
}

pid_t EndedPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

class DurableWrites : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    spy::Reset();
  }
  void TearDown() override {
    spy::Reset();
    DownloadTest::TearDown();
  }
  // A factory tree with the settings and, for English, the gun presets and a library.
  fs::path LayFactory() {
    const fs::path factory = root / "factory";
    fs::create_directories(factory / "config");
    fs::create_directories(factory / "1_INI_EN/macro");
    WriteAll(factory / "config/config.ini", "[Init]\nCurConfig=0\n");
    WriteAll(factory / "config/constMacro.dat", "factory macros");
    WriteAll(factory / "1_INI_EN/PUBG.dat", "guns");
    WriteAll(factory / "1_INI_EN/macro/Clicks.dat", "clicks");
    WriteAll(factory / "1_INI_EN/macro/Editing.dat", "editing");
    WriteAll(factory / "1_INI_EN/macro/macroGrp.ini", "[MACRO_GROUP_NUM]\nmacGrpNum=2\n");
    return factory;
  }
};

}  // namespace

TEST_F(DurableWrites, EveryReplaceAndNewFileSyncsItsFolderAfterTheRename) {
  const fs::path folder = root / "skins" / "config";
  const std::string ini = (folder / "config.ini").string();
  ASSERT_TRUE(ini::WriteString(ini, "Init", "CurConfig", "1")) << ini::LastWriteError();
  ExpectFolderSyncedAfterRenameOf(ini);

  spy::Reset();
  const platform::CheckedFolder checked = platform::CheckedFolder::Open(folder.string());
  ASSERT_TRUE(checked) << checked.Refusal();
  ASSERT_EQ(checked.CreateFile("new.dat", [](int fd) { return ::write(fd, "x", 1) == 1; }).failure, "");
  ExpectFolderSyncedAfterRenameOf(folder / "new.dat");

  // A seeded macro library is renamed into place whole.
  spy::Reset();
  ASSERT_TRUE(SeedSettingsTree(LayFactory().string(), (root / "mine").string()));
  ExpectFolderSyncedAfterRenameOf(root / "mine/1_INI_EN/macro");
}

// Two starts seed the user's folder at once: the one that comes second keeps the
// first one's files, which may already hold the user's first change, and its macro
// library; so on a file system with exclusive renames and on one with neither those
// nor hard links (vfat, CIFS without Unix extensions, some FUSE).
TEST_F(DurableWrites, ASeedThatComesSecondKeepsTheFileTheFirstMade) {
  const fs::path factory = LayFactory();
  for (const bool exclusive : {true, false}) {
    SCOPED_TRACE(exclusive ? "exclusive renames" : "neither exclusive renames nor links");
    const fs::path mine = root / (exclusive ? "exclusive" : "plain");
    fs::create_directories(mine / "config");
    spy::Reset();
    if (!exclusive) {
      spy::Fail("renameat2", mine.string(), EINVAL);
      spy::Fail("link", mine.string(), EPERM);
    }
    spy::Arm("fdatasync", "config.ini.tmp.", [&] { WriteAll(mine / "config/config.ini", "[Init]\nCurConfig=3\n"); });
    // While this start copies the library, the other one puts its own in place.
    spy::Arm("fdatasync", "macroGrp.ini.tmp.", [&] {
      fs::create_directories(mine / "1_INI_EN/macro");
      WriteAll(mine / "1_INI_EN/macro/Mine.dat", "mine");
    });

    EXPECT_TRUE(SeedSettingsTree(factory.string(), mine.string()));
    EXPECT_EQ(ReadAll(mine / "config/config.ini"), "[Init]\nCurConfig=3\n");
    EXPECT_EQ(ReadAll(mine / "config/constMacro.dat"), "factory macros");
    EXPECT_EQ(ReadAll(mine / "1_INI_EN/PUBG.dat"), "guns");
    EXPECT_EQ(FilesIn(mine / "1_INI_EN/macro"), (std::map<std::string, std::string>{{"Mine.dat", "mine"}}));
    EXPECT_EQ(Leftovers(mine), std::vector<std::string>{});

    // Alone, the next start puts a missing library in place whole.
    fs::remove_all(mine / "1_INI_EN/macro");
    EXPECT_TRUE(SeedSettingsTree(factory.string(), mine.string()));
    EXPECT_EQ(FilesIn(mine / "1_INI_EN/macro"), FilesIn(factory / "1_INI_EN/macro"));
    EXPECT_EQ(Leftovers(mine), std::vector<std::string>{});
  }
}

// The file chosen for an import is changed after it was checked (by another program,
// or swapped on purpose): what reaches config.ini is what was checked.
TEST_F(DurableWrites, AnImportTakesTheSettingsItCheckedNotWhatTheFileHoldsLater) {
  const std::string factory = ReadAll(MC_SOURCE_DIR "/skins/config/config.ini");
  WriteAll(g_configIniPath, factory);
  ini::ClearCache();
  LoadDeviceDescription();
  LoadSettingsProfiles(g_configIniPath);
  std::string chosen = factory;
  const std::string bright = "LED_BRIGHT=0";
  chosen.replace(chosen.find(bright), bright.size(), "LED_BRIGHT=5");
  std::string unfit = factory;
  unfit.replace(unfit.find("[Config0]\nK0=1"), 14, "[Config0]\nK0=2");  // no left click
  const fs::path path = root / "chosen.ini";
  WriteAll(path, chosen);
  // Any second look at the file finds the set the mouse could not take.
  spy::Arm("open", path.string(), [] {});
  spy::Arm("open", path.string(), [&] { WriteAll(path, unfit); });

  EXPECT_TRUE(ImportSettingsFile(path.string()));
  EXPECT_TRUE(ReadAll(g_configIniPath) == chosen) << "config.ini holds what was checked";
  EXPECT_EQ(g_keyFunc[0][0], 1) << "the tables hold what was checked";
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(g_configIniPath).parent_path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
}

// The disk fills while the first start copies the macro library: the library is not
// left half there, where no later start would complete it; the next start, with room
// again, puts all of it in place. What the user then removes from it stays removed.
TEST_F(DurableWrites, AMacroLibraryThatAFullDiskCutShortIsCopiedWholeByTheNextStart) {
  const fs::path factory = LayFactory();
  const fs::path mine = root / "mine";
  const fs::path library = mine / "1_INI_EN/macro";
  // A start killed while it copied leaves its folder under a temporary name.
  const fs::path killed = mine / "1_INI_EN" / ("macro.tmp." + std::to_string(EndedPid()) + ".00ff00ff00ff00ff");
  fs::create_directories(killed);
  WriteAll(killed / "Clicks.dat", "cli");

  spy::Fail("write", "macroGrp.ini", ENOSPC);  // the group files fit, the list does not
  EXPECT_FALSE(SeedSettingsTree(factory.string(), mine.string()));
  spy::Reset();
  EXPECT_FALSE(fs::exists(library) && !fs::exists(library / "macroGrp.ini")) << "a library without its list";

  ASSERT_TRUE(SeedSettingsTree(factory.string(), mine.string()));
  EXPECT_EQ(FilesIn(library), FilesIn(factory / "1_INI_EN/macro"));
  EXPECT_EQ(Leftovers(mine), std::vector<std::string>{});
  for (const fs::directory_entry& entry : fs::directory_iterator(mine / "1_INI_EN"))
    EXPECT_TRUE(entry.path().filename() == "macro" || entry.path().filename() == "PUBG.dat") << entry.path();

  fs::remove(library / "Editing.dat");
  ASSERT_TRUE(SeedSettingsTree(factory.string(), mine.string()));
  EXPECT_FALSE(fs::exists(library / "Editing.dat")) << "the user's removal is undone";
}

// The folder cannot be synced after config.ini was replaced: the import took the file,
// and the user learns that, and that a power cut may still bring the old one back.
TEST_F(DurableWrites, AnImportWhoseFolderCannotBeSyncedSaysSoAndCountsAsTaken) {
  const std::string factory = ReadAll(MC_SOURCE_DIR "/skins/config/config.ini");
  WriteAll(g_configIniPath, factory);
  ini::ClearCache();
  LoadDeviceDescription();
  LoadSettingsProfiles(g_configIniPath);
  std::string chosen = factory;
  const std::string bright = "LED_BRIGHT=0";
  chosen.replace(chosen.find(bright), bright.size(), "LED_BRIGHT=5");
  const fs::path path = root / "chosen.ini";
  WriteAll(path, chosen);
  std::vector<std::string> told;
  SetWarningHandler([&](const WarningRequest& r) { told.push_back(r.text); });
  const std::string folder = fs::path(g_configIniPath).parent_path().string();
  // The copy checked beside config.ini is renamed first, then config.ini itself.
  spy::Arm("rename", g_configIniPath, [] {});
  spy::Arm("rename", g_configIniPath, [&] { spy::Fail("fsync", folder, EIO, 1); });

  EXPECT_TRUE(ImportSettingsFile(path.string()));
  EXPECT_TRUE(ReadAll(g_configIniPath) == chosen);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find(g_configIniPath), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("could not be synced"), std::string::npos) << told[0];
  EXPECT_EQ(told[0].find("could not be copied"), std::string::npos) << told[0];

  // A settings save in the same case: saved, not failed.
  spy::Fail("fsync", folder, EIO, 1);
  EXPECT_TRUE(ini::WriteString(g_configIniPath, "Init", "CurConfig", "2")) << ini::LastWriteError();
  EXPECT_EQ(ini::ReadString(g_configIniPath, "Init", "CurConfig", 5), "2");
}
