#include "cli/more_commands.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "batch/batch_run.hpp"
#include "platform/atomic_file.hpp"
#include "platform/error.hpp"
#include "session/controls.hpp"
#include "session/run_report.hpp"
#include "session/session.hpp"
#include "session/settings_groups.hpp"
#include "session/text_format.hpp"

namespace lumivane::cli {

namespace fs = std::filesystem;

namespace {

struct BatchArguments {
  std::string Macro;
  int Jobs = 1;
  std::vector<std::string> Recordings;
};

BatchArguments ParseBatchArguments(const CommandLine& cl) {
  BatchArguments b;
  const auto& a = cl.Arguments;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == "--macro" || a[i] == "--jobs") {
      if (i + 1 >= a.size()) throw UsageError(a[i] + " needs a value");
      if (a[i] == "--macro") {
        b.Macro = a[++i];
      } else {
        const auto n = ParseInteger(a[++i]);
        if (!n || *n < 1 || *n > 64) throw UsageError("--jobs needs a number from 1 to 64");
        b.Jobs = static_cast<int>(*n);
      }
    } else if (a[i].size() > 1 && a[i][0] == '-') {
      throw UsageError("unknown option " + a[i] + " for batch");
    } else {
      b.Recordings.push_back(a[i]);
    }
  }
  if (b.Macro.empty()) throw UsageError("batch needs --macro FILE (a macro-NAME.ini of the working folder or a text file)");
  if (b.Recordings.empty()) throw UsageError("batch needs the recordings to run the macro over");
  return b;
}

// The macro's text: the file as given, else "macro-NAME.ini" of the working folder.
std::string MacroText(const Session& s, const std::string& macro) {
  std::string text;
  std::error_code ec;
  if (fs::is_regular_file(macro, ec) && platform::ReadWholeFile(macro, text)) return text;
  const std::string named = FindFileNoCase(s.AppDir, "macro-" + macro + ".ini");
  if (!named.empty() && platform::ReadWholeFile(named, text)) return text;
  throw Error("--macro: \"" + macro + "\" is neither a file nor a macro of " + s.AppDir);
}

std::string JsonList(const std::vector<std::string>& items) {
  std::string j = "[";
  for (size_t i = 0; i < items.size(); ++i) j += (i ? ", " : "") + JsonQuote(items[i]);
  return j + "]";
}

std::string RunJson(const batch::RecordingRun& r) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", r.Seconds);
  std::string j = "{\"recording\": " + JsonQuote(r.Recording) + ", \"seconds\": " + seconds +
                  ", \"frames\": " + std::to_string(r.Frames) + ", \"outputs\": " + JsonList(r.Outputs);
  if (!r.FailedCommand.empty())
    j += ", \"failure\": {\"command\": " + JsonQuote(r.FailedCommand) + ", \"message\": " + JsonQuote(r.Failure) + "}";
  return j + "}";
}

// Reads back the one recording entry a child process reported.
std::string ChildEntry(const std::string& reportPath, const std::string& recording, int code) {
  std::string text;
  if (platform::ReadWholeFile(reportPath, text)) {
    const size_t start = text.find("\"recordings\": [");
    const size_t open = start == std::string::npos ? start : text.find('{', start);
    const size_t end = open == std::string::npos ? open : text.find("}]", open);
    if (end != std::string::npos && end > open) return text.substr(open, end - open + 1);
  }
  return "{\"recording\": " + JsonQuote(recording) + ", \"failure\": {\"command\": \"\", \"message\": " +
         JsonQuote("the batch process ended with exit code " + std::to_string(code)) + "}}";
}

