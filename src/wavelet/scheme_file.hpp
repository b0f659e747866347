// Wavelet scheme files (".lwv"): the method, the scheme and its steps, the shown layers,
// their weights and, for the Gaussian method, their Gauss and blur values, as INI text in
// the working folder (or anywhere the user chooses), and the list of those in the folder.
#pragma once
#include <string>
#include <vector>

namespace lumivane {
class Session;
}

namespace lumivane::wavelet {

// saveschembuttonClick after the dialog: writes a fresh file (no stale keys survive); throws
// Error when it cannot be written.
void SaveWaveletScheme(const Session& s, const std::string& path);

// LoadWscheme: applies the file (missing keys take the defaults of the format) and makes the
// layers again when a stack is shown. Returns false, with the reason said, when the file
// cannot be read; nothing changes then.
bool LoadWaveletScheme(Session& s, const std::string& path);

// Filter files (".lsf"): the 25 values of the 5 x 5 filter. Saving writes the chosen file
// afresh and the working folder's "savefilter.ini"; loading sets the 25 values (the kernel is
// made again when the user presses "Set") and copies them to "savefilter.ini". Loading
// returns false, with the reason said and nothing changed, for a file it cannot read.
void SaveWaveletFilter(const Session& s, const std::string& path);
bool LoadWaveletFilter(Session& s, const std::string& path);

// The ".lwv" files of `dir`, by name without regard to case (WaveletChoice).
std::vector<std::string> ListWaveletSchemes(const std::string& dir);

}  // namespace lumivane::wavelet
