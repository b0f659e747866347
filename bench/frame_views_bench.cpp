// The window's views of a long recording, 50 000 frames after alignment (offscreen): the
// frame list filled again, the registration graph computed and drawn, one point's stack
// graph computed and drawn.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <memory>

#include "app/frame_list_controller.hpp"
#include "app/image_view.hpp"
#include "app/preview_view.hpp"
#include "app/stage_tab_bar.hpp"
#include "app/main_form.hpp"
#include "app/point_graph_view.hpp"
#include "app/registration_graph_view.hpp"
#include "offscreen_app.hpp"
#include "session/session.hpp"
#include "stack/point_stack_graph.hpp"

namespace {

// Every table and slider range below is sized from this count, and the labels repeat it as 50000.
constexpr int kFrames = 50000;

// A window whose session holds an aligned video of kFrames frames and one point.
lumivane::TMainForm& Window() {
  // The window is built once, on the first call, and kept for the program's life, so each
  // benchmark here shares it and never times the setup. App() runs first because a QApplication
  // must exist before any widget is made.
  static std::unique_ptr<lumivane::TMainForm> form = [] {
    lumivane::bench::App();
    const QString dir = QDir::tempPath() + "/lumivane_bench_views";
    QDir().mkpath(dir);
    auto f = std::make_unique<lumivane::TMainForm>(nullptr, dir);
    lumivane::Session& s = f->session();
    s.Frames.FrameCount = kFrames;
    // Entries and results get kFrames + 1 rows, and results get two point columns, so point 1 has
    // its own column; the loop fills rows 0 .. kFrames - 1 only.
    s.Frames.ResizeEntries(kFrames + 1);
    s.Alignment.FramePointResults.Resize(kFrames + 1, 2);
    s.AlignPoints.Append({100.0f, 100.0f});
    // seed >> 24 keeps the top eight bits of each step, a Difference from 0 to 255.
    quint32 seed = 7;
    for (int r = 0; r < kFrames; ++r) {
      seed = seed * 1664525u + 1013904223u;
      // Quality falls linearly with the row: row 0 gets 100, row 25 000 gets 60, the last about
      // 20. So quality order, frame order and rank r all agree.
      const float q = 100.0f - 80.0f * r / kFrames;
      s.Frames.QualityOrder[static_cast<size_t>(r)] = {r, q, 0};
      s.Frames.Entries[static_cast<size_t>(r)].Quality = q;
      auto& p = s.Alignment.FramePointResults(r, 1);
      p.Quality = q;
      p.QualityRank = r;
      p.Difference = static_cast<float>(seed >> 24);
    }
    // The quality-sorted, aligned, frame-showing state, with both sliders spanning every frame and
    // StackSlider's tag on the last one.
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

// Draws the widget into an image of its own size that is then thrown away, so a paint can be timed
// with no window on screen.
void Paint(QWidget& view) {
  QImage target(view.size(), QImage::Format_RGB32);
  QPainter p(&target);
  view.render(&p);
}

void BM_FrameListFill50000(benchmark::State& state) {
  // Only Refresh is timed; the controller is the one the shared window made.
  auto* list = Window().findChild<lumivane::FrameListController*>();
  for (auto _ : state) list->Refresh();
  state.SetLabel("50000 frames into the frame list");
}

void BM_RegistrationGraph50000(benchmark::State& state) {
  // Each round recomputes the series from the session and then paints a 640 x 300 view.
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
    // The graph for point 1 is remade from the session every round, so the time covers building
    // the series as well as painting it.
    view.SetGraph(lumivane::stack::MakePointStackGraph(Window().session(), 1));
    Paint(view);
  }
  state.SetLabel("50000 frames: one point's series and a 640x300 paint");
}

}  // namespace

BENCHMARK(BM_FrameListFill50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegistrationGraph50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointStackGraph50000)->Unit(benchmark::kMillisecond);

namespace {

// A 2000 x 2000 colour result on the Wavelet page at 100 %, the crop rectangle shown: moving
// it (or the rotation centre) repaints the view without making the picture again.
lumivane::TMainForm& ResultWindow() {
  // A second shared window with its own folder. It is shown at 1400 x 900 so the image view can be
  // visible, which the check below needs.
  static std::unique_ptr<lumivane::TMainForm> form = [] {
    lumivane::bench::App();
    const QString dir = QDir::tempPath() + "/lumivane_bench_result";
    QDir().mkpath(dir);
    auto f = std::make_unique<lumivane::TMainForm>(nullptr, dir);
    f->resize(1400, 900);
    f->show();
    lumivane::Session& s = f->session();
    lumivane::Bitmap24& shown = s.Finishing.ProcessedImage.DisplayBitmap;
    shown.Allocate(2000, 2000);
    for (int y = 0; y < 2000; ++y)
      for (int x = 0; x < 2000; ++x) {
        std::uint8_t* p = shown.Pixel(x, y);
        // A pattern of x, y and x ^ y, each cut to 8 bits, so it repeats every 256 pixels.
        p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y), p[2] = static_cast<std::uint8_t>(x ^ y);
      }
    s.StageReached = lumivane::StagesOpen::All;
    f->stageTabs().setCurrentIndex(lumivane::kTabWavelet);
    auto* view = f->findChild<lumivane::ImageView*>("Process_Image");
    // The picture is handed to the view once; the loop only moves the rectangle, so no new picture
    // is made.
    view->SetImage(lumivane::ToQImage(shown));
    view->SetScale(1.0);
    s.Controls.SetChecked("ShowCropArea", true);
    s.Finishing.CropRect = {500, 500, 1500, 1500};
    return f;
  }();
  return *form;
}

void BM_CropRectangleMoved2000(benchmark::State& state) {
  lumivane::TMainForm& form = ResultWindow();
  auto* view = form.findChild<lumivane::ImageView*>("Process_Image");
  lumivane::CropRect& crop = form.session().Finishing.CropRect;
  // If the view is hidden, the run is marked failed instead of timing paints that would draw
  // nothing.
  if (!view->isVisible()) state.SkipWithError("the picture is not shown");
  int step = 0;
  for (auto _ : state) {
    // The step alternates +3 and -3, so Left swings between 500 and 503 and the rectangle never
    // drifts.
    const int d = (++step % 2) ? 3 : -3;
    crop.Left += d, crop.Right += d;
    Paint(*view);  // what a repaint draws
  }
  state.SetLabel("crop rectangle moved over a 2000x2000 colour result at 100 %: the view painted");
}

}  // namespace

BENCHMARK(BM_CropRectangleMoved2000)->Unit(benchmark::kMillisecond)->UseRealTime();
