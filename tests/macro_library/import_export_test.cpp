// Imports and exports of groups, single macros and config.ini, with the names the
// user may choose.
#include <gtest/gtest.h>

#include "library_fixture.h"
#include "profile/macro_import_check.h"

namespace {

using Groups = std::vector<std::pair<std::string, std::optional<std::vector<std::string>>>>;

// Each test starts with a home folder outside the library and groups A (a0, a1) and B (b0). A is
// loaded and every group is expanded.
class ImportExportTest : public LibraryTest {
 protected:
  std::string outside;

  void SetUp() override {
    LibraryTest::SetUp();
    outside = (root / "home").string() + "/";
    fs::create_directories(outside);
    WriteLibrary(g_macroDir, Groups{{"A", std::vector<std::string>{"a0", "a1"}}, {"B", std::vector<std::string>{"b0"}}});
    LoadAndExpand();
    page.clear();
  }
};

TEST_F(ImportExportTest, GroupExportAndImportRoundTrip) {
  // Exports the loaded group, A, to a path the dialog answer chooses. dialogs records how the
  // dialog was asked for.
  OnExportMacroGroup(Choose(outside + "Shared.dat"));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_TRUE(dialogs[0].save);
  EXPECT_EQ(dialogs[0].filter, "All Files(*.dat)|*.dat||");
  EXPECT_EQ(dialogs[0].defaultExtension, "dat");
  EXPECT_EQ(dialogs[0].startFolder, g_macroDir);
  EXPECT_TRUE(dialogs[0].confirmOverwrite);
  // The file goes where the user chose; the macro folder gets nothing.
  EXPECT_FALSE(fs::exists(g_macroDir + "Shared.dat"));
  ASSERT_TRUE(fs::exists(outside + "Shared.dat"));
  EXPECT_EQ(FileMacroNames(outside + "Shared.dat"), (std::vector<std::string>{"a0", "a1"}));

  fs::copy_file(outside + "Shared.dat", outside + "Friend.dat");
  // A copy named Friend.dat is imported as a new group, 2, named after the file's stem. The group
  // becomes current with its two macros loaded, and its file is copied byte for byte into the
  // macro folder.
  OnImportMacroGroup(Choose(outside + "Friend.dat"));
  EXPECT_EQ(GroupNames(), (std::vector<std::string>{"A", "B", "Friend"}));
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"A", "B", "Friend"}));
  EXPECT_EQ(g_curGroup.load(), 2);
  EXPECT_EQ(LoadedMacroNames(), (std::vector<std::string>{"a0", "a1"}));
  EXPECT_EQ(g_groupMacroCounts[2], 2);
  EXPECT_EQ(ReadText(g_macroDir + "Friend.dat"), ReadText(outside + "Friend.dat"));
  EXPECT_EQ(page.front(), "close popup");
  EXPECT_EQ(page.back(), "list");
  EXPECT_TRUE(tips.empty());
}

