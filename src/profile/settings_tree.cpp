#include "profile/settings_tree.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "platform/ini_file.h"
#include "platform/user_dirs.h"
#include "platform/write_guard.h"
#include "profile/core_hooks.h"
#include "profile/kept_aside.h"
#include "profile/library_files.h"
#include "profile/missing_files.h"
#include "profile/paths.h"
#include "profile/save_failures.h"
#include "profile/settings_check.h"

#ifndef MC_SKINS_FROM_BINDIR
#define MC_SKINS_FROM_BINDIR "../share/ovk-dovaru/skins"
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char* kNotSeeded = "the factory settings could not be copied into it";

// The config.ini for which the factory settings stand in, none when empty: while it is
// g_configIniPath, the settings are read from the factory file (SettingsReadPath).
std::mutex g_standInLock;
std::string g_standInFor;

void SetStandInFor(const std::string& config) {
  std::lock_guard guard(g_standInLock);
  g_standInFor = config;
}

std::string FactorySettingsFile() { return FactoryConfigDir() + "configReset.ini"; }

// Puts the factory settings in place of config.ini; a file there is kept aside first,
// its new name into `kept`. Empty when done, else why not.
std::string PutFactorySettingsInPlace(std::string& kept) {
  const std::string config = g_configIniPath;
  std::error_code error;
  kept.clear();
  if (fs::exists(fs::symlink_status(config, error))) {
    kept = KeepBrokenFileAside(config);
    if (kept.empty()) return "it could not be renamed to be kept aside";
  }
  std::string why;
  if (!CopyFileReplacing(FactorySettingsFile(), config, &why)) return why.empty() ? "it could not be written" : why;
  ini::ClearCache();
  return {};
}

// The reason of a failure to write `file`, without the file's name it starts with.
std::string ReasonFor(const std::string& file, const std::string& failure) {
  const std::string named = file + ": ";
  return failure.starts_with(named) ? failure.substr(named.size()) : failure;
}

// The factory settings stand in for config.ini from now on: said once, in one box with
// a failed seed of the folder `unseeded` (emptied then), and on standard error.
void StandInAndSay(const std::string& problem, const std::string& failure, std::string& unseeded) {
  SetStandInFor(g_configIniPath);
  const std::string why = " (" + ReasonFor(g_configIniPath, failure) + "): ";
  const std::string said =
      unseeded.empty()
          ? g_configIniPath + " " + problem + " and could not be written anew" + why +
                "the factory settings are shown, and each save tries again to write them there"
          : unseeded + ": " + kNotSeeded + ", nor config/config.ini written" + why +
                "they are shown, and each save tries again to write config/config.ini";
  unseeded.clear();
  std::fprintf(stderr, "ovk-dovaru: %s\n", said.c_str());
  ShowMessageWarning(said);
}

// ReplaceSettingsFile, saying a failed seed of the folder `unseeded` with its own failure.
bool ReplaceSettingsFile(const std::string& why, std::string& unseeded) {
  const std::string config = g_configIniPath;
  std::error_code error;
  const bool present = fs::exists(fs::symlink_status(config, error));
  if (!IsUsableSettingsFile(FactorySettingsFile())) {
    g_settingsUnreadable = true;
    ReportSaveFailure(config, present ? "it " + why + " and the factory settings could not replace it"
                                      : "it is missing and the factory settings could not be copied");
    return false;
  }
  std::string kept;
  if (const std::string failure = PutFactorySettingsInPlace(kept); !failure.empty()) {
    const std::string problem =
        !present ? "is missing" : kept.empty() ? why : why + " (kept as " + fs::path(kept).filename().string() + ")";
    StandInAndSay(problem, failure, unseeded);
    return true;
  }
  if (present) {
    ShowMessageWarning(config + " " + why + "; factory settings restored, old file kept as " +
                       fs::path(kept).filename().string());
  } else {
    ShowMessageWarning(config + " was missing; factory settings restored");
  }
  return true;
}

bool IsDir(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// Copies source to target when target does not exist (written beside it and put in
// place only where nothing is, so a start cut short leaves no half file and of two
// starts at once the second keeps the first one's file); the copy is the user's to write.
bool CopyIfMissing(const fs::path& source, const fs::path& target) {
  std::error_code error;
  if (fs::exists(fs::symlink_status(target, error)) || !fs::is_regular_file(source, error)) return true;
  return platform::MakePrivateFolders(target.parent_path().string()).empty() &&
         CopyFileIfMissing(source.string(), target.string());
}

// A language's macro library is copied as a whole (see CopyFolderIfMissing), so that
// a start cut short (a full disk) leaves none of it, and a later start copies all of it,
// never a library without its list; one that is there is the user's, as the user left it.
bool CopyLibraryIfMissing(const fs::path& source, const fs::path& target) {
  std::error_code error;
  return !fs::is_directory(source, error) || CopyFolderIfMissing(source.string(), target.string());
}

}  // namespace

