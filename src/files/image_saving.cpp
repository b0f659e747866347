/*
 * Turns a SaveRequest from a dialog or a batch run into files for the stack, the processed image
 * or the resize tool's copy. Each save first checks that there is something to save, then reads
 * the save settings and region and dispatches on the filter entry. BMP, JPEG, TIFF and PNG go
 * through WriteOne, which builds the path with OutputPath, asks before overwriting, and records
 * the folder and type. FITS entries hand over to WriteFITS and record its first file. Pictures are
 * cut to the region with Cut and can be stamped, and processed 16-bit data is first turned by the
 * screen's angle.
 */
#include "files/image_saving.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <opencv2/imgproc.hpp>

#include "codecs/bmp_writer.hpp"
#include "codecs/jpeg_writer.hpp"
#include "codecs/png_codec.hpp"
#include "codecs/tiff_codec.hpp"
#include "files/fits_writer.hpp"
#include "files/save_region.hpp"
#include "files/save_settings.hpp"
#include "platform/atomic_file.hpp"
#include "platform/error.hpp"
#include "session/rounding.hpp"
#include "session/session.hpp"
#include "wavelet/final_rotation.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace lumivane::files {

// Entry n of this list is StackEntry n. The 32-bit and float FIT entries share ".fit" with the
// 16-bit one, so StackEntryForExtension maps ".fit" only to the 16-bit entry.
const char* const kStackSaveFilter =
    "BMP (RGB)|*.BMP|JPEG (RGB)|*.JPG|FIT (16-bit)|*.FIT|FIT (32-bit)|*.FIT|Special Lumivane Fits|*.FITL|TIFF (16 bit "
    "RGB)|*.tif|PNG  (16 bit RGB)|*.png|FIT (32 bit Float)|*.fit";
// The entries match WaveletEntry: BMP 1, JPEG 2, FIT 3, TIFF 4, PNG 5.
const char* const kWaveletSaveFilter =
    "BMP (8BIT*RGB)|*.bmp|JPEG(8BIT*RGB)|*.JPG|FIT (16BIT) RGB separate |*.FIT|TIFF(16BIT *RGB)|*.TIF|PNG "
    "(16BIT*RGB)|*.PNG";

