/*
 * Explains files the program needs but cannot read: WhyFileIsMissing finds the cause from what is
 * at the path, or from what a plain-file read found, and ReportMissingFile writes it to standard
 * error and shows a warning box unless the file lies under a path given to
 * SetUncopiedSettingsFiles. That list is shared under a mutex and holds lexically normal paths.
 */
#include "profile/missing_files.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "profile/core_hooks.h"

namespace fs = std::filesystem;

namespace {
constexpr int kTipFileMissing = 5;

std::mutex g_uncopiedLock;
std::vector<std::string> g_uncopied;  // normal paths

// Matches the path itself or anything below it: "a/b" covers "a/b/c.ini" but, thanks to the added
// "/", not "a/bc".
bool WasNotCopied(const std::string& file) {
  const std::string path = fs::path(file).lexically_normal().string();
  std::lock_guard guard(g_uncopiedLock);
  for (const std::string& uncopied : g_uncopied)
    if (path == uncopied || path.starts_with(uncopied + "/")) return true;
  return false;
}

}  // namespace

void SetUncopiedSettingsFiles(std::vector<std::string> paths) {
  // Normalised here so WasNotCopied compares paths of one form.
  for (std::string& path : paths) path = fs::path(path).lexically_normal().string();
  std::lock_guard guard(g_uncopiedLock);
  g_uncopied = std::move(paths);
}

std::string WhyFileIsMissing(const std::string& file) {
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (fs::is_directory(status)) return file + " is a folder, not a file";
  if (fs::exists(status)) return file + (fs::is_regular_file(status) ? " cannot be read" : " is not a plain file");
  // The first thing on the way that is there tells whether the way itself is blocked.
  for (fs::path way = fs::path(file).parent_path(); !way.empty() && way != way.parent_path(); way = way.parent_path()) {
    const fs::file_status on = fs::status(way, error);
    if (!fs::exists(on)) continue;
    if (!fs::is_directory(on)) return way.string() + " is a file, not a folder";
    break;
  }
  return file + " is missing";
}

std::string WhyFileIsMissing(const std::string& file, platform::PlainFileRead read) {
  switch (read) {
    case platform::PlainFileRead::NotPlain: {
      std::error_code error;
      if (fs::is_directory(file, error)) return file + " is a folder, not a file";
      return file + " " + platform::PlainFileReadText(read);
    }
    case platform::PlainFileRead::TooLarge:
    case platform::PlainFileRead::Unreadable: return file + " " + platform::PlainFileReadText(read);
    case platform::PlainFileRead::Missing:
    // These fall back to inspecting the path as it is now.
    case platform::PlainFileRead::Read: break;
  }
  return WhyFileIsMissing(file);
}

void ReportMissingFile(const std::string& file, std::string_view message) {
  std::fprintf(stderr, "ovk-dovaru: %s\n", WhyFileIsMissing(file).c_str());
  // Standard error has had its line already, so even a suppressed box leaves a trace.
  if (WasNotCopied(file)) return;  // the start's box said why
  const std::string named = " (" + file + ")";
  if (message.empty()) {
    ShowTipWarning(kTipFileMissing, {}, named);
  } else {
    ShowMessageWarning(std::string(message) + named);
  }
}
