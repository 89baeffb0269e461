/*
 * Tests of reading and writing macro files: group files, the built-in file, the gun preset file,
 * single-macro files and the list of groups. Each test gets its own folder under the system temp
 * folder, with the program paths pointed at it, the global macro tables and counts emptied, and
 * warnings collected in a vector instead of shown. Tests build file text themselves with
 * EncodeMacroRecord, OldText and GroupFileText, or fill the global tables and save them. They then
 * read the result back through the ini layer or through the loaders, and compare records, counts,
 * standard error and the collected warnings.
 */
#include "profile/macro_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "keys/language.h"
#include "platform/ini_file.h"
#include "profile/core_hooks.h"
#include "profile/damaged_files.h"
#include "profile/macro_library.h"
#include "profile/macro_text.h"
#include "profile/paths.h"
#include "tests/support/run_as_nobody.h"

namespace fs = std::filesystem;

namespace {

// Values the tests put in g_language; SetUp starts every test in kEN and TearDown puts back the
// value that was there before.
constexpr int kEN = 1;
constexpr int kFR = 2;

// A program folder of its own with the skins tree, the paths set to it, the tables
// emptied and the warnings collected.
class MacroFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent runs and different tests out of each other's
    // folders, and the removal clears anything a run with the same name left behind.
    root_ = fs::temp_directory_path() /
            ("macro_files_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    savedLanguage_ = g_language.load();
    g_language = kEN;
    // The folders created next are the ones this call points into root_, so every file a test
    // touches lies under root_ and goes with it in TearDown.
    SetProgramPaths(root_.string());
    fs::create_directories(g_macroDir);
    fs::create_directories(g_configDir);
    // The tables and counts are globals, so without this a test would see the records an earlier
    // test loaded.
    g_groupMacros = {};
    g_constMacros = {};
    g_gunMacros = {};
    g_groupMacroCount = g_constMacroCount = g_gunMacroCount = 0;
    g_gunNames = {};
    // The handler captures this fixture, which is why TearDown resets it to nullptr before the
    // fixture goes.
    SetWarningHandler([this](const WarningRequest& w) { warnings_.push_back(w); });
    // Clears what the ini layer holds of files read before, so reads in this test see only what is
    // on disk now.
    ini::ClearCache();
  }
  void TearDown() override {
    SetWarningHandler(nullptr);
    g_language = savedLanguage_;
    fs::remove_all(root_);
  }

  std::string Path(const std::string& name) const { return (root_ / name).string(); }
  static std::string Value(const std::string& file, const char* section, const std::string& key) {
    // A 1 MiB limit leaves room for a whole record, which is 7863 characters in version 3.
    return ini::ReadString(file, section, key, 1 << 20);
  }
  static std::string Slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    // Reads the file byte for byte, so a test can prove a call left it unchanged.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteText(const std::string& file, const std::string& text) {
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << text;
    // The file changed behind the ini layer's back, so its cached copy must be dropped.
    ini::ClearCache();
  }

  fs::path root_;
  int savedLanguage_ = 0;
  std::vector<WarningRequest> warnings_;
};

// A recognisable record: name, header and a few events with keys, a button and a move.
MacroRecord Sample(const std::string& name, std::uint8_t key = 0x04) {
  // Only the first four events count (eventCount 4); param[3] {5, 3} gives the move values that
  // the gun export tests change and check.
  MacroRecord r;
  SetMacroName(r, name);
  r.mode = 1;
  r.repeatCount = 3;
  r.eventCount = 4;
  r.moveCount = 1;
  r.yOffsetOn = 1;
  r.yOffset = 12;
  r.action[0] = 1;
  r.code[0] = key;
  r.delay[0] = 40;
  r.action[1] = 2;
  r.code[1] = key;
  r.delay[1] = 300;
  r.action[2] = 1;
  r.code[2] = MacroEventCode::LeftButton;
  r.delay[2] = 60;
  r.action[3] = 6;
  r.code[3] = MacroEventCode::PointerMove;
  r.param[3] = {5, 3};
  r.ledBlocks[0][0] = 1;
  r.ledBlocks[0][6] = 10;
  return r;
}

