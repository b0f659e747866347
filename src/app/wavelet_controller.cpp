/*
 * Connects the wavelet processing page to the session. Buttons run the wavelet functions, and
 * clicks on the picture move the processing area or set a white point. Hovering shows area status
 * text, and holding a layer button previews that layer. Show draws the processed display bitmap,
 * with optional area corners and a preview legend, into the picture, the final view and an
 * optional overlay, then emits Shown. Changes to controls that the display depends on restart a
 * zero-interval single-shot timer, so a burst of changes leads to one Show. Most actions do
 * nothing while a stage runs.
 */
#include "app/wavelet_controller.hpp"

#include <QLabel>
#include <cmath>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QGuiApplication>
#include <QTimer>

#include "app/image_view.hpp"
#include "app/main_form.hpp"
#include "app/preview_view.hpp"
#include "finish/colour_balance.hpp"
#include "session/session.hpp"
#include "session/stage_tabs.hpp"
#include "wavelet/wavelet_controls.hpp"
#include "wavelet/wavelet_kernels.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace lumivane {

namespace {

const QString kDoAll = "Do All";
// These names are in layer order: index i is layer i+1 and shares its caption slider with
// kLayerSliderNames[i].
constexpr const char* kLayerButtons[6] = {"Layer1button", "layer2button", "layer3button",
                                          "layer4button", "layer5button", "layer6button"};

// What the display pass reads besides the layers (the finishing tools' own controls are
// recognised by their subsystem).
bool DisplayControl(const std::string& name) {
  // Names are matched exactly and case-sensitively by a linear scan.
  static const char* names[] = {"ContrastSlider", "Brightnessslider", "Rbalance", "Gbalance", "Bbalance", "RedSlider",
                                "GreenSlider", "blueslider", "HueSlider", "SaturationSlider", "Lightnessslider",
                                "RedLRGBSlider", "GreenLRGBSlider", "BLueLRGBSlider", "Colourizing", "CreateBW",
                                "LumiChannelUse", "LRGB2", "MaskUsed"};
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

bool WaveletControl(const std::string& name) {
  if (DisplayControl(name)) return true;
  for (const char* n : wavelet::kLayerSliderNames)
    if (name == n) return true;
  static const char* others[] = {"Showprocessingarea", "ProcessViewfull", "Waveletscheme", "LevelStep", "Multiplicant",
                                 "ConvolveMethod", "Processarea", "Denoisethreshold", "DeringingThreshold",
                                 "Softthresh", "Dark_side", "Bright_side", "Waveletthresh", "WaveletthreshBright",
                                 "RxSpinEdit6", "Showred", "Showgreen", "Showblue", "FlipXWave", "FlipYWave",
                                 "RxSpinEdit4", "ShowCropArea", "FlipandRotateButton"};
  for (const char* n : others)
    if (name == n) return true;
  // rfind(p, 0) == 0 is true only when the name starts with p, as in "Gausslayer3". "BlurLayer1"
  // and "ShowLayer1" differ in case from these prefixes, so they are named separately.
  return name.rfind("Gausslayer", 0) == 0 || name.rfind("Blurlayer", 0) == 0 || name == "BlurLayer1" ||
         name.rfind("Showlayer", 0) == 0 || name == "ShowLayer1";
}

}  // namespace

WaveletController::WaveletController(TMainForm& form, Session& session)
    : QObject(&form), form_(form), s_(session), repaint_(new QTimer(this)) {
  picture_ = form.findChild<ImageView*>("Process_Image");
  final_ = form.findChild<ImageView*>("Final_Image");
  if (final_)
    connect(final_, &ImageView::LeftClicked, this, [this](QPointF at) {
      if (QGuiApplication::keyboardModifiers() & Qt::AltModifier) PictureClicked(at);  // a white point only
    });
  if (picture_) {
    connect(picture_, &ImageView::LeftClicked, this, &WaveletController::PictureClicked);
    connect(picture_, &ImageView::Hovered, this, &WaveletController::PictureHovered);
  }
  // "Show Full Image" fits the picture into the page; otherwise it shows at 100 %.
  s_.Controls.OnChange("ProcessViewfull", [this](Origin) {
    // The view change is queued: it fits the picture when the box is checked and shows it at scale
    // 1.0 otherwise.
    QMetaObject::invokeMethod(this, [this] {
      if (!picture_) return;
      if (s_.Controls.Checked("ProcessViewfull")) picture_->FitToWindow();
      else picture_->SetScale(1.0);
    }, Qt::QueuedConnection);
  });
  auto button = [&](const char* name, auto slot) {
    if (auto* b = form.findChild<QPushButton*>(name)) connect(b, &QPushButton::clicked, this, slot);
  };
  button("ProcessButton", [this] { Process(); });
  button("DoAll", [this] { DoAllClick(); });
  // Each of these is refused while a stage runs and is followed by Show.
  button("Setfilterlayers", [this] { Guarded(&wavelet::SetFilterlayers); });
  button("Gaussian", [this] { Guarded(&wavelet::SetGaussian); });
  button("ResetWavelets", [this] { Guarded(&wavelet::ResetWavelets); });
  button("SetWaveletButton", [this] { Guarded(&wavelet::Setwavelet); });
  button("ResetWaveletbutton", [this] { Guarded(&wavelet::ResetWaveletFilter); });
  for (int i = 0; i < 6; ++i) {
    auto* b = form.findChild<QPushButton*>(kLayerButtons[i]);
    if (!b) continue;
    // Pressing saves the display bitmap in Unfiltered_Reference_Image and replaces it with the
    // layer's preview.
    connect(b, &QPushButton::pressed, this, [this, i] {
      if (form_.StageRunning() || s_.Finishing.ProcessedImage.DisplayBitmap.Empty()) return;
      s_.Unfiltered_Reference_Image = s_.Finishing.ProcessedImage.DisplayBitmap;
      wavelet::PreviewLayer(s_, i + 1);
      previewing_ = true;
      Show();
    });
    connect(b, &QPushButton::released, this, [this] {
      // Releasing restores the saved copy only if its width still matches the current display
      // bitmap.
      if (form_.StageRunning() || s_.Unfiltered_Reference_Image.Width() != s_.Finishing.ProcessedImage.DisplayBitmap.Width()) return;
      s_.Finishing.ProcessedImage.DisplayBitmap = s_.Unfiltered_Reference_Image;
      previewing_ = false;
      Show();
    });
  }
  if (auto* b = form.findChild<QAbstractButton*>("Denoiselayer1"))
    connect(b, &QAbstractButton::toggled, this, [this](bool on) {
      // Only switching on acts: ringing, layer-1 statistics and the layers are recomputed in that
      // order before the picture is shown.
      if (!on || form_.StageRunning()) return;
      wavelet::ComputeMaxRinging(s_);
      wavelet::calcstatslayer1(s_);
      wavelet::Change_Layers(s_);
      Show();
    });
  // Many changes in a row (a slider dragged) are shown once.
  repaint_->setSingleShot(true);
  // With a zero interval, the timeout fires when the event loop is next free, and each restart
  // before then is merged into a single Show.
  repaint_->setInterval(0);
  connect(repaint_, &QTimer::timeout, this, &WaveletController::Show);
  s_.Controls.Observe([this](const std::string& name, Origin) {
    // Controls of the "finish" subsystem also trigger a redraw; Has is checked first so that Info
    // is asked only about known names.
    if (WaveletControl(name) || (s_.Controls.Has(name) && s_.Controls.Info(name).Subsystem == "finish")) QMetaObject::invokeMethod(repaint_, qOverload<>(&QTimer::start), Qt::QueuedConnection);
  });
  connect(&form, &TMainForm::StageFinished, this, &WaveletController::StageDone);
  Captions();
}

void WaveletController::Guarded(void (*fn)(Session&)) {
  if (form_.StageRunning()) return;
  fn(s_);
  Show();
}

void WaveletController::Process() {
  if (form_.StageRunning()) return;
  wavelet::Calc_Waveletlayers(s_);
  Show();
}

void WaveletController::DoAllClick() {
  // Do All runs only once every stage is open; it runs as a stage named "Do All", and StageDone
  // shows the result.
  if (s_.StageReached != StagesOpen::All) return;
  form_.RunStage(kDoAll, [](Session& s) { wavelet::CALL_DOALL(s); });
}

void WaveletController::StageDone(const QString& name, bool) {
  // After a Stack stage, with every stage open, the layers are recalculated right away.
  if (name == "Stack" && s_.StageReached == StagesOpen::All) Process();
  if (name == kDoAll) Show();
}

void WaveletController::Captions() {
  for (int i = 0; i < 6; ++i)
    if (auto* b = form_.findChild<QPushButton*>(kLayerButtons[i]))
      b->setText(QString::fromStdString(
          wavelet::LayerWeightCaption(s_.Controls.Slider(wavelet::kLayerSliderNames[static_cast<size_t>(i)]).Position / 10.0)));
  if (auto* l = form_.findChild<QLabel*>("CentreGaussian"))
    l->setText(QString::fromStdString("Radius:" + wavelet::GaussianRadiusCaption(s_.Wavelet.WaveletKernels)));
  if (auto* l = form_.findChild<QLabel*>("CentreWavelet"))
    l->setText(QString::fromStdString(wavelet::FilterCentreCaption(s_.Wavelet.WaveletKernels)));
}

void WaveletController::Show() {
  Captions();
  const Bitmap24& b = s_.Finishing.ProcessedImage.DisplayBitmap;
  // Captions are updated even when there is no picture to show.
  if (!picture_ || b.Empty() || form_.StageRunning()) return;
  QImage image = ToQImage(b);
  if (s_.Controls.Checked("Showprocessingarea")) {
    // The area's corners, drawn on the view only (the picture is what gets saved).
    QPainter p(&image);
    // XOR with white inverts the pixels under the lines, so the corners stay visible on both light
    // and dark parts.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(Qt::white);
    const int x0 = s_.Wavelet.Area.OriginX, y0 = s_.Wavelet.Area.OriginY;
    // The corners are inclusive: an area at x 10 with width 100 ends at x 109.
    const int x1 = x0 + s_.Wavelet.Area.Width - 1, y1 = y0 + s_.Wavelet.Area.Height - 1;
    // Each corner gets two 10-pixel arms pointing into the area; at the top-right corner (x1,y0),
    // for example, they run left and down.
    for (auto [cx, cy, dx, dy] : {std::array<int, 4>{x0, y0, 1, 1}, {x1, y0, -1, 1}, {x0, y1, 1, -1}, {x1, y1, -1, -1}}) {
      p.drawLine(cx + 10 * dx, cy, cx, cy);
      p.drawLine(cx, cy, cx, cy + 10 * dy);
    }
  }
  if (previewing_) {
    QPainter p(&image);
    p.setPen(Qt::yellow);
    // The legend sits 5 pixels right of and 14 pixels below the area origin, with the origin
    // clamped at 0.
    p.drawText(QPoint(std::max(s_.Wavelet.Area.OriginX, 0) + 5, std::max(s_.Wavelet.Area.OriginY, 0) + 14),
               "Red=decreasing , Green=increasing (*when layer is enhanced*)");
  }
  // The same marked image goes to the final view, the overlay callback and the picture.
  if (final_) final_->SetImage(image);
  if (overlay_) overlay_(image);
  picture_->SetImage(image);
  emit Shown();
}

void WaveletController::PictureClicked(QPointF at) {
  if (form_.StageRunning() || s_.Finishing.ProcessedImage.DisplayBitmap.Empty()) return;
  // Flooring before the int conversion rounds negative coordinates down, so -0.5 becomes -1 rather
  // than 0.
  const auto [x, y] = wavelet::ImagePixelOfView(s_, static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
  // Alt+click with the balance window open: a white point.
  if ((QGuiApplication::keyboardModifiers() & Qt::AltModifier) && s_.Controls.Checked("RGBbalancespeedbutton") &&
      !(s_.Controls.Has("Showalignpoints") && s_.Controls.Checked("Showalignpoints"))) {
    finish::WhitePointClick(s_, x, y);
    Show();
    return;
  }
  // Any other click moves the processing area to that pixel.
  wavelet::MoveProcessingArea(s_, x, y);
  Show();
}

void WaveletController::PictureHovered(QPointF at) {
  if (form_.StageRunning() || s_.Finishing.ProcessedImage.DisplayBitmap.Empty()) return;
  const auto [x, y] = wavelet::ImagePixelOfView(s_, static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
  const std::string text = wavelet::AreaStatusText(s_, x, y);
  // Empty text leaves the status bar unchanged.
  if (!text.empty()) s_.host().SetStatusText(kStatusActivity, text);
}

}  // namespace lumivane
