// What is known of the open recording: its kind, where its frames are, and the facts its
// reader found while opening it and reading frames on the main thread.
#pragma once
#include <cstdint>
#include <string>

namespace lumivane {

enum class SourceKind : int { Video = 0, Bmp = 1, Fits = 2, Jpeg = 3, Tiff = 4, Png = 5, Ser = 6, Raw = 7 };

struct RecordingState {
  SourceKind Source = SourceKind::Video;
  bool IsJpeg = false, IsFits = false, IsTiff = false, IsPng = false, IsSer = false, IsRaw = false;
  bool IndexedSource = false;
  bool ExtendedVideo = false;
  bool HiVideo = false;
  bool DebayerActive = false;
  bool SerColour = false;           // a SER of three samples a pixel (RGB or BGR)
  bool FitsRawStretch = false;
  bool TifStretch = false;
  bool DeepStretch = false;
  bool DeepPng = false;
  std::string OpenedFileName = "none";
  std::string CodecText;            // video: stream type and codec code
  bool ExtendedVideoFallback = false;
  int SourceBits = 8;               // bits per sample of the source's frames
  bool SingleImage = false;         // one still image, stacked as two identical frames
  std::uint16_t TiffMaximum = 0;    // largest TIFF sample met (kept for stacking)
  int FitsBitpix = 0;               // of the FITS frame read last on the main thread
  double FitsMin = 0, FitsMax = 0;  // its sample range (kept for stacking)
  bool LuminanceFrameLoaded = false;  // a FITS frame named *_L was read
};

}  // namespace lumivane