// The version-3 text of a record cut back to the old 15-field header.
std::string OldText(const MacroRecord& r) {
  const std::string v3 = EncodeMacroRecord(r);
  // Each field is three characters, so this keeps fields 0 to 74 and resumes at field 81, dropping
  // fields 75 to 80. The events then start at field 75 instead of 81, which is what the old reader
  // expects.
  return v3.substr(0, 75 * 3) + v3.substr(81 * 3);
}

std::string GroupFileText(int version, const std::vector<std::string>& records, int count) {
  // The count is passed apart from the records, so a test can write a count that disagrees with
  // the entries that follow.
  std::string text = "[Init]\nDAT_VER=" + std::to_string(version) + "\n[Macros]\nmacroNum=" + std::to_string(count) + "\n";
  for (std::size_t i = 0; i < records.size(); ++i) text += std::to_string(i) + "=" + records[i] + "\n";
  return text;
}

}  // namespace

TEST_F(MacroFilesTest, GroupFileRoundTripInVersion3) {
  const std::string file = Path("a.dat");
  // Each record gets a different key (0x04, 0x05, 0x06), so a mix-up of entries would show.
  for (int i = 0; i < 3; ++i) g_groupMacros[static_cast<std::size_t>(i)] = Sample("m" + std::to_string(i), 0x04 + i);
  g_groupMacroCount = 3;
  SaveMacroFile(file);
  EXPECT_EQ(Value(file, "Init", "DAT_VER"), "3");
  EXPECT_EQ(Value(file, "Macros", "macroNum"), "3");
  // 7863 characters is 2621 three-character fields; entry 3 must not exist because only three
  // records are counted.
  EXPECT_EQ(Value(file, "Macros", "0").size(), 7863u);
  EXPECT_EQ(Value(file, "Macros", "3"), "");

  // The copy is kept and the table emptied, so the read below must supply every record it checks.
  const MacroTable saved = g_groupMacros;
  g_groupMacros = {};
  g_groupMacroCount = 0;
  ReadMacroGroupFile(file);
  EXPECT_EQ(g_groupMacroCount, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(g_groupMacros[static_cast<std::size_t>(i)], saved[static_cast<std::size_t>(i)]) << i;
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(MacroFilesTest, CountKeepsEntriesPastItFromBeingRead) {
  const std::string file = Path("a.dat");
  for (int i = 0; i < 3; ++i) g_groupMacros[static_cast<std::size_t>(i)] = Sample("m" + std::to_string(i));
  g_groupMacroCount = 3;
  SaveMacroFile(file);
  // The last macro is deleted: the file is written with two.
  g_groupMacroCount = 2;
  // Saving with a smaller count does not delete the entry past it, as the next check shows.
  SaveMacroFile(file);
  EXPECT_EQ(Value(file, "Macros", "macroNum"), "2");
  EXPECT_NE(Value(file, "Macros", "2"), "") << "the old last entry stays in the file";

  // The reader stops at macroNum, so record 2 in memory keeps what was put there, not the old
  // entry left in the file.
  g_groupMacros[2] = Sample("kept in memory");
  ReadMacroGroupFile(file);
  EXPECT_EQ(g_groupMacroCount, 2);
  EXPECT_EQ(MacroName(g_groupMacros[2]), "kept in memory") << "records from the count up keep their contents";
}

TEST_F(MacroFilesTest, SaveMacroEntryAddsOneEntryAndLeavesTheOthers) {
  const std::string file = Path("a.dat");
  for (int i = 0; i < 4; ++i) g_groupMacros[static_cast<std::size_t>(i)] = Sample("m" + std::to_string(i));
  g_groupMacroCount = 4;
  SaveMacroFile(file);
  const std::string entry1 = Value(file, "Macros", "1");

  g_groupMacros[1] = Sample("changed in memory only");
  g_groupMacros[4] = Sample("new");
  g_groupMacroCount = 5;
  // Only entry 4 and the count are written: entry 1 on disk keeps its old text although record 1
  // in memory changed.
  SaveMacroEntry(file, 4);
  EXPECT_EQ(Value(file, "Macros", "macroNum"), "5");
  EXPECT_EQ(Value(file, "Macros", "1"), entry1);
  EXPECT_EQ(DecodeMacroName(Value(file, "Macros", "4")), "new");

  // Indices outside the table write nothing.
  const std::string before = Slurp(file);
  // -1 and kMacroTableSize lie outside the table; the single and indirect saves are given
  // out-of-range indices too, and none of them may touch the disk.
  SaveMacroEntry(file, -1);
  SaveMacroEntry(file, kMacroTableSize);
  SaveSingleMacro(kMacroTableSize, Path("x.sdat"));
  SaveMacroEntryIndirect(Sample("x"), file, 13);
  EXPECT_EQ(Slurp(file), before);
  EXPECT_FALSE(fs::exists(Path("x.sdat")));
}

TEST_F(MacroFilesTest, OldVersionFileReadsWithTheShortHeader) {
  const std::string file = Path("old.dat");
  MacroRecord a = Sample("old0");
  MacroRecord b = Sample("old1", 0x05);
  // An old file has no vertical step of its own.
  a.yOffsetOn = b.yOffsetOn = 0;
  a.yOffset = b.yOffset = 0;
  WriteText(file, GroupFileText(2, {OldText(a), OldText(b)}, 2));
  // Field 75 of an old record is the first event's action.
  ASSERT_EQ(ReadByteField(OldText(a), 75), 1);

  // The reader must reset yOffset to 0 for an old record, not keep this leftover 77.
  g_groupMacros[0].yOffset = 77;  // what the previous group left behind
  ReadMacroGroupFile(file);
  EXPECT_EQ(g_groupMacroCount, 2);
  EXPECT_EQ(g_groupMacros[0], a);
  EXPECT_EQ(g_groupMacros[1], b);
}

TEST_F(MacroFilesTest, WritingIntoAnOldFileKeepsItsOtherRecords) {
  const std::string file = Path("old.dat");
  MacroRecord a = Sample("old0");
  a.yOffsetOn = 0;
  a.yOffset = 0;
  WriteText(file, GroupFileText(2, {OldText(a), OldText(a), OldText(a)}, 3));

  g_groupMacros[1] = Sample("new one");
  g_groupMacroCount = 3;
  SaveMacroEntry(file, 1);
  // Writing one entry raises the file to version 3, so the old entries around it must come back as
  // they were, which the reads below check.
  EXPECT_EQ(Value(file, "Init", "DAT_VER"), "3");

  ReadMacroGroupFile(file);
  EXPECT_EQ(g_groupMacroCount, 3);
  EXPECT_EQ(g_groupMacros[0], a);
  EXPECT_EQ(g_groupMacros[1], Sample("new one"));
  EXPECT_EQ(g_groupMacros[2], a);
}

TEST_F(MacroFilesTest, ExportedGunPresetInOldFileKeepsTheOtherPresets) {
  MacroRecord a = Sample("AKM");
  a.yOffsetOn = 0;
  a.yOffset = 0;
  // Two old-format presets in the gun file; the export then rewrites entry 1 with step 9 in
  // version 3.
  WriteText(GunPresetPath(), GroupFileText(2, {OldText(a), OldText(a)}, 2));
  LoadGunPresets();
  ASSERT_EQ(g_gunMacroCount, 2);
  ExportGunMacro(1, 9);
  LoadGunPresets();
  EXPECT_EQ(g_gunMacros[0], a);
  EXPECT_EQ(g_gunMacros[1].param[3].b, 9);
}

TEST_F(MacroFilesTest, MissingGroupOrBuiltInFileWarnsAndEmptiesTheCount) {
  g_groupMacroCount = 4;
  g_groupMacros[0] = Sample("stays");
  // The missing file leaves the records untouched but sets the count to 0, so nothing stale is
  // counted.
  ReadMacroGroupFile(Path("none.dat"));
  EXPECT_EQ(g_groupMacroCount, 0);
  EXPECT_EQ(MacroName(g_groupMacros[0]), "stays");

  g_constMacroCount = 2;
  LoadConstMacroFile(ConstMacroPath());
  EXPECT_EQ(g_constMacroCount, 0);

  ASSERT_EQ(warnings_.size(), 2u);
  for (const WarningRequest& w : warnings_) EXPECT_EQ(w.tipEntry, 5);
  // Both warnings carry tipEntry 5, and the slot has moved once per warning.
  EXPECT_EQ(g_warningSlot, 2);
}

// A folder where a file belongs, or a file where a folder on the way belongs: the box
// names the file and standard error says what stands in the way.
TEST_F(MacroFilesTest, FileMissingForAFolderOrAFileOnTheWayIsNamed) {
  // g_macroDir ends in a separator; dropping that last character gives the folder itself, which is
  // then replaced by a plain file.
  const std::string macroFolder = g_macroDir.substr(0, g_macroDir.size() - 1);
  fs::create_directories(GunPresetPath());
  fs::remove_all(macroFolder);
  WriteText(macroFolder, "a file named macro");
  ::testing::internal::CaptureStderr();
  LoadGunPresets();
  LoadMacroGroups();
  // The lines come in the order of the loads: gun presets first, then the group list inside the
  // blocked folder.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "ovk-dovaru: " + GunPresetPath() + " is a folder, not a file\n" + "ovk-dovaru: " + macroFolder +
                " is a file, not a folder\n");
  ASSERT_EQ(warnings_.size(), 2u);
  EXPECT_EQ(warnings_[0].text, "Can't find the PUBG file. (" + GunPresetPath() + ")");
  EXPECT_EQ(warnings_[1].tipEntry, 5);
  EXPECT_EQ(warnings_[1].text, "A required file is missing (" + macroFolder + "/macroGrp.ini)");
}

TEST_F(MacroFilesTest, BuiltInMacrosLoadFromTheConfigFolder) {
  EXPECT_EQ(ConstMacroPath(), g_skinsDir + "/config/constMacro.dat");
  // Two version-3 records with count 2 in the config folder; only the built-in table and count may
  // change.
  WriteText(ConstMacroPath(), GroupFileText(3, {EncodeMacroRecord(Sample("c0")), EncodeMacroRecord(Sample("c1"))}, 2));
  LoadConstMacroFile(ConstMacroPath());
  EXPECT_EQ(g_constMacroCount, 2);
  EXPECT_EQ(g_constMacros[1], Sample("c1"));
  EXPECT_EQ(g_groupMacroCount, 0) << "the group table is not touched";
}

// A built-in file that holds no macros as the program writes them is named, on standard
// error and in a box, and gives no built-in macros rather than garbled ones.
TEST_F(MacroFilesTest, ADamagedBuiltInFileIsNamedAndGivesNoMacros) {
  const std::string record = EncodeMacroRecord(Sample("c0"));
  const std::string sound = GroupFileText(3, {record}, 1);
  std::string withNul = sound;
  // "\n0=" is three characters, so +6 puts a NUL three characters into the first record's text.
  withNul.insert(withNul.find("\n0=") + 6, 1, '\0');
  std::string noCount = sound;
  noCount.replace(noCount.find("macroNum=1"), 10, "macroNum=x");
  // Four ways of damage: an embedded NUL, a count that is no number, a record with extra
  // characters in front, and a file pushed past 1 MiB by a comment line.
  for (const std::string& text : {withNul, noCount, GroupFileText(3, {"12a" + record}, 1),
                                  sound + ";" + std::string(std::size_t{1} << 20, '-') + "\n"}) {
    SCOPED_TRACE(text.substr(0, 60));
    WriteText(ConstMacroPath(), text);
    // A nonzero count beforehand shows the failed load sets it to 0 rather than leaving it alone.
    g_constMacroCount = 5;
    warnings_.clear();
    ::testing::internal::CaptureStderr();
    LoadConstMacroFile(ConstMacroPath());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_constMacroCount, 0);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].text.find(ConstMacroPath()), std::string::npos) << warnings_[0].text;
    EXPECT_EQ(said.find("ovk-dovaru: " + ConstMacroPath()), 0u) << said;
    // The only newline is the last character: the complaint is a single line.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  }
  // The same file without damage loads with one macro and no warning, so the failures above came
  // from the damage alone.
  WriteText(ConstMacroPath(), sound);
  warnings_.clear();
  LoadConstMacroFile(ConstMacroPath());
  EXPECT_EQ(g_constMacroCount, 1);
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(MacroFilesTest, ReadersFillAtMostTheTable) {
  const std::string file = Path("big.dat");
  std::vector<std::string> records;
  for (int i = 0; i < 20; ++i) records.push_back(EncodeMacroRecord(Sample("r" + std::to_string(i))));
  // (macroNum as written, count read)
  const std::pair<std::string, int> cases[] = {{"40", 13}, {"13", 13}, {"7", 7}, {"-3", 0}, {"abc", 0}, {"", 0}, {"123", 12}};
  for (const auto& [num, expected] : cases) {
    std::string text = GroupFileText(3, records, 0);
    // The placeholder count is swapped for the raw text of the case, even when that is no number.
    text.replace(text.find("macroNum=0"), 10, "macroNum=" + num);
    WriteText(file, text);
    g_groupMacros = {};
    ReadMacroGroupFile(file);
    EXPECT_EQ(g_groupMacroCount, expected) << num;
    EXPECT_EQ(MacroName(g_groupMacros[12]), expected == 13 ? "r12" : "") << num;
  }
}

