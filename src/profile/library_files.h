// File and folder operations of the macro library: empty group files, the copy of the
// factory library over the user's one, and the checks that keep names taken from
// files or from the user inside the library's folder.
//
// Each of them writes only where platform/write_guard.h accepts the way to the folder
// (no folder or link of another user on it, no folder that others can write without
// the sticky bit), and relative to the folder it judged (platform/checked_folder.h);
// new files are the user's alone (0600), new folders too (0700). A file put in place
// whose folder could not be synced afterwards counts as written, and is told on
// standard error.
#pragma once

#include <string>
#include <string_view>

// Creates the file (an empty one replaces an existing one). Reports the failure
// (TipText 6 with the file named) and returns false when it cannot be created. An
// existing symbolic link is replaced, not followed.
bool CreateEmptyFile(const std::string& path);

// Replaces `target` by a file holding `bytes`, as CopyFileReplacing does. `why`
// receives the reason of a failure. A file put in place whose folder could not be
// synced afterwards counts as written; why the folder was not synced goes into
// `unsynced` when given (empty when it was), else to standard error.
bool WriteFileReplacing(const std::string& target, std::string_view bytes, std::string* why = nullptr,
                        std::string* unsynced = nullptr);

// Creates `target` and copies every file of `source` into it, overwriting, and every
// sub-folder by the same operation. Symbolic links are never followed out of the
// source folder: a link to a file inside it is copied as that file, any other link
// is skipped. Returns false when something could not be copied (the rest is still
// copied).
bool CopyFolder(const std::string& source, const std::string& target);

// Puts a copy of `source` (made as CopyFolder makes it) in the place of the folder
// `target`, whose files and sub-folders go: the copy is made beside `target` first and
// swapped in only when it is whole, so a copy that fails (a full disk) leaves `target`
// as it was. The new folder keeps the mode of the old one. Empty on success, else why
// not.
std::string ReplaceFolderByCopy(const std::string& source, const std::string& target);

// Deletes every file and sub-folder of `folder`; the folder itself stays. Symbolic
// links are removed as links, never followed. Returns false when something remains.
bool DeleteFolderTree(const std::string& folder);

// Removes the file (or link) at `path`. True when it was removed; `why` receives the
// reason when not.
bool RemoveFile(const std::string& path, std::string* why = nullptr);

// Renames the file `from` to `to` in the same folder (a file at `to` is replaced). True
// when it was renamed; `why` receives the reason when not.
bool RenameFile(const std::string& from, const std::string& to, std::string* why = nullptr);

// Copies `source` to `target` by writing a new file beside the target and renaming it
// over, so the target is never left half-written and a link at the target's place is
// replaced instead of being written through. A replaced file keeps its permissions.
// Copying a file onto itself succeeds without touching it. `why` receives the reason of
// a failure when given.
bool CopyFileReplacing(const std::string& source, const std::string& target, std::string* why = nullptr);

// Copies the plain file `source` to `target` only when nothing is at `target`, as
// CopyFileReplacing writes it: of two programs copying at once one wins and the other
// keeps that copy. True when `target` holds a file now (this copy or one already there).
bool CopyFileIfMissing(const std::string& source, const std::string& target);

// Copies the folder `source` (as CopyFolder does) to `target` only when nothing is at
// `target`, and as a whole: it is filled under a temporary name and renamed into place,
// so a copy cut short (a full disk, a killed program) leaves no part of it at `target`
// and is made anew next time; of two programs copying at once the second keeps the
// first one's folder. True when `target` holds something now.
bool CopyFolderIfMissing(const std::string& source, const std::string& target);

// True when `name` can stand as one file name inside a folder: not empty, not "." or
// "..", no '/' or '\\', no control characters, valid UTF-8, at most 255 bytes.
bool IsPlainFileName(std::string_view name);

// The last component of a path ("a/b/c.dat" gives "c.dat"; a path ending in '/' gives
// an empty text).
std::string FileNamePart(std::string_view path);

// True when both paths name the same existing file (after resolving links and ".." parts).
bool IsSameFile(const std::string& a, const std::string& b);