TEST_F(ImportExportTest, ARefusedImportLeavesTheLoadedRecordsAndTheFolderAlone) {
  // An unsaved edit in the loaded records, which refused imports must not touch.
  SetMacroName(g_groupMacros[0], "unsaved edit");
  const MacroRecord before = g_groupMacros[0];
  WriteGroupFile(outside + "B.dat", {"intruder"});
  WriteGroupFile(outside + ".dat", {"nameless"});
  WriteGroupFile(outside + "notagroup.txt", {"x"});

  // In order: a name already taken gives tip 23. An empty stem, a file without the .dat extension
  // and a missing file each give tip 6. A cancelled dialog adds nothing.
  OnImportMacroGroup(Choose(outside + "B.dat"));
  OnImportMacroGroup(Choose(outside + ".dat"));
  OnImportMacroGroup(Choose(outside + "notagroup.txt"));
  OnImportMacroGroup(Choose(outside + "missing.dat"));
  OnImportMacroGroup(Choose(std::nullopt));
  EXPECT_EQ(tips, (std::vector<int>{23, 6, 6, 6}));
  EXPECT_EQ(g_groupMacros[0], before);
  EXPECT_EQ(g_curGroup.load(), 0);
  EXPECT_EQ(FileMacroNames(g_macroDir + "B.dat"), std::vector<std::string>{"b0"});
  EXPECT_EQ(GroupNames(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(ImportExportTest, TheProgramsOwnPresetFilesAreNotImported) {
  // The program's own preset names in the config folder are refused silently, also by a path
  // through config/../config that leads to the same file.
  for (const char* name : {"PUBG.dat", "constMacro.dat", "PUBG_CN.dat", "PUBG_EN.dat"}) {
    WriteGroupFile(g_configDir + name, {"preset"});
    OnImportMacroGroup(Choose(g_configDir + name));
    OnImportMacroGroup(Choose(g_skinsDir + "/config/../config/" + name));
  }
  EXPECT_TRUE(tips.empty());
  EXPECT_EQ(g_groupCount.load(), 2);
  EXPECT_FALSE(fs::exists(g_macroDir + "PUBG.dat"));

  // The macro file action takes them.
  ImportMacroFile(Choose(g_configDir + "PUBG.dat"));
  EXPECT_EQ(GroupNames(), (std::vector<std::string>{"A", "B", "PUBG"}));
  EXPECT_EQ(g_curGroup.load(), 2);
  EXPECT_EQ(LoadedMacroNames(), std::vector<std::string>{"preset"});
  EXPECT_EQ(page.back(), "refresh");
}

TEST_F(ImportExportTest, AnImportedFileIsStoredUnderItsGroupsName) {
  WriteGroupFile(outside + "Double.dat.dat", {"d"});
  // Only the last .dat is taken off for the group name. The file keeps name plus .dat, so the next
  // load finds the group again.
  OnImportMacroGroup(Choose(outside + "Double.dat.dat"));
  EXPECT_EQ(GroupNames().back(), "Double.dat");
  EXPECT_TRUE(fs::exists(g_macroDir + "Double.dat.dat"));
  // The next start finds the group again.
  ReloadMacroLibrary();
  EXPECT_EQ(GroupNames(), (std::vector<std::string>{"A", "B", "Double.dat"}));
}

TEST_F(ImportExportTest, GroupImportsStopAtTwelveGroupsBeforeAnyDialog) {
  // The fixture has two groups, so ten more fill the table to twelve.
  for (int i = 2; i < 12; ++i) OnNewMacroGroup();
  ASSERT_EQ(g_groupCount.load(), 12);
  WriteGroupFile(outside + "More.dat", {"m"});
  // The group import gives tip 21 and command 1 gives tip 20, both before any dialog is opened. No
  // file is copied.
  OnImportMacroGroup(Choose(outside + "More.dat"));
  OnMacroFileCommand(1, Choose(outside + "More.dat"));
  EXPECT_EQ(tips, (std::vector<int>{21, 20}));
  EXPECT_TRUE(dialogs.empty());
  EXPECT_FALSE(fs::exists(g_macroDir + "More.dat"));
}

// chosen is a dialog answer, relative to the home folder unless it starts with "/". stored is the
// file name expected in the home folder.
struct ExportName {
  const char* chosen;
  const char* stored;  // nullptr: refused with tip 6
};

class ExportNameTest : public ImportExportTest, public ::testing::WithParamInterface<ExportName> {};

TEST_P(ExportNameTest, TheChosenPathIsWrittenWithItsExtension) {
  const ExportName& c = GetParam();
  // Relative cases are joined to the home folder here, so the export itself receives an absolute
  // path.
  OnExportMacroGroup(Choose(c.chosen[0] == '/' ? c.chosen : outside + c.chosen));
  if (c.stored) {
    EXPECT_TRUE(tips.empty());
    EXPECT_EQ(FileMacroNames(outside + c.stored), (std::vector<std::string>{"a0", "a1"}));
  } else {
    EXPECT_EQ(tips, std::vector<int>{6});
  }
  // The library's folder gets no file.
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"A", "B"}));
  // Only the two group files and the list may be in the macro folder, whatever the answer was.
  for (auto& entry : fs::directory_iterator(g_macroDir)) {
    EXPECT_TRUE(entry.path().filename() == "A.dat" || entry.path().filename() == "B.dat" ||
                entry.path().filename() == "macroGrp.ini")
        << entry.path();
  }
}

