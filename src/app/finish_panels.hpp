// The finishing tools' panels (gamma, histogram, RGB balance, RGB alignment, colour mixing)
// and the controls of the Finalize page. Widgets that show an option carry the control's name.
#pragma once

class QWidget;
class QLayout;

namespace lumivane {

class Session;

QWidget* BuildGammaPanel(Session& s);
QWidget* BuildHistogramPanel();
QWidget* BuildBalancePanel();
QWidget* BuildRgbAlignPanel();
QWidget* BuildColourMixPanel();
// The Finalize page's side column: contrast and brightness, hue, saturation and lightness,
// black and white, and buttons that open the tool panels.
QLayout* BuildFinalizeControls();

}  // namespace lumivane