namespace {

namespace fs = std::filesystem;

// The unsigned char cast keeps std::tolower defined for bytes above 127.
std::string Lower(std::string e) {
  for (char& ch : e) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return e;
}

// Asks before an existing file is replaced; batch runs never ask.
bool MayWrite(Session& s, const std::string& path, bool batch) {
  // Any answer other than No lets the write go ahead.
  if (batch || !fs::exists(path)) return true;
  return CALLMessagedlg(s, "File exists", " Overwrite existing file ?", "", false, kButtonsYesNo) != kResultNo;
}

void Remember(Session& s, const std::string& typeKey, const std::string& type, const std::string& written) {
  // Stores the absolute folder of the written file as SaveDir, which DefaultSaveFolder offers next
  // time, and stores the type under the dialog's own key.
  const fs::path dir = fs::absolute(fs::path(written)).parent_path();
  s.KeyStore.Set("Files", "SaveDir", dir.string());
  s.KeyStore.Set("Files", typeKey, type);
}

// The rectangle of a 16-bit image, grey (every channel the green one) when asked.
Image16 Cut(const Image16& image, const SaveRect& r, bool grey) {
  // Samples are three interleaved channels; with grey, each pixel takes its green value in all
  // three.
  Image16 out(r.Width, r.Height);
  for (int y = 0; y < r.Height; ++y) {
    const std::uint16_t* src = image.Row(r.Y + y) + 3 * r.X;
    std::uint16_t* dst = out.Row(y);
    for (int x = 0; x < r.Width; ++x)
      for (int c = 0; c < 3; ++c) dst[3 * x + c] = grey ? src[3 * x + 1] : src[3 * x + c];
  }
  return out;
}

Bitmap24 Cut(const Bitmap24& picture, const SaveRect& r) {
  // A rectangle that covers the whole picture returns it as it is, without copying rows.
  if (r.X == 0 && r.Y == 0 && r.Width == picture.Width() && r.Height == picture.Height()) return picture;
  Bitmap24 out(r.Width, r.Height);
  for (int y = 0; y < r.Height; ++y) std::copy_n(picture.Row(r.Y + y) + 3 * r.X, static_cast<size_t>(r.Width) * 3, out.Row(y));
  return out;
}

// A white band of 100 rows under the picture with the object, the stack size and the
// wavelet settings.
Bitmap24 Stamped(const Bitmap24& picture, const std::array<std::string, 4>& lines) {
  const int w = picture.Width(), h = picture.Height();
  Bitmap24 out(w, h + 100);
  for (int y = 0; y < h; ++y) std::copy_n(picture.Row(y), static_cast<size_t>(w) * 3, out.Row(y));
  // Bytes of 255 make the band white.
  for (int y = h; y < h + 100; ++y) std::fill_n(out.Row(y), static_cast<size_t>(w) * 3, 255);
  cv::Mat view(out.Height(), w, CV_8UC3, out.Row(0), out.Stride());
  for (int i = 0; i < 4; ++i)
    cv::putText(view, lines[static_cast<size_t>(i)], cv::Point(5, h + 5 + 20 * i + 14), cv::FONT_HERSHEY_SIMPLEX, 0.45,
                cv::Scalar(0, 0, 0), 1, cv::LINE_AA);
  return out;
}

std::string StemOf(const std::string& chosen, bool defaultName);

// One file of a BMP, JPEG, TIFF or PNG entry: the name rule, the overwrite question, the
// write, the type key.
template <class Write>
void WriteOne(Session& s, const SaveRequest& q, const std::string& ext, const char* typeKey, const char* type,
              bool defaultName, std::vector<std::string>& written, Write write) {
  const std::string path = OutputPath(q.Path, ext, defaultName);
  // Declining returns without writing or recording anything.
  if (!MayWrite(s, path, q.Batch)) return;
  write(path);
  // The file is recorded only after the writer returns; a writer that throws leaves `written` and
  // the stored folder unchanged.
  written.push_back(path);
  Remember(s, typeKey, type, path);
}

std::string StemOf(const std::string& chosen, bool defaultName) {
  const fs::path p(chosen);
  std::string name = p.filename().string();
  // With defaultName, "/pics/" or "/pics/.png" gives "default"; otherwise "/pics/moon.tif" gives
  // "moon".
  if (defaultName && (name.empty() || name[0] == '.')) return "default";
  return p.stem().string();
}

}  // namespace

int StackEntryForExtension(const std::string& extension) {
  const std::string e = Lower(extension);
  if (e == ".bmp") return kStackBmp;
  if (e == ".jpg" || e == ".jpeg") return kStackJpeg;
  if (e == ".fit" || e == ".fits") return kStackFit16;
  if (e == ".fitl") return kStackFitSpecial;
  if (e == ".tif" || e == ".tiff") return kStackTiff;
  if (e == ".png") return kStackPng;
  // 0 marks an extension that no entry stands for.
  return 0;
}

const char* const kResizeSaveFilter = "Bitmap (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg|8->16 bit converted PNG(*.png)|*.png";

int ResizeEntryForExtension(const std::string& extension) {
  const std::string e = Lower(extension);
  if (e == ".bmp") return kResizeBmp;
  if (e == ".jpg" || e == ".jpeg") return kResizeJpeg;
  if (e == ".png") return kResizePng;
  return 0;
}

int WaveletEntryForExtension(const std::string& extension) {
  const std::string e = Lower(extension);
  if (e == ".bmp") return kWaveletBmp;
  if (e == ".jpg" || e == ".jpeg") return kWaveletJpeg;
  if (e == ".fit" || e == ".fits") return kWaveletFit16;
  if (e == ".tif" || e == ".tiff") return kWaveletTiff;
  if (e == ".png") return kWaveletPng;
  return 0;
}

std::string OutputPath(const std::string& chosen, const std::string& extension, bool defaultName) {
  const fs::path dir = fs::path(chosen).parent_path();
  // "/pics/moon.jpg" with ".png" gives "/pics/moon.png".
  return (dir / (StemOf(chosen, defaultName) + extension)).string();
}

