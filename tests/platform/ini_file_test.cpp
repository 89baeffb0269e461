/*
 * Exercises the ini reader and writer on real files in a temporary folder: name lookup, value
 * cutting, byte order marks and UTF-16, in-place edits, refused writes and integer parsing. Raw
 * writes go through WriteBytes, which clears the ini cache so that later reads see the new bytes.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../support/run_as_nobody.h"

namespace fs = std::filesystem;

namespace {
// The folder name joins the process id and the object's address so that separate test processes
// and objects do not share a folder. The folder and its contents are removed on destruction.
struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("ini_test_" + std::to_string(::getpid()) + "_" +
                                        std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string File(const std::string& name) const { return (path / name).string(); }
};

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // cache is cleared.
  std::ofstream(path, std::ios::binary) << bytes;
  ini::ClearCache();
}
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

// Section and key names match without regard to case, and blanks around names and values are cut.
// A missing key, section or file gives an empty string.
TEST(IniRead, NamesMatchWithoutCaseAndBlanksAreTrimmed) {
  TempDir dir;
  WriteBytes(dir.File("a.ini"), "; comment\n[ ShareData ]\n  dpi_level =  3  \nK1=7\nK1=9\n");
  EXPECT_EQ(ini::ReadString(dir.File("a.ini"), "sharedata", "DPI_LEVEL", 5), "3");
  EXPECT_EQ(ini::ReadString(dir.File("a.ini"), "ShareData", "k1", 5), "7") << "first duplicate wins";
  EXPECT_EQ(ini::ReadString(dir.File("a.ini"), "ShareData", "missing", 5), "");
  EXPECT_EQ(ini::ReadString(dir.File("a.ini"), "Other", "K1", 5), "");
  EXPECT_EQ(ini::ReadString(dir.File("none.ini"), "ShareData", "K1", 5), "");
}

// The size counts characters and reserves one of them, as size 5 gives four digits and size 3
// gives two Chinese characters of three bytes each. Sizes 1 and 0 give nothing.
TEST(IniRead, ValueIsCutToBufferCharacters) {
  TempDir dir;
  WriteBytes(dir.File("a.ini"), "[S]\nK=123456789\nC=中文字符串\n");
  EXPECT_EQ(ini::ReadString(dir.File("a.ini"), "S", "K", 5), "1234");
  EXPECT_EQ(ini::ReadString(dir.File("a.ini"), "S", "C", 3), "中文") << "characters, not bytes";
  EXPECT_EQ(ini::ReadString(dir.File("a.ini"), "S", "K", 1), "");
  EXPECT_EQ(ini::ReadString(dir.File("a.ini"), "S", "K", 0), "");
}

TEST(IniRead, AcceptsBomsAndUtf16) {
  TempDir dir;
  WriteBytes(dir.File("bom.ini"), "\xEF\xBB\xBF[S]\r\nK=v\r\n");
  EXPECT_EQ(ini::ReadString(dir.File("bom.ini"), "S", "K", 10), "v");
  std::string utf16 = "\xFF\xFE";
  // Each UTF-16 unit is written low byte first after the FF FE mark, and the value read back is
  // its UTF-8 encoding.
  for (char16_t c : std::u16string(u"[S]\r\nK=\u00e9\u4e2d\r\n")) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  WriteBytes(dir.File("w.ini"), utf16);
  EXPECT_EQ(ini::ReadString(dir.File("w.ini"), "s", "k", 10), "\xC3\xA9\xE4\xB8\xAD");
}

// A new file gets "\n" line endings, while edits to a CRLF file keep CRLF. "X" replaces the value
// of "x" but keeps the stored name. A new key is placed after the last key of its section, before
// the blank line, and a new section goes at the end. SectionKeys lists keys in file order.
TEST(IniWrite, CreatesReplacesAppendsAndKeepsOtherLines) {
  TempDir dir;
  std::string f = dir.File("sub.ini");
  EXPECT_TRUE(ini::WriteString(f, "Init", "CurConfig", "2"));
  EXPECT_EQ(ReadBytes(f), "[Init]\nCurConfig=2\n");
  WriteBytes(f, "; keep me\r\n[A]\r\nx=1\r\nunknown = zz\r\n\r\n[B]\r\ny=2\r\n");
  EXPECT_TRUE(ini::WriteString(f, "a", "X", "5"));
  EXPECT_TRUE(ini::WriteString(f, "A", "new", "n"));
  EXPECT_TRUE(ini::WriteString(f, "C", "z", "3"));
  EXPECT_EQ(ReadBytes(f), "; keep me\r\n[A]\r\nx=5\r\nunknown = zz\r\nnew=n\r\n\r\n[B]\r\ny=2\r\n[C]\r\nz=3\r\n");
  EXPECT_EQ(ini::ReadString(f, "A", "new", 10), "n");
  auto keys = ini::SectionKeys(f, "A");
  EXPECT_EQ(keys, (std::vector<std::string>{"x", "unknown", "new"}));
}

TEST(IniWrite, SeesChangesMadeByOthersAndLeavesNoTemporaryFiles) {
  TempDir dir;
  std::string f = dir.File("c.ini");
  ini::WriteString(f, "S", "K", "1");
  EXPECT_EQ(ini::ReadString(f, "S", "K", 5), "1");
  WriteBytes(f, "[S]\nK=22\n");
  EXPECT_EQ(ini::ReadString(f, "S", "K", 5), "22");
  int entries = 0;
  // A single entry proves that the writes left no temporary files behind.
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path)) ++entries;
  EXPECT_EQ(entries, 1);
  EXPECT_FALSE(ini::WriteString(dir.File("no/such/dir.ini"), "S", "K", "1"));
}

// A key written into a file that is there but cannot be read would replace the file by
// that key alone: the write is refused and the file kept, also for the next write.
TEST(IniWrite, AFileThatCannotBeReadIsNotWrittenOver) {
  TempDir dir;
  const std::string f = dir.File("config.ini");
  const std::string settings = "[Init]\nCurConfig=1\n[Config0]\nK0=1\n";
  WriteBytes(f, settings);
  ::chmod(f.c_str(), 0200);
  const auto check = [&]() -> std::string {
    std::string wrong;
    if (ini::FileReadable(f)) wrong += "taken for readable; ";
    // The check runs twice, so the refusal must hold for the next write as well, and each failure
    // message must name the file.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (ini::WriteString(f, "Init", "CurConfig", "2")) wrong += "the write claimed success; ";
      if (ini::LastWriteError().find(f) == std::string::npos) wrong += "the failure does not name the file; ";
    }
    return wrong;
  };
  // Permission bits do not stop root from reading, so the folder and file are handed to nobody and
  // the check runs as that user.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(dir.path.c_str(), testsupport::kNobody, testsupport::kNobody), 0);
    ASSERT_EQ(::chown(f.c_str(), testsupport::kNobody, testsupport::kNobody), 0);
    EXPECT_EQ(testsupport::RunAsNobody(check), "");
  } else {
    EXPECT_EQ(check(), "");
  }
  ::chmod(f.c_str(), 0600);
  EXPECT_EQ(ReadBytes(f), settings);
}

// An optional sign and the leading digits are read up to the first non-digit. Text without digits
// gives 0, and values out of range are held to the int limits.
TEST(IniNumbers, SignAndLeadingDigitsOnly) {
  EXPECT_EQ(ini::ToInt("42"), 42);
  EXPECT_EQ(ini::ToInt("-2"), -2);
  EXPECT_EQ(ini::ToInt("+7x"), 7);
  EXPECT_EQ(ini::ToInt("12abc"), 12);
  EXPECT_EQ(ini::ToInt("abc"), 0);
  EXPECT_EQ(ini::ToInt(""), 0);
  EXPECT_EQ(ini::ToInt("-"), 0);
  EXPECT_EQ(ini::ToInt("99999999999999999999"), 2147483647);
  EXPECT_EQ(ini::ToInt("-99999999999999999999"), -2147483647 - 1);
}
