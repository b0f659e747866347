/*
 * Writes go to a temporary file made beside the target. Commit fsyncs that file and renames it
 * over the target. Any failure removes the temporary file and throws an Error naming the target,
 * so the old file stays as it was.
 */
#include "platform/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/error.hpp"

namespace lumivane::platform {

AtomicWriter::AtomicWriter(std::string path) : path_(std::move(path)), temp_(path_ + ".tmpXXXXXX") {
  // mkstemp replaces the six X of temp_ in place and creates the file with mode 0600.
  fd_ = mkstemp(temp_.data());
  if (fd_ < 0) throw Error("Cannot write \"" + path_ + "\": " + std::strerror(errno));
}

AtomicWriter::~AtomicWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) std::remove(temp_.c_str());
}

void AtomicWriter::Fail(int err) {
  ::close(fd_);
  fd_ = -1;
  std::remove(temp_.c_str());
  throw Error("Cannot write \"" + path_ + "\": " + std::strerror(err));
}

void AtomicWriter::Write(std::string_view bytes) {
  if (fd_ < 0) throw Error("Cannot write \"" + path_ + "\": the file is closed");
  const char* p = bytes.data();
  size_t left = bytes.size();
  // Loops because write may store fewer bytes than asked; EINTR retries.
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

void AtomicWriter::WriteAt(std::uint64_t offset, std::string_view bytes) {
  if (fd_ < 0) throw Error("Cannot write \"" + path_ + "\": the file is closed");
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // pwrite leaves the file offset alone, so later Write calls still append at the end.
    const ssize_t n = ::pwrite(fd_, p, left, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    p += n;
    offset += static_cast<std::uint64_t>(n);
    left -= static_cast<size_t>(n);
  }
}

void AtomicWriter::Commit() {
  if (fd_ < 0) throw Error("Cannot write \"" + path_ + "\": the file is closed");
  // Widens mkstemp's 0600 to 0644 and flushes to disk before the rename makes the new name
  // visible.
  if (::fchmod(fd_, 0644) != 0 || ::fsync(fd_) != 0) Fail(errno);
  const int fd = fd_;
  // Cleared first so the destructor never closes the descriptor a second time.
  fd_ = -1;
  if (::close(fd) != 0 || std::rename(temp_.c_str(), path_.c_str()) != 0) {
    const int err = errno;
    std::remove(temp_.c_str());
    throw Error("Cannot write \"" + path_ + "\": " + std::strerror(err));
  }
  committed_ = true;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  AtomicWriter out(path);
  out.Write(bytes);
  out.Commit();
}

}  // namespace lumivane::platform
