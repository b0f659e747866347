// The settings summary that names saved pictures when "Use Imageinfo" is ticked: the object
// name and date, then, as the options ask, the stack size, the wavelet scheme and layer
// values, contrast and brightness, gamma, the histogram stretch, the colour mixing and the
// mask clips (SHow_waveletscheme).
#pragma once
#include <string>

namespace lumivane {
class Session;
}

namespace lumivane::files {

std::string ImageInfoName(const Session& s);

// The default name of a saved picture: the summary with ActiveImageinfo, else the object name.
std::string DefaultSaveName(const Session& s);

// The folder the save dialogs open in: with "Save to default Subdir" the recording's folder
// + the subfolder's name (made when missing; a name that is no plain folder name is not
// used), else the folder saved to last (the working folder at first).
std::string DefaultSaveFolder(Session& s);

}  // namespace lumivane::files