// An extension given in any case is kept. Without one, .dat is added, and .dat is added even to
// macroGrp.ini. An answer naming a folder or holding a newline is refused. The cases are named by
// index because the answers contain characters a test name cannot hold.
INSTANTIATE_TEST_SUITE_P(Names, ExportNameTest,
                         ::testing::Values(ExportName{"plain.dat", "plain.dat"},
                                           ExportName{"../home/x.DAT", "x.DAT"},
                                           ExportName{"noext", "noext.dat"},
                                           ExportName{"macroGrp.ini", "macroGrp.ini.dat"},
                                           ExportName{"folder/", nullptr},
                                           ExportName{"bad\nname.dat", nullptr}),
                         [](const auto& info) { return "name" + std::to_string(info.index); });

TEST_F(ImportExportTest, ARelativeAnswerIsTakenInTheStartFolder) {
  // A bare name goes to the dialog's start folder, the macro folder, with .dat added.
  OnExportMacroGroup(Choose("plain"));
  EXPECT_EQ(FileMacroNames(g_macroDir + "plain.dat"), (std::vector<std::string>{"a0", "a1"}));
}

TEST_F(ImportExportTest, ExportingOverAnotherGroupsFileIsRefused) {
  // The relative answer leads to B's own file in the macro folder, so the export is refused with
  // tip 23 and B.dat is left alone. A is the loaded group, so writing A.dat is allowed.
  OnExportMacroGroup(Choose("B.dat"));
  EXPECT_EQ(tips, std::vector<int>{23});
  EXPECT_EQ(FileMacroNames(g_macroDir + "B.dat"), std::vector<std::string>{"b0"});
  OnExportMacroGroup(Choose("A.dat"));  // its own file is fine
  EXPECT_EQ(tips, std::vector<int>{23});
  // Command 2 makes the same check. It returns 0 and adds a second tip 23.
  EXPECT_EQ(OnMacroFileCommand(2, Choose("B.dat")), 0);
  EXPECT_EQ(tips, (std::vector<int>{23, 23}));
}

TEST_F(ImportExportTest, ExportWithoutGroupsShowsTip6) {
  // Both deletions remove group 0, leaving none, so the export gives tip 6 without opening a
  // dialog.
  OnDeleteMacroGroup(0);
  OnDeleteMacroGroup(0);
  ASSERT_EQ(g_groupCount.load(), 0);
  OnExportMacroGroup(Choose("x.dat"));
  EXPECT_EQ(tips, std::vector<int>{6});
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(ImportExportTest, SingleMacroExportAndImportRoundTrip) {
  // A distinctive delay in a1's record, so the round trip can be shown to carry the record and not
  // just its name.
  g_groupMacros[1].delay[0] = 777;
  g_editMacro = 1;
  OnExportMacro(Choose(outside + "one"));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].filter, "All Files(*.sdat)|*.sdat||");
  EXPECT_EQ(dialogs[0].defaultExtension, "sdat");
  ASSERT_TRUE(fs::exists(outside + "one.sdat"));
  // The exported file is also placed in the macro folder to import from there.
  fs::copy_file(outside + "one.sdat", g_macroDir + "one.sdat");

  // Into group B: the name is made unique there only when taken.
  OnImportMacro(MacroListGroupRow(1), Choose(g_macroDir + "one.sdat"));
  EXPECT_EQ(g_curGroup.load(), 1);
  EXPECT_EQ(LoadedMacroNames(), (std::vector<std::string>{"b0", "a1"}));
  EXPECT_EQ(g_groupMacros[1].delay[0], 777);
  EXPECT_EQ(g_editMacro.load(), 1);
  EXPECT_EQ(FileMacroNames(g_macroDir + "B.dat"), (std::vector<std::string>{"b0", "a1"}));
  EXPECT_EQ(g_groupExpanded[1], 1);

  // The second import finds a1 taken in B and stores a102 instead, still without a tip.
  OnImportMacro(MacroListGroupRow(1), Choose(g_macroDir + "one.sdat"));
  EXPECT_EQ(FileMacroNames(g_macroDir + "B.dat"), (std::vector<std::string>{"b0", "a1", "a102"}));
  EXPECT_TRUE(tips.empty());
}

