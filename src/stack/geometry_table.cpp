/*
 * Builds the per-pixel table of nearest points. BuildGeometryTable gathers the enabled points as
 * sites in stack-area coordinates and buckets them in a SiteGrid. It then splits the rows into
 * bands, which worker-pool jobs fill through FillRows. Each pixel searches outward ring by ring
 * and keeps its K best candidates in a small sorted array. After the pool has run, the weights are
 * normalised per pixel and the table is marked built.
 */
#include "stack/geometry_table.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "session/frame_jobs.hpp"
#include "session/session.hpp"
#include "session/worker_pool.hpp"

namespace lumivane::stack {

namespace {

struct Site {
  float X, Y;
  int Number;
};

// Points bucketed into square cells of the stack area (sites outside fall into the border
// cells), for a search that widens ring by ring.
class SiteGrid {
 public:
  SiteGrid(const std::vector<Site>& sites, int width, int height) {
    const double area = std::max(1.0, static_cast<double>(width) * height);
    // The cell is about 1.5 times the side of the area per point, and at least 8 pixels. For an
    // 800 x 600 area and 48 sites, sqrt(480000 / 48) = 100; times 1.5 gives 150, so the grid has 6
    // columns and 5 rows.
    cell_ = std::max(8, static_cast<int>(std::sqrt(area / std::max<size_t>(sites.size(), 1)) * 1.5));
    cols_ = width / cell_ + 1;
    rows_ = height / cell_ + 1;
    cells_.assign(static_cast<size_t>(cols_) * rows_, {});
    for (const Site& s : sites) cells_[static_cast<size_t>(RowOf(s.Y)) * cols_ + ColOf(s.X)].push_back(s);
  }
  int ColOf(double x) const { return std::clamp(static_cast<int>(std::floor(x / cell_)), 0, cols_ - 1); }
  int RowOf(double y) const { return std::clamp(static_cast<int>(std::floor(y / cell_)), 0, rows_ - 1); }
  int Cell() const { return cell_; }
  int Cols() const { return cols_; }
  int Rows() const { return rows_; }
  const std::vector<Site>& At(int c, int r) const { return cells_[static_cast<size_t>(r) * cols_ + c]; }

