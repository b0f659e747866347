// JPEG files through libjpeg-turbo with the encoder's default settings (quality 75, 4:2:0),
// written through a temporary file so that a failed save leaves an existing file as it was.
#pragma once
#include <string>

#include "session/image.hpp"

namespace lumivane::codecs {

// Throws Error ("Cannot write "<path>": ...") when the picture cannot be encoded or written.
void WriteJPEG(const std::string& path, const Bitmap24& picture);

}  // namespace lumivane::codecs
