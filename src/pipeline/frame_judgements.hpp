// Every frame judged after alignment, as a script wants it: its quality, its rank in the
// quality order, how well point 1 tracked in it, and whether the stack would take it.
#pragma once
#include <string>
#include <vector>

namespace lumivane {
class Session;
}

namespace lumivane::pipeline {

struct FrameJudgement {
  int Frame = 0;
  int Rank = -1;            // position in the quality order; -1 when the frame is not ranked
  double Quality = 0;       // the frame's quality
  double Relative = 0;      // the quality over the best frame's (0..1)
  double Difference = -1;   // point 1's tracking difference; -1 where its track failed or none ran
  bool Stacked = false;     // among `stacked`
};

// One judgement per frame, in frame order; `stacked` lists the frames a stack would take.
std::vector<FrameJudgement> JudgeFrames(const Session& s, const std::vector<int>& stacked);

// The judgements as a JSON array of objects (frame, rank, quality, relative, difference and,
// with `withStacked`, stacked).
std::string JudgementsJson(const std::vector<FrameJudgement>& rows, bool withStacked);
// The same as a table for the terminal: a header and one line per frame.
std::string JudgementsTable(const std::vector<FrameJudgement>& rows, bool withStacked);

}  // namespace lumivane::pipeline
