/*
 * Checks a file chosen for import before any of it reaches the library. ReadMacroFile reads it
 * once within kMaxMacroFileBytes, returns the platform's reason on a failed read, and otherwise
 * parses the bytes and tests them as a group file or a single-macro file.
 */
#include "profile/macro_import_check.h"

#include <algorithm>

#include "platform/ini_file.h"
#include "platform/plain_file.h"
#include "profile/macro_library.h"
#include "profile/macro_text.h"

namespace {

bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A record as the program writes it: three-digit fields, nothing else.
bool IsRecordText(const ini::ParsedText& file, const std::string& key) {
  return AllDigits(file.ReadString("Macros", key, kMacroValueBufferChars));
}

bool IsGroupFile(const ini::ParsedText& file) {
  const std::string countText = file.ReadString("Macros", "macroNum", 8);
  // At most two digits keeps std::stoi far from overflow; "07" passes as 7, "007" is refused.
  if (!AllDigits(countText) || countText.size() > 2) return false;
  const int count = std::stoi(countText);
  // With twelve as the table limit, "13" is refused before any record is read.
  if (count > kMaxGroupMacros) return false;
  for (int i = 0; i < count; ++i)
    if (!IsRecordText(file, std::to_string(i))) return false;
  return true;
}

}  // namespace

std::string ReadMacroFile(const std::string& path, MacroFileKind kind, std::string& bytes) {
  int error = 0;
  const platform::PlainFileRead read =
      platform::ReadPlainFile(path, kMaxMacroFileBytes, bytes, platform::LinkUse::Follow, &error);
  if (read != platform::PlainFileRead::Read) return platform::PlainFileReadText(read, error, kMaxMacroFileBytes);
  // Tested before parsing, so an empty file gets its own reason and not the generic one.
  if (bytes.empty()) return "is empty";
  const ini::ParsedText file(bytes);
  // A single-macro file holds one record under key Macro.
  const bool fits = kind == MacroFileKind::Group ? IsGroupFile(file) : IsRecordText(file, "Macro");
  return fits ? std::string() : "holds no macros as the program writes them";
}