std::vector<std::string> SaveStackImage(Session& s, const SaveRequest& q) {
  // Both the stack size and the 8-bit display copy must exist.
  if (s.Data.StackSizeW <= 0 || s.Stack.StackImage.Display.Empty()) throw Error("There is no stack to save");
  const SaveSettings st = ReadSaveSettings(s.Controls);
  const bool grey = st.GreyPng;
  const SaveRect r = SaveRegion(s, st, SaveSource::Stack);
  std::vector<std::string> written;
  auto plain = [&](const std::string& ext, const char* type, auto write) {
    // Stack saves pass defaultName false, so StemOf never substitutes "default" for them.
    WriteOne(s, q, ext, "Laststacksavetype", type, false, written, write);
  };
  switch (q.Entry) {
    case kStackBmp: plain(".bmp", "BMP", [&](const std::string& p) { codecs::WriteBMP(p, Cut(s.Stack.StackImage.Display, r)); }); break;
    case kStackJpeg: plain(".jpg", "JPG", [&](const std::string& p) { codecs::WriteJPEG(p, Cut(s.Stack.StackImage.Display, r)); }); break;
    // TIFF keeps its colour even with the grey PNG option set; only the PNG entry takes that
    // option.
    case kStackTiff: plain(".tif", "TIF", [&](const std::string& p) { codecs::WriteTIFF(Cut(s.Data.Stack16, r, false), p); }); break;
    case kStackPng: plain(".png", "PNG", [&](const std::string& p) { codecs::WritePNG16(p, Cut(s.Data.Stack16, r, grey)); }); break;
    case kStackFit16:
    case kStackFit32:
    case kStackFitSpecial:
    case kStackFitFloat: {
      // Maps the four FIT entries to the writer's format codes.
      const int format = q.Entry == kStackFit16 ? kFits16 : q.Entry == kStackFit32 ? kFits32 : q.Entry == kStackFitSpecial ? kFitsSpecial : kFitsFloat;
      // Batch runs pass ask as false, so existing FIT files are replaced without a question.
      written = WriteFITS(s, q.Path, SaveSource::Stack, format, !q.Batch);
      if (!written.empty()) Remember(s, "Laststacksavetype", "FIT", written.front());
      break;
    }
    default: throw Error("Unknown stack save format " + std::to_string(q.Entry));
  }
  // When nothing was written, for instance because every overwrite was declined, ResultSaved stays
  // as it was.
  if (!written.empty()) s.ResultSaved = true;
  return written;
}

