// lumivane-cli: the processing stages headless.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/batch_run.hpp"
#include "cli/align_commands.hpp"
#include "cli/more_commands.hpp"
#include "cli/command_line.hpp"
#include "cli/stack_commands.hpp"
#include "cli/console_host.hpp"
#include "cli/input_commands.hpp"
#include "finish/gamma_tool.hpp"
#include "lumivane_version.hpp"
#include "pipeline/dark_flat.hpp"
#include "platform/folders.hpp"
#include "pipeline/make_session.hpp"
#include "platform/atomic_file.hpp"
#include "platform/error.hpp"
#include "session/control_listing.hpp"
#include "session/run_report.hpp"
#include "session/settings_groups.hpp"
#include "session/session.hpp"
#include "session/text_format.hpp"

using namespace lumivane;

namespace {

// Ctrl+C asks the running stage to stop (it ends at its next frame and the run exits 1);
// a second Ctrl+C ends the program at once.
std::atomic<bool>* gCancel = nullptr;

// The first signal only sets the session's cancel flag. A second signal, or one that arrives while
// no session is attached, restores the default SIGINT action and raises SIGINT, which ends the
// program. A SIGTERM is handled the same way and also ends as SIGINT.
extern "C" void OnInterrupt(int) {
  if (gCancel && !gCancel->load()) {
    gCancel->store(true);
    return;
  }
  std::signal(SIGINT, SIG_DFL);
  std::raise(SIGINT);
}

// While one of these exists, SIGINT and SIGTERM point at the session's cancel flag. Its destructor
// restores the default actions before clearing the pointer.
struct CancelOnInterrupt {
  explicit CancelOnInterrupt(Session& s) {
    gCancel = &s.CancelRequested;
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
  }
  ~CancelOnInterrupt() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    gCancel = nullptr;
  }
};

const std::vector<std::string> kPlannedCommands = {};

// Prints one row per control in fixed-width columns; with --json the rows are printed as JSON
// instead.
int Settings(Session& s, const cli::CommandLine& cl) {
  auto rows = ListControls(s.Controls);
  if (cl.Json) {
    std::fputs(ControlRowsJson(rows).c_str(), stdout);
    return 0;
  }
  std::printf("%-28s %-8s %-10s %-10s %-16s %s\n", "control", "kind", "value", "default", "group", "range");
  for (const auto& r : rows)
    std::printf("%-28s %-8s %-10s %-10s %-16s %s\n", r.Name.c_str(), r.Kind.c_str(), r.Value.c_str(), r.Default.c_str(),
                r.Group.c_str(), r.Range.c_str());
  return 0;
}

int Version(const cli::CommandLine& cl) {
  if (cl.Json) std::printf("{\"version\": \"%s\"}\n", LUMIVANE_VERSION);
  else std::printf("lumivane-cli %s\n", LUMIVANE_VERSION);
  return 0;
}

