/*
 * Turns the name typed in a save dialog into a path and a dialog entry. The typed extension is
 * compared in lower case and looked up among the dialog's entries. When it names none, the chosen
 * entry's extension is appended. EntryFormatName gives the words shown for an entry.
 */
#include "files/save_name.hpp"

#include <algorithm>
#include <filesystem>

#include "files/image_saving.hpp"

namespace lumivane::files {

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

int EntryFor(const std::string& extension, bool stack) {
  return stack ? StackEntryForExtension(extension) : WaveletEntryForExtension(extension);
}

// The extension written for an entry.
const char* EntryExtension(int entry, bool stack) {
  if (stack) {
    switch (entry) {
      case kStackJpeg: return ".jpg";
      case kStackFit16: case kStackFit32: case kStackFitFloat: return ".fit";
      case kStackFitSpecial: return ".fitl";
      case kStackTiff: return ".tif";
      case kStackPng: return ".png";
      // Any entry not listed, including a number no case knows, is written as ".bmp".
      default: return ".bmp";
    }
  }
  switch (entry) {
    case kWaveletJpeg: return ".jpg";
    case kWaveletFit16: return ".fit";
    case kWaveletTiff: return ".tif";
    case kWaveletPng: return ".png";
    default: return ".bmp";
  }
}

}  // namespace

TypedSave ResolveTypedSave(const std::string& typed, int entry, bool stack) {
  // A name typed as "MOON.PNG" is compared as ".png".
  const std::string ext = Lower(std::filesystem::path(typed).extension().string());
  const int named = ext.empty() ? 0 : EntryFor(ext, stack);
  // An extension the lookup maps to 0 counts as no extension: with the JPEG entry, "moon" becomes
  // "moon.jpg".
  if (named == 0) return {typed + EntryExtension(entry, stack), entry};
  // The FITS entries share ".fit": a name that fits the chosen entry keeps it.
  if (EntryFor(EntryExtension(entry, stack), stack) == named) return {typed, entry};
  // Another format's extension wins: "moon.png" typed with the JPEG entry keeps its name and takes
  // whatever entry the lookup gives for ".png".
  return {typed, named};
}

std::string EntryFormatName(int entry, bool stack) {
  if (stack) {
    switch (entry) {
      case kStackJpeg: return "8-bit JPEG";
      case kStackFit16: return "16-bit FITS";
      case kStackFit32: return "32-bit FITS";
      case kStackFitSpecial: return "special FITS";
      case kStackTiff: return "16-bit TIFF";
      case kStackPng: return "16-bit PNG";
      case kStackFitFloat: return "32-bit float FITS";
      default: return "8-bit BMP";
    }
  }
  switch (entry) {
    case kWaveletJpeg: return "8-bit JPEG";
    case kWaveletFit16: return "16-bit FITS";
    case kWaveletTiff: return "16-bit TIFF";
    case kWaveletPng: return "16-bit PNG";
    default: return "8-bit BMP";
  }
}

}  // namespace lumivane::files
