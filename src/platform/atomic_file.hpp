// Writing a file so that a failed write never destroys what was there: the bytes go to a
// temporary file beside the target, which is renamed into place only when complete.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lumivane::platform {

// A file written piece by piece into a temporary file beside `path`, renamed into place by
// Commit; destroyed without Commit (or after a failed write) it leaves `path` as it was.
class AtomicWriter {
 public:
  explicit AtomicWriter(std::string path);  // throws lumivane::Error
  ~AtomicWriter();
  AtomicWriter(const AtomicWriter&) = delete;
  AtomicWriter& operator=(const AtomicWriter&) = delete;
  void Write(std::string_view bytes);  // throws lumivane::Error naming the file
  // Overwrites bytes already written at `offset` (a header completed at the end).
  void WriteAt(std::uint64_t offset, std::string_view bytes);
  // The temporary file's path (readers of the unfinished file, such as an encoder's own I/O).
  const std::string& TempPath() const { return temp_; }
  void Commit();                       // throws lumivane::Error naming the file

 private:
  [[noreturn]] void Fail(int err);
  std::string path_, temp_;
  int fd_ = -1;
  bool committed_ = false;
};

// Writes `bytes` to `path` atomically. Throws lumivane::Error naming the file on failure;
// the temporary file is removed and an existing target is left untouched.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace lumivane::platform
