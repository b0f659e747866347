// The registration graph: every frame in quality order with its quality (relative to the
// best, so the curve starts at 1 and falls) and the tracking difference of one alignment
// point (-1 where the frame is left out or its track failed).
#pragma once
#include <vector>

namespace lumivane {
class Session;
}

namespace lumivane::align {

struct RegistrationSeries {
  std::vector<double> Quality;     // by rank
  std::vector<double> Difference;  // by rank
  double DifferenceMax = 0;        // the largest difference of the frames used (0 if none)
};

// Empty with fewer than 3 frames or before the frames are sorted by quality.
RegistrationSeries RegistrationGraph(const Session& s, int point = 1);

}  // namespace lumivane::align
