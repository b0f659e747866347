// The wavelet stage as the front ends drive it: decomposition of the processing area when
// the layers are dirty, recombination and display after every change, moving the area,
// "Do All" over the whole image, the layer-1 denoise statistics, the layer preview and the
// handlers of the wavelet controls.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace lumivane {
class Session;
}

namespace lumivane::wavelet {

// Sizes the work planes, area planes and processed picture for the current stack.
void SetupWaveletBuffers(Session& s);

// Decomposes the area when LayersDirty, then recombines and shows (Change_Layers).
// Does nothing while a scheme is being applied or before there is a stack.
void Calc_Waveletlayers(Session& s);
// Recombination and display pass of the area (see recombination.hpp).
void Change_Layers(Session& s);

// Fills the work planes from the stack again (with the red and blue shifts as they stand),
// keeping the layers: a shift change shows at once, the layers follow at the next
// decomposition.
void PrepareWorkPlanes(Session& s);
// A layer slider moved: captions, recombination when Autoprocessbox is on, and whether the
// area now covers the whole image.
void Start_LayerCHange(Session& s);

// Centres the processing area on (x, y) (image pixels), refreshes the picture outside it
// from the stack, decomposes and shows it.
void MoveProcessingArea(Session& s, int x, int y);
// The area size chosen in Processarea ("2048" ... "128").
void ProcessareaChange(Session& s);

// The tile origins "Do All" visits along one side of `size` pixels with an area of
// `area` pixels and a tile margin of `margin`: steps of area - 2 margin until a tile reaches
// the far edge. Empty when the area is too small to step.
std::vector<int> TileOrigins(int size, int area, int margin);
// The tile margin: the design's LevelStep + 5 * Multiplicant + 10, or the update margin
// when that is larger.
int TileMargin(Session& s);
// Sharpens the whole image tile by tile (cancel stops issuing tiles); the area the user had
// set is restored and recomputed. Returns false with a message when the area is too small.
bool CALL_DOALL(Session& s);
// The whole image sharpened with the wavelet controls as they stand (the kernels rebuilt from
// them first), as a headless run or a batch step does it: Do All, no question.
bool SharpenWholeImage(Session& s);

// The image pixel under pixel (x, y) of the processed picture as shown (flips undone).
std::pair<int, int> ImagePixelOfView(const Session& s, int x, int y);

// Kernel builders and resets of the wavelet page.
void SetGaussian(Session& s);
void Setwavelet(Session& s);
void ResetWavelets(Session& s);
void ResetWaveletFilter(Session& s);
void SetFilterlayers(Session& s);

// Denoise and deringing statistics: the largest local deviation of the stack, the layer-1
// histograms of the area and the thresholds from the NoiseTrackbar percentage.
void ComputeMaxRinging(Session& s);
void calcstatslayer1(Session& s);
void DenoiseThresholds(Session& s);

// Paints detail layer L of the area into the processed picture: red where it darkens,
// green where it brightens. The caller keeps the picture to put back.
void PreviewLayer(Session& s, int layer);

// The pointer read-out over the processed picture at image pixel (x, y): "X=.. Y=..
// Stack=<coverage>", " PT=<nearest point>" when the last stack's geometry is kept, and
// " RGB=raw(r g b) user(r g b)" (work planes, picture bytes) for stacks of the frames'
// scale; empty within 10 pixels of the right and bottom edges.
std::string AreaStatusText(const Session& s, int x, int y);

// The caption of a layer button for weight w: "1.0", "2.5", "12.0", "-0.5" (4 characters
// while a slider moves).
std::string LayerWeightCaption(double weight, bool moving = false);

// Change handlers of the wavelet controls.
void InstallWavelets(Session& s);

}  // namespace lumivane::wavelet
