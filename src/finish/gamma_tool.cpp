/*
 * Connects the gamma controls and curve files to the session. Each handler updates the session's
 * curve or gamma tables, then calls Change_Layers so the picture is drawn again. InstallGammaTool
 * resets the curve and registers the Gamma1spin handler. That handler ignores Replay-origin
 * changes, so Reset_Gamma's own value does not trigger a second table rebuild.
 */
#include "finish/gamma_tool.hpp"

#include "finish/gamma_curve_file.hpp"
#include "finish/gamma_tables.hpp"
#include "session/session.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace lumivane::finish {

void Gamma1spinChange(Session& s) {
  const double g = s.Controls.Double("Gamma1spin");
  if (!ApplyGammaValue(s.Finishing.GammaLUT, g, s.Controls.Index("HistoChannel"))) {
    // A rejected gamma leaves the tables untouched. The box is set to 1 and the picture is not
    // redrawn here.
    s.Controls.SetDouble("Gamma1spin", 1.0);
    return;
  }
  wavelet::Change_Layers(s);
}

void Reset_Gamma(Session& s) {
  s.Controls.SetDouble("Gamma1spin", 1.0, Origin::Replay);
  ResetGammaCurve(s.Finishing.Curve, s.Controls.Checked("Linearspline"));
  // After a reset and after a load the tables are normalised. Mouse edits below are not.
  BuildGammaTables(s.Finishing.Curve, true, s.Finishing.GammaLUT);
  wavelet::Change_Layers(s);
}

void GammaCurveEdited(Session& s) {
  BuildGammaTables(s.Finishing.Curve, false, s.Finishing.GammaLUT);
  wavelet::Change_Layers(s);
}

void LoadGammaCurve(Session& s, const std::string& path) {
  // ReadGammaCurveFile throws before SetEditedCurve runs, so a bad file leaves the curve and the
  // tables unchanged.
  SetEditedCurve(s.Finishing.Curve, ReadGammaCurveFile(path), s.Controls.Checked("Linearspline"));
  BuildGammaTables(s.Finishing.Curve, true, s.Finishing.GammaLUT);
  wavelet::Change_Layers(s);
}

void SaveGammaCurve(const Session& s, const std::string& path) { WriteGammaCurveFile(path, s.Finishing.Curve); }

void InstallGammaTool(Session& s) {
  ResetGammaCurve(s.Finishing.Curve, false);
  s.Controls.OnChange("Gamma1spin", [&s](Origin o) {
    if (o != Origin::Replay) Gamma1spinChange(s);
  });
}

}  // namespace lumivane::finish
