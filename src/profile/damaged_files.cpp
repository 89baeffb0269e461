/*
 * Sends texts about damaged files to standard error at once and to a warning box, either straight
 * away or, while any DamagedFilesInOneBox lives, into a shared buffer guarded by g_boxLock. The
 * counter g_gathering nests: each constructor raises it, and the destructor that brings it back to
 * zero shows everything gathered in one box through ShowNow.
 */
#include "profile/damaged_files.h"

#include <cstdio>
#include <mutex>

#include "platform/text_codec.h"
#include "profile/core_hooks.h"

namespace {

std::mutex g_boxLock;
int g_gathering = 0;     // DamagedFilesInOneBox alive
std::string g_gathered;  // the texts of the box they hold back

// Joins texts with "; ", so "a" then "b" gives "a; b"; the first text gets no separator in front.
void Append(std::string& said, const std::string& text) { said += (said.empty() ? "" : "; ") + text; }

}  // namespace

void ReportDamagedFiles(std::span<const std::string> texts, DamagedFileBox box) {
  if (texts.empty()) return;
  std::string said;
  for (const std::string& text : texts) {
    std::fprintf(stderr, "ovk-dovaru: %s\n", text.c_str());
    Append(said, text);
  }
  if (box != DamagedFileBox::Show) return;
  {
    std::lock_guard<std::mutex> guard(g_boxLock);
    // The check runs under the lock, but a box that is not held back is shown only after the lock
    // is released.
    if (g_gathering > 0) {
      Append(g_gathered, said);
      return;
    }
  }
  ShowMessageWarning(said);
}

DamagedFilesInOneBox::DamagedFilesInOneBox() {
  std::lock_guard<std::mutex> guard(g_boxLock);
  ++g_gathering;
}

DamagedFilesInOneBox::~DamagedFilesInOneBox() {
  {
    std::lock_guard<std::mutex> guard(g_boxLock);
    // Inner instances only lower the count; only the outermost one shows the gathered texts.
    if (--g_gathering > 0) return;
  }
  ShowNow();
}

void DamagedFilesInOneBox::ShowNow() {
  std::string said;
  {
    std::lock_guard<std::mutex> guard(g_boxLock);
    said.swap(g_gathered);
  }
  if (!said.empty()) ShowMessageWarning(said);
}

std::string FileReadFailure(const std::string& path, platform::PlainFileRead result) {
  return path + " " + platform::PlainFileReadText(result);
}

std::string FileReadFailure(const std::string& path, platform::PlainFileRead result, int error, std::size_t limit) {
  return path + " " + platform::PlainFileReadText(result, error, limit);
}

bool HoldsNul(std::string_view bytes) { return DecodeIniBytes(bytes).find('\0') != std::string::npos; }