 private:
  int cell_ = 8, cols_ = 1, rows_ = 1;
  std::vector<std::vector<Site>> cells_;
};

struct Candidate {
  float D2;
  int Number;
};

// Nearer first; of equally near points the higher number first.
inline bool Before(const Candidate& a, const Candidate& b) {
  return a.D2 < b.D2 || (a.D2 == b.D2 && a.Number > b.Number);
}

void FillRows(GeometryTable& table, const SiteGrid& grid, int k, int width, int firstRow, int lastRow) {
  Candidate best[kMaxGeometryNeighbours];
  for (int y = firstRow; y <= lastRow; ++y) {
    TPixelGeometry* row = table.Row(y);
    for (int x = 0; x < width; ++x) {
      int found = 0;
      const int c0 = grid.ColOf(x), r0 = grid.RowOf(y);
      const int maxRing = std::max(grid.Cols(), grid.Rows());
      for (int ring = 0; ring <= maxRing; ++ring) {
        // Points of cells beyond this ring lie at least ring * cell - cell away... the
        // pixel sits somewhere in its own cell, so ring r + 1 is at least r * cell away.
        if (found == k) {
          // With a cell of 150, the reach at ring 2 is 149. The search then ends only if the K-th
          // best squared distance is under 149 * 149 = 22201.
          const double reach = static_cast<double>(ring - 1) * grid.Cell() - 1.0;
          if (reach > 0 && best[k - 1].D2 < reach * reach) break;
        }
        for (int r = r0 - ring; r <= r0 + ring; ++r) {
          if (r < 0 || r >= grid.Rows()) continue;
          const bool edgeRow = r == r0 - ring || r == r0 + ring;
          // Ring 0 is the pixel's own cell. On the top and bottom rows of a ring every column is
          // visited. Rows in between jump from c0 - ring straight to c0 + ring, so only the
          // outline of the ring is searched.
          for (int c = c0 - ring; c <= c0 + ring; c += (edgeRow || ring == 0) ? 1 : 2 * ring) {
            if (c < 0 || c >= grid.Cols()) continue;
            for (const Site& s : grid.At(c, r)) {
              const double dx = x - static_cast<double>(s.X), dy = y - static_cast<double>(s.Y);
              const Candidate cand{static_cast<float>(dx * dx + dy * dy), s.Number};
              // Insertion keeps best ordered by Before. While fewer than k are held, the candidate
              // is added; after that, it only enters by displacing the last entry.
              if (found < k) {
                int i = found++;
                while (i > 0 && Before(cand, best[i - 1])) best[i] = best[i - 1], --i;
                best[i] = cand;
              } else if (Before(cand, best[k - 1])) {
                int i = k - 1;
                while (i > 0 && Before(cand, best[i - 1])) best[i] = best[i - 1], --i;
                best[i] = cand;
              }
            }
          }
        }
      }
      TPixelGeometry& cell = row[x];
      for (int i = 0; i < kMaxGeometryNeighbours; ++i) {
        cell.Points[i] = i < found ? best[i].Number : 0;
        // Unused slots get point 0 with weight 0. A pixel lying exactly on a site gets a raw
        // weight of 1 for that site.
        cell.Weights[i] = i < found ? (best[i].D2 > 0 ? 1.0f / best[i].D2 : 1.0f) : 0.0f;
      }
    }
  }
}

}  // namespace

void BuildGeometryTable(const AlignPoints& p, const AverageGeometry& average, const GeometryRequest& r,
                        GeometryTable& table) {
  table.Allocate(r.Width, r.Height);
  std::vector<Site> sites;
  for (int k = 1; k <= p.AlignPointCount; ++k) {
    if (!p.Enabled[static_cast<size_t>(k)]) continue;
    float x = p[k].X, y = p[k].Y;
    if (r.CorrectGeometry) x -= average[k].X, y -= average[k].Y;
    sites.push_back({x + static_cast<float>(r.OriginX), y + static_cast<float>(r.OriginY), k});
  }
  // With no enabled points or with zero Neighbours, k is 0, so no band runs and the table is still
  // marked built.
  const int k = std::clamp(std::min(r.Neighbours, static_cast<int>(sites.size())), 0, kMaxGeometryNeighbours);
  if (k > 0 && r.Width > 0 && r.Height > 0) {
    const SiteGrid grid(sites, r.Width, r.Height);
    const auto bands = SplitRows(r.Height, std::max(r.Jobs, 1));
    const PoolLease lease(static_cast<int>(bands.size()));
    WorkerPool& pool = *lease;
    class Band : public ThreadJob {
     public:
      // Band holds references to the table and to the local grid, and both live until the end of
      // this block, past pool.Run(true).
      Band(GeometryTable& t, const SiteGrid& g, int k, int w, JobRange b) : t_(t), g_(g), k_(k), w_(w), b_(b) {}
      void Execute() override {
        if (!b_.Empty()) FillRows(t_, g_, k_, w_, b_.First, b_.Last);
      }

     private:
      GeometryTable& t_;
      const SiteGrid& g_;
      int k_, w_;
      JobRange b_;
    };
    for (const JobRange& b : bands) pool.Add<Band>(table, grid, k, r.Width, b);
    pool.Run(true);
    // Normalise: the weights of every cell sum to 1.
    for (int y = 0; y < r.Height; ++y) {
      TPixelGeometry* row = table.Row(y);
      for (int x = 0; x < r.Width; ++x) {
        float sum = 0;
        // For two points at distances 1 and 2, the raw weights 1 and 0.25 become 0.8 and 0.2.
        for (int i = 0; i < k; ++i) sum += row[x].Weights[i];
        if (sum > 0)
          for (int i = 0; i < k; ++i) row[x].Weights[i] /= sum;
      }
    }
  }
  table.SetBuilt(true);
}

void FindNearestAlignPoints(Session& s, const GeometryRequest& r) {
  Host& h = s.host();
  // The status text is set for the duration of the build and cleared after it.
  h.SetStatusText(kStatusActivity, "Find nearest AlignPoints per Pixel");
  BuildGeometryTable(s.AlignPoints, s.Alignment.AverageGeometry, r, s.Stack.GeometryTable);
  h.SetStatusText(kStatusActivity, "");
}

}  // namespace lumivane::stack
