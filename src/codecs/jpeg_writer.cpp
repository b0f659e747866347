// libjpeg reports fatal errors through error_exit, which must not return: ours jumps back
// to WriteJPEG, which throws. The encoder's state lives in an object the caller owns, so
// the jump skips no destructor.
#include "codecs/jpeg_writer.hpp"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/atomic_file.hpp"
#include "platform/error.hpp"

namespace lumivane::codecs {

namespace {

struct ErrorManager {
  jpeg_error_mgr base;  // first member: libjpeg hands out a pointer to it
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

struct WriteState {
  jpeg_compress_struct info{};
  ErrorManager error{};
  bool created = false;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<std::uint8_t> row;
  ~WriteState() {
    if (created) jpeg_destroy_compress(&info);
    std::free(buffer);
  }
};

[[noreturn]] void OnError(j_common_ptr info) {
  auto* error = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

void OnMessage(j_common_ptr, int) {}

// Runs between setjmp and the possible long jump: no local with a destructor.
void Encode(WriteState& s, const Bitmap24& picture) {
  jpeg_mem_dest(&s.info, &s.buffer, &s.size);
  s.info.image_width = static_cast<JDIMENSION>(picture.Width());
  s.info.image_height = static_cast<JDIMENSION>(picture.Height());
  s.info.input_components = 3;
  s.info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&s.info);
  jpeg_start_compress(&s.info, TRUE);
  while (s.info.next_scanline < s.info.image_height) {
    const std::uint8_t* bgr = picture.Row(static_cast<int>(s.info.next_scanline));
    for (int x = 0; x < picture.Width(); ++x) {
      s.row[static_cast<size_t>(3 * x)] = bgr[3 * x + 2];
      s.row[static_cast<size_t>(3 * x + 1)] = bgr[3 * x + 1];
      s.row[static_cast<size_t>(3 * x + 2)] = bgr[3 * x];
    }
    JSAMPROW rows[1] = {s.row.data()};
    jpeg_write_scanlines(&s.info, rows, 1);
  }
  jpeg_finish_compress(&s.info);
}

}  // namespace

void WriteJPEG(const std::string& path, const Bitmap24& picture) {
  if (picture.Empty() || picture.Width() > 65500 || picture.Height() > 65500)
    throw Error("Cannot write \"" + path + "\": a JPEG holds 1 to 65500 pixels a side");
  WriteState s;
  s.row.resize(static_cast<size_t>(picture.Width()) * 3);
  s.info.err = jpeg_std_error(&s.error.base);
  s.error.base.error_exit = OnError;
  s.error.base.emit_message = OnMessage;
  if (setjmp(s.error.jump)) throw Error("Cannot write \"" + path + "\": " + s.error.message);
  jpeg_create_compress(&s.info);
  s.created = true;
  Encode(s, picture);
  platform::WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(s.buffer), s.size));
}

}  // namespace lumivane::codecs