std::vector<std::string> SaveWaveletImage(Session& s, const SaveRequest& q) {
  if (s.Data.StackSizeW <= 0 || s.Finishing.ProcessedImage.DisplayBitmap.Empty()) throw Error("There is no processed image to save");
  // Batch runs do Do All without asking; an interactive No saves the image as it stands.
  if (!s.Finishing.ProcessedImage.FullyProcessed &&
      (q.Batch || CALLMessagedlg(s, "Image not fully processed", "You have NOT used the DO ALL function, perform this now ?",
                                 "", false, kButtonsYesNo) == kResultYes))
    wavelet::CALL_DOALL(s);
  // The settings and region are read only after Do All may have run.
  const SaveSettings st = ReadSaveSettings(s.Controls);
  const bool grey = st.GreyPng;
  const double angle = st.Angle;
  const SaveRect r = SaveRegion(s, st, SaveSource::Processed);
  std::vector<std::string> written;
  auto plain = [&](const std::string& ext, const char* type, auto write) {
    WriteOne(s, q, ext, "Lastwaveletsavetype", type, true, written, write);
  };
  auto picture = [&] {
    Bitmap24 b = Cut(s.Finishing.ProcessedImage.DisplayBitmap, r);
    // The stamp is added after cutting, so the band is as wide as the saved rectangle.
    return st.Stamp ? Stamped(b, st.StampLines) : b;
  };
  auto deep = [&](bool greyOut) {
    // With a zero angle the 16-bit image is cut directly. BMP and JPEG use the display bitmap and
    // are not turned here.
    if (angle != 0) {
      // Turned as the screen shows it: about the same centre, by the same function.
      const auto [cx, cy] = wavelet::RotationCentreOf(s, s.Data.Processed16.Width(), s.Data.Processed16.Height());
      Image16 turned;
      wavelet::RotateImage16(s.Data.Processed16, angle, cx, cy, turned, s.Controls.Int("Cores"));
      return Cut(turned, r, greyOut);
    }
    return Cut(s.Data.Processed16, r, greyOut);
  };
  switch (q.Entry) {
    case kWaveletBmp: plain(".bmp", "BMP", [&](const std::string& p) { codecs::WriteBMP(p, picture()); }); break;
    case kWaveletJpeg: plain(".jpg", "JPG", [&](const std::string& p) { codecs::WriteJPEG(p, picture()); }); break;
    case kWaveletTiff: plain(".tif", "TIF", [&](const std::string& p) { codecs::WriteTIFF(deep(false), p); }); break;
    case kWaveletPng: plain(".png", "PNG", [&](const std::string& p) { codecs::WritePNG16(p, deep(grey)); }); break;
    case kWaveletFit16:
      // The processed FIT is always 16-bit and is written from Processed16 without the rotation.
      written = WriteFITS(s, q.Path, SaveSource::Processed, kFits16, !q.Batch);
      if (!written.empty()) Remember(s, "Lastwaveletsavetype", "FIT", written.front());
      break;
    default: throw Error("Unknown save format " + std::to_string(q.Entry));
  }
  if (!written.empty()) s.ResultSaved = true;
  return written;
}

std::vector<std::string> SaveResizedImage(Session& s, const SaveRequest& q) {
  const Bitmap24& copy = s.Finishing.ResizeImage;
  if (copy.Empty()) throw Error("There is no resized image to save");
  // The copy is saved grey when the colour processing box is unticked.
  const bool grey = !s.Controls.Checked("Colourprocess2");
  std::vector<std::string> written;
  auto plain = [&](const std::string& ext, const char* type, auto write) {
    WriteOne(s, q, ext, "LastResizetype", type, true, written, write);
  };
  switch (q.Entry) {
    case kResizeBmp: plain(".bmp", "BMP", [&](const std::string& p) { codecs::WriteBMP(p, copy); }); break;
    case kResizeJpeg: plain(".jpg", "JPG", [&](const std::string& p) { codecs::WriteJPEG(p, copy); }); break;
    case kResizePng:
      plain(".png", "PNG", [&](const std::string& p) {
        Image16 deep(copy.Width(), copy.Height());
        for (int y = 0; y < copy.Height(); ++y)
          for (int x = 0; x < copy.Width(); ++x) {
            const std::uint8_t* b = copy.Pixel(x, y);
            std::uint16_t* d = deep.Pixel(x, y);
            // Grey uses the middle byte for all three channels, and colour reverses the order of
            // the three bytes. Byte 255 becomes 65025, not 65535.
            for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint16_t>((grey ? b[1] : b[2 - c]) * 255);
          }
        codecs::WritePNG16(p, deep);
      });
      break;
    default: throw Error("Unknown save format " + std::to_string(q.Entry));
  }
  // Unlike the other saves, this one does not set ResultSaved.
  return written;
}

std::string WriteQualityList(const FrameList& frames, const std::string& waveletName) {
  const std::string path = waveletName + "-QSave.csv";
  std::string text;
  char line[64];
  // Stops at the smaller of FrameCount and the number of entries present; numbering starts at 1,
  // as in "1;0.83412".
  for (int f = 0; f < frames.FrameCount && f < static_cast<int>(frames.Entries.size()); ++f) {
    std::snprintf(line, sizeof line, "%d;%.5f\n", f + 1, static_cast<double>(frames.Entries[static_cast<size_t>(f)].Quality));
    text += line;
  }
  // An empty list still writes an empty file; for "moon" the returned path is "moon-QSave.csv".
  platform::WriteFileAtomically(path, text);
  return path;
}

}  // namespace lumivane::files