// --jobs N: each recording run by a process of its own with Cores / N workers, N at a time.
int RunInProcesses(const Session& s, const CommandLine& cl, const BatchArguments& b, RunReport& report) {
  const int cores = std::max(1, s.Controls.Int("Cores") / b.Jobs);
  std::vector<std::string> global;
  for (size_t i = 0; i < cl.GlobalArguments.size(); ++i) {
    const std::string& a = cl.GlobalArguments[i];
    if (a == "--report" || a == "--cores") { ++i; continue; }
    if (a == "--json" || a == "--quiet") continue;
    global.push_back(a);
  }
  const fs::path temp = fs::temp_directory_path() / ("lumivane-batch-" + std::to_string(::getpid()));
  fs::create_directories(temp);
  std::map<pid_t, size_t> running;
  std::vector<int> codes(b.Recordings.size(), 1);
  size_t next = 0;
  int failed = 0;
  auto reportOf = [&](size_t i) { return (temp / ("r" + std::to_string(i) + ".json")).string(); };
  while (next < b.Recordings.size() || !running.empty()) {
    while (next < b.Recordings.size() && static_cast<int>(running.size()) < b.Jobs) {
      std::vector<std::string> args = {"/proc/self/exe"};
      args.insert(args.end(), global.begin(), global.end());
      for (const std::string& a : {std::string("--quiet"), std::string("--cores"), std::to_string(cores), std::string("--report"),
                                   reportOf(next), std::string("batch"), std::string("--macro"), b.Macro, b.Recordings[next]})
        args.push_back(a);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      const pid_t pid = ::fork();
      if (pid == 0) {
        // The child's own summary line is the parent's to print.
        if (FILE* null = std::fopen("/dev/null", "w")) ::dup2(::fileno(null), STDOUT_FILENO);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
      }
      if (pid < 0) throw Error("batch --jobs: a process could not be started");
      running[pid] = next++;
    }
    int status = 0;
    const pid_t done = ::waitpid(-1, &status, 0);
    if (done < 0) break;
    const auto it = running.find(done);
    if (it == running.end()) continue;
    codes[it->second] = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    if (!cl.Quiet)
      std::fprintf(stderr, "lumivane-cli: %s %s\n", b.Recordings[it->second].c_str(), codes[it->second] == 0 ? "done" : "failed");
    running.erase(it);
  }
  std::string entries;
  for (size_t i = 0; i < b.Recordings.size(); ++i) {
    entries += (i ? ", " : "") + ChildEntry(reportOf(i), b.Recordings[i], codes[i]);
    failed += codes[i] != 0;
  }
  fs::remove_all(temp);
  report.SetJson("recordings", "[" + entries + "]");
  report.SetCount("failed_recordings", failed);
  std::printf("batch: %d of %zu recordings done, %d failed (%d side by side)\n", static_cast<int>(b.Recordings.size()) - failed,
              b.Recordings.size(), failed, b.Jobs);
  return failed ? 1 : 0;
}

}  // namespace

int BatchCommand(Session& s, const CommandLine& cl, RunReport& report) {
  const BatchArguments b = ParseBatchArguments(cl);
  const std::vector<batch::MacroCommand> commands = batch::ParseMacro(MacroText(s, b.Macro));
  if (b.Jobs > 1 && b.Recordings.size() > 1) return RunInProcesses(s, cl, b, report);
  batch::BatchHooks hooks;
  hooks.Progress = [&](int done, int count) {
    if (!cl.Quiet && done < count)
      std::fprintf(stderr, "lumivane-cli: recording %d/%d: %s\n", done + 1, count, b.Recordings[static_cast<size_t>(done)].c_str());
  };
  const batch::BatchOutcome out = batch::RunMacro(s, commands, b.Recordings, hooks);
  std::string entries;
  for (size_t i = 0; i < out.Recordings.size(); ++i) {
    const batch::RecordingRun& r = out.Recordings[i];
    entries += (i ? ", " : "") + RunJson(r);
    if (!r.FailedCommand.empty())
      std::fprintf(stderr, "lumivane-cli: %s failed at \"%s\": %s\n", r.Recording.c_str(), r.FailedCommand.c_str(), r.Failure.c_str());
  }
  report.SetJson("recordings", "[" + entries + "]");
  report.SetCount("failed_recordings", out.Failed());
  const int done = static_cast<int>(out.Recordings.size()) - out.Failed();
  if (cl.Json)
    std::printf("{\"recordings\": [%s], \"failed\": %d}\n", entries.c_str(), out.Failed());
  else
    std::printf("batch: %d of %zu recordings done, %d failed%s\n", done, b.Recordings.size(), out.Failed(),
                out.Cancelled ? " (cancelled)" : "");
  if (out.Cancelled) throw Error("The batch run was cancelled");
  return out.Failed() ? 1 : 0;
}

}  // namespace lumivane::cli
