#include "profile/macro_files.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "keys/language.h"
#include "platform/ini_file.h"
#include "platform/plain_file.h"
#include "profile/core_hooks.h"
#include "profile/damaged_files.h"
#include "profile/macro_import_check.h"
#include "profile/macro_library.h"
#include "profile/macro_text.h"
#include "profile/missing_files.h"
#include "profile/paths.h"
#include "profile/save_failures.h"

std::array<std::string, 12> g_gunNames;

namespace {

constexpr const char* kInitSection = "Init";
constexpr const char* kVersionKey = "DAT_VER";
constexpr const char* kMacrosSection = "Macros";
constexpr const char* kCountKey = "macroNum";
constexpr const char* kSingleKey = "Macro";
constexpr std::size_t kSmallBuffer = 3;  // DAT_VER, macroNum and macGrpNum are read with 3 characters
constexpr int kGunNameCount = static_cast<int>(std::tuple_size_v<decltype(g_gunNames)>);
constexpr const char* kMissingGunFile = "Can't find the PUBG file.";

// Serialises the operations of this file: a write (with the upgrade of an old file) is
// never interleaved with another write or a read of the same tables. Each write goes
// into the file as one replacement of the whole file, so no reader, in this process or
// another, sees half of it.
std::mutex g_macroFilesLock;

bool ValidIndex(int index) { return index >= 0 && index < kMacroTableSize; }

bool IsRecordKey(const std::string& key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int FileVersion(const std::string& path) { return ini::ReadInt(path, kInitSection, kVersionKey, kSmallBuffer); }

int FileCount(const std::string& path) { return ini::ReadInt(path, kMacrosSection, kCountKey, kSmallBuffer); }

std::string ReadRecordText(const std::string& path, int index) {
  return ini::ReadString(path, kMacrosSection, std::to_string(index), kMacroValueBufferChars);
}

// Adds to the batch what makes the file a version-3 file before a version-3 record goes
// into it. An existing file of an older version holds records with the short header:
// they are rewritten in the version-3 layout in the same batch, so that all of them
// still read as they did.
void WriteHeaderLocked(const std::string& path, ini::Batch& batch) {
  const bool exists = ini::FileExists(path);
  if (exists && FileVersion(path) == kMacroFileVersion) return;
  if (exists) {
    for (const std::string& key : ini::SectionKeys(path, kMacrosSection)) {
      if (!IsRecordKey(key)) continue;
      const std::string old =
          ini::ReadString(path, kMacrosSection, key, std::numeric_limits<std::size_t>::max());
      batch.WriteString(kMacrosSection, key, UpgradeMacroText(old));
    }
  }
  batch.WriteString(kInitSection, kVersionKey, std::to_string(kMacroFileVersion));
}

int GroupCountToWrite() { return std::clamp<int>(g_groupMacroCount, 0, kMacroTableSize); }

void WriteRecord(ini::Batch& batch, int index, const MacroRecord& record) {
  batch.WriteString(kMacrosSection, std::to_string(index), EncodeMacroRecord(record));
}

// Reads up to `limit` records of the file's text into table and returns how many it
// read.
template <typename Text>
int ReadRecords(const Text& file, MacroTable& table, int limit) {
  const int version = ini::ToInt(file.ReadString(kInitSection, kVersionKey, kSmallBuffer));
  const int count = std::clamp(ini::ToInt(file.ReadString(kMacrosSection, kCountKey, kSmallBuffer)), 0, limit);
  for (int i = 0; i < count; ++i)
    table[static_cast<std::size_t>(i)] =
        DecodeMacroRecord(file.ReadString(kMacrosSection, std::to_string(i), kMacroValueBufferChars), version);
  return count;
}

// Why the text of the built-in macros is none the program writes: no NUL byte, a count
// from 0 to 13 and that many records of three-digit fields. Empty when it is one.
std::string BuiltInDamage(const std::string& bytes, const ini::ParsedText& file) {
  if (HoldsNul(bytes)) return "it holds NUL bytes";
  const auto digits = [](const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const std::string countText = file.ReadString(kMacrosSection, kCountKey, 8);
  if (!digits(countText) || countText.size() > 2 || std::stoi(countText) > kMacroTableSize)
    return "its macroNum is not a number from 0 to " + std::to_string(kMacroTableSize);
  for (int i = 0, count = std::stoi(countText); i < count; ++i)
    if (!digits(file.ReadString(kMacrosSection, std::to_string(i), kMacroValueBufferChars)))
      return "its record " + std::to_string(i) + " is no macro";
  return {};
}

enum class TableFile { Group, BuiltIn };

// The group file whose records the last ReadMacroGroupFile could not load, and why:
// g_groupMacros do not hold what it holds, so they must not be written into it.
// Guarded by g_macroFilesLock.
std::string g_unreadGroupFile;
std::string g_unreadGroupWhy;

// Why a file that is there cannot be read, in the words of the messages; empty for a
// file read or missing.
std::string WhyUnreadable(const std::string& path, platform::PlainFileRead read, int error) {
  if (read == platform::PlainFileRead::Read || read == platform::PlainFileRead::Missing) return {};
  return FileReadFailure(path, read, error, kMaxMacroFileBytes);
}

// Why `path` must not be written by the writers here: a file there that cannot be read
// would lose what it holds, since a write keeps only what it can read of the file; and
// the group file whose records were not loaded would get the empty table instead of
// them. Empty when it may be written. The caller holds g_macroFilesLock.
std::string WriteRefusalLocked(const std::string& path, bool writesGroupTable) {
  if (writesGroupTable && !g_unreadGroupFile.empty() && path == g_unreadGroupFile)
    return g_unreadGroupWhy + ", so its macros were not loaded and it is not written";
  int error = 0;
  const platform::PlainFileRead read =
      platform::ProbePlainFile(path, kMaxMacroFileBytes, platform::LinkUse::Follow, &error);
  const std::string why = WhyUnreadable(path, read, error);
  return why.empty() ? why : why + ", so it is not written";
}

// Reports a write refused (`refused` says why) or failed (`saved` false, the thread's
// last write error says why); true when it went through.
bool ReportWrite(const std::string& path, const std::string& refused, bool saved) {
  if (refused.empty()) return ReportUnlessSaved(saved, path);
  ReportSaveFailure(path, refused);
  return false;
}

// The group and built-in readers, without blocking on a FIFO or a device in the file's
// place. Without the file TipText entry 5 and an empty table; a file that cannot be
// read (or, for the built-in macros, holds no macros as the program writes them) is
// named (unless `tell` is off) and gives an empty table too.
void ReadTableFile(const std::string& path, MacroTable& table, std::int16_t& count, TableFile kind, bool tell) {
  platform::PlainFileRead read;
  std::string damage, unreadable;
  {
    std::lock_guard<std::mutex> guard(g_macroFilesLock);
    std::string bytes;
    int error = 0;
    read = platform::ReadPlainFile(path, kMaxMacroFileBytes, bytes, platform::LinkUse::Follow, &error);
    unreadable = WhyUnreadable(path, read, error);
    count = 0;
    if (read == platform::PlainFileRead::Read) {
      const ini::ParsedText file(bytes);
      if (kind == TableFile::BuiltIn) damage = BuiltInDamage(bytes, file);
      if (damage.empty()) count = static_cast<std::int16_t>(ReadRecords(file, table, kMacroTableSize));
    }
    if (kind == TableFile::Group) {
      g_unreadGroupFile = unreadable.empty() ? std::string() : path;
      g_unreadGroupWhy = unreadable;
    }
  }
  if (!tell) return;
  std::string said;
  if (read == platform::PlainFileRead::Missing || read == platform::PlainFileRead::NotPlain) {
    ReportMissingFile(path);
  } else if (!unreadable.empty()) {
    said = unreadable;
  } else if (!damage.empty()) {
    said = path + " is damaged (" + damage + ")";
  }
  if (!said.empty()) {
    const std::string texts[] = {said + "; its macros are not loaded"};
    ReportDamagedFiles(texts, DamagedFileBox::Show);
  }
}

}  // namespace

std::string GunPresetPath() { return SettingsTreeDir() + LanguageFolderName(g_language.load()) + "/PUBG.dat"; }

std::string ConstMacroPath() { return g_configDir + "constMacro.dat"; }

// The writers below report outside g_macroFilesLock: a warning box must not hold up the
// other threads' macro files while it waits for the user.

namespace {

// Writes a group file under g_macroFilesLock: its header, then what `fill` adds, unless
// WriteRefusalLocked refuses the file; reports after the lock is let go.
template <typename Fill>
bool WriteGroupFile(const std::string& path, bool writesGroupTable, Fill fill) {
  std::string refused;
  bool saved = false;
  {
    std::lock_guard<std::mutex> guard(g_macroFilesLock);
    refused = WriteRefusalLocked(path, writesGroupTable);
    if (refused.empty()) {
      ini::Batch batch(path);
      WriteHeaderLocked(path, batch);
      fill(batch);
      saved = batch.Commit();
    }
  }
  return ReportWrite(path, refused, saved);
}

}  // namespace

bool SaveMacroFile(const std::string& path) {
  return WriteGroupFile(path, true, [](ini::Batch& batch) {
    const int count = GroupCountToWrite();
    batch.WriteInt(kMacrosSection, kCountKey, count);
    for (int i = 0; i < count; ++i) WriteRecord(batch, i, g_groupMacros[static_cast<std::size_t>(i)]);
  });
}

bool SaveMacroEntry(const std::string& path, int index) {
  if (!ValidIndex(index)) return false;
  return WriteGroupFile(path, true, [index](ini::Batch& batch) {
    batch.WriteInt(kMacrosSection, kCountKey, GroupCountToWrite());
    WriteRecord(batch, index, g_groupMacros[static_cast<std::size_t>(index)]);
  });
}

void SaveMacroEntryIndirect(const MacroRecord& record, const std::string& path, int index) {
  if (!ValidIndex(index)) return;
  const MacroRecord copy = record;  // the caller's record may be a table another thread edits
  WriteGroupFile(path, false, [&](ini::Batch& batch) {
    if (FileCount(path) <= index) batch.WriteInt(kMacrosSection, kCountKey, index + 1);
    WriteRecord(batch, index, copy);
  });
}

void SaveSingleMacro(int index, const std::string& path) {
  if (!ValidIndex(index)) return;
  bool saved;
  {
    std::lock_guard<std::mutex> guard(g_macroFilesLock);
    saved = ini::WriteString(path, kMacrosSection, kSingleKey,
                             EncodeMacroRecord(g_groupMacros[static_cast<std::size_t>(index)]));
  }
  ReportUnlessSaved(saved, path);
}

void ExportGunMacro(int index, int verticalStep) {
  if (!ValidIndex(index)) return;
  const std::string path = GunPresetPath();
  bool missing = false;
  std::string refused;
  bool saved = false;
  {
    std::lock_guard<std::mutex> guard(g_macroFilesLock);
    missing = !ini::FileExists(path);
    if (!missing) refused = WriteRefusalLocked(path, false);
    if (!missing && refused.empty()) {
      MacroRecord& preset = g_gunMacros[static_cast<std::size_t>(index)];
      const auto step = static_cast<std::uint16_t>(std::clamp(verticalStep, 0, 0xFFFF));
      for (MacroParam& p : preset.param)
        if (p.b != 0) p.b = step;
      ini::Batch batch(path);
      WriteHeaderLocked(path, batch);
      WriteRecord(batch, index, preset);
      saved = batch.Commit();
    }
  }
  if (missing) {
    ReportMissingFile(path, kMissingGunFile);
  } else {
    ReportWrite(path, refused, saved);
  }
}

void ReadMacroGroupFile(const std::string& path, bool tell) {
  ReadTableFile(path, g_groupMacros, g_groupMacroCount, TableFile::Group, tell);
}

std::string UnreadGroupFile(const std::string& path) {
  std::lock_guard<std::mutex> guard(g_macroFilesLock);
  return !g_unreadGroupFile.empty() && path == g_unreadGroupFile ? g_unreadGroupWhy : std::string();
}

void LoadConstMacroFile(const std::string& path) {
  ReadTableFile(path, g_constMacros, g_constMacroCount, TableFile::BuiltIn, true);
}

void LoadGunPresets() {
  const std::string path = GunPresetPath();
  platform::PlainFileRead read;
  bool missing = false;
  std::string unreadable;
  {
    std::lock_guard<std::mutex> guard(g_macroFilesLock);
    std::string bytes;
    int error = 0;
    read = platform::ReadPlainFile(path, kMaxMacroFileBytes, bytes, platform::LinkUse::Follow, &error);
    unreadable = WhyUnreadable(path, read, error);
    missing = read == platform::PlainFileRead::Missing || read == platform::PlainFileRead::NotPlain;
    if (!missing) {
      // Presets are offered by their twelve names, so no more than twelve are loaded.
      // A file that cannot be read gives none: the presets of another language's file
      // must not stand for it.
      const int count = read == platform::PlainFileRead::Read
                            ? ReadRecords(ini::ParsedText(bytes), g_gunMacros, kGunNameCount)
                            : 0;
      g_gunMacroCount = static_cast<std::int16_t>(count);
      for (int i = 0; i < kGunNameCount; ++i)
        g_gunNames[static_cast<std::size_t>(i)] =
            i < count ? MacroName(g_gunMacros[static_cast<std::size_t>(i)]) : std::string();
    }
  }
  if (missing) {
    ReportMissingFile(path, kMissingGunFile);
  } else if (!unreadable.empty()) {
    const std::string texts[] = {unreadable + "; the gun presets are not loaded"};
    ReportDamagedFiles(texts, DamagedFileBox::Show);
  }
}

MacroRecord LoadGroupMacro(int group, int macro) {
  MacroRecord record;
  if (group < 0 || !ValidIndex(macro)) return record;
  const std::string folder = SettingsTreeDir() + LanguageFolderName(g_language.load()) + "/macro/";
  const std::string list = folder + "macroGrp.ini";
  std::lock_guard<std::mutex> guard(g_macroFilesLock);
  // Only listed groups and counted macros: entries past macroNum are deleted macros
  // that stay in the file.
  if (group >= ini::ReadInt(list, "MACRO_GROUP_NUM", "macGrpNum", kSmallBuffer)) return record;
  // One character more than a name may have: a longer one is refused, not cut down to
  // another group's name. No name leads out of the folder.
  const std::string name = ini::ReadString(list, "MACRO_GROUP_NAME", std::to_string(group), kGroupNameChars + 2);
  if (!IsUsableGroupName(name)) return record;
  const std::string path = folder + name + ".dat";
  if (!ini::FileExists(path) || macro >= FileCount(path)) return record;
  return DecodeMacroRecord(ReadRecordText(path, macro), FileVersion(path));
}