TEST_F(ImportExportTest, SingleMacroImportRefusals) {
  std::vector<std::string> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back("m" + std::to_string(i));
  // B now holds twelve macros. Names and rows are reloaded, while A's records stay the loaded
  // ones.
  WriteGroupFile(g_macroDir + "B.dat", twelve);
  LoadAllMacroNames();
  FillMacroLists();
  WriteText(outside + "empty.sdat", "[Macros]\n");
  const MacroRecord before = g_groupMacros[0];

  // Full B is refused with tip 21 before any dialog.
  OnImportMacro(MacroListGroupRow(1), Choose(outside + "empty.sdat"));
  EXPECT_EQ(tips, std::vector<int>{21});
  EXPECT_TRUE(dialogs.empty());
  // A has room, but a .sdat with an empty Macros section holds no macro: tip 6. A cancelled dialog
  // adds nothing, and A's records stay as they were.
  OnImportMacro(MacroListGroupRow(0), Choose(outside + "empty.sdat"));
  EXPECT_EQ(tips, (std::vector<int>{21, 6}));
  OnImportMacro(MacroListGroupRow(0), Choose(std::nullopt));
  EXPECT_EQ(tips.size(), 2u);
  EXPECT_EQ(g_groupMacroCount, 2);
  EXPECT_EQ(g_groupMacros[0], before);
}

TEST_F(ImportExportTest, ImportsRefuseWhatIsNoMacroFileNamingItAndCopyNothing) {
  std::vector<std::string> told;
  // Each warning's tip and text are recorded together, so tip i belongs to text i.
  SetWarningHandler([&](const WarningRequest& r) {
    tips.push_back(r.tipEntry);
    told.push_back(r.text);
  });
  const std::string b = ReadText(g_macroDir + "B.dat");
  std::string garbage;
  // A fixed pattern of 4096 bytes that is no macro file.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) % 256);
  // A sound group file made huge: what it holds does not matter past any real size.
  WriteGroupFile(outside + "Huge.dat", {"h"});
  // One sound record followed by a comment of 2 << 20 characters makes the file larger than 1 MiB.
  WriteText(outside + "Huge.dat", ReadText(outside + "Huge.dat") + ";" + std::string(2 << 20, 'x') + "\n");
  WriteText(outside + "Garbage.dat", garbage);
  WriteText(outside + "Empty.dat", "");
  WriteText(outside + "Garbage.sdat", garbage);
  WriteText(outside + "Empty.sdat", "");
  WriteText(outside + "Huge.sdat", "[Macros]\nMacro=" + std::string(2 << 20, '0') + "\n");

  // Each .dat file goes through both the group import and the macro file action. That gives six
  // warnings, then three for the .sdat files and one for the folder, ten in all.
  for (const char* name : {"Garbage.dat", "Empty.dat", "Huge.dat"}) {
    OnImportMacroGroup(Choose(outside + name));
    ImportMacroFile(Choose(outside + name));
  }
  for (const char* name : {"Garbage.sdat", "Empty.sdat", "Huge.sdat"})
    OnImportMacro(MacroListGroupRow(1), Choose(outside + name));

  // Each refusal names the file and says why.
  fs::create_directory(outside + "Folder.dat");
  OnImportMacroGroup(Choose(outside + "Folder.dat"));
  ASSERT_EQ(told.size(), 10u);
  const std::string noMacros = " holds no macros as the program writes them";
  const std::pair<const char*, std::string> named[] = {
      {"Garbage.dat", noMacros},         {"Garbage.dat", noMacros},          {"Empty.dat", " is empty"},
      {"Empty.dat", " is empty"},        {"Huge.dat", " is larger than 1 MiB"}, {"Huge.dat", " is larger than 1 MiB"},
      {"Garbage.sdat", noMacros},        {"Empty.sdat", " is empty"},        {"Huge.sdat", " is larger than 1 MiB"},
      {"Folder.dat", " is not a plain file"}};
  for (std::size_t i = 0; i < told.size(); ++i) {
    EXPECT_EQ(tips[i], 6);
    // Each warning carries the path and its reason inside parentheses, in the order of the calls.
    EXPECT_NE(told[i].find("(" + outside + named[i].first + named[i].second + ")"), std::string::npos) << told[i];
  }
  EXPECT_EQ(GroupNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"A", "B"}));
  for (const auto& entry : fs::directory_iterator(g_macroDir)) {
    const std::string file = entry.path().filename().string();
    EXPECT_TRUE(file == "A.dat" || file == "B.dat" || file == "macroGrp.ini") << file;
  }
  EXPECT_TRUE(ReadText(g_macroDir + "B.dat") == b);
  // The imports into B's row leave B's records loaded, yet B.dat's bytes are unchanged.
  EXPECT_EQ(LoadedMacroNames(), std::vector<std::string>{"b0"});
}

