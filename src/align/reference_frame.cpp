#include "align/reference_frame.hpp"

#include <exception>

#include "align/prefilter.hpp"
#include "codecs/bmp_reader.hpp"
#include "codecs/jpeg_reader.hpp"
#include "codecs/png_codec.hpp"
#include "input/source_kind.hpp"
#include "session/session.hpp"

namespace lumivane::align {

bool LoadReferenceFrame(Session& s, const std::string& path) {
  s.UseReferenceActive = false;
  const std::string ext = input::LowerExtension(path);
  Bitmap24 image;
  try {
    if (ext == ".png") {
      image = codecs::ReadPNG(path).Picture;
      s.KeyStore.Set("Files", "LastReferenceType", "PNG");
    } else if (ext == ".jpg" || ext == ".jpeg") {
      image = codecs::ReadJPEG(path);
      s.KeyStore.Set("Files", "LastReferenceType", "JPG");
    } else {
      image = codecs::ReadBMP(path);
      s.KeyStore.Set("Files", "LastReferenceType", "BMP");
    }
  } catch (const std::exception& e) {
    CALLMessagedlg(s, "Load Referenceframe", e.what());
    return false;
  }
  if (image.Width() != s.FrameW || image.Height() != s.FrameH) {
    CALLMessagedlg(s, "Load Referenceframe", "Referenceframe is not the same dimensions as the other frames");
    return false;
  }
  s.Unfiltered_Reference_Image = std::move(image);
  s.UseReferenceActive = true;
  return true;
}

void UseReferenceFrame(Session& s, bool use) {
  s.UseReferenceActive = use && s.Unfiltered_Reference_Image.Width() == s.FrameW &&
                         s.Unfiltered_Reference_Image.Height() == s.FrameH && !s.Unfiltered_Reference_Image.Empty();
}

bool ShowReferenceAtPosition(Session& s, int position) {
  if (!s.UseReferenceActive || position != 0) return false;
  s.Work.Bitmap = s.Unfiltered_Reference_Image;
  s.host().SetStatusText(kStatusActivity, "REFERENCEFRAME");
  PrefilterPreview(s);
  s.Filtered_Reference_Image = s.Work.Bitmap;
  return true;
}

}  // namespace lumivane::align
