/*
 * Carries out the library's file operations on top of CheckedFolder. A path is split into a folder
 * and a name, the folder is opened as a CheckedFolder, and every write goes through its
 * ReplaceFile, CreateFile, CreateFolder, Rename or Exchange, relative to that folder. Folder
 * copies walk the source with std::filesystem and recurse into sub-folders through RealSubfolder.
 * They follow a link only when its resolved target lies inside the resolved source root. Placed
 * turns a FileWrite into a success flag and reports a folder that was not synced.
 */
#include "profile/library_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/checked_folder.h"
#include "platform/descriptor.h"
#include "profile/core_hooks.h"
#include "profile/save_failures.h"

namespace fs = std::filesystem;

namespace {

// "a/b" gives "a", "b" gives "." and "/b" gives "/".
std::string ParentFolder(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The resolved form of `path`, or empty when it cannot be resolved.
std::string Resolved(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::canonical(path, ec);
  return ec ? std::string() : p.string();
}

// The prefix must end at a path component: root "/lib" holds "/lib/x" but not "/libx", and never
// "/lib" itself, because equal sizes return false. A root ending in '/', such as "/", holds any
// longer path that starts with it.
bool IsInside(const std::string& resolvedRoot, const std::string& resolvedPath) {
  if (resolvedRoot.empty() || resolvedPath.size() <= resolvedRoot.size()) return false;
  if (resolvedPath.compare(0, resolvedRoot.size(), resolvedRoot) != 0) return false;
  return resolvedRoot.back() == '/' || resolvedPath[resolvedRoot.size()] == '/';
}

using platform::CheckedFolder;

// The folder of `path` and the name in it (trailing slashes do not count).
std::pair<std::string, std::string> FolderAndName(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Trailing slashes go first, so "a/b/" yields folder "a" and name "b" rather than an empty name;
  // "/" itself stays "/", with an empty name.
  return {ParentFolder(path), FileNamePart(path)};
}

// Replaces the file at `path` by what `fill` writes.
platform::FileWrite ReplaceAt(const std::string& path, const std::function<bool(int)>& fill) {
  const auto [folderPath, name] = FolderAndName(path);
  const CheckedFolder folder = CheckedFolder::Open(folderPath);
  // A folder that could not be opened becomes a failed write that carries the folder's refusal.
  return folder ? folder.ReplaceFile(name, fill) : platform::FileWrite::Failure(folder.Refusal());
}

// Whether the write put `path` in place; a folder not synced afterwards is told.
bool Placed(const platform::FileWrite& write, const std::string& path) {
  // The unsynced folder is told only for a write that was placed; a failed write reports nothing
  // here.
  if (write.Placed() && !write.unsynced.empty()) ReportFolderNotSynced(path, write.unsynced);
  return write.Placed();
}

// `source` opened without waiting on a FIFO or a device; nothing unless it is a plain file.
platform::UniqueFd OpenPlainSource(const std::string& source, struct stat& st) {
  // O_NONBLOCK keeps the open from waiting for a writer on a FIFO. fstat on the open descriptor
  // checks the very file that will be read, not the path again.
  platform::UniqueFd in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!in || ::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return in;
}

// Copies the plain file `source` over `name` in `folder`; a file onto itself is left alone.
// `why` receives the reason of a failure when given.
bool CopyInto(const CheckedFolder& folder, const std::string& name, const std::string& source,
              std::string* why = nullptr) {
  struct stat st {}, there {};
  const platform::UniqueFd in = OpenPlainSource(source, st);
  if (!in || !folder) {
    if (why != nullptr) *why = !folder ? folder.Refusal() : source + " cannot be read as a plain file";
    return false;
  }
  // Same device and inode means the target already is the source file, so there is nothing to
  // copy.
  if (folder.Stat(name, there) && there.st_dev == st.st_dev && there.st_ino == st.st_ino) return true;
  const platform::FileWrite write =
      folder.ReplaceFile(name, [&in](int out) { return platform::CopyAll(in.Get(), out); });
  // This is the write's failure text, which is empty when the write succeeded.
  if (why != nullptr) *why = write.failure;
  return Placed(write, folder.PathOf(name));
}

// The folder `name` in `folder`, made when missing: a link or file in its place is replaced.
CheckedFolder RealSubfolder(const CheckedFolder& folder, const std::string& name) {
  struct stat st {};
  // Anything at `name` that is not a directory, such as a file or a link, is removed so that
  // Subfolder makes a real folder there. A failed Remove shows up as a failed Subfolder.
  if (folder.Stat(name, st) && !S_ISDIR(st.st_mode)) folder.Remove(name);
  return folder.Subfolder(name, platform::MissingFolders::Make);
}

bool IsFolder(const std::string& path, const CheckedFolder& folder) {
  struct stat a {}, b {};
  // The path is compared by device and inode with the folder already open as the target.
  return ::stat(path.c_str(), &a) == 0 && ::fstat(folder.Descriptor(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

bool CopyFolderInside(const std::string& source, const CheckedFolder& target, const std::string& root) {
  if (!target) return false;
  std::error_code ec;
  fs::directory_iterator it(source, ec);
  if (ec) return false;
  bool ok = true;
  // Collect first: copying into the tree while iterating it would be undefined.
  std::vector<fs::directory_entry> entries;
  // A listing error stops the walk and marks the copy as failed, but the entries gathered so far
  // are still copied.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) {
      ok = false;
      break;
    }
    entries.push_back(*it);
  }
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    const std::string from = source + "/" + name;
    // symlink_status sees a link as a link, not as its target.
    fs::file_status st = fs::symlink_status(from, ec);
    if (ec) {
      ok = false;
      continue;
    }
    if (fs::is_symlink(st)) {
      std::string resolved = Resolved(from);
      // Links that lead outside the root, are dangling, or point to anything but a plain file are
      // skipped without counting as a failure.
      if (!IsInside(root, resolved) || !fs::is_regular_file(fs::status(resolved, ec))) continue;
      if (!CopyInto(target, name, resolved)) ok = false;
    } else if (fs::is_directory(st)) {
      // Without this check, a target inside the source would be copied into itself over and over.
      if (IsFolder(from, target)) continue;  // the target lies inside the source
      if (!CopyFolderInside(from, RealSubfolder(target, name), root)) ok = false;
    } else if (fs::is_regular_file(st)) {
      if (!CopyInto(target, name, from)) ok = false;
    }
    // Sockets, pipes and devices are not library data and are skipped.
  }
  return ok;
}

bool DeleteInside(const CheckedFolder& folder) {
  std::vector<std::string> names;
  bool ok = folder.Names(names);
  for (const std::string& name : names) {
    struct stat st {};
    if (!folder.Stat(name, st)) continue;  // gone meanwhile
    // A sub-folder is emptied first so that the Remove below can take it. Refuse does not create a
    // folder that vanished meanwhile.
    if (S_ISDIR(st.st_mode) && !DeleteInside(folder.Subfolder(name, platform::MissingFolders::Refuse))) ok = false;
    if (!folder.Remove(name).empty()) ok = false;
  }
  return ok;
}

bool ValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx is
    // 4. A continuation byte, or 0xF8 and above, as a lead gives 0 and is rejected.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > text.size()) return false;
    unsigned cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc >> 6) != 0x2) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // This rejects overlong forms (C0 80 decodes to 0, which is below 0x80), surrogates, and
    // values above 0x10FFFF (F4 90 80 80 decodes to 0x110000).
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += len;
  }
  return true;
}

