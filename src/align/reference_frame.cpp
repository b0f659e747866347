/*
 * Loads or adopts an image that takes the place of frame 0 in the preview, and keeps
 * UseReferenceActive in step with whether that image fits the frames. LoadReferenceFrame and
 * RealignWithProcessed fill Unfiltered_Reference_Image. ShowReferenceAtPosition copies it into the
 * working bitmap, pre-filters it and keeps the result as the filtered reference, which
 * EstimateAlignpoints then places points on.
 */
#include "align/reference_frame.hpp"

#include <exception>

#include "align/point_placement.hpp"
#include "align/prefilter.hpp"
#include "codecs/bmp_reader.hpp"
#include "codecs/jpeg_reader.hpp"
#include "codecs/png_codec.hpp"
#include "input/source_kind.hpp"
#include "session/session.hpp"

namespace lumivane::align {

bool LoadReferenceFrame(Session& s, const std::string& path) {
  // The flag is cleared first, so a failed load leaves no reference in use.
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
    // A decoder failure is reported with the exception's own text.
    CALLMessagedlg(s, "Load Referenceframe", e.what());
    return false;
  }
  // The last reference type is already recorded even when this size check rejects the image.
  if (image.Width() != s.FrameW || image.Height() != s.FrameH) {
    CALLMessagedlg(s, "Load Referenceframe", "Referenceframe is not the same dimensions as the other frames");
    return false;
  }
  s.Unfiltered_Reference_Image = std::move(image);
  s.UseReferenceActive = true;
  return true;
}

void UseReferenceFrame(Session& s, bool use) {
  // All three conditions must hold; passing false always turns the reference off.
  s.UseReferenceActive = use && s.Unfiltered_Reference_Image.Width() == s.FrameW &&
                         s.Unfiltered_Reference_Image.Height() == s.FrameH && !s.Unfiltered_Reference_Image.Empty();
}

bool ShowReferenceAtPosition(Session& s, int position) {
  // Only preview position 0 shows the reference.
  if (!s.UseReferenceActive || position != 0) return false;
  s.Work.Bitmap = s.Unfiltered_Reference_Image;
  s.host().SetStatusText(kStatusActivity, "REFERENCEFRAME");
  PrefilterPreview(s);
  s.Filtered_Reference_Image = s.Work.Bitmap;
  return true;
}

bool ReactivateAlignment(Session& s) {
  if (s.AlignPoints.PlacedCount < 1) return false;
  s.AlignLocked = false;
  return true;
}

bool RealignWithProcessed(Session& s) {
  const Bitmap24& processed = s.Finishing.ProcessedImage.DisplayBitmap;
  // Needs at least the Stacked stage and a non-empty processed display image.
  if (s.AlignState < AlignStage::Stacked || processed.Empty()) {
    CALLMessagedlg(s, "Realign_with Processed", "Stack and sharpen the frames first");
    return false;
  }
  if (processed.Width() != s.FrameW || processed.Height() != s.FrameH) {
    CALLMessagedlg(s, "Realign_with Processed",
                   "The processed image is not the size of the frames: stack at the default size, without resampling or "
                   "drizzling, to realign with it");
    return false;
  }
  s.Unfiltered_Reference_Image = processed;
  s.UseReferenceActive = true;
  s.AlignLocked = false;
  s.AlignState = AlignStage::Opened;
  s.ViewState = PreviewShows::Frames;
  s.StageReached = StagesOpen::AlignOnly;
  s.SelectedTab = 0;
  s.Alignment.QualitySortedView = false;
  // Each overlay check box that exists is unticked.
  for (const char* name : {"Showalignpoints", "Showprocessingarea"})
    if (s.Controls.Has(name)) s.Controls.SetChecked(name, false);
  s.Controls.SetSliderPosition("PreviewSlider", 0);
  ShowReferenceAtPosition(s, 0);
  // With the slider at 0 and the reference in use, EstimateAlignpoints shows the processed image
  // and places points on it.
  EstimateAlignpoints(s);
  return s.AlignPoints.PlacedCount > 0;
}

}  // namespace lumivane::align
