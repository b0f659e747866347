/*
 * Sets up the session and the session operations that talk to the host. Until a front end calls
 * SetHost, a silent host stands in, so host() always has something to call. The constructor
 * registers the session's own controls first and then the settings preset lists. Setting up the
 * image data section sizes the wavelet area and the view scroll from the frame and the resample
 * options, and then allocates. Every message goes through CALLMessagedlg, which records it before
 * asking the host.
 */
#include "session/session.hpp"

#include "platform/system_info.hpp"
#include "session/rounding.hpp"
#include "session/session_controls.hpp"
#include "session/settings_groups.hpp"

namespace lumivane {

const std::array<const char*, kActiveOptionCount> kActiveOptionNames = {
    "Darkframe", "Flatfield", "Debayer", "ExtendedAVI", "Fit/TIF stretch", "Filtering", "Resample", "Region.O.I."};

namespace {
class SilentHost final : public Host {
 public:
  // Answers every message with DefaultAnswer for its buttons and leaves the check box unticked, so
  // a run without a window never waits on a dialog.
  MessageAnswer ShowMessage(const Message& m) override { return {DefaultAnswer(m.Buttons, false), false}; }
  void SetStatusText(int, const std::string&) override {}
  void SetProgress(int, int) override {}
  void SetTitle(const std::string&) override {}
};
SilentHost gSilentHost;
}  // namespace

Session::Session() : host_(&gSilentHost) {
  RegisterSessionControls(Controls);
  RegisterSettingsControls(*this);
}

// A null host falls back to the silent one, so host() is never null.
void Session::SetHost(Host* host) { host_ = host ? host : &gSilentHost; }

void Session::SetupImageDataSection(int w, int h) {
  host().SetStatusText(kStatusSummary, "Clearing old image datasection");
  host().Refresh();
  // Allocate below zero-fills every plane, which is all that clearing the old section
  // would add; one pass over the memory is enough.
  Data.StackSizeW = w;
  Data.StackSizeH = h;

  // The wavelet processing area: AreaSize cut to the image, centred where it fits.
  ProcessingArea& area = Wavelet.Area;
  const int size = Wavelet.AreaSize;
  area.Width = std::min(size, w);
  area.Height = std::min(size, h);
  // An area larger than the image is cut to it and starts at 0. For example, w = 1000 with
  // AreaSize 512 gives width 512 and origin (1000 - 512) / 2 = 244, while w = 300 gives width 300
  // and origin 0.
  area.OriginX = w >= size ? (w - size) / 2 : 0;
  area.OriginY = h >= size ? (h - size) / 2 : 0;

  // Views scroll over the frame; large frames start centred.
  Scroll.RangeW = FrameW;
  Scroll.RangeH = FrameH;
  double f = Controls.Checked("Resampled") ? Controls.Double("Resamplespin") : 1.0;
  // Drizzling overrides any resample factor with 2.
  if (Controls.Checked("Drizzling")) f = 2.0;
  // Large frames start scrolled from the scaled centre, so CentreX 600 with drizzling gives PosX
  // 1200 - 408 = 792. Smaller frames keep whatever position the last set-up left.
  if (FrameW > 817) Scroll.PosX = RoundInt(CentreX * f) - 408;
  if (FrameH > 625) Scroll.PosY = RoundInt(CentreY * f) - 312;

  host().SetStatusText(kStatusSummary, "Setup new Image datasection");
  host().Refresh();
  Data.Allocate(w, h);
  RefreshMemoryReadout();
}

std::string Session::MemoryReadout() const {
  platform::MemoryStatus m = platform::ReadMemoryStatus();
  // Whole megabytes, rounded: 2097152 bytes gives "2".
  auto mb = [](std::uint64_t bytes) { return std::to_string(RoundInt64(static_cast<double>(bytes) / 1048576.0)); };
  return " Memory Used/Free/Total: " + mb(m.workingSetBytes) + "/" + mb(m.freeVirtualBytes) + "/" +
         mb(m.totalVirtualBytes) + "Mb";
}

int CALLMessagedlg(Session& s, const std::string& title, const std::string& text, const std::string& checkText,
                   bool withCheck, int buttons) {
  if (s.Controls.Checked("ProjectSounds")) s.host().PlaySound(Sound::Question);
  s.LastMessage = Message{title, text, checkText, withCheck, buttons};
  ++s.MessagesShown;
  MessageAnswer a = s.host().ShowMessage(s.LastMessage);
  // Only messages with a check box overwrite MessageCheckState, so an earlier answer survives
  // plain messages.
  if (withCheck) s.MessageCheckState = a.Checked;
  return a.Result;
}

}  // namespace lumivane
