// The gamma tool's session side: a typed gamma value, the channel it acts on, and tone
// curves reset, loaded and saved; each ends with the picture shown again (Change_Layers).
#pragma once
#include <string>

namespace lumivane {
class Session;
}

namespace lumivane::finish {

// Gamma1spinChange: power tables of exponent 1 / Gamma1spin for the HistoChannel item (all
// four tables for "RGB"); a value of 0 or below becomes 1.
void Gamma1spinChange(Session& s);

// Reset_Gamma: the identity curve, its tables normalised.
void Reset_Gamma(Session& s);

// The curve edited with the mouse and let go: its tables built (not normalised), the picture
// shown again.
void GammaCurveEdited(Session& s);

// Loads the knots of an ".lgs" file as the curve and builds its tables (normalised). A file
// that cannot be used throws Error and leaves the curve and the tables as they were.
void LoadGammaCurve(Session& s, const std::string& path);
// Writes the curve's knots to an ".lgs" file; throws Error.
void SaveGammaCurve(const Session& s, const std::string& path);

// Registers the handlers of the gamma controls.
void InstallGammaTool(Session& s);

}  // namespace lumivane::finish
