// Opening a file the user named, for reading, with the file treated as hostile: only a
// regular file is read (opening a FIFO would block the thread for ever, and a device such as
// /dev/zero never ends), and a file read whole may be no larger than the limit of its kind.
// Memory is sized from fstat of the open file and never grows past it, whatever the reads
// return.
//
// The file is opened with O_NONBLOCK, so that opening a FIFO returns at once, and its type
// and size are taken from fstat of the open descriptor, so that a file swapped for another
// between a check and the opening is caught too. O_NONBLOCK is cleared once the file is known
// to be regular.
//
// Every failure throws lumivane::Error: Cannot read "<path>": <reason>, the reason being the
// system's ("No such file or directory"), "not a regular file", or "larger than N MB, the most
// a <kind> may be".
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace lumivane::platform {

inline constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// The most a file of one kind may be; Kind names it in the refusal.
struct SizeLimit {
  std::string_view Kind;
  std::uint64_t Bytes;
};

// A BMP, PNG, JPEG or TIFF picture (frames, stills, masks, darks, flats, reference frames),
// read whole: the largest frame, 6216 x 6216 at 16 bits with four samples a pixel, is 309 MB;
// the rest leaves room for headers and rows stored with padding.
inline constexpr SizeLimit kPictureFileLimit{"picture", 512 * kMiB};
// Settings and text files: INI settings, presets, projects (.L5P, .lsp), wavelet schemes
// (.lwv), point files (.lap), macros, reports. The largest of them are a few hundred KB.
inline constexpr SizeLimit kTextFileLimit{"settings or text file", 16 * kMiB};
// Files that are never read whole but in parts, each checked against the size (SER, FITS,
// videos, camera RAW): only the kind of file is checked.
inline constexpr SizeLimit kAnySize{"file", UINT64_MAX};

// A regular file open for reading, with its size as fstat gave it.
class RegularFile {
 public:
  RegularFile(const std::string& path, SizeLimit limit);  // throws Error
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  std::uint64_t Size() const { return size_; }
  int Descriptor() const { return fd_; }
  // Reads `n` bytes at `offset`; throws Error naming the file when a read fails or the file
  // ends before them (it was cut while being read).
  void ReadAt(void* dst, std::size_t n, std::uint64_t offset) const;
  // The descriptor, or a stream over it, becomes the caller's to close.
  int Release();
  std::FILE* ReleaseAsStream();  // throws Error

 private:
  std::string path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// Throws Error when `path` (after symbolic links) is there but is not a regular file or is
// larger than `limit`: for libraries that open a file by its name themselves (FFmpeg, LibRaw).
// A path that cannot be looked at (missing, no permission) is left to the library, whose
// own message then says so.
void CheckRegularFile(const std::string& path, SizeLimit limit);

// The whole of a regular file of at most `limit`; throws Error naming the file and why not.
std::string ReadWholeFile(const std::string& path, SizeLimit limit);

// The same, giving false instead of the reason when the file is missing or refused (a
// settings file that may not be there).
bool ReadWholeFile(const std::string& path, std::string& bytes, SizeLimit limit = kTextFileLimit);

}  // namespace lumivane::platform