// Removes the folder `name` of `parent` with all it holds (nothing there is no failure).
bool RemoveFolderTree(const CheckedFolder& parent, const std::string& name) {
  struct stat st {};
  // Nothing at `name` counts as already removed.
  if (!parent.Stat(name, st)) return true;
  // The result of DeleteInside is not checked; anything left inside makes the final Remove fail.
  if (S_ISDIR(st.st_mode)) DeleteInside(parent.Subfolder(name, platform::MissingFolders::Refuse));
  return parent.Remove(name).empty();
}

// `failure` into `why` when asked for; true when there was none.
bool Succeeded(const std::string& failure, std::string* why) {
  if (why != nullptr) *why = failure;
  return failure.empty();
}

}  // namespace

bool CreateEmptyFile(const std::string& path) {
  // A fill that writes nothing leaves an empty file in place.
  const platform::FileWrite write = ReplaceAt(path, [](int) { return true; });
  if (!write.Placed()) ReportSaveFailure(path, write.failure);
  return Placed(write, path);
}

bool WriteFileReplacing(const std::string& target, std::string_view bytes, std::string* why, std::string* unsynced) {
  const platform::FileWrite write =
      ReplaceAt(target, [bytes](int out) { return platform::WriteAll(out, bytes.data(), bytes.size()); });
  if (why != nullptr) *why = write.failure;
  // Without `unsynced`, Placed tells the unsynced folder on standard error; with it, the caller
  // gets that text instead.
  if (unsynced == nullptr) return Placed(write, target);
  *unsynced = write.unsynced;
  return write.Placed();
}

