// The debayering rules written out pixel by pixel, as plainly as they read, for checking
// the fast version against on any mosaic.
#pragma once
#include <cmath>
#include <cstdlib>
#include <vector>

#include "session/image.hpp"

namespace lumivane::input::reference {

inline int Clamp8(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
inline int Round(double v) { return static_cast<int>(std::nearbyint(v)); }  // half to even

// DebayerCore of a grey mosaic with pattern 0 GR, 1 RG, 2 BG, 3 GB.
inline Bitmap24 DebayerCore(const Bitmap24& in, int pattern) {
  const int W = in.Width(), H = in.Height();
  // The offsets are: pattern 0 GR gives (0, 0), 1 RG gives (1, 0), 2 BG gives (0, 1) and 3 GB
  // gives (1, 1).
  const int dx = pattern == 1 || pattern == 3 ? 1 : 0, dy = pattern == 2 || pattern == 3 ? 1 : 0;
  // Reads past the right edge see the last column.
  auto S = [&](int x, int y) { return static_cast<int>(in.Pixel(std::min(x, W - 1), y)[1]); };
  // Pixels outside the loop bounds stay 0, so the result has a black border.
  std::vector<int> G(static_cast<size_t>(W * H), 0), R(G), B(G);
  auto at = [W](std::vector<int>& p, int x, int y) -> int& { return p[static_cast<size_t>(y * W + x)]; };
  // This first pass fills green. On even rows the non-green site is X + 1, and on odd rows it is
  // X. Interpolation follows the direction with the smaller gradient; on a tie it averages both
  // directions.
  for (int r = 2; r <= H - 4; ++r)
    for (int f = 1; f <= (W - 4) / 2; ++f) {
      const int y = r + dy, X = 2 * f + dx;
      const bool even = r % 2 == 0;
      const int k = even ? X + 1 : X;
      const int lapH = 2 * S(k, y) - S(k - 2, y) - S(k + 2, y), lapV = 2 * S(k, y) - S(k, y - 2) - S(k, y + 2);
      const int gradH = std::abs(S(k - 1, y) - S(k + 1, y)) + std::abs(lapH);
      const int gradV = std::abs(S(k, y - 1) - S(k, y + 1)) + std::abs(lapV);
      int sum, d;
      if (gradH > gradV) sum = S(k, y - 1) + S(k, y + 1) + lapV, d = 2;
      else if (gradH < gradV) sum = S(k - 1, y) + S(k + 1, y) + lapH, d = 2;
      else sum = S(k - 1, y) + S(k + 1, y) + S(k, y - 1) + S(k, y + 1) + lapH + lapV, d = 4;
      // Even rows truncate toward zero while odd rows round half to even. For example, sum 7 and d
      // 2 give 3 on an even row but 4 on an odd row.
      at(G, k, y) = Clamp8(even ? sum / d : Round(sum * (d == 2 ? 0.5 : 0.25)));
      const int green = even ? X : X + 1;
      at(G, green, y) = S(green, y);
    }
  auto g = [&](int x, int y) { return at(G, x, y); };
  // This interpolates along the diagonal with the smaller gradient, or averages all four diagonals
  // on a tie.
  auto diagonal = [&](int k, int y) {
    const double d1 = std::abs(S(k - 1, y - 1) - S(k + 1, y + 1)) + std::abs(2 * g(k, y) - g(k - 1, y - 1) - g(k + 1, y + 1));
    const double d2 = std::abs(S(k + 1, y - 1) - S(k - 1, y + 1)) + std::abs(2 * g(k, y) - g(k + 1, y - 1) - g(k - 1, y + 1));
    if (d1 < d2) return Round((S(k - 1, y - 1) + S(k + 1, y + 1)) / 2.0 + (2 * g(k, y) - g(k - 1, y - 1) - g(k + 1, y + 1)) / 2.0);
    if (d2 < d1) return Round((S(k + 1, y - 1) + S(k - 1, y + 1)) / 2.0 + (2 * g(k, y) - g(k + 1, y - 1) - g(k - 1, y + 1)) / 2.0);
    return Round((S(k - 1, y - 1) + S(k + 1, y + 1) + S(k + 1, y - 1) + S(k - 1, y + 1)) / 4.0 +
                 (4 * g(k, y) - g(k - 1, y - 1) - g(k + 1, y + 1) - g(k + 1, y - 1) - g(k - 1, y + 1)) / 4.0);
  };
  // This second pass fills red and blue. On even rows, X is a green site and X + 1 is a red site.
  // On odd rows, X is a blue site and X + 1 is a green site.
  for (int r = 2; r <= H - 4; ++r)
    for (int f = 1; f <= (W - 4) / 2; ++f) {
      const int y = r + dy, X = 2 * f + dx;
      if (r % 2 == 0) {
        const int k = X + 1;
        at(R, X, y) = Clamp8(Round((S(X - 1, y) + S(X + 1, y)) / 2.0 + (2 * g(X, y) - g(X - 1, y) - g(X + 1, y)) / 4.0));
        at(B, X, y) = Clamp8(Round((S(X, y - 1) + S(X, y + 1)) / 2.0 + (2 * g(X, y) - g(X, y - 1) - g(X, y + 1)) / 4.0));
        at(R, k, y) = S(k, y);
        at(B, k, y) = Clamp8(diagonal(k, y));
      } else {
        const int gs = X + 1;
        at(B, X, y) = S(X, y);
        at(R, X, y) = Clamp8(diagonal(X, y));
        at(B, gs, y) = Clamp8(Round((S(X, y) + S(X + 2, y)) / 2.0 + (2 * g(gs, y) - g(X, y) - g(X + 2, y)) / 4.0));
        at(R, gs, y) = Clamp8(Round((S(gs, y - 1) + S(gs, y + 1)) / 2.0 + (2 * g(gs, y) - g(gs, y - 1) - g(gs, y + 1)) / 4.0));
      }
    }
  // Bytes are written in the order blue, green, red.
  Bitmap24 out(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      std::uint8_t* p = out.Pixel(x, y);
      p[0] = static_cast<std::uint8_t>(at(B, x, y));
      p[1] = static_cast<std::uint8_t>(at(G, x, y));
      p[2] = static_cast<std::uint8_t>(at(R, x, y));
    }
  return out;
}

}  // namespace lumivane::input::reference
