/*
 * Reads and writes tone-curve files as a count followed by one integer per line. Writing rounds
 * each knot and hands the whole text to an atomic write. Reading loads the file under a size limit
 * and takes lines one at a time through NumberAt. NumberAt consumes each line from the front of
 * the view and throws on anything but an in-range integer, so a bad file yields no knots at all.
 */
#include "finish/gamma_curve_file.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/atomic_file.hpp"
#include "platform/error.hpp"
#include "platform/regular_file.hpp"
#include "session/rounding.hpp"

namespace lumivane::finish {

namespace {

constexpr int kMaxKnots = 10000;
constexpr long kMaxCoordinate = 1000;
constexpr platform::SizeLimit kMaxFile{"gamma curve", platform::kMiB};

// The next line of `rest` (line number `line`, for the message) as a whole number in lo..hi.
long NumberAt(std::string_view& rest, int line, long lo, long hi, const std::string& path) {
  const size_t end = rest.find('\n');
  std::string_view s = rest.substr(0, end);
  // With no newline the rest is taken as the last line and the view becomes empty. A later call
  // then sees an empty line and throws.
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  long v = 0;
  // std::from_chars takes a leading minus but not a plus sign. The end-pointer check below rejects
  // trailing text such as "12abc".
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc{} || p != s.data() + s.size() || v < lo || v > hi)
    throw Error("The gamma curve " + path + " is not valid: line " + std::to_string(line) + " should hold a whole number from " +
                std::to_string(lo) + " to " + std::to_string(hi));
  return v;
}

}  // namespace

void WriteGammaCurveFile(const std::string& path, const GammaCurve& curve) {
  // The count comes first, and CR LF ends each value.
  std::string text = std::to_string(curve.Count()) + "\r\n";
  for (const CurvePoint& p : curve.Knots())
    text += std::to_string(RoundInt(p.X)) + "\r\n" + std::to_string(RoundInt(p.Y)) + "\r\n";
  platform::WriteFileAtomically(path, text);
}

std::vector<CurvePoint> ReadGammaCurveFile(const std::string& path) {
  const std::string bytes = platform::ReadWholeFile(path, kMaxFile);
  std::string_view rest = bytes;
  // The count is bounded by kMaxKnots before reserve, so a file cannot ask for a huge allocation.
  const int n = static_cast<int>(NumberAt(rest, 1, 2, kMaxKnots, path));
  std::vector<CurvePoint> knots;
  knots.reserve(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    const long x = NumberAt(rest, 2 + 2 * k, -kMaxCoordinate, kMaxCoordinate, path);
    const long y = NumberAt(rest, 3 + 2 * k, -kMaxCoordinate, kMaxCoordinate, path);
    knots.push_back({static_cast<float>(x), static_cast<float>(y)});
  }
  // Anything after the last y line is not read.
  return knots;
}

}  // namespace lumivane::finish
