// Changing the stage tab: the session's gate and view state, then the wavelet layers
// recomputed when the wavelet tab opens on a stack whose layers are out of date.
#pragma once
#include "session/stage_tabs.hpp"

namespace lumivane::pipeline {

// Change_TabPages: SelectStageTab, then Calc_Waveletlayers on the wavelet tab when the
// layers are dirty.
TabPagesOutcome Change_TabPages(Session& s, int requested);

}  // namespace lumivane::pipeline
