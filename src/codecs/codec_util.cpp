/*
 * Reads a whole picture file into memory and builds the read error that names the file, for the
 * codecs.
 */
#include "codecs/codec_util.hpp"

#include "platform/regular_file.hpp"

namespace lumivane::codecs {

void ThrowReadError(const std::string& path, std::string_view reason) {
  throw Error("Cannot read \"" + path + "\": " + std::string(reason));
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  const platform::RegularFile file(path, platform::kPictureFileLimit);
  // The buffer is sized from the file's own size, which the kPictureFileLimit check has already
  // bounded.
  std::vector<std::uint8_t> bytes(static_cast<size_t>(file.Size()));
  file.ReadAt(bytes.data(), bytes.size(), 0);
  return bytes;
}

}  // namespace lumivane::codecs
