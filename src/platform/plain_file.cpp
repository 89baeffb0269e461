/*
 * Opens a path without blocking, then uses fstat on the opened descriptor to check that it is a
 * plain file within the size limit, and either reads it or only reports what it found.
 * ReadPlainFile and ProbePlainFile share OpenPlainFile, so a probe classifies a path exactly as a
 * read would. The text functions turn a result, an error number and the limit into the words a
 * message puts after a file name.
 */
#include "platform/plain_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/descriptor.h"

namespace platform {

namespace {

// Opens `path` as ReadPlainFile reads it; `fd` is left closed unless the result is Read.
// `error` receives errno of an Unreadable file, else 0.
PlainFileRead OpenPlainFile(const std::string& path, std::size_t limit, LinkUse links, UniqueFd& fd, int& error) {
  // O_NONBLOCK keeps the open from stalling on a FIFO; with links refused, O_NOFOLLOW makes a
  // final symbolic link fail with ELOOP, which is classed NotPlain below.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (links == LinkUse::Refuse ? O_NOFOLLOW : 0);
  error = 0;
  fd.Reset(::open(path.c_str(), flags));
  if (!fd) {
    if (errno == ENOENT || errno == ENOTDIR) return PlainFileRead::Missing;
    if (errno == ELOOP || errno == ENXIO || errno == EISDIR) return PlainFileRead::NotPlain;
    error = errno;
    return PlainFileRead::Unreadable;
  }
  struct stat st {};
  PlainFileRead result = PlainFileRead::Read;
  if (::fstat(fd.Get(), &st) != 0) {
    error = errno;
    result = PlainFileRead::Unreadable;
  } else if (!S_ISREG(st.st_mode)) result = PlainFileRead::NotPlain;
  else if (static_cast<std::size_t>(st.st_size) > limit) result = PlainFileRead::TooLarge;
  // Closing the descriptor on every other result keeps the rule that fd stays open only for Read.
  if (result != PlainFileRead::Read) fd.Reset();
  return result;
}

}  // namespace

PlainFileRead ReadPlainFile(const std::string& path, std::size_t limit, std::string& bytes, LinkUse links,
                            int* error) {
  bytes.clear();
  UniqueFd fd;
  int failure = 0;
  const PlainFileRead opened = OpenPlainFile(path, limit, links, fd, failure);
  if (error != nullptr) *error = failure;
  if (opened != PlainFileRead::Read) return opened;
  // The size may change while it is read: the bound is on what is read, not on st_size.
  if (!ReadUpTo(fd.Get(), limit + 1, bytes)) {
    if (error != nullptr) *error = errno;
    bytes.clear();
    return PlainFileRead::Unreadable;
  }
  if (bytes.size() <= limit) return PlainFileRead::Read;
  bytes.clear();
  return PlainFileRead::TooLarge;
}

PlainFileRead ProbePlainFile(const std::string& path, std::size_t limit, LinkUse links, int* error) {
  UniqueFd fd;
  int failure = 0;
  const PlainFileRead result = OpenPlainFile(path, limit, links, fd, failure);
  if (error != nullptr) *error = failure;
  return result;
}

const char* PlainFileReadText(PlainFileRead result) {
  switch (result) {
    case PlainFileRead::Read: return "";
    case PlainFileRead::Missing: return "is missing";
    case PlainFileRead::NotPlain: return "is not a plain file";
    case PlainFileRead::TooLarge: return "is too large";
    case PlainFileRead::Unreadable: return "cannot be read";
  }
  // Reached only for a value outside the listed enumerators.
  return "cannot be read";
}

std::string PlainFileReadText(PlainFileRead result, int error, std::size_t limit) {
  if (result == PlainFileRead::Unreadable && error != 0) return std::string("cannot be read: ") + std::strerror(error);
  // Only TooLarge with a nonzero limit gets a size in its text.
  if (result != PlainFileRead::TooLarge || limit == 0) return PlainFileReadText(result);
  constexpr std::size_t kKiB = 1024, kMiB = kKiB * kKiB;
  // With limit 1048576 this gives "1 MiB", with 2048 "2 KiB", and with 1500 "1500 bytes".
  const std::string size = limit % kMiB == 0   ? std::to_string(limit / kMiB) + " MiB"
                           : limit % kKiB == 0 ? std::to_string(limit / kKiB) + " KiB"
                                               : std::to_string(limit) + " bytes";
  return "is larger than " + size;
}

}  // namespace platform
