/*
 * Chooses, for each debayering call, between the base-width kernels and, when built in and the
 * processor has AVX2, the sixteen-lane ones. The choice is made once per process, and
 * DebayerCoreAtBaseWidth bypasses it. Scratch planes are sized per frame shape and kept one per
 * thread, so parallel calls never share them.
 */
#include "input/debayer.hpp"

namespace lumivane::input {

// The kernels, one set per vector width (debayer_kernels.inl).
namespace lanes {
void Core(Bitmap24& image, int pattern, const RawDark* dark, DebayerScratch& scratch);
void Main(Bitmap24& image, int pattern, const RawDark* dark, DebayerScratch& scratch);
}  // namespace lanes
#if LUMIVANE_DEBAYER_AVX2
namespace avx2 {
void Core(Bitmap24& image, int pattern, const RawDark* dark, DebayerScratch& scratch);
void Main(Bitmap24& image, int pattern, const RawDark* dark, DebayerScratch& scratch);
}  // namespace avx2
#endif

namespace {

bool UseAvx2() {
#if LUMIVANE_DEBAYER_AVX2
  // A function-local static: the processor is asked once, on the first call, with thread-safe
  // initialisation.
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
#else
  return false;
#endif
}

}  // namespace

void DebayerCore(Bitmap24& image, int pattern, const RawDark* dark, DebayerScratch& scratch) {
#if LUMIVANE_DEBAYER_AVX2
  if (UseAvx2()) return avx2::Core(image, pattern, dark, scratch);
#endif
  lanes::Core(image, pattern, dark, scratch);
}

void Debayer(Bitmap24& image, int pattern, const RawDark* dark, DebayerScratch& scratch) {
#if LUMIVANE_DEBAYER_AVX2
  if (UseAvx2()) return avx2::Main(image, pattern, dark, scratch);
#endif
  lanes::Main(image, pattern, dark, scratch);
}

void DebayerCoreAtBaseWidth(Bitmap24& image, int pattern, const RawDark* dark, DebayerScratch& scratch) {
  lanes::Core(image, pattern, dark, scratch);
}

bool DebayerUsesWideVectors() { return UseAvx2(); }

void PrepareDebayerScratch(DebayerScratch& sc, int w, int h, int pattern) {
  // The same shape returns at once, keeping the planes whose unwritten areas stay zero; a new
  // shape zeroes everything.
  if (sc.Width == w && sc.Height == h && sc.Pattern == pattern) return;
  // Each row has kDebayerPad extra columns; for example, 640 x 480 gives 672 * 480 = 322560
  // samples per plane.
  const size_t n = static_cast<size_t>(w + kDebayerPad) * static_cast<size_t>(h);
  sc.S.assign(n, 0);
  for (auto* plane : {&sc.R, &sc.G, &sc.B}) plane->assign(n, 0);
  sc.Row.assign(static_cast<size_t>(w + kDebayerPad) * 3, 0);
  sc.Width = w;
  sc.Height = h;
  sc.Pattern = pattern;
}

DebayerScratch& ThreadDebayerScratch() {
  // Starts with Width -1, so the first PrepareDebayerScratch on each thread always allocates; it
  // lasts as long as the thread.
  thread_local DebayerScratch scratch;
  return scratch;
}

}  // namespace lumivane::input
