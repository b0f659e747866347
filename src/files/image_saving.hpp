// The save commands of the stack and of the processed image, as the save dialogs and the
// batch runs use them: the file name and folder rules, the overwrite question, the format
// of the chosen filter entry, the type keys; and the quality list ("-QSave.csv").
#pragma once
#include <string>
#include <vector>

#include "session/frame_list.hpp"

namespace lumivane {
class Session;
}

namespace lumivane::files {

// Filter entries (1-based) of the stack save dialog and of the processed-image save dialog.
enum StackEntry : int {
  kStackBmp = 1, kStackJpeg, kStackFit16, kStackFit32, kStackFitSpecial, kStackTiff, kStackPng, kStackFitFloat
};
enum WaveletEntry : int { kWaveletBmp = 1, kWaveletJpeg, kWaveletFit16, kWaveletTiff, kWaveletPng };
enum ResizeEntry : int { kResizeBmp = 1, kResizeJpeg, kResizePng };

// The dialogs' filter lists, in the order of the entries.
extern const char* const kStackSaveFilter;
extern const char* const kWaveletSaveFilter;
extern const char* const kResizeSaveFilter;

// The entry a file extension stands for (".bmp", ".jpg"/".jpeg", ".fit"/".fits" 16-bit,
// ".fitl" the special stack variant, ".tif"/".tiff", ".png"); 0 for any other.
int StackEntryForExtension(const std::string& extension);
int WaveletEntryForExtension(const std::string& extension);
int ResizeEntryForExtension(const std::string& extension);  // .bmp, .jpg/.jpeg, .png

struct SaveRequest {
  std::string Path;    // as chosen in the dialog (or given by a batch run)
  int Entry = 1;       // the filter entry
  bool Batch = false;  // no overwrite question; the Do All question is answered Yes
};

// The files written (none when the user declined).
std::vector<std::string> SaveStackImage(Session& s, const SaveRequest& request);
std::vector<std::string> SaveWaveletImage(Session& s, const SaveRequest& request);
// The resize tool's copy (SaveShrinkClick): BMP, JPEG, or a 16-bit PNG of its bytes x 255.
std::vector<std::string> SaveResizedImage(Session& s, const SaveRequest& request);

// The path a BMP, JPEG, TIFF or PNG entry writes: the chosen folder, the name without its
// extension ("default" for an empty name or one starting with "." when `defaultName`), and
// the format's extension.
std::string OutputPath(const std::string& chosen, const std::string& extension, bool defaultName);

// "<waveletName>-QSave.csv": one line per frame, "n;quality" with 5 decimals.
std::string WriteQualityList(const FrameList& frames, const std::string& waveletName);

}  // namespace lumivane::files
