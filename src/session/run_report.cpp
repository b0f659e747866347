/*
 * Collects a run's timings, counts, texts, raw JSON fragments and skipped frames, each kept in the
 * order of first insertion, and writes them as a single JSON object followed by a newline. Timings
 * add up per stage, while the other setters replace the earlier value of a key.
 */
#include "session/run_report.hpp"

#include "session/text_format.hpp"

namespace lumivane {

void RunReport::AddTiming(const std::string& stage, double seconds) {
  for (auto& [k, v] : timings_)
    if (k == stage) { v += seconds; return; }
  timings_.emplace_back(stage, seconds);
}

void RunReport::SetCount(const std::string& key, long long value) {
  for (auto& [k, v] : counts_)
    if (k == key) { v = value; return; }
  counts_.emplace_back(key, value);
}

void RunReport::SetText(const std::string& key, const std::string& value) {
  for (auto& [k, v] : texts_)
    if (k == key) { v = value; return; }
  texts_.emplace_back(key, value);
}

void RunReport::SetJson(const std::string& key, std::string json) {
  for (auto& [k, v] : json_)
    if (k == key) { v = std::move(json); return; }
  json_.emplace_back(key, std::move(json));
}

void RunReport::AddSkipped(const std::string& stage, const SkippedFrame& frame) { skipped_.emplace_back(stage, frame); }

std::string RunReport::Json() const {
  std::string out = "{\"command\": " + JsonQuote(command_) + ", \"timings\": {";
  for (size_t i = 0; i < timings_.size(); ++i)
    out += (i ? ", " : "") + JsonQuote(timings_[i].first) + ": " + NumberText(timings_[i].second);
  out += "}";
  // Counts, texts and JSON entries become top-level members after the timings object.
  for (const auto& [k, v] : counts_) out += ", " + JsonQuote(k) + ": " + NumberText(v);
  for (const auto& [k, v] : texts_) out += ", " + JsonQuote(k) + ": " + JsonQuote(v);
  // SetJson values go in unchanged, so they must already be valid JSON.
  for (const auto& [k, v] : json_) out += ", " + JsonQuote(k) + ": " + v;
  // The skipped_frames member is left out entirely when no frame was skipped.
  if (!skipped_.empty()) {
    out += ", \"skipped_frames\": [";
    for (size_t i = 0; i < skipped_.size(); ++i) {
      const auto& [stage, f] = skipped_[i];
      out += std::string(i ? ", " : "") + "{\"stage\": " + JsonQuote(stage) + ", \"frame\": " + std::to_string(f.Frame) +
             ", \"file\": " + JsonQuote(f.File) + ", \"reason\": " + JsonQuote(f.Reason) + "}";
    }
    out += "]";
  }
  out += "}\n";
  return out;
}

}  // namespace lumivane
