/*
 * Reads, writes and applies frame lists. A list file becomes absolute frame names, and the
 * unexcluded names of the open image set are written back. `--frames`, given as ranges or as a
 * list, becomes a mask over the frames, which UseOnlyFrames turns into exclusion flags.
 * EmptyFrameList resets an image set's frame state but keeps its names.
 */
#include "input/frame_list_file.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "platform/atomic_file.hpp"
#include "input/source_kind.hpp"
#include "platform/error.hpp"
#include "platform/regular_file.hpp"
#include "session/session.hpp"

namespace lumivane::input {

namespace fs = std::filesystem;

namespace {

// Paths are made absolute and normalised lexically, without touching the file system, so different
// spellings of one path compare equal. If making the path absolute fails, it is normalised as
// given.
std::string Normal(const fs::path& p) {
  std::error_code ec;
  const fs::path a = fs::absolute(p, ec);
  return (ec ? p : a).lexically_normal().string();
}

}  // namespace

std::vector<std::string> ReadFrameListFile(const std::string& path) {
  const std::string bytes =
      platform::ReadWholeFile(path, {"frame list", static_cast<std::uint64_t>(kMaxFrameListBytes)});
  if (bytes.find('\0') != std::string::npos) throw Error("Not a frame list (binary data): " + path);
  const fs::path folder = fs::path(path).parent_path();
  std::vector<std::string> names;
  size_t at = 0;
  // The last line needs no line end; a line holding only whitespace is skipped like an empty one.
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (std::all_of(line.begin(), line.end(), [](unsigned char ch) { return std::isspace(ch); })) continue;
    const fs::path p(line);
    // Absolute names are kept as written; relative ones are joined to the list's folder and
    // normalised.
    names.push_back(p.is_absolute() ? line : Normal(folder / p));
  }
  if (names.empty()) throw Error("The frame list names no frames: " + path);
  return names;
}

void WriteFrameListFile(const std::string& path, const std::vector<std::string>& names) {
  std::string text;
  // Every name ends in LF, the last one included.
  for (const std::string& n : names) text += n + "\n";
  platform::WriteFileAtomically(path, text);
}

std::vector<std::string> UsedFrameNames(const Session& s) {
  const FrameList& f = s.Frames;
  if (f.FrameCount <= 0) throw Error("Empty list cannot be saved");
  std::vector<std::string> names;
  // The loop is bounded by both the count and the names held; a frame with no entry counts as
  // used.
  for (int i = 0; i < f.FrameCount && i < static_cast<int>(f.FrameFileNames.size()); ++i) {
    const bool excluded = i < static_cast<int>(f.Entries.size()) && f.Entries[static_cast<size_t>(i)].Excluded;
    if (!excluded) names.push_back(f.FrameFileNames[static_cast<size_t>(i)]);
  }
  return names;
}

std::vector<bool> FramesOfRanges(const std::string& ranges, int count) {
  std::vector<bool> use(static_cast<size_t>(std::max(count, 0)), false);
  auto bad = [&] { return Error("--frames: \"" + ranges + "\" is not a list of frames such as 0-99,120"); };
  size_t at = 0;
  auto number = [&](long long& v) {
    while (at < ranges.size() && ranges[at] == ' ') ++at;
    const size_t start = at;
    v = 0;
    // Digits stop being taken once the value reaches 10^9, so it cannot overflow; the digits left
    // over then make the text fail a later check.
    while (at < ranges.size() && std::isdigit(static_cast<unsigned char>(ranges[at])) && v < 1000000000)
      v = v * 10 + (ranges[at++] - '0');
    // No digit where a number belongs, as in an empty text, a leading minus or a trailing comma,
    // is an error.
    if (at == start) throw bad();
    while (at < ranges.size() && ranges[at] == ' ') ++at;
  };
  bool any = false;
  while (true) {
    long long first = 0, last = 0;
    number(first);
    last = first;
    if (at < ranges.size() && ranges[at] == '-') {
      ++at;
      number(last);
    }
    if (last < first) throw bad();
    // A count of 0 or less rejects every number. Example: "0-99,120" with count 200 marks 0
    // through 99 and 120; overlapping ranges simply mark again.
    if (last >= count)
      throw Error("--frames: frame " + std::to_string(last) + " is beyond the recording's " + std::to_string(count) + " frames");
    for (long long f = first; f <= last; ++f) use[static_cast<size_t>(f)] = true;
    any = true;
    if (at == ranges.size()) break;
    if (ranges[at++] != ',') throw bad();
  }
  if (!any) throw bad();
  return use;
}

std::vector<bool> FramesOfList(const Session& s, const std::vector<std::string>& listed) {
  const int count = s.Frames.FrameCount;
  // Refused unless the source is indexed and not SER.
  if (!s.Recording.IndexedSource || s.Recording.Source == SourceKind::Ser) throw Error("--frames: a frame list selects frames of an image set");
  std::set<std::string> wanted;
  for (const std::string& n : listed) wanted.insert(Normal(n));
  std::vector<bool> use(static_cast<size_t>(std::max(count, 0)), false);
  bool any = false;
  for (int i = 0; i < count && i < static_cast<int>(s.Frames.FrameFileNames.size()); ++i)
    if (wanted.count(Normal(s.Frames.FrameFileNames[static_cast<size_t>(i)]))) use[static_cast<size_t>(i)] = any = true;
  if (!any) throw Error("--frames: the frame list names none of the recording's frames");
  return use;
}

void UseOnlyFrames(Session& s, const std::vector<bool>& use) {
  auto& entries = s.Frames.Entries;
  // Entries beyond the mask keep their flag.
  for (size_t i = 0; i < entries.size() && i < use.size(); ++i) entries[i].Excluded = use[i] ? 0 : 1;
}

bool EmptyFrameList(Session& s) {
  if (s.AlignState == AlignStage::Closed || !s.Recording.IndexedSource || s.Recording.Source == SourceKind::Video ||
      s.Recording.Source == SourceKind::Ser)
    return false;
  // The names stay (the Part keeps them); nothing refers to them while no frame is open.
  s.Frames.FrameCount = 0;
  s.Frames.Entries.clear();
  s.Frames.QualityOrder.clear();
  s.Frames.StackFramesList.clear();
  s.Alignment.QualitySortedView = false;
  s.Alignment.FramePointResults.Resize(0, 0);
  s.Alignment.AlignedFrames.clear();
  s.AlignPoints.Clear();
  s.AlignState = AlignStage::Closed;
  s.ViewState = PreviewShows::Closed;
  s.StageReached = StagesOpen::AlignOnly;
  s.Work.Bitmap = Bitmap24();
  // Each slider gets range 0..0 and tag 0. LimitStack shrinks to 1..1 only where that control
  // exists.
  for (const char* slider : {"PreviewSlider", "StackSlider", "AlignSlider", "Multi_QualSlider"}) {
    s.Controls.SetSliderRange(slider, 0, 0);
    s.Controls.SetSliderTag(slider, 0);
  }
  if (s.Controls.Has("LimitStack")) s.Controls.SetRange("LimitStack", 1, 1);
  return true;
}

}  // namespace lumivane::input
