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
#include "platform/regular_file.hpp"
#include "session/controls.hpp"
#include "session/run_report.hpp"
#include "session/session.hpp"
#include "session/text_format.hpp"

namespace lumivane::cli {

namespace fs = std::filesystem;

namespace {

// Jobs stays 1 unless --jobs is given, and that keeps the whole run in this process.
struct BatchArguments {
  std::string Macro;
  int Jobs = 1;
  std::vector<std::string> Recordings;
};

// Options and recordings may come in any order, and a repeated --macro keeps the last. --jobs
// accepts 1 to 64, so "--jobs 0" and "--jobs 65" both throw.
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

// The macro's text: the file as given, else "macro-NAME.ini" of the working folder. A path
// that names something other than a regular file (a FIFO, a device) is refused with the
// reason rather than taken for a macro's name.
std::string MacroText(const Session& s, const std::string& macro) {
  // The error code keeps fs::status from throwing; a path it cannot stat is treated like a missing
  // one.
  std::error_code ec;
  const fs::file_status st = fs::status(macro, ec);
  // Any existing path that is not a directory is read as the macro text, up to kTextFileLimit. A
  // path that is missing, cannot be stat'ed or is a directory goes on to the named-macro lookup in
  // AppDir.
  if (!ec && fs::exists(st) && !fs::is_directory(st)) return platform::ReadWholeFile(macro, platform::kTextFileLimit);
  std::string text;
  if (batch::ReadNamedMacro(s.AppDir, macro, text)) return text;
  throw Error("--macro: \"" + macro + "\" is neither a file nor a macro of " + s.AppDir);
}

// Quotes each item with JsonQuote and joins them with ", "; an empty vector gives "[]".
std::string JsonList(const std::vector<std::string>& items) {
  std::string j = "[";
  for (size_t i = 0; i < items.size(); ++i) j += (i ? ", " : "") + JsonQuote(items[i]);
  return j + "]";
}

// Prints seconds with three decimals. The failure object is added only when FailedCommand is
// non-empty; its "failure": { key is what RunInProcesses counts in child reports.
std::string RunJson(const batch::RecordingRun& r) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", r.Seconds);
  std::string j = "{\"recording\": " + JsonQuote(r.Recording) + ", \"seconds\": " + seconds +
                  ", \"frames\": " + std::to_string(r.Frames) + ", \"outputs\": " + JsonList(r.Outputs);
  if (!r.FailedCommand.empty())
    j += ", \"failure\": {\"command\": " + JsonQuote(r.FailedCommand) + ", \"message\": " + JsonQuote(r.Failure) + "}";
  return j + "}";
}

// The inside of the "recordings" array of a child's report ("" when there is none), read
// with strings skipped so that a bracket in a file name does not end it.
std::string ChildEntries(const std::string& reportPath) {
  // Returns "" when the report cannot be read or has no "recordings" array.
  std::string text;
  if (!platform::ReadWholeFile(reportPath, text)) return "";
  const size_t key = text.find("\"recordings\": [");
  if (key == std::string::npos) return "";
  // The key itself ends in '[', so this finds the array's opening bracket, where the depth count
  // starts.
  const size_t open = text.find('[', key);
  int depth = 0;
  bool quoted = false;
  for (size_t i = open; i < text.size(); ++i) {
    const char ch = text[i];
    if (quoted) {
      // Inside a string, a backslash skips the next character, so an escaped quote does not close
      // the string. For "recordings": [{"f": "a]"}], the result is {"f": "a]"}.
      if (ch == '\\') ++i;
      else if (ch == '"') quoted = false;
    } else if (ch == '"') {
      quoted = true;
    } else if (ch == '[' || ch == '{') {
      ++depth;
    } else if ((ch == ']' || ch == '}') && --depth == 0) {
      return text.substr(open + 1, i - open - 1);
    }
  }
  return "";
}

// Stands in for a recording whose child left no usable report entries. The command is empty and
// the message carries the share's exit code; it still contains the "failure": { key, so it is
// counted as failed.
std::string LostEntry(const std::string& recording, int code) {
  return "{\"recording\": " + JsonQuote(recording) + ", \"failure\": {\"command\": \"\", \"message\": " +
         JsonQuote("the batch process ended with exit code " + std::to_string(code)) + "}}";
}

// --jobs N: the recordings in N shares in their order, each run by a process of its own with
// Cores / N workers (so each start-up is paid once a share).
int RunInProcesses(const Session& s, const CommandLine& cl, const BatchArguments& b, RunReport& report) {
  // Integer division with a floor of 1: Cores 8 with --jobs 3 gives each child 2 workers, and
  // Cores 2 with --jobs 4 gives each 1.
  const int cores = std::max(1, s.Controls.Int("Cores") / b.Jobs);
  std::vector<std::string> global;
  // GlobalArguments holds each option followed by its value, except for the flags that take none.
  // That is why --report and --cores skip one extra word while --json and --quiet skip only
  // themselves; the children get their own --quiet, --cores and --report below.
  for (size_t i = 0; i < cl.GlobalArguments.size(); ++i) {
    const std::string& a = cl.GlobalArguments[i];
    if (a == "--report" || a == "--cores") { ++i; continue; }
    if (a == "--json" || a == "--quiet") continue;
    global.push_back(a);
  }
  // Naming the folder by this process's id keeps concurrent batch runs from sharing report files.
  const fs::path temp = fs::temp_directory_path() / ("lumivane-batch-" + std::to_string(::getpid()));
  fs::create_directories(temp);
  // There are never more shares than recordings, so no child gets an empty list.
  const size_t count = b.Recordings.size(), shares = std::min<size_t>(static_cast<size_t>(b.Jobs), count);
  std::vector<std::vector<std::string>> share(shares);
  // Recording i goes to share i*shares/count, which makes contiguous groups of near-equal size in
  // the original order. With 5 recordings and 2 shares the indices map to 0,0,0,1,1.
  for (size_t i = 0; i < count; ++i) share[i * shares / count].push_back(b.Recordings[i]);
  auto reportOf = [&](size_t k) { return (temp / ("r" + std::to_string(k) + ".json")).string(); };
  std::map<pid_t, size_t> running;
  for (size_t k = 0; k < shares; ++k) {
    // On Linux, /proc/self/exe is this program's own binary, used here as the exec path and as
    // argv[0]. --jobs is not passed on, so each child runs its share in-process and does not fork
    // again.
    std::vector<std::string> args = {"/proc/self/exe"};
    args.insert(args.end(), global.begin(), global.end());
    for (const std::string& a : {std::string("--quiet"), std::string("--cores"), std::to_string(cores), std::string("--report"),
                                 reportOf(k), std::string("batch"), std::string("--macro"), b.Macro})
      args.push_back(a);
    args.insert(args.end(), share[k].begin(), share[k].end());
    std::vector<char*> argv;
    // argv points into the strings of args, which therefore stays alive and unchanged until execv
    // has been called.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The child's own summary line is the parent's to print.
      if (FILE* null = std::fopen("/dev/null", "w")) ::dup2(::fileno(null), STDOUT_FILENO);
      ::execv("/proc/self/exe", argv.data());
      ::_exit(127);
    }
    // A negative pid means fork itself failed.
    if (pid < 0) throw Error("batch --jobs: a process could not be started");
    running[pid] = k;
  }
  // A share starts at exit code 1, so a child that is never reaped reports 1.
  std::vector<int> codes(shares, 1);
  while (!running.empty()) {
    int status = 0;
    // Reaps any child. Pids outside the map are ignored, and the loop ends once every started
    // child is reaped or waitpid fails. A child killed by a signal counts as exit code 1.
    const pid_t done = ::waitpid(-1, &status, 0);
    if (done < 0) break;
    const auto it = running.find(done);
    if (it == running.end()) continue;
    codes[it->second] = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    running.erase(it);
  }
  std::string entries;
  // Walks the shares in order, so entries keep the recordings' original order; a share with no
  // entries gets one lost entry per recording, carrying that share's exit code.
  for (size_t k = 0; k < shares; ++k) {
    std::string part = ChildEntries(reportOf(k));
    if (part.empty())
      for (size_t i = 0; i < share[k].size(); ++i) part += (i ? ", " : "") + LostEntry(share[k][i], codes[k]);
    entries += (entries.empty() ? "" : ", ") + part;
  }
  // The temporary folder is removed only after every child report has been read.
  fs::remove_all(temp);
  // Each recording's failure is in its entry.
  int failed = 0;
  // Counts each occurrence of the failure key; every failed entry from RunJson or LostEntry has
  // exactly one.
  for (size_t at = entries.find("\"failure\": {"); at != std::string::npos; at = entries.find("\"failure\": {", at + 1)) ++failed;
  report.SetJson("recordings", "[" + entries + "]");
  report.SetCount("failed_recordings", failed);
  // The summary counts shares run side by side; the children's own summary lines went to
  // /dev/null.
  std::printf("batch: %d of %zu recordings done, %d failed (%zu side by side)\n", static_cast<int>(count) - failed, count,
              failed, shares);
  return failed ? 1 : 0;
}

}  // namespace