TEST_F(MacroFilesTest, GunPresetsLoadNamesUpToTheCount) {
  std::vector<std::string> records;
  for (int i = 0; i < 13; ++i) records.push_back(EncodeMacroRecord(Sample("gun" + std::to_string(i))));
  WriteText(GunPresetPath(), GroupFileText(3, records, 3));
  // Filling every name with "old" shows that names past the count are cleared to "" rather than
  // kept.
  g_gunNames.fill("old");
  LoadGunPresets();
  EXPECT_EQ(g_gunMacroCount, 3);
  EXPECT_EQ(g_gunNames[0], "gun0");
  EXPECT_EQ(g_gunNames[2], "gun2");
  for (int i = 3; i < 12; ++i) EXPECT_EQ(g_gunNames[static_cast<std::size_t>(i)], "") << i;
  EXPECT_EQ(g_gunMacros[3], MacroRecord{});

  // More presets than names: the count stops at the twelve names.
  WriteText(GunPresetPath(), GroupFileText(3, records, 13));
  // Thirteen presets but twelve names: the count stops at 12, and record 12 stays empty.
  LoadGunPresets();
  EXPECT_EQ(g_gunMacroCount, 12);
  EXPECT_EQ(g_gunNames[11], "gun11");
  EXPECT_EQ(g_gunMacros[12], MacroRecord{});
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(MacroFilesTest, MissingGunFileShowsTheMessageAndChangesNothing) {
  g_gunMacros[0] = Sample("AKM");
  g_gunMacroCount = 1;
  g_gunNames[0] = "AKM";
  LoadGunPresets();
  // Exporting into the missing file neither creates it nor changes the preset in memory; it only
  // warns again. These warnings have tipEntry -1, unlike the group files' 5.
  ExportGunMacro(0, 7);
  EXPECT_EQ(g_gunMacroCount, 1);
  EXPECT_EQ(g_gunNames[0], "AKM");
  EXPECT_EQ(g_gunMacros[0], Sample("AKM"));
  EXPECT_FALSE(fs::exists(GunPresetPath()));
  ASSERT_EQ(warnings_.size(), 2u);
  for (const WarningRequest& w : warnings_) {
    EXPECT_EQ(w.tipEntry, -1);
    EXPECT_EQ(w.text, "Can't find the PUBG file. (" + GunPresetPath() + ")");
  }
}

// A gun preset file that cannot be read (larger than any, or without read permission
// for this user) is named with why, on standard error and in the one box of the start's
// files; it gives no presets, and no preset is written into it.
TEST_F(MacroFilesTest, AGunPresetFileThatCannotBeReadIsNamedAndLeftAlone) {
  std::vector<std::string> records;
  for (int i = 0; i < 3; ++i) records.push_back(EncodeMacroRecord(Sample("gun" + std::to_string(i))));
  const std::string sound = GroupFileText(3, records, 3);
  // The comment line of 1 MiB dashes pushes the file past the size limit while the records stay
  // sound.
  const std::string large = sound + ";" + std::string(std::size_t{1} << 20, '-') + "\n";
  WriteText(GunPresetPath(), large);
  WriteText(ConstMacroPath(), large);
  g_gunNames.fill("old");
  g_gunMacroCount = 5;
  ::testing::internal::CaptureStderr();
  {
    // While this object lives, warnings are held back; when it goes, a single warning names both
    // files, as the checks after the block show.
    DamagedFilesInOneBox oneBox;
    LoadConstMacroFile(ConstMacroPath());
    LoadGunPresets();
    EXPECT_TRUE(warnings_.empty()) << "said once the loads are done";
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_gunMacroCount, 0);
  EXPECT_EQ(g_gunNames[0], "");
  ASSERT_EQ(warnings_.size(), 1u);
  for (const std::string& file : {ConstMacroPath(), GunPresetPath()}) {
    EXPECT_NE(warnings_[0].text.find(file + " is larger than 1 MiB"), std::string::npos) << warnings_[0].text;
    EXPECT_NE(said.find(file + " is larger than 1 MiB"), std::string::npos) << said;
  }

  warnings_.clear();
  g_gunMacros[0] = Sample("AKM");
  ExportGunMacro(0, 7);
  // Compared with == instead of EXPECT_EQ, so a failure does not print the whole 1 MiB text; the
  // export wrote nothing and did not apply step 7 to the record in memory.
  EXPECT_TRUE(Slurp(GunPresetPath()) == large) << "the file was written";
  EXPECT_EQ(g_gunMacros[0], Sample("AKM"));
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].text.find(GunPresetPath()), std::string::npos) << warnings_[0].text;

  // Another user's copy that this one may not read.
  WriteText(GunPresetPath(), sound);
  // Mode 0600 leaves reading to the owner only, so the user nobody cannot read it when the test
  // runs as root, whom permission bits do not stop.
  ASSERT_EQ(::chmod(GunPresetPath().c_str(), 0600), 0);
  // Returns "" on success or a note on what went wrong, so the result can be handed back as a
  // string from RunAsNobody.
  const auto check = [&]() -> std::string {
    // Clears the copy of the file read while it was still readable.
    ini::ClearCache();
    warnings_.clear();
    g_gunMacroCount = 5;
    LoadGunPresets();
    const std::string named = GunPresetPath() + " cannot be read: Permission denied";
    if (g_gunMacroCount != 0) return "presets were loaded";
    if (warnings_.size() != 1 || warnings_[0].text.find(named) == std::string::npos)
      return "not named: " + (warnings_.empty() ? std::string("nothing said") : warnings_[0].text);
    return {};
  };
  if (::geteuid() == 0) {
    EXPECT_EQ(testsupport::RunAsNobody(check), "");
  } else {
    ::chmod(GunPresetPath().c_str(), 0);
    EXPECT_EQ(check(), "");
    ::chmod(GunPresetPath().c_str(), 0600);
  }
}

