// ".lgs" tone-curve files: the number of knots, then each knot's x and y rounded to whole
// graph units, one decimal integer per line, lines ended by CR LF.
#pragma once
#include <string>
#include <vector>

#include "session/gamma_curve.hpp"

namespace lumivane::finish {

// Writes the curve's knots (through a temporary file and a rename); throws Error.
void WriteGammaCurveFile(const std::string& path, const GammaCurve& curve);

// The knots of a curve file. The whole file is checked first: a missing file, a count that
// is not a number from 2 to 10000, a missing or malformed coordinate or one outside -1000..1000
// throws Error naming the file and the line, and nothing is loaded.
std::vector<CurvePoint> ReadGammaCurveFile(const std::string& path);

}  // namespace lumivane::finish
