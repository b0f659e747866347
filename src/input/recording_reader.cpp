/*
 * Merges what each job's read log counted into one stage outcome on the driving thread.
 */
#include "input/recording_reader.hpp"

#include <algorithm>

namespace lumivane::input {

void MergeStageLogs(StageOutcome& outcome, const std::vector<SlotReadLog>& logs) {
  for (const auto& log : logs) {
    outcome.Done += log.Used;
    outcome.Skipped.insert(outcome.Skipped.end(), log.Skipped.begin(), log.Skipped.end());
  }
  // Stable sort keeps log order among entries of the same frame.
  std::stable_sort(outcome.Skipped.begin(), outcome.Skipped.end(),
                   [](const SkippedFrame& a, const SkippedFrame& b) { return a.Frame < b.Frame; });
}

}  // namespace lumivane::input
