// The whole image sharpened area by area: for each tile the layers of an area at its
// origin, their recombination and the display of the tile, then the channels prepared
// around the next tile. Reads no session: the Do-All adapter (wavelet_stage.hpp) plans the
// tiles, shows the progress and restores the processing area.
#pragma once
#include <functional>
#include <vector>

#include "wavelet/decomposition.hpp"
#include "wavelet/recombination.hpp"
#include "wavelet/wavelet_view.hpp"

namespace lumivane::wavelet {

// Called before each tile with its number (from 1), the tile count and the origin; false
// stops the run there (a cancel). `layer` texts name the layer being computed.
struct TileSteps {
  std::function<bool(int done, int tiles, int x, int y)> Tile;
  std::function<void(int x, int y)> Layer;  // before each layer of the tile at x, y
  std::function<void()> TileShown;          // after each tile is displayed
};

// Sharpens the tiles at the origins xs x ys (rows of tiles, top first) with areas of
// view.Area's size. view.Area itself is not moved. Returns false when a step stopped it.
bool SharpenTiles(const WaveletView& view, const LayerSettings& st, const DisplayInputs& display,
                  const std::vector<int>& xs, const std::vector<int>& ys, const TileSteps& steps);

}  // namespace lumivane::wavelet
