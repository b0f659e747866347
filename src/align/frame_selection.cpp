/*
 * Maps preview-slider positions to frames, then reads or changes what the check-list and preview
 * show for that frame: its Excluded flag, its channel tag and its quality rank. Every function
 * turns the position into a frame through FrameAtListPosition, so one position means a rank in the
 * quality-sorted view and a frame number otherwise. SortFramelist reorders file names together
 * with their tags and leaves the sorted view.
 */
#include "align/frame_selection.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "align/frame_limit.hpp"
#include "input/open_recording.hpp"
#include "session/session.hpp"

namespace lumivane::align {

namespace {

// Indexed by tag value (0 red, 1 green, 2 blue, 3 luminance), the numbers TagFrameByKey stores.
constexpr const char* kTagPrefixes[] = {"*R*", "*G*", "*B*", "*L*"};

std::string Lower(const std::string& s) {
  std::string out = s;
  // The cast to unsigned char keeps std::tolower defined for bytes above 127.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

int FrameAtListPosition(const Session& s, int p) { return align::FrameAtPosition(s, p); }

bool FrameUsed(const Session& s, int p) { return s.Frames.Ticked(FrameAtListPosition(s, p)); }

void SetFrameUsed(Session& s, int p, bool used) {
  const int f = FrameAtListPosition(s, p);
  // Positions that map outside the frame table change nothing.
  if (f >= 0 && f < static_cast<int>(s.Frames.Entries.size())) s.Frames.Entries[static_cast<size_t>(f)].Excluded = used ? 0 : 1;
}

int UsedFrameCount(const Session& s, int upTo) {
  // upTo is clamped to the last frame, so with 10 frames both -1 and 15 count positions 0..9.
  const int last = upTo < 0 ? s.Frames.FrameCount - 1 : std::min(upTo, s.Frames.FrameCount - 1);
  int n = 0;
  for (int p = 0; p <= last; ++p) n += FrameUsed(s, p) ? 1 : 0;
  return n;
}

void CheckNone(Session& s) {
  for (int f = 0; f < s.Frames.FrameCount && f < static_cast<int>(s.Frames.Entries.size()); ++f)
    s.Frames.Entries[static_cast<size_t>(f)].Excluded = 1;
}

bool TagFrameByKey(Session& s, int p, char key) {
  int tag;
  switch (std::toupper(static_cast<unsigned char>(key))) {
    case 'R': tag = 0; break;
    case 'G': tag = 1; break;
    case 'B': tag = 2; break;
    case 'L': tag = 3; break;
    case 'X': tag = kTagNone; break;
    default: return false;
  }
  // The tag belongs to the frame the item shows (in the quality-sorted view, the frame of that
  // rank): the stack reads it by frame number.
  const int f = FrameAtListPosition(s, p);
  if (f < 0 || f >= static_cast<int>(s.Frames.FrameChannelTag.size())) return false;
  s.Frames.FrameChannelTag[static_cast<size_t>(f)] = static_cast<std::uint8_t>(tag);
  return true;
}

std::string CheckListItemText(const Session& s, int p) {
  const int f = FrameAtListPosition(s, p);
  const std::string name = input::FrameListItemText(s, f);
  const int tag = f >= 0 && f < static_cast<int>(s.Frames.FrameChannelTag.size()) ? s.Frames.FrameChannelTag[static_cast<size_t>(f)] : static_cast<int>(kTagNone);
  // Only tags 0..3 have a prefix; any other stored value shows the bare name.
  return tag >= 0 && tag <= 3 ? kTagPrefixes[tag] + name : name;
}

std::string PreviewCaption(const Session& s, int p) {
  const int count = s.Frames.FrameCount;
  const std::string frame = "Frame (" + std::to_string(FrameAtListPosition(s, p) + 1) + ")";
  std::string quality;
  const auto& order = s.Frames.QualityOrder;
  if (s.Alignment.QualitySortedView && p >= 0 && p < static_cast<int>(order.size()) && !order.empty()) {
    char q[32];
    // The 0.01 keeps the division finite when the best quality is 0; with best 2.0 and this rank
    // 1.0 the text is 1.0 / 2.01 * 100 = 49.8.
    std::snprintf(q, sizeof q, "%.1f", order[static_cast<size_t>(p)].Quality / (order[0].Quality + 0.01) * 100);
    quality = std::string(" [Low quality ") + q + " %]";
  }
  if (s.ViewState == PreviewShows::Limited)
    return frame + " : " + " (stacksize " + std::to_string(UsedFrameCount(s, p)) + " / " + std::to_string(count) + ")" + quality;
  return frame + ": " + std::to_string(p + 1) + "/" + std::to_string(count) + quality;
}

unsigned FrameSignColour(const Session& s, int p) {
  // Checked first, so the scan's best frame is lime whether or not it is used.
  if (FrameAtListPosition(s, p) == s.ScanBestFrame) return 0x00FF00;
  return FrameUsed(s, p) ? 0x008000 : 0xFF0000;
}

bool SortFramelist(Session& s) {
  // Videos and SER recordings return false and stay unchanged; only indexed image sets are
  // reordered.
  if (!s.Recording.IndexedSource || s.Recording.Source == SourceKind::Video || s.Recording.Source == SourceKind::Ser) return false;
  const int n = std::min(s.Frames.FrameCount, static_cast<int>(s.Frames.FrameFileNames.size()));
  // The files in their new order, each keeping its channel tag.
  std::vector<int> order(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
  auto& names = s.Frames.FrameFileNames;
  // Sorting indices rather than names lets the tags follow the same permutation; stable_sort keeps
  // names that differ only in case in their old order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return Lower(names[static_cast<size_t>(a)]) < Lower(names[static_cast<size_t>(b)]);
  });
  auto& tags = s.Frames.FrameChannelTag;
  std::vector<std::string> sortedNames(order.size());
  std::vector<std::uint8_t> sortedTags(order.size(), kTagNone);
  // Copying into separate vectors first is needed because writing in place would overwrite names a
  // later index still reads.
  for (size_t i = 0; i < order.size(); ++i) {
    const auto from = static_cast<size_t>(order[i]);
    sortedNames[i] = std::move(names[from]);
    if (from < tags.size()) sortedTags[i] = tags[from];
  }
  for (size_t i = 0; i < order.size(); ++i) {
    names[i] = std::move(sortedNames[i]);
    if (i < tags.size()) tags[i] = sortedTags[i];
  }
  // Every frame is ticked again and the sorted view dropped, since the stored quality order refers
  // to the old frame numbers.
  for (int f = 0; f < n && f < static_cast<int>(s.Frames.Entries.size()); ++f) s.Frames.Entries[static_cast<size_t>(f)].Excluded = 0;
  s.Alignment.QualitySortedView = false;
  return true;
}

}  // namespace lumivane::align
