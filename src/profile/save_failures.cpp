#include "profile/save_failures.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/ini_file.h"
#include "profile/core_hooks.h"
#include "profile/unusable_settings_folder.h"

namespace {
constexpr int kTipOperationFailed = 6;

// The failures held back on this thread (SaveFailuresAfterUndo), as file and reason.
thread_local int t_holding = 0;
thread_local std::vector<std::pair<std::string, std::string>> t_held;

void Report(const std::string& file, const std::string& why) {
  // Without a settings folder every save fails alike: the folder is named, not the file.
  if (SettingsReadOnly()) {
    ReportSettingsCannotBeSaved();
    return;
  }
  std::fprintf(stderr, "ovk-dovaru: could not save %s%s%s\n", file.c_str(), why.empty() ? "" : ": ", why.c_str());
  ShowTipWarning(kTipOperationFailed, {}, " (" + file + ")");
}

}  // namespace

void ReportSaveFailure(const std::string& file, const std::string& reason) {
  // The reason now: the undo's own writes set the thread's last write error anew.
  const std::string why = reason.empty() ? ini::LastWriteError() : reason;
  if (t_holding > 0) {
    t_held.emplace_back(file, why);
    return;
  }
  Report(file, why);
}

SaveFailuresAfterUndo::SaveFailuresAfterUndo() { ++t_holding; }

SaveFailuresAfterUndo::~SaveFailuresAfterUndo() {
  if (--t_holding > 0) return;
  const auto held = std::exchange(t_held, {});
  for (const auto& [file, why] : held) Report(file, why);
}

bool CommitOrReport(ini::Batch& batch) {
  return ReportUnlessSaved(batch.Commit(), batch.File());
}

void ReportRefusedImport(const std::string& file, const std::string& why) {
  std::fprintf(stderr, "ovk-dovaru: %s %s, so it is not imported\n", file.c_str(), why.c_str());
  ShowTipWarning(kTipOperationFailed, {}, " (" + file + " " + why + ")");
}

bool ReportUnlessSaved(bool saved, const std::string& file, const std::string& reason) {
  if (!saved) ReportSaveFailure(file, reason);
  if (saved && !ini::LastWriteWarning().empty()) ReportFolderNotSynced(file, ini::LastWriteWarning());
  return saved;
}

void ReportFolderNotSynced(const std::string& file, const std::string& why) {
  std::fprintf(stderr,
               "ovk-dovaru: saved %s, but its folder could not be synced (%s); a power cut may still bring the old "
               "file back\n",
               file.c_str(), why.c_str());
}