// Parses the arguments and the macro before branching. The multi-process path is taken only with
// --jobs above 1 and at least two recordings, so a single recording always runs in-process.
int BatchCommand(Session& s, const CommandLine& cl, RunReport& report) {
  const BatchArguments b = ParseBatchArguments(cl);
  const std::vector<batch::MacroCommand> commands = batch::ParseMacro(MacroText(s, b.Macro));
  if (b.Jobs > 1 && b.Recordings.size() > 1) return RunInProcesses(s, cl, b, report);
  batch::BatchHooks hooks;
  // Prints a 1-based "recording N/M" line to stderr unless --quiet. The done < count test skips
  // the final call, where done equals count and would index past the list.
  hooks.Progress = [&](int done, int count) {
    if (!cl.Quiet && done < count)
      std::fprintf(stderr, "lumivane-cli: recording %d/%d: %s\n", done + 1, count, b.Recordings[static_cast<size_t>(done)].c_str());
  };
  const batch::BatchOutcome out = batch::RunMacro(s, commands, b.Recordings, hooks, cl.Debayer);
  std::string entries;
  for (size_t i = 0; i < out.Recordings.size(); ++i) {
    const batch::RecordingRun& r = out.Recordings[i];
    entries += (i ? ", " : "") + RunJson(r);
    if (!r.FailedCommand.empty())
      std::fprintf(stderr, "lumivane-cli: %s failed at \"%s\": %s\n", r.Recording.c_str(), r.FailedCommand.c_str(), r.Failure.c_str());
  }
  report.SetJson("recordings", "[" + entries + "]");
  report.SetCount("failed_recordings", out.Failed());
  // The done count comes from the runs returned and is shown against the number of recordings
  // given.
  const int done = static_cast<int>(out.Recordings.size()) - out.Failed();
  if (cl.Json)
    std::printf("{\"recordings\": [%s], \"failed\": %d}\n", entries.c_str(), out.Failed());
  else
    std::printf("batch: %d of %zu recordings done, %d failed%s\n", done, b.Recordings.size(), out.Failed(),
                out.Cancelled ? " (cancelled)" : "");
  // The summary is printed first; the cancellation is then raised as an Error.
  if (out.Cancelled) throw Error("The batch run was cancelled");
  return out.Failed() ? 1 : 0;
}

}  // namespace lumivane::cli
