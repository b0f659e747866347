// Shared pieces of the fuzz targets. The readers take file paths, so each input is written to
// one scratch file of the process (under /dev/shm when it exists, else the temporary folder)
// and read from there. A broken promise of a reader (a size or range its header states) is
// reported as a crash, like a sanitizer finding.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

namespace lumivane::fuzz {

// The scratch file of this process, named with `suffix` (the readers that probe a format
// from the name, such as the video reader, see the usual extension). Removed at exit.
inline const std::string& ScratchPath(const char* suffix) {
  static const std::string path = [suffix] {
    std::error_code ec;
    std::filesystem::path dir = "/dev/shm";
    if (!std::filesystem::is_directory(dir, ec)) dir = std::filesystem::temp_directory_path();
    return (dir / ("lumivane_fuzz_" + std::to_string(::getpid()) + suffix)).string();
  }();
  static const bool removeAtExit = [] {
    std::atexit([] { std::remove(path.c_str()); });
    return true;
  }();
  (void)removeAtExit;
  return path;
}

// Writes the input to the scratch file and returns its path.
inline const std::string& WriteScratch(const std::uint8_t* data, std::size_t size, const char* suffix) {
  const std::string& path = ScratchPath(suffix);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::abort();
  }
  if (size > 0 && std::fwrite(data, 1, size, f) != size) {
    std::perror(path.c_str());
    std::abort();
  }
  std::fclose(f);
  return path;
}

// Aborts with a message when a reader's documented promise does not hold.
inline void Expect(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// A reader refused the input (an expected outcome). With LUMIVANE_FUZZ_VERBOSE set the
// reason is printed, to see what the seeds of a corpus reach.
inline void Refused(const std::exception& e) {
  static const bool verbose = std::getenv("LUMIVANE_FUZZ_VERBOSE") != nullptr;
  if (verbose) std::fprintf(stderr, "refused: %s\n", e.what());
}

}  // namespace lumivane::fuzz
