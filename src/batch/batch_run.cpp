/*
 * Runs a parsed macro over a list of recordings by calling the program's stages on one shared
 * Session. RunMacro first lets PrepareMacro restore the commands' settings files, then opens each
 * recording and hands every command to RunCommand. RunCommand drives alignment, stacking,
 * sharpening, saving and the finishing tools through the Session and its Controls. Both stage
 * failures and cancellation arrive as exceptions, caught once per recording; the Session's
 * CancelRequested flag tells the two apart. A RunState made fresh for each recording carries the
 * last Stack N over to SaveStack's file name.
 */
#include "batch/batch_run.hpp"

#include <chrono>
#include <filesystem>

#include "align/frame_alignment.hpp"
#include "align/point_placement.hpp"
#include "files/image_saving.hpp"
#include "finish/colour_balance.hpp"
#include "finish/histogram_stretch.hpp"
#include "finish/mask_tool.hpp"
#include "finish/rgb_align_tool.hpp"
#include "pipeline/open_recording.hpp"
#include "pipeline/tab_pages.hpp"
#include "platform/error.hpp"
#include "session/controls.hpp"
#include "session/settings_groups.hpp"
#include "stack/stack_slider.hpp"
#include "stack/stacking.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace lumivane::batch {

namespace fs = std::filesystem;

namespace {

// The state of one run: the N of the last Stack command.
struct RunState {
  // Zero until a Stack command runs on the current recording; SaveStack reads it to put the N into
  // its name.
  int StackCount = 0;
};

void LoadSettings(Session& s, const MacroCommand& c) {
  // A command without a settings file, or whose file is not found in AppDir in any case, loads
  // nothing and raises nothing.
  const std::string file = SettingsFileOf(c);
  if (file.empty()) return;
  const std::string path = FindFileNoCase(s.AppDir, file);
  if (!path.empty()) RestoreGroup(s.Controls, FindGroup(SettingsGroupOf(c)), path);
}

void ThrowIfCancelled(const Session& s) {
  // Turns the cancel flag into an exception, so the single catch in RunMacro ends the recording;
  // that catch sees the flag and marks the whole run cancelled.
  if (s.CancelRequested) throw Error("cancelled");
}

int StackEntryOf(const std::string& type) {
  // Any save type other than FIT or TIF, PNG included, selects the PNG entry.
  if (type == "FIT") return files::kStackFit32;
  if (type == "TIF") return files::kStackTiff;
  return files::kStackPng;
}

int WaveletEntryOf(const std::string& type) {
  if (type == "FIT") return files::kWaveletFit16;
  if (type == "TIF") return files::kWaveletTiff;
  return files::kWaveletPng;
}

void Saved(const std::vector<std::string>& written, const std::string& name, std::vector<std::string>& outputs) {
  // An empty list of written files makes the save command fail; otherwise the paths are added to
  // the recording's outputs in the order written.
  if (written.empty()) throw Error("\"" + name + "\" was not written");
  outputs.insert(outputs.end(), written.begin(), written.end());
}

// The per-file action of one command.
void RunCommand(Session& s, const MacroCommand& c, const std::string& recording, RunState& state,
                std::vector<std::string>& outputs) {
  Controls& k = s.Controls;
  // Align, Stack and Wavelet throw when their stage leaves the session short of the expected
  // state. When cancel was requested they return quietly instead, and RunMacro's check after the
  // command turns that into cancellation.
  switch (c.Kind) {
    case CommandKind::Estimate:
      align::EstimateAlignpoints(s);
      break;
    case CommandKind::Align:
      align::Start_Alignment(s);
      if (s.AlignState < AlignStage::Aligned && !s.CancelRequested) throw Error("The frames could not be aligned");
      break;
    case CommandKind::Scanframes:
      align::Scan_Frames(s);
      break;
    case CommandKind::Limit:
      // An N of 0 or less leaves the slider where the settings file or the user put it.
      if (c.Frames > 0) k.SetSliderPosition("PreviewSlider", c.Frames);
      stack::SetLimitAndStackSlider(s);
      break;
    case CommandKind::Stack:
      // Stored even when 0; a later SaveStack then leaves the count out of the file name.
      state.StackCount = c.Frames;
      if (c.Frames > 0) k.SetSliderPosition("StackSlider", c.Frames);
      stack::Start_Stacking(s);
      if (s.AlignState < AlignStage::Stacked && !s.CancelRequested) throw Error("Nothing was stacked");
      break;
    case CommandKind::SaveStack: {
      // For example, recording "/v/jup.ser", prefix "Stack_" and a preceding Stack100 give
      // "/v/Stack_100-jup.ser".
      const std::string name = BatchSaveName(recording, c.Name, state.StackCount);
      Saved(files::SaveStackImage(s, {name, StackEntryOf(k.Text("Stacksavetype")), true}), name, outputs);
      break;
    }
    case CommandKind::Wavelet:
      // Wavelet settings load here, for each recording and after the tab switch. PrepareMacro
      // skips Wavelet and ToolContrast commands.
      pipeline::Change_TabPages(s, kTabWavelet);
      LoadSettings(s, c);
      if (!wavelet::SharpenWholeImage(s) && !s.CancelRequested) throw Error("The stack could not be sharpened");
      break;
    case CommandKind::SaveWavelet: {
      // A count of 0 keeps any N out of wavelet file names.
      const std::string name = BatchSaveName(recording, c.Name, 0);
      Saved(files::SaveWaveletImage(s, {name, WaveletEntryOf(k.Text("Waveletsavetype")), true}), name, outputs);
      break;
    }
    case CommandKind::ToolRgbAlign:
      // A grey stack has nothing to align: the tool says so and the run goes on.
      finish::RectAroundPoints(s);
      finish::RGBShifterClick(s);
      break;
    case CommandKind::ToolRgbBalance:
      finish::AutobalancebuttonClick(s);
      wavelet::Change_Layers(s);
      break;
    case CommandKind::ToolMask:
      // The mask acts on the sharpening while MaskUsed is down, as the user left it.
      k.SetChecked("CreateMask", true);
      finish::BuildMask(s);
      wavelet::Change_Layers(s);
      break;
    case CommandKind::ToolHistogram:
      // The histogram stretch always runs on the RGB channel, and Gamma1spin takes GammaHisto's
      // value first.
      k.SetFromText("HistoChannel", "RGB");
      k.SetDouble("Gamma1spin", k.Double("GammaHisto"));
      finish::StretchButtonClick(s);
      break;
    case CommandKind::ToolContrast:
      LoadSettings(s, c);
      wavelet::Change_Layers(s);
      break;
  }
}

}  // namespace