TEST_F(MacroFilesTest, ExportGunMacroSetsTheVerticalStepOfEveryMove) {
  EXPECT_EQ(GunPresetPath(), g_skinsDir + "/1_INI_EN/PUBG.dat");
  // This file has no Init section and no count; the export adds DAT_VER 3 but, as checked below,
  // still writes no count.
  WriteText(GunPresetPath(), "[Macros]\n0=" + EncodeMacroRecord(Sample("gun0")) + "\n");
  MacroRecord& gun = g_gunMacros[0];
  gun = Sample("AKM");
  // Moves 4 and 5 get vertical values 0 and 1: the export sets every nonzero one to the step and
  // leaves the zero one.
  gun.param[4] = {2, 0};
  gun.param[5] = {0, 1};
  ExportGunMacro(0, 7);
  EXPECT_EQ(gun.param[3].b, 7) << "3 becomes the step";
  EXPECT_EQ(gun.param[4].b, 0) << "0 stays";
  EXPECT_EQ(gun.param[5].b, 7);
  EXPECT_EQ(gun.param[3].a, 5);
  EXPECT_EQ(Value(GunPresetPath(), "Init", "DAT_VER"), "3");
  EXPECT_EQ(Value(GunPresetPath(), "Macros", "macroNum"), "") << "no count is written";
  // The stored entry equals the record in memory, so the export changed the record in the table
  // too.
  EXPECT_EQ(DecodeMacroRecord(Value(GunPresetPath(), "Macros", "0"), 3), gun);
}

