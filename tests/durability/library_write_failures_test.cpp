// Library commands that change more than one file, meeting a write that fails (a full
// disk, a folder that refuses a rename): the library stays as it was, on disk, in
// memory and as the next start finds it, already when the user learns (the box waits)
// which file failed and why.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>

#include "../macro_library/library_fixture.h"
#include "file_call_spy.h"

namespace {

using Groups = std::vector<std::pair<std::string, std::optional<std::vector<std::string>>>>;

class LibraryWriteFailures : public LibraryTest {
 protected:
  std::vector<std::string> told;
  // The folder and the groups in memory as they were when each warning came.
  std::vector<std::map<std::string, std::string>> folderWhenTold;
  std::vector<std::vector<std::string>> groupsWhenTold;
  std::string outside;
  const std::vector<std::string> groups{"A", "B", "C"};

  void SetUp() override {
    LibraryTest::SetUp();
    spy::Reset();
    SetWarningHandler([this](const WarningRequest& r) {
      told.push_back(r.text);
      folderWhenTold.push_back(Tree(g_macroDir));
      groupsWhenTold.push_back(GroupNames());
    });
    WriteLibrary(g_macroDir, Groups{{"A", std::vector<std::string>{"a0"}},
                                    {"B", std::vector<std::string>{"b0", "b1"}},
                                    {"C", std::vector<std::string>{"c0"}}});
    outside = (root / "Friend.dat").string();
    WriteGroupFile(outside, {"f0"});
    LoadAndExpand();
  }
  void TearDown() override {
    spy::Reset();
    LibraryTest::TearDown();
  }

  // Every entry of the folder (and of its sub-folders) with what it holds.
  static std::map<std::string, std::string> Tree(const std::string& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      tree[fs::relative(e.path(), folder).string()] = e.is_directory() ? "folder" : ReadText(e.path().string());
    return tree;
  }

  int RowOf(const std::string& text) const {
    for (int row = 0; row < g_macroListRowCount.load(); ++row)
      if (MacroListRowText(row) == text) return row;
    return -1;
  }
};

TEST_F(LibraryWriteFailures, GroupCommandsThatCannotWriteEveryFileLeaveTheLibraryAsItWas) {
  const std::string list = g_macroDir + "macroGrp.ini";
  struct Case {
    const char* what;
    const char* call;  // the call that fails
    std::string part;  // on this file
    int error;
    std::string named;  // the file the user is told of
    std::function<void()> run;
  };
  const std::string full = ".tmp.";
  const Case cases[] = {
      {"rename, list full", "fdatasync", "macroGrp.ini" + full, ENOSPC, list,
       [&] { EXPECT_EQ(CommitMacroListRename(RowOf("B"), "Renamed"), "B"); }},
      {"rename refused", "rename", "Renamed.dat", EACCES, g_macroDir + "B.dat",
       [&] { EXPECT_EQ(CommitMacroListRename(RowOf("B"), "Renamed"), "B"); }},
      {"new group, list full", "fdatasync", "macroGrp.ini" + full, ENOSPC, list, [] { OnNewMacroGroup(); }},
      {"new group, its file full", "fdatasync", "Group.dat" + full, ENOSPC, g_macroDir + "Group.dat",
       [] { OnNewMacroGroup(); }},
      {"delete group, list full", "fdatasync", "macroGrp.ini" + full, ENOSPC, list,
       [&] { OnDeleteMacroGroup(RowOf("B")); }},
      {"import group, list full", "fdatasync", "macroGrp.ini" + full, ENOSPC, list,
       [&] { OnImportMacroGroup(Choose(outside)); }},
      {"import group by file command, list full", "fdatasync", "macroGrp.ini" + full, ENOSPC, list,
       [&] { ImportMacroFile(Choose(outside)); }},
      {"import group, its file full", "fdatasync", "Friend.dat" + full, ENOSPC, g_macroDir + "Friend.dat",
       [&] { OnImportMacroGroup(Choose(outside)); }},
  };
  const std::map<std::string, std::string> library = Tree(g_macroDir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    told.clear();
    folderWhenTold.clear();
    groupsWhenTold.clear();
    spy::Fail(c.call, g_macroDir + c.part, c.error, 1);
    ::testing::internal::CaptureStderr();
    c.run();
    const std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(GroupNames(), groups);
    EXPECT_EQ(Tree(g_macroDir), library);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("(" + c.named + ")"), std::string::npos) << told[0];
    EXPECT_EQ(folderWhenTold[0], library) << "the command was undone before the box";
    EXPECT_EQ(groupsWhenTold[0], groups);
    EXPECT_NE(said.find(c.named), std::string::npos) << said;
    EXPECT_NE(said.find(std::strerror(c.error)), std::string::npos) << said;
  }
  // The next start finds the library as it was.
  LoadAndExpand();
  EXPECT_EQ(GroupNames(), groups);
  EXPECT_EQ(g_macroNames[1][1], "b1");
}

// A reset copies the factory library beside the user's one and swaps it in only when
// the copy is whole: one cut short by a full disk leaves the user's library, and
// nothing of the copy.
TEST_F(LibraryWriteFailures, AResetThatCannotCopyTheFactoryLibraryKeepsTheUsersOne) {
  WriteLibrary(g_macroResetDir, Groups{{"Factory", std::vector<std::string>{"f0"}},
                                       {"Second", std::vector<std::string>{"s0"}}});
  ASSERT_EQ(::chmod(g_macroDir.c_str(), 0750), 0);
  const std::string language = fs::path(g_macroDir).parent_path().parent_path().string();
  const std::map<std::string, std::string> before = Tree(language);
  for (const bool fileCommand : {false, true}) {
    SCOPED_TRACE(fileCommand ? "file command" : "menu command");
    told.clear();
    spy::Fail("fdatasync", "Second.dat.tmp.", ENOSPC, 1);
    if (fileCommand) {
      RestoreDefaultMacros();
    } else {
      OnResetMacroGroups();
    }
    EXPECT_EQ(GroupNames(), groups);
    EXPECT_EQ(Tree(language), before);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(g_macroDir), std::string::npos) << told[0];
  }

  OnResetMacroGroups();
  EXPECT_EQ(GroupNames(), (std::vector<std::string>{"Factory", "Second"}));
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Factory", "Second"}));
  EXPECT_FALSE(fs::exists(g_macroDir + "A.dat"));
  EXPECT_EQ(fs::status(g_macroDir).permissions() & fs::perms::all,
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec)
      << "the folder keeps its mode";
  for (const auto& e : fs::directory_iterator(language)) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "macro" || name == "macroReset") << name << " is left beside the library";
  }
}

}  // namespace
