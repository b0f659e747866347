/*
 * Reports what the open recording is and reads back the samples of the frame read last.
 * DescribeRecording gathers session fields into a RecordingInfo, and RecordingInfoJson writes it
 * as one JSON line. SampleAt and FullDepthFrame take the deepest buffer that is at least the
 * picture's size, in a fixed order: a colour SER's planes, then the raw plane of FITS and SER,
 * then a deep frame, then the 8-bit picture. A buffer smaller than the picture is passed over.
 */
#include "input/recording_info.hpp"

#include "input/colour_test.hpp"
#include "input/debayer_controls.hpp"
#include "input/frame_reader.hpp"
#include "input/source_kind.hpp"
#include "platform/error.hpp"
#include "session/rounding.hpp"
#include "session/text_format.hpp"

namespace lumivane::input {

namespace {
// SER and FITS frames keep their samples in the RawPlane.
bool HasRaw(const Session& s) {
  // Only FITS and SER count, and only with a plane at least as large as the picture.
  return (s.Recording.Source == SourceKind::Fits || s.Recording.Source == SourceKind::Ser) && s.Work.RawPlane.Width() >= s.Work.Bitmap.Width() &&
         s.Work.RawPlane.Height() >= s.Work.Bitmap.Height() && !s.Work.RawPlane.Empty();
}
bool HasDeep(const Session& s) {
  // Needs a source deeper than 8 bits and a deep frame covering the picture.
  return s.Recording.SourceBits > 8 && s.Work.DeepFrame.Width() >= s.Work.Bitmap.Width() &&
         s.Work.DeepFrame.Height() >= s.Work.Bitmap.Height() && !s.Work.DeepFrame.Empty();
}
int DeepVideoBits(Session& s) {
  // Gives 0 unless a high-bit video is open in the main reader; otherwise the reader's bit count,
  // which the helpers below test for 16 and 48.
  if (s.Recording.Source != SourceKind::Video || !s.Recording.HiVideo || !s.Readers || !ReadersOf(s).Main.IsOpen()) return 0;
  return ReadersOf(s).Main.Info().BitCount;
}
// The red, green and blue samples of a colour SER's frame read last; null for other sources.
const std::array<FloatPlane, 3>* SerColourPlanes(Session& s) {
  if (s.Recording.Source != SourceKind::Ser || !s.Recording.SerColour || !s.Readers) return nullptr;
  const std::array<FloatPlane, 3>& rgb = ReadersOf(s).Ser.Main.ColourPlanes();
  // Any plane smaller than the picture gives null, so the callers fall back to other buffers.
  for (const FloatPlane& p : rgb)
    if (p.Width() < s.Work.Bitmap.Width() || p.Height() < s.Work.Bitmap.Height()) return nullptr;
  return &rgb;
}
// A 16-bit grey video fills only the middle sample.
bool GreyDeepVideo(Session& s) { return DeepVideoBits(s) == 16; }
// A 48-bit video keeps its stored order, blue first.
bool BgrDeepVideo(Session& s) { return DeepVideoBits(s) == 48; }
}  // namespace

RecordingInfo DescribeRecording(const Session& s) {
  RecordingInfo i;
  i.Source = SourceKindName(s.Recording.Source);
  i.Frames = s.Recording.SingleImage ? 1 : s.Frames.FrameCount;  // a single image counts as one frame here
  i.Width = s.FrameW;
  i.Height = s.FrameH;
  i.Bits = s.Recording.SourceBits;
  // Colour when Colourstack is ticked, or when the picture itself tests as colour.
  i.Colour = s.Controls.Checked("Colourstack") || colourimage(s.Work.Bitmap);
  i.Codec = s.Recording.Source == SourceKind::Video ? s.Recording.CodecText : "";
  // The pattern is named only when debayering is ticked, from the item chosen in the group.
  if (s.Controls.Has("debayergroup") && s.Controls.Checked("Avidebay"))
    i.Bayer = DebayerCellName(s.Controls.Index("debayergroup"));
  i.Caption = s.WindowCaption;
  return i;
}

std::string RecordingInfoJson(const RecordingInfo& i) {
  std::string out = "{\"source\": " + JsonQuote(i.Source) + ", \"frames\": " + std::to_string(i.Frames) +
                    ", \"width\": " + std::to_string(i.Width) + ", \"height\": " + std::to_string(i.Height) +
                    ", \"bits\": " + std::to_string(i.Bits) + ", \"colour\": " + (i.Colour ? "true" : "false") +
                    ", \"bayer\": " + (i.Bayer.empty() ? std::string("null") : JsonQuote(i.Bayer));
  if (!i.Codec.empty()) out += ", \"codec\": " + JsonQuote(i.Codec);
  out += "}\n";
  return out;
}

FrameSample SampleAt(Session& s, int x, int y) {
  const Bitmap24& b = s.Work.Bitmap;
  if (x < 0 || y < 0 || x >= b.Width() || y >= b.Height())
    throw Error("Pixel " + std::to_string(x) + "," + std::to_string(y) + " lies outside the " +
                std::to_string(b.Width()) + "x" + std::to_string(b.Height()) + " frame");
  FrameSample f;
  f.X = x;
  f.Y = y;
  const std::uint8_t* p = b.Pixel(x, y);
  // View keeps the picture's own byte order, B, G, R.
  f.View = {p[0], p[1], p[2]};
  // The first buffer that applies is used: colour SER planes, then the raw plane, then the deep
  // frame, then the picture.
  if (const auto* rgb = SerColourPlanes(s)) {
    // A colour SER gives three values, red, green, blue, each rounded to a whole number.
    for (const FloatPlane& p : *rgb) f.Raw.push_back(static_cast<int>(RoundInt64(p(x, y))));
  } else if (HasRaw(s)) {
    f.Raw = {static_cast<int>(RoundInt64(s.Work.RawPlane(x, y)))};
  } else if (HasDeep(s)) {
    const std::uint16_t* d = s.Work.DeepFrame.Pixel(x, y);
    // A grey 16-bit video gives its middle sample alone, and a 48-bit video's stored order is
    // reversed into R, G, B.
    if (GreyDeepVideo(s)) f.Raw = {d[1]};
    else if (BgrDeepVideo(s)) f.Raw = {d[2], d[1], d[0]};
    else f.Raw = {d[0], d[1], d[2]};
  } else {
    // Without deeper data, Raw gives the picture's bytes as R, G, B.
    f.Raw = {p[2], p[1], p[0]};
  }
  return f;
}

Image16 FullDepthPicture(const Bitmap24& b, const FloatPlane* rawPlane, const Image16* deepFrame, DeepLayout layout) {
  Image16 out(b.Width(), b.Height());
  const bool raw = rawPlane != nullptr;
  // Raw data wins over deep data when both are given, and the grey and blue-first layouts apply
  // only to deep data.
  const bool deep = !raw && deepFrame, grey = deep && layout == DeepLayout::Grey, bgr = deep && layout == DeepLayout::Bgr;
  for (int y = 0; y < b.Height(); ++y) {
    std::uint16_t* o = out.Row(y);
    const std::uint8_t* p = b.Row(y);
    const std::uint16_t* d = deep ? deepFrame->Row(y) : nullptr;
    for (int x = 0; x < b.Width(); ++x, o += 3, p += 3) {
      if (raw) {
        // Raw samples are clamped to 0..65535 and fill all three channels.
        o[0] = o[1] = o[2] = ClampWord((*rawPlane)(x, y));
      } else if (grey) {
        o[0] = o[1] = o[2] = d[3 * x + 1];
      } else if (bgr) {
        o[0] = d[3 * x + 2];
        o[1] = d[3 * x + 1];
        o[2] = d[3 * x];
      } else if (deep) {
        o[0] = d[3 * x];
        o[1] = d[3 * x + 1];
        o[2] = d[3 * x + 2];
      } else {
        // Multiplying by 257 maps 0 to 0 and 255 to 65535: byte 128 becomes 32896.
        o[0] = static_cast<std::uint16_t>(p[2] * 257);
        o[1] = static_cast<std::uint16_t>(p[1] * 257);
        o[2] = static_cast<std::uint16_t>(p[0] * 257);
      }
    }
  }
  return out;
}

Image16 FullDepthFrame(Session& s) {
  // Only a colour SER deeper than 8 bits takes its planes here. An 8-bit colour SER falls through
  // to the scaled picture.
  if (const auto* rgb = SerColourPlanes(s); rgb && s.Recording.SourceBits > 8) {
    const Bitmap24& b = s.Work.Bitmap;
    Image16 out(b.Width(), b.Height());
    for (int y = 0; y < b.Height(); ++y) {
      std::uint16_t* o = out.Row(y);
      for (int x = 0; x < b.Width(); ++x, o += 3)
        for (int c = 0; c < 3; ++c) o[c] = ClampWord((*rgb)[static_cast<size_t>(c)](x, y));
    }
    return out;
  }
  const bool raw = HasRaw(s) && s.Recording.SourceBits > 8;  // 8-bit frames are saved as shown
  const bool deep = !raw && HasDeep(s);
  // The layout matters only when the deep frame is used.
  const DeepLayout layout = GreyDeepVideo(s) ? DeepLayout::Grey : BgrDeepVideo(s) ? DeepLayout::Bgr : DeepLayout::Rgb;
  return FullDepthPicture(s.Work.Bitmap, raw ? &s.Work.RawPlane : nullptr, deep ? &s.Work.DeepFrame : nullptr, layout);
}

}  // namespace lumivane::input