TEST_F(MacroFilesTest, SingleMacroFileHoldsOnlyTheRecord) {
  const std::string file = Path("one.sdat");
  g_groupMacros[2] = Sample("single");
  SaveSingleMacro(2, file);
  // A single-macro file has neither a version nor a count: only the key Macro under Macros.
  EXPECT_EQ(ini::SectionKeys(file, "Init").size(), 0u);
  EXPECT_EQ(ini::SectionKeys(file, "Macros"), std::vector<std::string>{"Macro"});
  EXPECT_EQ(DecodeMacroRecord(Value(file, "Macros", "Macro"), 3), Sample("single"));
}

TEST_F(MacroFilesTest, IndirectSaveKeepsTheFilesOwnCount) {
  const std::string file = Path("other.dat");
  for (int i = 0; i < 5; ++i) g_groupMacros[static_cast<std::size_t>(i)] = Sample("o" + std::to_string(i));
  g_groupMacroCount = 5;
  SaveMacroFile(file);

  // The macro page shows another group with two macros.
  g_groupMacroCount = 2;
  MacroRecord playing = Sample("played");
  playing.yOffset = 30;
  // The record is passed in and the file's own count is used, not g_groupMacroCount (2). Index 3
  // leaves the count at 5, while index 7 raises it to 8, one past the index.
  SaveMacroEntryIndirect(playing, file, 3);
  EXPECT_EQ(Value(file, "Macros", "macroNum"), "5");
  SaveMacroEntryIndirect(playing, file, 7);
  EXPECT_EQ(Value(file, "Macros", "macroNum"), "8");

  ReadMacroGroupFile(file);
  EXPECT_EQ(g_groupMacroCount, 8);
  EXPECT_EQ(g_groupMacros[3], playing);
  // Entries between are untouched: entry 4 is still the o4 that the full save wrote.
  EXPECT_EQ(MacroName(g_groupMacros[4]), "o4");
}

