/*
 * Writes a file through a temporary sibling created by mkstemp. The constructor creates and opens
 * it; Commit flushes, fsyncs and renames it over the target; and the destructor runs Discard,
 * which closes and deletes it, unless Commit completed.
 */
#include "atomic_output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/error.hpp"

namespace lumivane::simulate {

AtomicOutput::AtomicOutput(const std::string& path) : path_(path), temp_(path + ".tmpXXXXXX") {
  const int fd = ::mkstemp(temp_.data());
  if (fd < 0) throw Error("Cannot write \"" + path_ + "\": " + std::strerror(errno));
  const bool shared = ::fchmod(fd, 0644) == 0;  // as any other file we write, not 0600
  ::close(fd);
  if (shared) out_.open(temp_, std::ios::binary | std::ios::out | std::ios::trunc);
  if (!shared || !out_) {
    std::remove(temp_.c_str());
    throw Error("Cannot write \"" + path_ + "\"");
  }
}

AtomicOutput::~AtomicOutput() {
  if (!committed_) Discard();
}

void AtomicOutput::Discard() {
  if (out_.is_open()) out_.close();
  std::remove(temp_.c_str());
}

void AtomicOutput::Commit() {
  if (committed_) return;
  out_.flush();
  bool ok = static_cast<bool>(out_);
  out_.close();
  // Closing can fail after a good flush, so the state is checked again.
  ok = ok && !out_.fail();
  int err = ok ? 0 : EIO;
  if (ok) {
    const int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    // The data reaches the disk before the rename makes the file visible under the target's name.
    if (fd < 0 || ::fsync(fd) != 0) err = errno;
    if (fd >= 0) ::close(fd);
  }
  // The rename replaces the target in one step.
  if (err == 0 && std::rename(temp_.c_str(), path_.c_str()) != 0) err = errno;
  if (err != 0) {
    Discard();
    throw Error("Cannot write \"" + path_ + "\": " + std::strerror(err));
  }
  committed_ = true;
}

}  // namespace lumivane::simulate
