#include "device/settings_import.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "device/settings_image_check.h"
#include "device/unfit_settings.h"
#include "device/worker_gate.h"
#include "platform/plain_file.h"
#include "platform/write_guard.h"
#include "profile/core_hooks.h"
#include "profile/library_files.h"
#include "profile/paths.h"
#include "profile/save_failures.h"
#include "profile/settings.h"
#include "profile/settings_check.h"
#include "profile/settings_tree.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTipOperationFailed = 6;

// The verdict on `source` as the next start would read it; the tables keep its profiles
// and the description read at start. The caller holds WorkerTablesLock.
ImageVerdict CheckCandidate(const std::string& source) {
  LoadDeviceDescription(source);
  LoadSettingsProfilesUnderLock(source);
  const ImageVerdict verdict = CheckSettingsImage(ImageOfTables());
  LoadDeviceDescription();
  return verdict;
}

// config.ini could not take the file: the tables go back to config.ini's profiles and
// the user learns why.
bool ReportNotTaken(const std::string& source, const std::string& why = {}) {
  LoadSettingsProfiles(SettingsReadPath());
  const std::string refused = platform::FolderWriteRefusal(fs::path(g_configIniPath).parent_path().string());
  ReportSaveFailure(g_configIniPath,
                    !refused.empty() ? refused : !why.empty() ? why : source + " could not be copied over it");
  return false;
}

// config.ini holds the file, but a power cut may still bring the old one back: the user
// learns both.
void ReportTakenNotSynced(const std::string& source, const std::string& why) {
  const std::string text = g_configIniPath + ": " + source +
                           " was copied over it, but its folder could not be synced (" + why +
                           "); a power cut may still bring the old settings back";
  std::fprintf(stderr, "ovk-dovaru: %s\n", text.c_str());
  ShowMessageWarning(text);
}

}  // namespace

bool ImportSettingsFile(const std::string& source) {
  // Read once: what is checked below and what goes into config.ini are these bytes,
  // whatever becomes of the file meanwhile. A file without settings would load as all
  // zeros, every button without a function.
  std::string bytes;
  if (source.empty()) {
    ShowTipWarning(kTipOperationFailed, {}, " ()");
    return false;
  }
  int error = 0;
  const platform::PlainFileRead read =
      platform::ReadPlainFile(source, kMaxSettingsFileBytes, bytes, platform::LinkUse::Follow, &error);
  if (read != platform::PlainFileRead::Read) {
    ReportRefusedImport(source, platform::PlainFileReadText(read, error, kMaxSettingsFileBytes));
    return false;
  }
  // The checks read a file: they read the program's own copy of the bytes, beside
  // config.ini, where nobody else writes (a leftover is removed as a stale temporary).
  const std::string staged = g_configIniPath + ".import.tmp." + std::to_string(::getpid()) + ".0";
  std::string unsynced;  // the staged copy is removed again: its folder need not be synced
  if (!WriteFileReplacing(staged, bytes, nullptr, &unsynced)) return ReportNotTaken(source);
  if (!IsUsableSettingsFile(staged)) {
    RemoveFile(staged);
    ReportRefusedImport(source, bytes.empty() ? "is empty" : "holds no settings as the program writes them");
    return false;
  }
  ImageVerdict verdict;
  {
    // The listener reloads a profile when the mouse switches: not while the tables
    // hold a set that may not stay.
    std::lock_guard tables(WorkerTablesLock());
    verdict = CheckCandidate(staged);
    if (!verdict.Fit()) LoadSettingsProfilesUnderLock(SettingsReadPath());
  }
  if (!verdict.Fit()) {
    RemoveFile(staged);
    ShowMessageWarning(source + " " + UnfitSettingsReason(verdict));
    return false;
  }
  // Standing in for config.ini, the factory settings go in its place first, as for any
  // save: the settings are read from config.ini again once it holds the file.
  if (const std::string notInPlace = PutSettingsFileInPlace(); !notInPlace.empty()) {
    RemoveFile(staged);
    return ReportNotTaken(source, notInPlace);
  }
  unsynced.clear();
  const bool taken = IsSameFile(source, g_configIniPath) || WriteFileReplacing(g_configIniPath, bytes, nullptr, &unsynced);
  RemoveFile(staged);
  if (!taken) return ReportNotTaken(source);
  if (!unsynced.empty()) ReportTakenNotSynced(source, unsynced);
  return true;
}
