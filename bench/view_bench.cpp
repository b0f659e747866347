// Drawing the window's picture views (offscreen): a 4000 x 4000 stack fitted into a
// 1280 x 800 view (the first paint shrinks it once, later paints reuse that), the same at
// 400 %, and the align preview of a 1280 x 960 frame with 2000 numbered points.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "app/image_view.hpp"
#include "offscreen_app.hpp"
#include "app/preview_view.hpp"
#include "pipeline/make_session.hpp"

namespace {

using lumivane::bench::App;

// Each byte is the top 8 bits of a fixed-seed linear congruential generator, so every run draws
// the same noise; writing through scanLine row by row respects any row padding.
QImage Noise(int w, int h) {
  QImage image(w, h, QImage::Format_BGR888);
  quint32 seed = 12345;
  for (int y = 0; y < h; ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < 3 * w; ++x) row[x] = static_cast<uchar>((seed = seed * 1664525u + 1013904223u) >> 24);
  }
  return image;
}

// The widget is rendered into the target image, and the painter ends when p leaves scope, so the
// paint is complete when this returns.
void Paint(QWidget& view, QImage& target) {
  QPainter p(&target);
  view.render(&p);
}

void BM_ImageViewPaint4000Fit(benchmark::State& state) {
  App();
  lumivane::ImageView view;
  view.resize(1280, 800);
  const QImage picture = Noise(4000, 4000);
  QImage target(1280, 800, QImage::Format_RGB32);
  for (auto _ : state) {
    state.PauseTiming();
    // Height alternates between 4000 and 3999 with the iteration count, so each timed paint gets a
    // different picture; the copy itself is made while timing is paused.
    view.SetImage(picture.copy(0, 0, 4000, 4000 - (state.iterations() & 1)));  // a new picture each time
    state.ResumeTiming();
    Paint(view, target);  // shrinks, then draws
  }
  state.SetLabel("4000x4000 into 1280x800, new picture each paint");
}

void BM_ImageViewRepaint4000Zoomed(benchmark::State& state) {
  App();
  lumivane::ImageView view;
  view.resize(1280, 800);
  view.SetImage(Noise(4000, 4000));
  // The argument is a percentage, e.g. 25 gives scale 0.25 and 400 gives 4.0.
  view.SetScale(static_cast<double>(state.range(0)) / 100.0);
  QImage target(1280, 800, QImage::Format_RGB32);
  // The same picture and scale are kept for every iteration, so only repaints are timed.
  for (auto _ : state) Paint(view, target);
  state.SetLabel("4000x4000 at " + std::to_string(state.range(0)) + " %, 1280x800 view");
}

void BM_PreviewPaint2000Points(benchmark::State& state) {
  App();
  auto session = std::make_unique<lumivane::Session>();
  lumivane::pipeline::RegisterSubsystems(*session);
  quint32 seed = 99;
  for (int k = 0; k < 2000; ++k) {
    seed = seed * 1664525u + 1013904223u;
    // x is seed mod 1280 and y is (seed >> 11) mod 960, so every point lies inside the 1280 x 960
    // frame, and the fixed seed gives the same points each run.
    session->AlignPoints.Append({static_cast<float>(seed % 1280), static_cast<float>((seed >> 11) % 960)});
  }
  lumivane::PreviewView view(*session);
  view.resize(1280, 800);
  view.SetImage(Noise(1280, 960));
  QImage target(1280, 800, QImage::Format_RGB32);
  for (auto _ : state) Paint(view, target);
  state.SetLabel("1280x960 frame, 2000 points, 1280x800 view");
}

}  // namespace

BENCHMARK(BM_ImageViewPaint4000Fit)->Unit(benchmark::kMillisecond);
// Each Arg is run as a separate benchmark, at 25 % and at 400 %.
BENCHMARK(BM_ImageViewRepaint4000Zoomed)->Arg(25)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewPaint2000Points)->Unit(benchmark::kMillisecond);
