// How a save that did not reach the disk is reported: the warning box shows TipText 6
// followed by the file's name, and standard error gets the file and the reason, for
// whoever runs the program from a terminal or reads the journal. A save whose file is
// in place but whose folder could not be synced is done, and said on standard error.
#pragma once

#include <string>

namespace ini {
class Batch;
}

// Reports that `file` could not be written. The reason is the last write error of the
// calling thread (ini::LastWriteError) unless one is given.
void ReportSaveFailure(const std::string& file, const std::string& reason = {});

// While one lives, the save failures reported on its thread wait, their reasons taken at
// once, and are reported in order when the outermost one ends: a command that undoes
// what it did when a save fails reports after its undo, since the box waits for the
// user and the folder and the page must not show the half-done command meanwhile.
class SaveFailuresAfterUndo {
 public:
  SaveFailuresAfterUndo();
  ~SaveFailuresAfterUndo();
  SaveFailuresAfterUndo(const SaveFailuresAfterUndo&) = delete;
  SaveFailuresAfterUndo& operator=(const SaveFailuresAfterUndo&) = delete;
};

// Commits the batch and reports its file when that fails; returns the commit's result.
bool CommitOrReport(ini::Batch& batch);

// ReportSaveFailure (with `reason` when given) when `saved` is false; returns `saved`. A
// save whose folder could not be synced afterwards (ini::LastWriteWarning) is reported
// as ReportFolderNotSynced.
bool ReportUnlessSaved(bool saved, const std::string& file, const std::string& reason = {});

// Reports that the file chosen for an import is refused and why, in the words that
// follow its name ("is empty"): the box shows TipText 6 followed by the file and why,
// standard error the same.
void ReportRefusedImport(const std::string& file, const std::string& why);

// Tells on standard error that `file` was saved but its folder could not be synced
// afterwards (`why`), so that a power cut may still bring the old file back. Such a
// save counts as done.
void ReportFolderNotSynced(const std::string& file, const std::string& why);
