// The road of one recording as the command line and batch runs take it: open, alignment
// points (placed or loaded), alignment, limit, stack, whole-image sharpening. Each step
// is a call into its stage's adapter; failures throw Error with a message for the user;
// frames a stage skipped are kept in the session's outcomes and reported at the end.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "input/debayer_controls.hpp"
#include "session/run_report.hpp"
#include "session/session.hpp"

namespace lumivane::pipeline {

struct RoadRequest {
  std::vector<std::string> Files;  // the recording
  std::string Points;              // a ".LAP" file to load instead of placing points
  // A NoAlignpoints value given for this run: wins over the share a loaded file or the
  // settings keep.
  std::optional<std::string> PointCount;
  // Only these frames are aligned and stacked: ranges such as "0-99,120", or an ".lfl" frame
  // list naming frames of an image set. Empty: every frame.
  std::string Frames;
  // Debayering chosen by the user in place of what the file says; none: the file's.
  std::optional<input::DebayerChoice> Debayer = std::nullopt;
};

// How a run ended, as the command line's exit code: everything asked for was done; the
// result was made and saved but frames were skipped; the run was cancelled or failed.
enum class RoadStatus : int { Done = 0, Failed = 1, FramesSkipped = 3 };

// Opens the recording; a failure names the file and the reason.
void OpenForRoad(Session& s, const RoadRequest& request, RunReport& report);
// Opens the recording, then places or loads the alignment points. A single still image is
// stacked by opening it; the steps up to the stack then leave it as it is.
void OpenAndPlacePoints(Session& s, const RoadRequest& request, RunReport& report);
// Start_Alignment; throws when nothing could be aligned or the run was cancelled.
void AlignFrames(Session& s, RunReport& report);
// The limit by the limit controls, then Start_Stacking; throws when nothing was stacked or
// the run was cancelled.
void LimitAndStack(Session& s, RunReport& report);
// How far the Align button went: aligned only, aligned and limited, or on to the stack.
enum class AlignedUpTo { Alignment, Limit, Stack };
// The Align button: Start_Alignment and, with "Align, limit and stack" (AligntoWavelet1)
// ticked, the limit and then, if the box is still ticked, the stack. An alignment or limit
// that was cancelled, or that aligned nothing, stops there; a cancelled stack counts as the
// limit only.
AlignedUpTo AlignAndFollowOn(Session& s);
// do_noalign: every frame of the open recording stacked unshifted, as master darks and
// flats are made; throws when nothing was stacked or the run was cancelled.
void StackWithoutAlignment(Session& s, RunReport& report);
// The whole stack sharpened with the wavelet controls as they stand ("Do All"); throws when
// the processing area is too small or the run was cancelled.
void SharpenWholeImage(Session& s, RunReport& report);

// Done, or FramesSkipped when the alignment or the stack left frames out; lists every
// skipped frame in the report.
RoadStatus FinishRoad(const Session& s, RunReport& report);

}  // namespace lumivane::pipeline
