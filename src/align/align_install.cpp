/*
 * Hooks the alignment controls to their effects on the session. Toggling any pre-filter switch
 * updates the Show_Prefilter caption, gamma changes rebuild the preview gamma table while Pregamma
 * is ticked, and limit changes re-run the frame preselection once the session is aligned. The
 * handlers capture the session by reference, so it must outlive them.
 */
#include "align/align_install.hpp"

#include "align/frame_limit.hpp"
#include "align/point_editing.hpp"
#include "align/point_placement.hpp"
#include "align/prefilter.hpp"
#include "session/session.hpp"

namespace lumivane::align {

namespace {

void UpdatePrefilterCaption(Session& s) {
  const std::string caption = PrefilterActive(s.Controls) ? "Prefilter Active" : "Show Prefilter";
  // Describe is called only when the caption actually differs from the current one.
  if (s.Controls.Info("Show_Prefilter").Caption != caption) s.Controls.Describe("Show_Prefilter", caption, "");
}

}  // namespace

void InstallAlignment(Session& s) {
  Controls& c = s.Controls;
  for (const char* name : {"Avidebay", "Normalize", "PreBlur", "PreGradient", "Pregamma", "PreStretch", "negative"})
    c.OnChange(name, [&s](Origin) { UpdatePrefilterCaption(s); });
  auto gamma = [&s](Origin) {
    if (s.Controls.Checked("Pregamma")) BuildPreviewGamma(s.Finishing.GammaLUT, s.Controls.Double("Previewgamma"));
  };
  c.OnChange("Pregamma", gamma);
  c.OnChange("Previewgamma", gamma);
  c.OnChange("NoAlignpoints", [&s](Origin) { NoAlignpointsChange(s); });
  c.OnChange("sensitivity", [&s](Origin) { sensitivityChange(s); });
  c.OnChange("SetRegionofInterestbutton1",
             [&s](Origin) { SetRegionOfInterest(s, s.Controls.Checked("SetRegionofInterestbutton1")); });
  c.OnChange("LimitMethod", [&s](Origin) {
    ApplyLimitMethod(s);
    if (s.AlignState == AlignStage::Aligned) PreselectLimit(s, false);
  });
  for (const char* name : {"OptimizeQualitySpin", "LimitNoOfFrames"})
    c.OnChange(name, [&s](Origin) {
      if (s.AlignState == AlignStage::Aligned) PreselectLimit(s, false);
    });
  // Brings the gamma table and the caption in line with the controls as they stand when this runs.
  if (c.Checked("Pregamma")) BuildPreviewGamma(s.Finishing.GammaLUT, c.Double("Previewgamma"));
  UpdatePrefilterCaption(s);
}

}  // namespace lumivane::align
