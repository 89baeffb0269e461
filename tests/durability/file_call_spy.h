// Stands in for the C library's open, write, fsync, fdatasync, renames and links within
// this test program: records each call (with what its descriptors are), runs what a
// test arms at a chosen call, as another program acting at that moment would, and
// fails the calls a test names, as a full disk or a file system without them would.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace spy {

struct Call {
  std::string what;  // "open", "fsync", "fdatasync", "rename", "link"
  std::string path;  // the file opened or synced, or the new name of a rename or link
  bool folder = false;
  dev_t device = 0;
  ino_t inode = 0;
};

// Starts recording afresh; drops what was armed.
void Reset();
std::vector<Call> Calls();

// Runs `action` once, just before the call `what` on a path that contains `part`
// (a rename: just after it).
void Arm(const std::string& what, const std::string& part, std::function<void()> action);

// From now on the call `what` on a path that contains `part` fails with `error` (ENOSPC:
// the disk is full) without being made, as the system would: every such call, or the
// next `times` of them. `what` is "write", "fsync", "fdatasync", "link", "renameat2"
// (the exclusive rename) or "rename" (any rename). A write's path is its file's, a
// rename's or a link's the new name.
void Fail(const std::string& what, const std::string& part, int error, int times = -1);

}  // namespace spy