bool CopyFileReplacing(const std::string& source, const std::string& target, std::string* why) {
  // The same file at both paths returns before any folder is opened; CopyInto repeats the check by
  // device and inode.
  if (IsSameFile(source, target)) return true;
  const auto [folderPath, name] = FolderAndName(target);
  return CopyInto(CheckedFolder::Open(folderPath), name, source, why);
}

bool CopyFileIfMissing(const std::string& source, const std::string& target) {
  const auto [folderPath, name] = FolderAndName(target);
  const CheckedFolder folder = CheckedFolder::Open(folderPath);
  struct stat st {};
  const platform::UniqueFd in = OpenPlainSource(source, st);
  return in && folder &&
         Placed(folder.CreateFile(name, [&in](int out) { return platform::CopyAll(in.Get(), out); }), target);
}

bool CopyFolderIfMissing(const std::string& source, const std::string& target) {
  const auto [folderPath, name] = FolderAndName(target);
  const CheckedFolder folder = CheckedFolder::Make(folderPath);
  // The source is resolved once, so every link in the tree is judged against the same root.
  const std::string root = Resolved(source);
  if (!folder || root.empty()) return false;
  const auto fill = [&](const CheckedFolder& made) { return CopyFolderInside(source, made, root); };
  return Placed(folder.CreateFolder(name, fill), target);
}

bool CopyFolder(const std::string& source, const std::string& target) {
  const CheckedFolder folder = CheckedFolder::Make(target);
  const std::string root = Resolved(source);
  // A source that cannot be resolved fails before anything is copied.
  return !root.empty() && CopyFolderInside(source, folder, root);
}

std::string ReplaceFolderByCopy(const std::string& source, const std::string& target) {
  const auto [parentPath, name] = FolderAndName(target);
  const CheckedFolder parent = CheckedFolder::Make(parentPath);
  if (!parent) return parent.Refusal();
  const std::string root = Resolved(source);
  if (root.empty()) return source + " cannot be read";
  // The copy's name, fixed, so that a copy a crash left behind goes at the next one.
  const std::string copyName = name + ".copy";
  RemoveFolderTree(parent, copyName);
  const CheckedFolder copy = parent.Subfolder(copyName, platform::MissingFolders::Make);
  // A failed copy is removed again, and `target` is left as it was.
  if (!copy || !CopyFolderInside(source, copy, root)) {
    RemoveFolderTree(parent, copyName);
    return copy ? target + ": the copy of " + source + " could not be written" : copy.Refusal();
  }
  struct stat old {};
  std::string why;
  // With no old folder the copy is simply renamed into place. Otherwise Exchange swaps the two
  // names, so `target` is never missing and copyName then holds the old folder.
  if (!parent.Stat(name, old)) {
    why = parent.Rename(copyName, name);
  } else {
    // The mask keeps the permission bits together with the setuid, setgid and sticky bits; the
    // result of fchmodat is not checked.
    if (S_ISDIR(old.st_mode)) ::fchmodat(parent.Descriptor(), copyName.c_str(), old.st_mode & 07777, 0);
    why = parent.Exchange(name, copyName);
  }
  // Now the old folder (or the copy, when it could not be put in place).
  RemoveFolderTree(parent, copyName);
  return why;
}

bool DeleteFolderTree(const std::string& folder) {
  const CheckedFolder checked = CheckedFolder::Open(folder);
  // A folder that cannot be opened is a success only when it is absent.
  return checked ? DeleteInside(checked) : checked.Absent();
}

bool RemoveFile(const std::string& path, std::string* why) {
  const auto [folderPath, name] = FolderAndName(path);
  const CheckedFolder folder = CheckedFolder::Open(folderPath);
  return Succeeded(folder ? folder.Remove(name) : folder.Refusal(), why);
}

bool RenameFile(const std::string& from, const std::string& to, std::string* why) {
  const auto [folderPath, name] = FolderAndName(from);
  const auto [toFolder, toName] = FolderAndName(to);
  // The folders are compared as text, so "a/x" to "./a/y" is refused as well as "a/x" to "b/y".
  if (toFolder != folderPath) return Succeeded(to + " is not in the folder of " + from, why);
  const CheckedFolder folder = CheckedFolder::Open(folderPath);
  return Succeeded(folder ? folder.Rename(name, toName) : folder.Refusal(), why);
}

bool IsPlainFileName(std::string_view name) {
  // The 255 limit counts bytes, not characters.
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  for (char ch : name) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  }
  return ValidUtf8(name);
}

std::string FileNamePart(std::string_view path) {
  std::size_t slash = path.rfind('/');
  // "a/" gives an empty text.
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  // stat follows links, so a link and its target count as the same file; a path that does not
  // exist gives false.
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