SettingsTreeLocation LocateSettingsTree(const std::string& appDir, const std::string& installedSkins,
                                        const std::string& userConfigHome) {
  const std::string beside = appDir + "/skins";
  if (IsDir(beside) && platform::FolderIsWritable(beside)) return {beside, beside};
  std::string factory = beside;
  if (!IsDir(beside)) factory = !installedSkins.empty() && installedSkins[0] == '/' ? installedSkins : appDir + "/" + installedSkins;
  std::error_code error;
  const fs::path normal = fs::weakly_canonical(factory, error);
  if (!error) factory = normal.string();
  return {factory, userConfigHome + "/ovk-dovaru/skins"};
}

bool SeedSettingsTree(const std::string& factory, const std::string& settings, std::vector<std::string>* uncopied) {
  if (factory == settings) return true;
  bool ok = true;
  const fs::path from(factory), to(settings);
  const auto copied = [&](bool done, const fs::path& target) {
    if (!done && uncopied != nullptr) uncopied->push_back(target.lexically_normal().string());
    ok = done && ok;
  };
  for (const char* file : {"config/config.ini", "config/constMacro.dat"})
    copied(CopyIfMissing(from / file, to / file), to / file);
  std::error_code error;
  for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!it->is_directory(error) || name.find("_INI_") == std::string::npos) continue;
    copied(CopyIfMissing(it->path() / "PUBG.dat", to / name / "PUBG.dat"), to / name / "PUBG.dat");
    copied(CopyLibraryIfMissing(it->path() / "macro", to / name / "macro"), to / name / "macro");
  }
  return ok && !error;
}

bool ReplaceSettingsFile(const std::string& why) {
  std::string unseeded;
  return ReplaceSettingsFile(why, unseeded);
}

bool RecoverSettingsFile() {
  if (IsUsableSettingsFile(g_configIniPath)) return true;
  return ReplaceSettingsFile("could not be read");
}

bool FactorySettingsStandIn() {
  std::lock_guard guard(g_standInLock);
  return !g_standInFor.empty() && g_standInFor == g_configIniPath;
}

std::string SettingsReadPath() { return FactorySettingsStandIn() ? FactorySettingsFile() : g_configIniPath; }

std::string PutSettingsFileInPlace() {
  // One at a time: a second save must not put the factory file over the first one's.
  std::lock_guard guard(g_standInLock);
  if (g_standInFor.empty() || g_standInFor != g_configIniPath) return {};
  std::string kept;
  if (std::string failure = PutFactorySettingsInPlace(kept); !failure.empty()) return failure;
  g_standInFor.clear();
  if (!kept.empty()) std::fprintf(stderr, "ovk-dovaru: %s kept as %s\n", g_configIniPath.c_str(), kept.c_str());
  return {};
}

SettingsTreeLocation LocateSettingsTree(const std::string& appDir) {
  return LocateSettingsTree(appDir, MC_SKINS_FROM_BINDIR, platform::UserConfigHome());
}

void PrepareSettingsTree(const std::string& appDir) {
  const SettingsTreeLocation where = LocateSettingsTree(appDir);
  SetSkinsPaths(where.skinsDir, where.settingsDir);
  SetStandInFor({});
  std::vector<std::string> uncopied;
  // A way to the settings that another user could have laid (a planted link, a folder
  // open to everyone while running as root) gets nothing written, copied or removed.
  if (const std::string refused = platform::FolderWriteRefusal(where.settingsDir); !refused.empty()) {
    ReportSaveFailure(where.settingsDir, refused);
    // Told once, above: the factory settings are shown in place of unusable ones.
    if (!IsUsableSettingsFile(g_configIniPath)) {
      if (IsUsableSettingsFile(FactorySettingsFile())) {
        SetStandInFor(g_configIniPath);
      } else {
        g_settingsUnreadable = true;
      }
    }
  } else {
    std::string unseeded = SeedSettingsTree(where.skinsDir, where.settingsDir, &uncopied) ? "" : where.settingsDir;
    ini::RemoveStaleTempFiles(where.settingsDir);
    std::error_code error;
    fs::remove(g_configIniPath + ".import", error);  // a settings import cut short
    // A config.ini that cannot be put in place either is said with the seed's failure.
    if (!IsUsableSettingsFile(g_configIniPath)) ReplaceSettingsFile("could not be read", unseeded);
    if (!unseeded.empty()) ReportSaveFailure(unseeded, kNotSeeded);
  }
  SetUncopiedSettingsFiles(uncopied);
  ArmSettingsCheck(true);
}
