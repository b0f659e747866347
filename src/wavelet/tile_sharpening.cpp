/*
 * Sharpens the image tile by tile using a local copy of the processing area, so the caller's area
 * stays where it was. Callbacks in steps report progress and can stop the run between tiles.
 */
#include "wavelet/tile_sharpening.hpp"

namespace lumivane::wavelet {

bool SharpenTiles(const WaveletView& view, const LayerSettings& st, const DisplayInputs& display,
                  const std::vector<int>& xs, const std::vector<int>& ys, const TileSteps& steps) {
  ProcessingArea tile = view.Area;
  // Every member of v comes from view except the area, which is the local tile.
  const WaveletView v{view.Data,     view.LayerSet, view.WaveletKernels, tile, view.Denoise, view.GammaLUT,
                      view.RgbAlignment, view.ProcessedImage, view.DisplayHistograms};
  const int w = v.Data.StackSizeW, h = v.Data.StackSizeH;
  const int margin = UpdateMargin(st, v.WaveletKernels);
  const int tiles = static_cast<int>(xs.size() * ys.size());
  int done = 0;
  for (int ty : ys) {
    for (int tx : xs) {
      // done counts from 1; a false return stops before this tile, and the tiles already shown
      // stay shown.
      if (steps.Tile && !steps.Tile(++done, tiles, tx, ty)) return false;
      tile.OriginX = tx;
      tile.OriginY = ty;
      for (int l = 1; l <= kWaveletLayers; ++l) {
        if (steps.Layer) steps.Layer(tx, ty);
        ComputeLayer(v, st, l);
      }
      Recombine(v, st);
      // Only the tile less the margin on its inner edges is displayed.
      DisplayPass(v, st, display, UpdateRect(AreaRect::Of(tile, w, h), w, h, margin));
      // The next tile reads the prepared image around it, not this tile's residual.
      PrepareChannels(v, st, PrepareRegion(v, st));
      if (steps.TileShown) steps.TileShown();
    }
  }
  return true;
}

}  // namespace lumivane::wavelet
