// The window's views of a long recording, 50 000 frames after alignment (offscreen): the
// frame list filled again, the registration graph computed and drawn, one point's stack
// graph computed and drawn.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <memory>

#include "app/frame_list_controller.hpp"
#include "app/main_form.hpp"
#include "app/point_graph_view.hpp"
#include "app/registration_graph_view.hpp"
#include "offscreen_app.hpp"
#include "session/session.hpp"
#include "stack/point_stack_graph.hpp"

namespace {

constexpr int kFrames = 50000;

// A window whose session holds an aligned video of kFrames frames and one point.
lumivane::TMainForm& Window() {
  static std::unique_ptr<lumivane::TMainForm> form = [] {
    lumivane::bench::App();
    const QString dir = QDir::tempPath() + "/lumivane_bench_views";
    QDir().mkpath(dir);
    auto f = std::make_unique<lumivane::TMainForm>(nullptr, dir);
    lumivane::Session& s = f->session();
    s.Frames.FrameCount = kFrames;
    s.Frames.ResizeEntries(kFrames + 1);
    s.Alignment.FramePointResults.Resize(kFrames + 1, 2);
    s.AlignPoints.Append({100.0f, 100.0f});
    quint32 seed = 7;
    for (int r = 0; r < kFrames; ++r) {
      seed = seed * 1664525u + 1013904223u;
      const float q = 100.0f - 80.0f * r / kFrames;
      s.Frames.QualityOrder[static_cast<size_t>(r)] = {r, q, 0};
      s.Frames.Entries[static_cast<size_t>(r)].Quality = q;
      auto& p = s.Alignment.FramePointResults(r, 1);
      p.Quality = q;
      p.QualityRank = r;
      p.Difference = static_cast<float>(seed >> 24);
    }
    s.Alignment.QualitySortedView = true;
    s.AlignState = lumivane::AlignStage::Aligned;
    s.ViewState = lumivane::PreviewShows::Frames;
    s.Controls.SetSliderRange("PreviewSlider", 0, kFrames - 1);
    s.Controls.SetSliderRange("StackSlider", 0, kFrames - 1);
    s.Controls.SetSliderTag("StackSlider", kFrames - 1);
    return f;
  }();
  return *form;
}

void Paint(QWidget& view) {
  QImage target(view.size(), QImage::Format_RGB32);
  QPainter p(&target);
  view.render(&p);
}

void BM_FrameListFill50000(benchmark::State& state) {
  auto* list = Window().findChild<lumivane::FrameListController*>();
  for (auto _ : state) list->Refresh();
  state.SetLabel("50000 frames into the frame list");
}

void BM_RegistrationGraph50000(benchmark::State& state) {
  lumivane::RegistrationGraphView view(Window().session());
  view.resize(640, 300);
  for (auto _ : state) {
    view.Refresh();
    Paint(view);
  }
  state.SetLabel("50000 frames: series and a 640x300 paint");
}

void BM_PointStackGraph50000(benchmark::State& state) {
  lumivane::PointGraphView view;
  view.resize(640, 300);
  for (auto _ : state) {
    view.SetGraph(lumivane::stack::MakePointStackGraph(Window().session(), 1));
    Paint(view);
  }
  state.SetLabel("50000 frames: one point's series and a 640x300 paint");
}

}  // namespace

BENCHMARK(BM_FrameListFill50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegistrationGraph50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointStackGraph50000)->Unit(benchmark::kMillisecond);
