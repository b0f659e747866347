/*
 * Switches the stage tab, recomputing stale wavelet layers when the wavelet tab results.
 */
#include "pipeline/tab_pages.hpp"

#include "session/session.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace lumivane::pipeline {

TabPagesOutcome Change_TabPages(Session& s, int requested) {
  TabPagesOutcome out = SelectStageTab(s, requested);
  // Tests the tab SelectStageTab settled on, which may differ from the one requested.
  if (out.Tab == kTabWavelet && s.Wavelet.LayersDirty) {
    wavelet::Calc_Waveletlayers(s);
    out.LayersRecomputed = true;
  }
  return out;
}

}  // namespace lumivane::pipeline