TEST_F(MacroFilesTest, LoadGroupMacroFindsOnlyListedGroupsAndCountedMacros) {
  const std::string list = g_macroDir + "macroGrp.ini";
  // Three groups counted out of four names: Gone has no file, and Stale lies past the count
  // although its file exists.
  WriteText(list,
            "[MACRO_GROUP_NUM]\nmacGrpNum=3\n[MACRO_GROUP_NAME]\n0=Alpha\n1=Old\n2=Gone\n3=Stale\n");
  WriteText(g_macroDir + "Alpha.dat",
            GroupFileText(3, {EncodeMacroRecord(Sample("a0")), EncodeMacroRecord(Sample("a1")),
                              EncodeMacroRecord(Sample("deleted"))},
                          2));
  MacroRecord old = Sample("old");
  old.yOffsetOn = 0;
  old.yOffset = 0;
  WriteText(g_macroDir + "Old.dat", GroupFileText(2, {OldText(old)}, 1));
  WriteText(g_macroDir + "Stale.dat", GroupFileText(3, {EncodeMacroRecord(Sample("s0"))}, 1));

  EXPECT_EQ(LoadGroupMacro(0, 1), Sample("a1"));
  EXPECT_EQ(LoadGroupMacro(1, 0), old) << "the file's own version is used";
  // Each pair is refused: (0,2) lies past Alpha's count of 2 though the entry exists, (2,0) has no
  // file, (3,0) lies past the group count, and the rest are out of range.
  const std::pair<int, int> empty[] = {{0, 2}, {2, 0}, {3, 0}, {-1, 0}, {0, -1}, {0, 13}, {0, 255}, {40, 0}};
  for (const auto& [group, macro] : empty) EXPECT_EQ(LoadGroupMacro(group, macro), MacroRecord{}) << group << "," << macro;
  // Unlike ReadMacroGroupFile, a failed lookup here stays silent.
  EXPECT_TRUE(warnings_.empty()) << "nothing is reported";
}

