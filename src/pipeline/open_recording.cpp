#include "pipeline/open_recording.hpp"

#include "align/prefilter.hpp"
#include "input/frame_reader.hpp"
#include "session/stage_tabs.hpp"
#include "stack/stack_slider.hpp"
#include "stack/stacking.hpp"
#include "session/session.hpp"

namespace lumivane::pipeline {

namespace {
// What every way of opening ends with: the preview pre-filtered; a single image (one still,
// a pasted picture) stacked at once and shown on the Wavelet page, as a stack to sharpen.
bool Prefiltered(Session& s, bool opened) {
  if (opened && s.AlignState >= AlignStage::Opened && !s.SuppressPreprocessing) align::PrefilterPreview(s);
  if (opened && s.Recording.SingleImage) StackSingleImage(s);
  return opened;
}

// The user's debayering in place of the file's; the shown frame is read again with it.
void ChooseDebayering(Session& s, const input::DebayerChoice& choice) {
  input::ApplyDebayerChoice(s, choice);
  if (s.AlignState < AlignStage::Opened || s.Frames.FrameCount <= 0) return;
  input::ReadFrame(s, 0);
  s.Unfiltered_Reference_Image = s.Work.Bitmap;
}

}  // namespace

void StackSingleImage(Session& s) {
  if (!s.Recording.SingleImage || s.AlignState < AlignStage::Opened) return;
  stack::Set_Stackslider(s);
  stack::Start_Stacking(s);
  if (s.AlignState >= AlignStage::Stacked) SelectStageTab(s, kTabWavelet);
}

bool OpenRecording(Session& s, const input::OpenRequest& request, const std::optional<input::DebayerChoice>& debayer) {
  s.MessagesShown = 0;
  const bool opened = input::OpenFiles(s, request);
  if (opened && debayer) ChooseDebayering(s, *debayer);  // before a single image is stacked
  return Prefiltered(s, opened);
}

bool OpenClipboard(Session& s, const Bitmap24& picture) {
  s.MessagesShown = 0;
  return Prefiltered(s, input::OpenClipboardPicture(s, picture));
}

std::string OpenFailureText(const Session& s, const std::string& file) {
  std::string reason = s.MessagesShown > 0 ? s.LastMessage.Text : "not a recording this program reads";
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) reason.pop_back();
  while (!reason.empty() && reason.front() == ' ') reason.erase(reason.begin());
  // A reader's own message names the file already: say it once.
  const std::string named = "Cannot read \"" + file + "\": ";
  if (reason.rfind(named, 0) == 0) reason.erase(0, named.size());
  return "Cannot open " + file + ": " + reason;
}

bool OpenDropped(Session& s, const std::vector<std::string>& files) {
  s.MessagesShown = 0;
  return Prefiltered(s, input::OpenDroppedFiles(s, files));
}

}  // namespace lumivane::pipeline
