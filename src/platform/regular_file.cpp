/*
 * Opens user-named files for reading with a size cap per kind of file. The constructor opens
 * without blocking, checks type and size on the open descriptor, then restores blocking mode.
 * ReadAt reads exact byte counts, and ReadWholeFile sizes its buffer from fstat.
 */
#include "platform/regular_file.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/error.hpp"

namespace lumivane::platform {

namespace {

[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
  throw Error("Cannot read \"" + path + "\": " + reason);
}

// Refuses what is not a regular file or is larger than the limit.
void CheckKindAndSize(const std::string& path, const struct stat& st, SizeLimit limit) {
  if (!S_ISREG(st.st_mode)) Refuse(path, "not a regular file");
  // For example, kPictureFileLimit refuses a file above 536870912 bytes with "larger than 512 MB,
  // the most a picture may be".
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > limit.Bytes)
    Refuse(path, "larger than " + std::to_string(limit.Bytes / kMiB) + " MB, the most a " + std::string(limit.Kind) +
                     " may be");
}

}  // namespace

RegularFile::RegularFile(const std::string& path, SizeLimit limit) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) Refuse(path, std::strerror(errno));
  // A throwing constructor never runs the destructor, so the catch closes the descriptor itself.
  try {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) Refuse(path, std::strerror(errno));
    CheckKindAndSize(path, st, limit);
    size_ = static_cast<std::uint64_t>(st.st_size);
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) Refuse(path, std::strerror(errno));
  } catch (...) {
    ::close(fd_);
    throw;
  }
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

void RegularFile::ReadAt(void* dst, std::size_t n, std::uint64_t offset) const {
  auto* out = static_cast<char*>(dst);
  while (n > 0) {
    const ssize_t got = ::pread(fd_, out, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Refuse(path_, std::strerror(errno));
    // A zero read before n bytes means the file shrank after fstat.
    if (got == 0) Refuse(path_, "the file ended early (it was cut while being read)");
    out += got;
    offset += static_cast<std::uint64_t>(got);
    n -= static_cast<std::size_t>(got);
  }
}

int RegularFile::Release() {
  const int fd = fd_;
  // Cleared so the destructor leaves the handed-over descriptor open.
  fd_ = -1;
  return fd;
}

std::FILE* RegularFile::ReleaseAsStream() {
  std::FILE* stream = ::fdopen(fd_, "rb");
  if (!stream) Refuse(path_, std::strerror(errno));
  fd_ = -1;
  return stream;
}

void CheckRegularFile(const std::string& path, SizeLimit limit) {
  struct stat st {};
  // A failed stat is not reported; the library opening the file reports it.
  if (::stat(path.c_str(), &st) == 0) CheckKindAndSize(path, st, limit);
}

std::string ReadWholeFile(const std::string& path, SizeLimit limit) {
  RegularFile file(path, limit);
  // A file that grew after fstat is read only up to its fstat size.
  std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
  file.ReadAt(bytes.data(), bytes.size(), 0);
  return bytes;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, SizeLimit limit) {
  try {
    bytes = ReadWholeFile(path, limit);
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace lumivane::platform
