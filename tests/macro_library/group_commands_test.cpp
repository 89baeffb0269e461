// The commands of the macro page on real library trees.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "library_fixture.h"
#include "tests/support/run_as_nobody.h"

namespace {

using Groups = std::vector<std::pair<std::string, std::optional<std::vector<std::string>>>>;

class GroupCommandsTest : public LibraryTest {
 protected:
  // Builds groups A (a0, a1), B (b0) and C (c0, c1, c2), then loads and expands them. Tests below
  // find c1 by its row text, so every group shows its macros. The rows are A, a0, a1, B, b0, C,
  // c0, c1, c2, and A's records are the loaded ones. Clearing page afterwards leaves only what the
  // tested command adds to it.
  void ThreeGroups() {
    WriteLibrary(g_macroDir, Groups{{"A", std::vector<std::string>{"a0", "a1"}},
                                    {"B", std::vector<std::string>{"b0"}},
                                    {"C", std::vector<std::string>{"c0", "c1", "c2"}}});
    LoadAndExpand();
    page.clear();
  }
  // Scans the visible rows from the top and returns the first row whose text matches. It returns
  // -1 when no row matches, for example a macro of a collapsed group, which the commands below
  // treat as "no row".
  int RowOf(const std::string& text) {
    for (int row = 0; row < g_macroListRowCount.load(); ++row)
      if (MacroListRowText(row) == text) return row;
    return -1;
  }
};

// ---- new groups and macros -------------------------------------------------------------

TEST_F(GroupCommandsTest, NewGroupsGetUniqueNamesAndEmptyFilesUpToTwelve) {
  // The first new group takes the default name, gets a zero-byte .dat file and becomes the only
  // listed group. Its group row, row 0, is selected.
  OnNewMacroGroup();
  EXPECT_EQ(GroupNames(), std::vector<std::string>{"Group"});
  EXPECT_TRUE(fs::exists(g_macroDir + "Group.dat"));
  EXPECT_EQ(fs::file_size(g_macroDir + "Group.dat"), 0u);
  EXPECT_EQ(ListedNames(), std::vector<std::string>{"Group"});
  EXPECT_EQ(g_macroListRow.load(), 0);

  // The taken name gets the suffix 02. The new group becomes current (index 1) and its row is
  // selected. That row is 1 because the first group has no macros to show under it.
  OnNewMacroGroup();
  EXPECT_EQ(GroupNames(), (std::vector<std::string>{"Group", "Group02"}));
  EXPECT_EQ(g_curGroup.load(), 1);
  EXPECT_EQ(g_macroListRow.load(), 1);
  // Ten more calls bring the count to twelve, numbered up to Group12, without any tip.
  for (int i = 2; i < 12; ++i) OnNewMacroGroup();
  EXPECT_EQ(g_groupCount.load(), 12);
  EXPECT_EQ(g_groupNames[11], "Group12");
  EXPECT_TRUE(tips.empty());

  // A thirteenth group is refused with a single tip 30, and the table stays at twelve.
  OnNewMacroGroup();
  EXPECT_EQ(tips, std::vector<int>{30});
  EXPECT_EQ(g_groupCount.load(), 12);
}

TEST_F(GroupCommandsTest, ANewGroupClearsTheLoadedRecords) {
  // After ThreeGroups, A's records are loaded, so the new group (index 3) must replace them with
  // empty records rather than inherit A's.
  ThreeGroups();
  OnNewMacroGroup();
  EXPECT_EQ(g_groupMacroCount, 0);
  EXPECT_EQ(MacroName(g_groupMacros[0]), "");
  EXPECT_EQ(g_groupMacroCounts[3], 0);
  EXPECT_EQ(MacroListRowText(g_macroListRow.load()), "Group");
}

// With the macro folder removed, loading gives tip 5 as for any missing list. The new group then
// adds no further tip, so the folder and list must have been created.
TEST_F(GroupCommandsTest, AFirstGroupCreatesAMissingMacroFolder) {
  fs::remove_all(g_macroDir);
  LoadMacroGroups();
  EXPECT_EQ(tips, std::vector<int>{5});
  OnNewMacroGroup();
  EXPECT_EQ(tips, std::vector<int>{5});
  EXPECT_EQ(ListedNames(), std::vector<std::string>{"Group"});
  // Reloading from disk proves the list file was written, not just the tables in memory.
  ReloadMacroLibrary();
  EXPECT_EQ(GroupNames(), std::vector<std::string>{"Group"});
}

TEST_F(GroupCommandsTest, AnUnusableDefaultGroupNameIsRefused) {
  // Entry 36 of the text table is what the new group is named after. A name with a slash is
  // refused with tip 6, and no file or folder is made along the slash.
  g_textDevMac[36] = "a/b";
  OnNewMacroGroup();
  EXPECT_EQ(tips, std::vector<int>{6});
  EXPECT_EQ(g_groupCount.load(), 0);
  EXPECT_FALSE(fs::exists(g_macroDir + "a"));
}

TEST_F(GroupCommandsTest, NewMacrosAreAddedToTheSelectedRowsGroup) {
  ThreeGroups();
  const int rowB = RowOf("B");
  // Choosing B's group row makes B the current group and loads its records. Then Macro is appended
  // as record 1 and made the edited one, written to B.dat, copied into the name table, and B is
  // expanded.
  OnNewMacro(rowB);
  EXPECT_EQ(g_curGroup.load(), 1);
  EXPECT_EQ(LoadedMacroNames(), (std::vector<std::string>{"b0", "Macro"}));
  EXPECT_EQ(g_editMacro.load(), 1);
  EXPECT_EQ(FileMacroNames(g_macroDir + "B.dat"), (std::vector<std::string>{"b0", "Macro"}));
  EXPECT_EQ(g_macroNames[1][1], "Macro");
  EXPECT_EQ(g_groupExpanded[1], 1);

  // A macro row also identifies its group, so b0's row adds to B again, and the taken name becomes
  // Macro02.
  OnNewMacro(RowOf("b0"));
  EXPECT_EQ(FileMacroNames(g_macroDir + "B.dat"), (std::vector<std::string>{"b0", "Macro", "Macro02"}));
  // The other groups' files are untouched.
  EXPECT_EQ(FileMacroNames(g_macroDir + "A.dat"), (std::vector<std::string>{"a0", "a1"}));
}

TEST_F(GroupCommandsTest, AGroupWhoseFileVanishedStartsEmptyInsteadOfTakingTheLoadedRecords) {
  ThreeGroups();  // A is loaded
  // The cache is cleared so the next read sees that C.dat is gone. A's records are still in memory
  // and must not end up in C's file.
  fs::remove(g_macroDir + "C.dat");
  ini::ClearCache();
  OnNewMacro(RowOf("C"));
  EXPECT_EQ(g_curGroup.load(), 2);
  EXPECT_EQ(LoadedMacroNames(), std::vector<std::string>{"Macro"});
  EXPECT_EQ(FileMacroNames(g_macroDir + "C.dat"), std::vector<std::string>{"Macro"});

  // Deleting group 0 makes B current; with B's file gone, C's records must not stay.
  fs::remove(g_macroDir + "B.dat");
  ini::ClearCache();
  // Deleting A shifts B to index 0 and makes it current. B's file was removed too, so the loaded
  // records must be emptied rather than keep C's.
  OnDeleteMacroGroup(RowOf("A"));
  EXPECT_EQ(g_groupNames[0], "B");
  EXPECT_EQ(g_groupMacroCount, 0);
  EXPECT_EQ(MacroName(g_groupMacros[0]), "");
}

TEST_F(GroupCommandsTest, NewMacroStopsAtTwelveAndWithoutAName) {
  std::vector<std::string> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back("m" + std::to_string(i));
  // Full already holds twelve macros, the most a group can take. Empty holds none.
  WriteLibrary(g_macroDir, Groups{{"Full", twelve}, {"Empty", std::vector<std::string>{}}});
  LoadAndExpand();
  // Row 0 is Full's group row. The macro is refused with tip 21, and the count read back stays 12
  // rather than the fallback 3.
  OnNewMacro(0);
  EXPECT_EQ(tips, std::vector<int>{21});
  EXPECT_EQ(ini::ReadInt(g_macroDir + "Full.dat", "Macros", "macroNum", 3), 12);

  // With entry 37 of the text table empty there is no name for a new macro. Nothing is written,
  // and no tip is added beyond the earlier 21.
  g_textDevMac[37] = "";
  OnNewMacro(RowOf("Empty"));
  EXPECT_EQ(ini::ReadInt(g_macroDir + "Empty.dat", "Macros", "macroNum", 3), 0);
  EXPECT_EQ(tips, std::vector<int>{21});
}

TEST_F(GroupCommandsTest, NewMacroWithoutGroupsDoesNothing) {
  // With no groups, neither row 0 nor the invalid row -1 does anything, not even a tip.
  OnNewMacro(0);
  OnNewMacro(-1);
  EXPECT_TRUE(tips.empty());
  EXPECT_EQ(g_groupMacroCount, 0);
}

// ---- deleting ------------------------------------------------------------------------------

TEST_F(GroupCommandsTest, DeletingGroupZeroOfThreeKeepsTheOthersInOrder) {
  ThreeGroups();
  // Makes C the current group with its records read, so the deletion has to switch which records
  // are loaded.
  g_curGroup = 2;
  LoadMacroGroup(2, true);
  // Deleting group 0 removes A.dat and moves B and C down one index. B becomes current and is
  // loaded. C's names now sit at index 1, and row 0 (B's group row) is selected.
  OnDeleteMacroGroup(0);
  EXPECT_FALSE(fs::exists(g_macroDir + "A.dat"));
  EXPECT_EQ(GroupNames(), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(g_curGroup.load(), 0);
  EXPECT_EQ(LoadedMacroNames(), std::vector<std::string>{"b0"});
  EXPECT_EQ(g_macroNames[1][2], "c2");
  EXPECT_EQ(g_macroListRow.load(), 0);
  // Expansion moves with the groups.
  EXPECT_EQ(g_groupExpanded[1], 1);
  EXPECT_EQ(g_groupExpanded[2], 0);
}

TEST_F(GroupCommandsTest, DeletingTheLastGroupEmptiesEverything) {
  WriteLibrary(g_macroDir, Groups{{"Only", std::vector<std::string>{"x"}}});
  LoadAndExpand();
  // The rows are Only (0) and x (1). Passing row 1 deletes the group that the macro row belongs
  // to.
  OnDeleteMacroGroup(1);  // the macro row gives the group as well
  EXPECT_EQ(g_groupCount.load(), 0);
  EXPECT_EQ(g_groupMacroCount, 0);
  EXPECT_EQ(MacroName(g_groupMacros[0]), "");
  EXPECT_EQ(g_macroListRowCount.load(), 0);
  // With no rows left, the selection is -1, and page records a "clear events" step.
  EXPECT_EQ(g_macroListRow.load(), -1);
  EXPECT_EQ(ListedNames(), std::vector<std::string>{});
  EXPECT_NE(std::find(page.begin(), page.end(), "clear events"), page.end());

  // With no groups left the delete is ignored, and no tip is shown.
  OnDeleteMacroGroup(0);  // nothing left: nothing happens
  EXPECT_TRUE(tips.empty());
}

TEST_F(GroupCommandsTest, DeletingTheOnlyMacroLeavesTheOldEntryBehindTheCount) {
  WriteLibrary(g_macroDir, Groups{{"G", std::vector<std::string>{"solo"}}});
  LoadAndExpand();
  // Row 1 is the macro solo, under group row 0.
  g_macroListRow = 1;
  OnDeleteMacro();
  const std::string file = g_macroDir + "G.dat";
  // The count drops to 0 while key 0 still holds the old record, so only macroNum bounds what is
  // read back as the group's macros.
  EXPECT_EQ(ini::ReadInt(file, "Macros", "macroNum", 3), 0);
  EXPECT_FALSE(ini::ReadString(file, "Macros", "0", 10).empty());
  EXPECT_EQ(g_groupMacroCount, 0);
  // The row after the deleted one is gone; the group row is selected.
  EXPECT_EQ(g_macroListRow.load(), 0);
  EXPECT_EQ(g_editMacro.load(), 0);
  EXPECT_NE(std::find(page.begin(), page.end(), "play count 1 off"), page.end());
}

TEST_F(GroupCommandsTest, DeletingAMiddleMacroShowsTheNextOne) {
  ThreeGroups();
  // c1 is row 7. After the deletion, row 7 shows c2, and the selection and edited index (1) stay
  // on that position.
  g_macroListRow = RowOf("c1");
  OnDeleteMacro();
  EXPECT_EQ(FileMacroNames(g_macroDir + "C.dat"), (std::vector<std::string>{"c0", "c2"}));
  EXPECT_EQ(LoadedMacroNames(), (std::vector<std::string>{"c0", "c2"}));
  EXPECT_EQ(MacroListRowText(g_macroListRow.load()), "c2");
  EXPECT_EQ(g_editMacro.load(), 1);
  EXPECT_EQ(page.back(), "show 1");
  // Deleting in C loaded C's records, yet A's file, which had been loaded before, is not
  // rewritten.
  EXPECT_EQ(FileMacroNames(g_macroDir + "A.dat"), (std::vector<std::string>{"a0", "a1"}));
}

TEST_F(GroupCommandsTest, DeletingTheLastMacroOfAGroupSelectsTheNextGroupRow) {
  ThreeGroups();
  // a1 is row 2. With A down to one macro, row 2 becomes B's group row, which stays selected with
  // edited index 0.
  g_macroListRow = RowOf("a1");
  OnDeleteMacro();
  EXPECT_EQ(FileMacroNames(g_macroDir + "A.dat"), std::vector<std::string>{"a0"});
  EXPECT_EQ(MacroListRowText(g_macroListRow.load()), "B");
  EXPECT_EQ(g_editMacro.load(), 0);
}

TEST_F(GroupCommandsTest, DeleteMacroRefusesGroupRowsAndWaitsForRecording) {
  ThreeGroups();
  g_macroListRow = RowOf("B");
  // A group row is no macro, so the deletion is refused with tip 24 and B.dat is left as it was.
  OnDeleteMacro();
  EXPECT_EQ(tips, std::vector<int>{24});
  EXPECT_EQ(FileMacroNames(g_macroDir + "B.dat"), std::vector<std::string>{"b0"});

  // While recording, deleting b0 leaves B.dat untouched.
  recording = true;
  g_macroListRow = RowOf("b0");
  OnDeleteMacro();
  EXPECT_EQ(FileMacroNames(g_macroDir + "B.dat"), std::vector<std::string>{"b0"});
}

// ---- a group whose file cannot be read ------------------------------------------------------

// A listed group whose file cannot be read (larger than any group file here) is never
// written from the records that could not be loaded: neither a new nor an imported
// macro goes into it, nor is it exported; each refusal names the file. Readable again,
// it is loaded before a macro goes into it.
TEST_F(GroupCommandsTest, AGroupWhoseFileCannotBeReadIsNeverWrittenFromEmptyRecords) {
  ThreeGroups();
  const std::string file = g_macroDir + "B.dat";
  const std::string sound = ReadText(file);
  // The text after ";" is a comment line, so the file's content stays sound, but the padding of 1
  // << 20 dashes makes the file larger than 1 MiB. B is then listed but cannot be read.
  const std::string large = sound + ";" + std::string(1 << 20, '-') + "\n";
  WriteText(file, large);
  std::vector<std::string> told;
  SetWarningHandler([&](const WarningRequest& r) { told.push_back(r.text); });
  LoadAndExpand();
  ASSERT_EQ(GroupNames(), (std::vector<std::string>{"A", "B", "C"}));
  // Drops the warning given at load, so that told holds only the four refusals below.
  told.clear();
  const std::string outside = (root / "shared").string();
  WriteText(outside + ".sdat", "");
  // A single-macro file outside the library, holding one record named imported.
  ini::WriteString(outside + ".sdat", "Macros", "Macro", EncodeMacroRecord(Named("imported")));

  // Three commands try to write B or export it from records that were never read from B.dat, and
  // each one is refused with a warning.
  OnNewMacro(RowOf("B"));
  OnImportMacro(RowOf("B"), Choose(outside + ".sdat"));
  OnExportMacroGroup(Choose(outside + ".dat"));
  // Readable again but not loaded since: the records in memory are still not its own.
  WriteText(file, sound + "\n");
  // The file is readable again, but the records in memory are still not B's. Saving an entry with
  // B current must be refused as well.
  const std::string readable = ReadText(file);
  g_curGroup = 1;
  SaveMacroEntry(file, 0);

  // One warning each for the new macro, the import, the export and the save. The export names its
  // target path; the rest name B.dat.
  ASSERT_EQ(told.size(), 4u);
  for (const std::string& text : told) EXPECT_NE(text.find("The operation failed ("), std::string::npos) << text;
  EXPECT_NE(told[0].find(file), std::string::npos) << told[0];
  EXPECT_NE(told[1].find(file), std::string::npos) << told[1];
  EXPECT_NE(told[2].find(outside + ".dat"), std::string::npos) << told[2];
  EXPECT_NE(told[3].find(file), std::string::npos) << told[3];
  EXPECT_TRUE(ReadText(file) == readable) << "the file was written";
  EXPECT_FALSE(fs::exists(outside + ".dat"));
  EXPECT_EQ(g_groupMacroCount, 0);
  EXPECT_EQ(g_groupMacroCounts[1], 0);

  // A new macro now loads the group first.
  OnNewMacro(RowOf("B"));
  // Now that the file can be read, the new macro first loads b0 and then appends Macro, so B's
  // existing record is kept.
  EXPECT_EQ(FileMacroNames(file), (std::vector<std::string>{"b0", "Macro"}));
}

// A group file another user left without read permission for this one (copied in with
// sudo) stays listed and is named once at start, with why; no new macro replaces it,
// although the folder is the user's.
TEST_F(GroupCommandsTest, AGroupFileWithoutReadPermissionIsNamedOnceAndNotReplaced) {
  WriteLibrary(g_macroDir, Groups{{"Sudo", std::vector<std::string>{"s0", "s1"}}, {"A", std::vector<std::string>{"a0"}}});
  const std::string file = g_macroDir + "Sudo.dat";
  const std::string bytes = ReadText(file);
  // 0600 first, so that the bytes read above can be compared at the end while the owner keeps
  // access.
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  // Runs the whole scenario and returns a text listing each expectation that failed, empty when
  // all held. It returns text so it can run as another user and still report back.
  const auto check = [&]() -> std::string {
    ini::ClearCache();
    std::vector<std::string> told;
    SetWarningHandler([&](const WarningRequest& r) { told.push_back(r.text); });
    std::string wrong;
    // Sudo is group 0, so it is the group this load tries to read records from.
    LoadAndExpand();  // group 0, Sudo, is the one loaded
    if (GroupNames() != std::vector<std::string>{"Sudo", "A"}) wrong += "Sudo is no longer listed; ";
    const std::string named = file + " cannot be read: Permission denied";
    // True only when part occurs in text and no second match starts after the first.
    const auto once = [](const std::string& text, const std::string& part) {
      const std::size_t at = text.find(part);
      return at != std::string::npos && text.find(part, at + 1) == std::string::npos;
    };
    if (told.size() != 1 || !once(told[0], named))
      wrong += "not named once at start: " + (told.empty() ? std::string("nothing") : told[0]) + "; ";
    told.clear();
    // Sudo cannot be read, so the new macro must be refused with one warning naming the file, and
    // no unsaved macro may appear as loaded.
    OnNewMacro(RowOf("Sudo"));
    if (told.size() != 1 || told[0].find(file) == std::string::npos) wrong += "the refused macro was not named; ";
    if (g_groupMacroCount != 0) wrong += "a macro that was not saved is shown; ";
    return wrong;
  };
  std::string wrong;
  // Permission bits do not stop root from reading. So as root, the folder, the list and A.dat are
  // given to nobody, and the check runs as nobody against the root-owned 0600 file.
  if (::geteuid() == 0) {
    // The folder and the other files are the user's; the group file is root's.
    for (const std::string& mine : {g_macroDir, g_macroDir + "macroGrp.ini", g_macroDir + "A.dat"})
      ASSERT_EQ(::chown(mine.c_str(), testsupport::kNobody, testsupport::kNobody), 0) << mine;
    wrong = testsupport::RunAsNobody(check);
  } else {
    ::chmod(file.c_str(), 0);
    wrong = check();
    ::chmod(file.c_str(), 0600);
  }
  EXPECT_EQ(wrong, "");
  // Whatever the path, the unreadable file must still hold its original bytes.
  EXPECT_TRUE(ReadText(file) == bytes) << "the file was replaced";
}

// ---- reset ---------------------------------------------------------------------------------

TEST_F(GroupCommandsTest, ResetRestoresTheFactoryGroups) {
  // The factory library lives in its own folder and has two groups.
  WriteLibrary(g_macroResetDir, Groups{{"Factory", std::vector<std::string>{"f0"}},
                                       {"Second", std::vector<std::string>{"s0", "s1"}}});
  ThreeGroups();
  WriteText(g_macroDir + "notes.sdat", "user file");
  // Every expanded flag is set, so the check of two rows shows that reset collapses the groups.
  g_groupExpanded.fill(1);
  // Reset removes every user file, including notes.sdat, which is no group file. It lists the
  // factory groups, loads Factory's records and reads Second's names.
  OnResetMacroGroups();
  EXPECT_EQ(GroupNames(), (std::vector<std::string>{"Factory", "Second"}));
  EXPECT_FALSE(fs::exists(g_macroDir + "A.dat"));
  EXPECT_FALSE(fs::exists(g_macroDir + "notes.sdat"));
  EXPECT_EQ(LoadedMacroNames(), std::vector<std::string>{"f0"});
  EXPECT_EQ(g_macroNames[1][1], "s1");
  EXPECT_EQ(g_macroListRowCount.load(), 2);  // all collapsed
  EXPECT_EQ(g_macroListRow.load(), 0);
  // The factory copy itself is untouched.
  EXPECT_TRUE(fs::exists(g_macroResetDir + "Factory.dat"));
}

TEST_F(GroupCommandsTest, ResetWithoutAFactoryLibraryKeepsTheUsersLibrary) {
  ThreeGroups();
  OnResetMacroGroups();
  // With no factory library, reset shows tip 5 and leaves the user's groups and files in place.
  EXPECT_EQ(tips, std::vector<int>{5});
  EXPECT_EQ(GroupNames(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_TRUE(fs::exists(g_macroDir + "A.dat"));
}

TEST_F(GroupCommandsTest, RestoreDefaultMacrosAlsoReloadsNames) {
  WriteLibrary(g_macroResetDir, Groups{{"Factory", std::vector<std::string>{"f0", "f1"}}});
  ThreeGroups();
  // Command 3 restores the factory library and returns 0. It also reloads names and counts, so the
  // slot left by the old B is cleared to 0.
  EXPECT_EQ(OnMacroFileCommand(3, nullptr), 0);
  EXPECT_EQ(GroupNames(), std::vector<std::string>{"Factory"});
  EXPECT_EQ(g_groupMacroCounts[0], 2);
  EXPECT_EQ(g_groupMacroCounts[1], 0);
  EXPECT_EQ(LoadedMacroNames(), (std::vector<std::string>{"f0", "f1"}));
}

// ---- renaming ------------------------------------------------------------------------------

TEST_F(GroupCommandsTest, RenameCommandsOpenTheInPlaceEditor) {
  // Both commands only open the editor, so page gets one "rename" each and no groups are needed.
  OnRenameMacroGroup();
  OnRenameMacro();
  EXPECT_EQ(page, (std::vector<std::string>{"rename", "rename"}));
}

TEST_F(GroupCommandsTest, RenamingAGroupMovesItsFile) {
  ThreeGroups();
  // Leading spaces are trimmed, and the returned text is the name that was kept. The group's file
  // is moved to the new name with its contents.
  EXPECT_EQ(CommitMacroListRename(RowOf("B"), "  Renamed"), "Renamed");
  EXPECT_EQ(GroupNames(), (std::vector<std::string>{"A", "Renamed", "C"}));
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"A", "Renamed", "C"}));
  EXPECT_FALSE(fs::exists(g_macroDir + "B.dat"));
  EXPECT_EQ(FileMacroNames(g_macroDir + "Renamed.dat"), std::vector<std::string>{"b0"});

  // A taken name is made unique; an empty text puts the old name back.
  EXPECT_EQ(CommitMacroListRename(RowOf("C"), "A"), "A02");
  EXPECT_TRUE(fs::exists(g_macroDir + "A02.dat"));
  // A text of spaces only leaves the old name A.
  EXPECT_EQ(CommitMacroListRename(RowOf("A"), "   "), "A");
}

TEST_F(GroupCommandsTest, AGroupNameThatIsNoFileNameIsRefused) {
  ThreeGroups();
  // Each name could lead out of the folder or is no file name. The rename returns the old name B
  // and shows tip 6.
  for (const char* bad : {"../../outside", "a/b", ".."}) {
    EXPECT_EQ(CommitMacroListRename(RowOf("B"), bad), "B") << bad;
  }
  EXPECT_EQ(tips, (std::vector<int>{6, 6, 6}));
  EXPECT_EQ(GroupNames(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_TRUE(fs::exists(g_macroDir + "B.dat"));
  // From the macro folder, ../../outside would lead to skins/outside.dat. No file may appear
  // there.
  EXPECT_FALSE(fs::exists(root / "skins" / "outside.dat"));
}

TEST_F(GroupCommandsTest, RenamingAMacroWritesItsGroupFile) {
  ThreeGroups();
  // c0 is taken in C, so c2 becomes c002. Renaming a macro makes its group current and the macro
  // the edited one, and rewrites C.dat.
  EXPECT_EQ(CommitMacroListRename(RowOf("c2"), "c0"), "c002");
  EXPECT_EQ(g_curGroup.load(), 2);
  EXPECT_EQ(g_editMacro.load(), 2);
  EXPECT_EQ(FileMacroNames(g_macroDir + "C.dat"), (std::vector<std::string>{"c0", "c1", "c002"}));
  EXPECT_EQ(g_macroNames[2][2], "c002");

  // Forty characters are cut to thirty. An empty text keeps a1, and row -1 returns an empty text.
  EXPECT_EQ(CommitMacroListRename(RowOf("a0"), std::string(40, 'n')), std::string(30, 'n'));
  EXPECT_EQ(FileMacroNames(g_macroDir + "A.dat")[0], std::string(30, 'n'));
  EXPECT_EQ(CommitMacroListRename(RowOf("a1"), ""), "a1");
  EXPECT_EQ(CommitMacroListRename(-1, "x"), "");
  // Across all these renames exactly one tip appears, 24.
  EXPECT_EQ(tips, std::vector<int>{24});
}

}  // namespace