void RegisterBatchControls(Controls& c) {
  // Every batch control belongs to group "batch". The save types default to index 0 (PNG), and the
  // frame numbers range from 0 to 100000.
  const std::string b = "batch";
  c.AddChoice(b, "Stacksavetype", {"PNG", "FIT", "TIF"}, 0);
  c.AddChoice(b, "Waveletsavetype", {"PNG", "FIT", "TIF"}, 0);
  c.AddInt(b, "MacroLimitFrameno", 0, 100000, 0);
  c.AddInt(b, "MacroStackFrameno", 0, 100000, 0);
  c.AddCheck(b, "MacroScanframes", false, "Scanframes");
  c.AddText(b, "STACKSAVENAME", "Stack_");
  c.AddText(b, "WAVELETSAVENAME", "Wavelet_");
}

int BatchOutcome::Failed() const {
  int n = 0;
  // A cancelled recording is not counted, because the catch leaves its FailedCommand empty.
  for (const RecordingRun& r : Recordings) n += !r.FailedCommand.empty();
  return n;
}

void PrepareMacro(Session& s, const std::vector<MacroCommand>& commands) {
  // Files are restored in macro order, so a later command's file of the same group is applied
  // after an earlier one.
  for (const MacroCommand& c : commands)
    if (c.Kind != CommandKind::Wavelet && c.Kind != CommandKind::ToolContrast) LoadSettings(s, c);
}

std::string BatchSaveName(const std::string& recording, const std::string& prefix, int stackCount) {
  const fs::path p(recording);
  // The "N-" part appears only for a positive count. A recording with no folder has an empty
  // parent_path, and the result is then just prefix, count and file name.
  const std::string count = stackCount > 0 ? std::to_string(stackCount) + "-" : "";
  return (p.parent_path() / (prefix + count + p.filename().string())).string();
}

BatchOutcome RunMacro(Session& s, const std::vector<MacroCommand>& commands, const std::vector<std::string>& recordings,
                      const BatchHooks& hooks, const std::optional<input::DebayerChoice>& debayer) {
  BatchOutcome out;
  PrepareMacro(s, commands);
  // Cleared before the first recording and again at the end, so a cancel left from an earlier run
  // does not stop this one.
  s.CancelRequested = false;
  const int count = static_cast<int>(recordings.size());
  // A cancel ends the loop only after the current recording's entry has been pushed, so the
  // outcome lists that recording as well.
  for (int i = 0; i < count && !out.Cancelled; ++i) {
    if (hooks.Progress) hooks.Progress(i, count);
    RecordingRun run;
    run.Recording = recordings[static_cast<size_t>(i)];
    RunState state;
    const auto start = std::chrono::steady_clock::now();
    // Stays "open" until the first command begins, so a failure while opening is reported against
    // "open".
    std::string command = "open";
    try {
      if (!pipeline::OpenRecording(s, {{run.Recording}, 0}, debayer)) throw Error(pipeline::OpenFailureText(s, run.Recording));
      run.Frames = s.Frames.FrameCount;
      ThrowIfCancelled(s);
      for (const MacroCommand& c : commands) {
        command = c.Line;
        if (hooks.Command) hooks.Command(c.Line);
        ThrowIfCancelled(s);
        RunCommand(s, c, run.Recording, state, run.Outputs);
        ThrowIfCancelled(s);
      }
    } catch (const std::exception& e) {
      // Any exception thrown while the flag is set counts as cancellation, even one raised by a
      // stage.
      if (s.CancelRequested) {
        out.Cancelled = true;
      } else {
        run.FailedCommand = command;
        run.Failure = e.what();
      }
    }
    // The time covers opening and every command reached, including a failed or cancelled one.
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.Recordings.push_back(std::move(run));
  }
  // The final report gives the number of recordings handled, which is fewer than count after a
  // cancel.
  if (hooks.Progress) hooks.Progress(static_cast<int>(out.Recordings.size()), count);
  s.CancelRequested = false;
  return out;
}

}  // namespace lumivane::batch