int Run(const cli::CommandLine& cl) {
  // Help goes to stdout with exit code 0. A missing command prints the same text to stderr with
  // exit code 2.
  if (cl.Help || cl.Command.empty() || cl.Command == "help") {
    std::fputs(cli::kUsage, cl.Help || cl.Command == "help" ? stdout : stderr);
    return cl.Help || cl.Command == "help" ? 0 : 2;
  }
  // An --appdir that names no folder is rejected before anything is read from it.
  if (!cl.AppDir.empty() && !std::filesystem::is_directory(cl.AppDir))
    throw cli::UsageError("--appdir: no such folder \"" + cl.AppDir + "\"");
  const std::string appDir = cl.AppDir.empty() ? platform::ConfigFolder() : cl.AppDir;

  cli::ConsoleHost host(cl.Yes, cl.Quiet);
  // The settings of --appdir, as the window would start with them; nothing is written.
  const std::unique_ptr<Session> made = pipeline::MakeSession({appDir, &host, false, 0});
  Session& session = *made;
  // The batch controls are registered before the preset and the --set values are applied to the
  // controls.
  batch::RegisterBatchControls(session.Controls);
  // The handlers stay installed for the rest of Run, so a command interrupted by Ctrl+C sees the
  // session's cancel flag set.
  const CancelOnInterrupt interrupt(session);
  // A result of 0 from ChoosePresetEverywhere means the name matched no preset, either in the app
  // folder or among the shipped ones.
  if (!cl.Preset.empty() && ChoosePresetEverywhere(session, cl.Preset, platform::ShippedPresetsFolder()) == 0)
    throw cli::UsageError("--preset: no preset named \"" + cl.Preset + "\" in " + appDir + " or among the program's own");
  for (const auto& [name, value] : cl.Sets) {
    try {
      session.Controls.SetFromText(name, value, Origin::User);
    } catch (const Error& e) {
      // A value the control refuses becomes a usage error, so the run exits with code 2 rather
      // than 1.
      throw cli::UsageError(e.what());
    }
    const ControlKind kind = session.Controls.Info(name).Kind;
    const auto asked = ParseDouble(value);
    const std::string now = session.Controls.ValueText(name);
    // For numeric controls, a stored value that differs from the parsed text means the value was
    // moved into range. The warning gives the value now held, for example "using 100" when 150 is
    // asked of a control that ends at 100. Text that does not parse as a number gets no warning.
    if ((kind == ControlKind::Int || kind == ControlKind::Double || kind == ControlKind::Slider) && asked &&
        *asked != session.Controls.Double(name))
      std::fprintf(stderr, "lumivane-cli: %s=%s is outside its range; using %s\n",
                   session.Controls.CanonicalName(name).c_str(), value.c_str(), now.c_str());
  }

  // The dark and the flat, loaded and ticked as the window's Load items do.
  for (const auto& [file, dark] : {std::pair{cl.Dark, true}, std::pair{cl.Flat, false}}) {
    if (file.empty()) continue;
    // An entry of 0 means the extension is not one of the dark or flat loaders'.
    const int entry = pipeline::DarkFlatEntryForExtension(file);
    if (entry == 0) throw cli::UsageError(std::string(dark ? "--dark" : "--flat") + ": not a BMP, PNG or FITS file: " + file);
    if (!(dark ? pipeline::LoadDarkFrame(session, file, entry) : pipeline::LoadFlatField(session, file, entry)))
      throw Error(std::string(dark ? "the dark frame " : "the flat field ") + file + " cannot be used");
  }

  if (!cl.GammaCurve.empty()) finish::LoadGammaCurve(session, cl.GammaCurve);

  RunReport report;
  report.SetCommand(cl.Command);
  int rc = 0;
  if (cl.Command == "version") {
    rc = Version(cl);
  } else if (cl.Command == "settings") {
    rc = Settings(session, cl);
  } else if (cl.Command == "info") {
    rc = cli::InfoCommand(session, cl);
  } else if (cl.Command == "frame") {
    rc = cli::FrameCommand(session, cl);
  } else if (cl.Command == "align") {
    rc = cli::AlignCommand(session, cl, report);
  } else if (cl.Command == "frames") {
    rc = cli::FramesCommand(session, cl, report);
  } else if (cl.Command == "stack") {
    rc = cli::StackCommand(session, cl, report);
  } else if (cl.Command == "process") {
    rc = cli::ProcessCommand(session, cl, report);
  } else if (cl.Command == "sharpen") {
    rc = cli::SharpenCommand(session, cl, report);
  } else if (cl.Command == "demo") {
    rc = cli::DemoCommand(session, cl, report);
  } else if (cl.Command == "batch") {
    rc = cli::BatchCommand(session, cl, report);
  } else if (cl.Command == "export") {
    rc = cli::ExportCommand(session, cl, report);
  } else if (cl.Command == "points") {
    rc = cli::PointsCommand(session, cl, report);
  } else {
    for (const auto& planned : kPlannedCommands)
      if (cl.Command == planned) throw Error("the command \"" + planned + "\" is not available in this version yet");
    throw cli::UsageError("unknown command \"" + cl.Command + "\" (see --help)");
  }
  // The report is written only when the command returned; a thrown error skips it.
  if (cl.Report) platform::WriteFileAtomically(*cl.Report, report.Json());
  if (rc == 3) {
    // The count adds the frames skipped during alignment and during stacking. The message uses the
    // singular for one frame, for example "1 frame could not be read and was skipped".
    const size_t n = session.Alignment.Outcome.Skipped.size() + session.Stack.Outcome.Skipped.size();
    std::fprintf(stderr, "lumivane-cli: done, but %zu frame%s could not be read and %s skipped\n", n, n == 1 ? "" : "s",
                 n == 1 ? "was" : "were");
  }
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    // The catch order gives usage errors exit code 2 and every other std::exception exit code 1.
    return Run(cli::ParseCommandLine(args));
  } catch (const cli::UsageError& e) {
    std::fprintf(stderr, "lumivane-cli: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lumivane-cli: %s\n", e.what());
    return 1;
  }
}
