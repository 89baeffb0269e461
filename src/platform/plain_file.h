// Reading a whole file that must be a plain file of a bounded size: opened without
// blocking (a FIFO, a device or a folder in its place never stalls the caller) and
// read once, so that whatever the caller checks and uses is exactly what was read.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

enum class PlainFileRead {
  Read,        // `bytes` holds the whole file
  Missing,     // nothing at the path (or a folder on the way is missing)
  NotPlain,    // a folder, a FIFO, a device, a socket (or a link, where links are refused)
  TooLarge,    // larger than the limit
  Unreadable,  // it exists but cannot be opened or read
};

enum class LinkUse { Follow, Refuse };

// Reads the file at `path` into `bytes`, never more than `limit` + 1 bytes. Anything
// but Read leaves `bytes` empty. `error` receives the system's error number of an
// Unreadable file (0 for any other result).
PlainFileRead ReadPlainFile(const std::string& path, std::size_t limit, std::string& bytes,
                            LinkUse links = LinkUse::Follow, int* error = nullptr);

// What ReadPlainFile would find at `path`, from opening it the same way and looking at
// what was opened, without reading it (Read: a plain file within the limit).
PlainFileRead ProbePlainFile(const std::string& path, std::size_t limit, LinkUse links = LinkUse::Follow,
                             int* error = nullptr);

// The reason in words, as the messages name a file by it ("is not a plain file").
// Empty for Read.
const char* PlainFileReadText(PlainFileRead result);
// The same with what the system said of an Unreadable file ("cannot be read:
// Permission denied") and the limit of a TooLarge one ("is larger than 1 MiB"); a
// zero error or limit is left out.
std::string PlainFileReadText(PlainFileRead result, int error, std::size_t limit);

}  // namespace platform
