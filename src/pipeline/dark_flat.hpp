// Dark frames and flat fields from files: the dark in 1/128 of an 8-bit step per channel
// (an 8-bit dark of 10 is 1280), the flat as each pixel's correction factor (mean / value).
// The stacker subtracts the dark and multiplies by the flat.
#pragma once
#include <string>

namespace lumivane {
class Session;
}

namespace lumivane::pipeline {

// The file dialog's entries: BMP, the special FITS (values already in 128ths), FITS, PNG.
enum DarkFlatEntry : int { kDarkFlatBmp = 1, kDarkFlatSpecialFits = 2, kDarkFlatFits = 3, kDarkFlatPng = 4 };
inline constexpr const char* kDarkFlatFilter =
    "bitmap 24bits (*.bmp)|*.bmp|special lumivane fits|*.fitl;|fits|*.fit; *.fits|PNG |*.png";

// The entry a file's extension stands for (0 for none).
int DarkFlatEntryForExtension(const std::string& path);

// The switches of the dark and the flat: UseDarkframe and Rawdark exclude each other (the
// dark is taken either from the mosaic before debayering or in the stack); each change sets
// the active options and the menu's tick.
void InstallDarkFlat(Session& s);

// The menu's tick after a switch changed to `changedTo`: an unticked menu takes that state;
// a ticked one is unticked when nothing of it is in use any more.
void UpdateDarkFlatMenu(Session& s, bool changedTo);

// Loads the dark (LoadDarkframeClick) or flat (FlatfieldbuttonClick) of `path` read as
// `entry`, ticks UseDarkframe / UseFlatfield with the file's name in the caption, the
// active option and the "LastDarkFlattype" key. A file that cannot be used is said in a
// message and leaves the session's current dark or flat, and its switches, as they were.
bool LoadDarkFrame(Session& s, const std::string& path, int entry);
bool LoadFlatField(Session& s, const std::string& path, int entry);

}  // namespace lumivane::pipeline
