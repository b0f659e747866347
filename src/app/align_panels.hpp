// The contents of the Align page's panels: the alignment points panel (placement settings,
// the points list and the point-file buttons) and the pre-filter panel. Widgets that show
// an option carry the control's name.
#pragma once

class QWidget;

namespace lumivane {
QWidget* BuildPointsPanel();
QWidget* BuildPrefilterPanel();
// The tracking settings of the advanced alignment panel.
QWidget* BuildAdvancedAlignPanel();
// The stage buttons and the limit settings of the Align page.
QWidget* BuildAlignStageBox();
}  // namespace lumivane