TEST_F(ImportExportTest, AnImportWritesExactlyTheBytesItCheckedAndNoMoreThanTheLimit) {
  // A group file of exactly the limit is taken byte for byte; one byte more is not.
  WriteGroupFile(outside + "Full.dat", {"f"});
  const std::string sound = ReadText(outside + "Full.dat");
  // The file is sound text, then ";", then limit minus size minus 2 x's, then a newline. Its size
  // comes to exactly kMaxMacroFileBytes. Over.dat adds one newline more.
  const std::string full = sound + ";" + std::string(kMaxMacroFileBytes - sound.size() - 2, 'x') + "\n";
  WriteText(outside + "Full.dat", full);
  WriteText(outside + "Over.dat", full + "\n");
  ImportMacroFile(Choose(outside + "Full.dat"));
  ImportMacroFile(Choose(outside + "Over.dat"));
  EXPECT_EQ(GroupNames(), (std::vector<std::string>{"A", "B", "Full"}));
  // The file at the limit is imported with the same bytes. The file one byte over gives the only
  // tip 6.
  EXPECT_EQ(ReadText(g_macroDir + "Full.dat"), full);
  EXPECT_EQ(tips, std::vector<int>{6});

  // A file that changes after it was looked at (here behind the reader's cache, its
  // size and time kept, as a race would leave it) is judged by the bytes written.
  const std::string swap = outside + "Swap.dat";
  WriteGroupFile(swap, {"s"});
  // Reads the file once through the ini reader so its cache holds the sound contents.
  ASSERT_EQ(ini::ReadString(swap, "Macros", "macroNum", 8), "1");
  const auto time = fs::last_write_time(swap);
  // Same size, different bytes, and the old write time restored, so only the bytes copied can show
  // the change. The import must refuse them.
  const std::string garbage(fs::file_size(swap), '\x01');
  std::ofstream(swap, std::ios::binary) << garbage;
  fs::last_write_time(swap, time);
  ImportMacroFile(Choose(swap));
  EXPECT_EQ(tips, (std::vector<int>{6, 6}));
  EXPECT_FALSE(fs::exists(g_macroDir + "Swap.dat"));
}

TEST_F(ImportExportTest, ConfigExportCopiesToTheChosenPath) {
  WriteText(g_configIniPath, "[Init]\nCurConfig=2\n");
  std::vector<RepaintArea> repaints;
  SetRepaintHandler([&](RepaintArea a) { repaints.push_back(a); });
  // The answer without an extension gets .ini. One repaint follows the export, and the handler is
  // reset so later tests are not recorded here.
  ExportConfig(Choose(outside + "backup"));
  SetRepaintHandler(nullptr);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].startFolder, g_appDir);
  EXPECT_EQ(dialogs[0].defaultExtension, "ini");
  EXPECT_EQ(ReadText(outside + "backup.ini"), "[Init]\nCurConfig=2\n");
  EXPECT_EQ(repaints.size(), 1u);
  EXPECT_TRUE(tips.empty());

  fs::remove(g_configIniPath);
  // With no config.ini to copy, tip 6 is shown and no file is made in the start folder. A
  // cancelled dialog adds no tip.
  ExportConfig(Choose("again.ini"));
  EXPECT_EQ(tips, std::vector<int>{6});
  EXPECT_FALSE(fs::exists(g_appDir + "/again.ini"));
  ExportConfig(Choose(std::nullopt));
  EXPECT_EQ(tips.size(), 1u);
}

}  // namespace