TEST_F(MacroFilesTest, KeysWrittenUnderOneLanguageAreReadWithTheOthersTables) {
  const std::string file = Path("lang.dat");
  MacroRecord r = Sample("fr", 0x14);  // FR: the key carrying 'A'
  r.code[1] = 0x04;                    // FR: the key carrying 'Q'
  r.code[4] = MacroEventCode::RightButton;
  r.code[5] = MacroEventCode::DpiStep;
  r.code[6] = MacroEventCode::LightingStep;
  // Raising eventCount to 7 makes the three codes set above part of the record that is written.
  r.eventCount = 7;
  g_groupMacros[0] = r;
  g_groupMacroCount = 1;
  g_language = kFR;
  SaveMacroFile(file);

  const std::string text = Value(file, "Macros", "0");
  // The version-3 header has 81 fields and each event takes 8, with its code second; so event e's
  // code is field 81 + 8e + 1.
  auto code = [&](int e) { return ReadByteField(text, static_cast<std::size_t>(81 + 8 * e + 1)); };
  // Under FR, key codes are written as the characters on the keys, the buttons as 0xF0 and 0xF1,
  // and other codes as they are.
  EXPECT_EQ(code(0), 'A');
  EXPECT_EQ(code(1), 'Q');
  EXPECT_EQ(code(2), 0xF0) << "left button as host code";
  EXPECT_EQ(code(3), 246) << "non-key codes pass unchanged";
  EXPECT_EQ(code(4), 0xF1) << "right button as host code";
  EXPECT_EQ(code(5), 248);
  EXPECT_EQ(code(6), 249);

  g_language = kEN;
  // Read under EN, the character A maps back to 0x04 and Q to 0x14, while the non-key codes come
  // back unchanged.
  ReadMacroGroupFile(file);
  const MacroRecord& en = g_groupMacros[0];
  EXPECT_EQ(en.code[0], 0x04) << "'A' is the US A key";
  EXPECT_EQ(en.code[1], 0x14);
  EXPECT_EQ(en.code[2], MacroEventCode::LeftButton);
  EXPECT_EQ(en.code[3], MacroEventCode::PointerMove);
  EXPECT_EQ(en.code[4], MacroEventCode::RightButton);
  EXPECT_EQ(en.code[5], MacroEventCode::DpiStep);

  // Read back in the language it was written in, the device keys are the same.
  g_language = kFR;
  ReadMacroGroupFile(file);
  // Read in the language it was written in, the record comes back equal to the one saved.
  EXPECT_EQ(g_groupMacros[0], r);
}
