/*
 * Writes an aligned recording out again as a frame sequence: either each registered frame, or
 * stacks of N frames that move by one frame (a moving average) or by N frames (no overlap). The
 * export options are removed from the command line first, so the shared recording parser never
 * sees them. The recording is then aligned or taken from a project, the limit is set, and the
 * export settings are read from the controls before the chosen writer runs.
 */
#include "cli/more_commands.hpp"

#include <cstdio>
#include <string>

#include "cli/align_commands.hpp"
#include "cli/stack_commands.hpp"
#include "pipeline/road.hpp"
#include "pipeline/sequence_export.hpp"
#include "platform/error.hpp"
#include "session/run_report.hpp"
#include "session/session.hpp"
#include "session/text_format.hpp"
#include "stack/stack_slider.hpp"

namespace lumivane::cli {

namespace {

// Both numbers are 0 unless --integrate is given. After parsing, Step is either 1 or equal to
// Integrate.
struct ExportArguments {
  int Integrate = 0;  // frames a stack; 0: the registered sequence
  int Step = 0;       // 1: moving average; Integrate: one stack per Integrate frames
  bool QualityOrder = false;
};

// Takes the export's own options out of the arguments; the rest are the recording's.
ExportArguments TakeExportArguments(CommandLine& cl) {
  ExportArguments e;
  std::vector<std::string> rest;
  const auto& a = cl.Arguments;
  for (size_t i = 0; i < a.size(); ++i) {
    // Consumes the option's value, advancing i past it, and accepts only integers from lo to hi
    // inclusive. Repeating an option keeps the last value.
    auto number = [&](const char* option, int lo, int hi) {
      if (i + 1 >= a.size()) throw UsageError(std::string(option) + " needs a value");
      const auto v = ParseInteger(a[++i]);
      if (!v || *v < lo || *v > hi)
        throw UsageError(std::string(option) + " needs a number from " + std::to_string(lo) + " to " + std::to_string(hi));
      return static_cast<int>(*v);
    };
    if (a[i] == "--integrate") {
      e.Integrate = number("--integrate", 1, 50);
    } else if (a[i] == "--step") {
      e.Step = number("--step", 1, 50);
    } else if (a[i] == "--order") {
      if (i + 1 >= a.size()) throw UsageError("--order needs quality or time");
      const std::string order = a[++i];
      if (order != "quality" && order != "time") throw UsageError("--order is quality or time, not \"" + order + "\"");
      e.QualityOrder = order == "quality";
    } else {
      rest.push_back(a[i]);
    }
  }
  // Only the arguments that were not export options are passed on to the recording parser.
  cl.Arguments = rest;
  if (e.Step && !e.Integrate) throw UsageError("--step goes with --integrate N");
  // --integrate alone means a moving average. For example, --integrate 5 gives Step 1, --integrate
  // 5 --step 5 gives one stack per 5 frames, and --step 3 with it is rejected.
  if (e.Integrate && e.Step == 0) e.Step = 1;
  if (e.Integrate && e.Step != 1 && e.Step != e.Integrate)
    throw UsageError("--step is 1 (a moving average) or " + std::to_string(e.Integrate) + " (one stack per " +
                     std::to_string(e.Integrate) + " frames)");
  return e;
}

}  // namespace

int ExportCommand(Session& s, const CommandLine& given, RunReport& report) {
  // A copy is needed because the export options are removed from the arguments before the
  // recording parser runs.
  CommandLine cl = given;
  const ExportArguments ex = TakeExportArguments(cl);
  const RecordingArguments args = ParseRecordingArguments(cl, "export", true, false);
  pipeline::SequenceKind kind;
  // SequenceKindOf also sets kind from the output name's form, and fails for any other name.
  if (args.Out.empty() || !pipeline::SequenceKindOf(args.Out, kind))
    throw UsageError("export needs -o OUT.avi, OUT.ser, OUT_%05d.bmp or OUT_%05d.png");
  if (ex.Integrate && kind == pipeline::SequenceKind::Png)
    throw UsageError("the integrated sequence is written as .avi, .ser or numbered .bmp files");
  AlignOrLoadProject(s, cl, args, report);
  {
    RunReport::Timer t(report, "limit");
    // The limit is set before the export settings are read, so the export uses the current frame
    // selection.
    stack::SetLimitAndStackSlider(s);
  }
  // The settings come from the controls; only the frame order is overridden from the command line.
  pipeline::SequenceExport e = pipeline::ReadSequenceExport(s.Controls, args.Out, kind);
  e.QualityOrder = ex.QualityOrder;
  pipeline::SequenceOutcome done;
  {
    RunReport::Timer t(report, "export");
    // The third argument is 0 for a moving average and 1 for one stack per Integrate frames. With
    // --integrate 1, Step is 1, so 0 is passed.
    done = ex.Integrate ? pipeline::IntegratedClick(s, e, ex.Step == 1 ? 0 : 1, ex.Integrate)
                        : pipeline::SaveRegisteredAVI(s, e);
  }
  if (done.Cancelled) throw Error("The export was cancelled after " + std::to_string(done.Written) + " frames");
  // This check comes after the cancel check, so a cancelled export reports how many frames it
  // wrote instead of this message.
  if (done.Written == 0) throw Error("Nothing was written to \"" + args.Out + "\" (an existing file is kept: --yes replaces it)");
  report.SetCount("frames", s.Frames.FrameCount);
  report.SetCount("written_frames", done.Written);
  // When several files are written, the first one is recorded as the output.
  if (!done.Files.empty()) report.SetText("output", done.Files.front());
  if (cl.Json)
    std::printf("{\"frames\": %d, \"written\": %d, \"files\": %d}\n", s.Frames.FrameCount, done.Written,
                static_cast<int>(done.Files.size()));
  else
    std::printf("exported %d of %d frames%s; saved %s%s\n", done.Written, s.Frames.FrameCount,
                ex.Integrate ? (" as stacks of " + std::to_string(ex.Integrate)).c_str() : " registered",
                done.Files.empty() ? args.Out.c_str() : done.Files.front().c_str(),
                done.Files.size() > 1 ? (" ... " + done.Files.back()).c_str() : "");
  return static_cast<int>(pipeline::FinishRoad(s, report));
}

}  // namespace lumivane::cli
