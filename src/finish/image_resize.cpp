/*
 * Makes the resize tool's copy of the shown picture. SetImageResizing reads the controls into
 * ResizeSettings, works out the target size, then resamples through the stack stage's Resampler
 * and mirrors if asked. Only on success does it replace ResizeImage and update the size controls
 * and the status text. Any error is shown in a message and the previous copy is kept.
 */
#include "finish/image_resize.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/error.hpp"
#include "session/controls.hpp"
#include "session/rounding.hpp"
#include "session/session.hpp"
#include "stack/frame_transforms.hpp"

namespace lumivane::finish {

namespace {
constexpr int kLargestSide = 5000;
}

ResizeSettings ReadResizeSettings(const Controls& c) {
  ResizeSettings st;
  st.Ratio = c.Int("ResizeRatio");
  st.SizeX = c.Int("ImageSizeX");
  st.SizeY = c.Int("ImageSizey");
  st.KeepAspect = c.Checked("MaintainAspect");
  st.Filter = c.Index("ResizeFilters");
  st.FlipX = c.Checked("ResizeFlipx");
  st.FlipY = c.Checked("ResizeFlipy");
  return st;
}

ResizeSize ResizeTargetOf(int w0, int h0, const ResizeSettings& st, bool useSizes) {
  const double r = st.Ratio / 100.0;
  // A ratio of 50 on a 1000 x 600 picture gives 500 x 300.
  ResizeSize out{RoundInt(w0 * r), RoundInt(h0 * r)};
  // This ratio check runs even when useSizes replaces the size, so a large ratio also cancels a
  // sized resize.
  if (out.W > kLargestSide || out.H > kLargestSide) throw Error("Operation cancelled: Resized image larger than 5000 pixels");
  if (useSizes) {
    out = {st.SizeX, st.SizeY};
    if (st.KeepAspect && w0 > 0 && h0 > 0) {
      // Example: a 1000 x 500 picture asked for 600 x 100 has H < W, so H becomes 600 * 500 / 1000
      // = 300. Equal sides keep H.
      if (out.H < out.W) out.H = RoundInt(static_cast<double>(out.W) * h0 / w0);
      else out.W = RoundInt(static_cast<double>(out.H) * w0 / h0);
    }
    if (out.W > kLargestSide || out.H > kLargestSide) throw Error("Operation cancelled: Resized image larger than 5000 pixels");
  }
  // The 2 x 2 floor is applied after the 5000 checks.
  out.W = std::max(out.W, 2);
  out.H = std::max(out.H, 2);
  return out;
}

void ResizePicture(const Bitmap24& src, ResizeSize size, const ResizeSettings& st, Bitmap24& out) {
  if (src.Width() < 2 || src.Height() < 2) throw Error("Source bitmap too small");
  stack::Resampler r;
  // The filter index is clamped to 0..3, so an out-of-range choice picks an end filter.
  r.Prepare(src.Width(), src.Height(), size.W, size.H, std::clamp(st.Filter, 0, 3));
  Bitmap24 resampled;
  r.Run(src, resampled);
  if (!st.FlipX && !st.FlipY) {
    // Without mirroring, the resampled bitmap is moved across and not copied pixel by pixel.
    out = std::move(resampled);
    return;
  }
  out.Allocate(size.W, size.H);
  for (int y = 0; y < size.H; ++y) {
    const std::uint8_t* from = resampled.Row(st.FlipY ? size.H - 1 - y : y);
    std::uint8_t* to = out.Row(y);
    // Pixels are 3 bytes wide. FlipY reverses the row order and FlipX reverses the pixels within a
    // row.
    for (int x = 0; x < size.W; ++x) std::copy_n(from + 3 * (st.FlipX ? size.W - 1 - x : x), 3, to + 3 * x);
  }
}

bool SetImageResizing(Session& s, bool useSizes) {
  const Bitmap24& shown = s.Finishing.ProcessedImage.DisplayBitmap;
  Controls& c = s.Controls;
  const ResizeSettings st = ReadResizeSettings(c);
  try {
    const ResizeSize size = ResizeTargetOf(shown.Width(), shown.Height(), st, useSizes);
    Bitmap24 copy;
    ResizePicture(shown, size, st, copy);
    s.Finishing.ResizeImage = std::move(copy);
    // A width control still at 1 also receives the computed size, so a ratio resize fills empty
    // size boxes.
    if (useSizes || c.Int("ImageSizeX") == 1) {
      c.SetInt("ImageSizeX", size.W);
      c.SetInt("ImageSizey", size.H);
    }
    s.host().SetStatusText(kStatusSummary, "Imagesize: " + std::to_string(size.W) + "x" + std::to_string(size.H));
    return true;
  } catch (const std::exception& e) {
    // Any std::exception from sizing or resampling lands here, before ResizeImage is replaced.
    CALLMessagedlg(s, "Resize", e.what());
    return false;
  }
}

}  // namespace lumivane::finish
