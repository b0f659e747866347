// A file written frame by frame that appears whole or not at all: the bytes go to a
// temporary file beside the target, which Commit renames into place. Dropped without
// Commit (a failed or cancelled write), the temporary file is removed and whatever the
// target held stays as it was. For files written in one piece the project's
// platform::WriteFileAtomically does the same.
#pragma once
#include <fstream>
#include <string>

namespace lumivane::simulate {

class AtomicOutput {
 public:
  // Creates the temporary file. Throws Error ("Cannot write "<path>": ...") when it cannot.
  explicit AtomicOutput(const std::string& path);
  ~AtomicOutput();
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  // The temporary file, open for writing and seeking.
  std::ostream& Stream() { return out_; }
  const std::string& Path() const { return path_; }
  // Flushes, syncs and renames the temporary file to the target. Throws Error naming the
  // target when anything failed on the way; the temporary file is then removed.
  void Commit();
  bool Committed() const { return committed_; }

 private:
  void Discard();

  std::string path_, temp_;
  std::ofstream out_;
  bool committed_ = false;
};

}  // namespace lumivane::simulate
