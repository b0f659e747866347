// The decomposition against known values: a constant image has no detail, a single bright
// pixel gives the kernel's own values, and the residual plus the layers is the image.
#include "wavelet/decomposition.hpp"

#include "wavelet_fixture.hpp"

namespace lumivane::wavelet {
namespace {

// Layers are stored relative to the processing area, so image coordinates are shifted by the
// area's origin before indexing; the layer number is used directly as the index, 1 to 6.
double DetailAt(Session& s, int layer, int c, int x, int y) {
  return s.Wavelet.LayerSet.DetailLayers[static_cast<size_t>(layer)][static_cast<size_t>(c)](x - s.Wavelet.Area.OriginX, y - s.Wavelet.Area.OriginY);
}

TEST_F(WaveletRun, AConstantImageHasNoDetailInTheInterior) {
  // Both convolution methods, 0 (the default filter) and 1 (Gaussian), must give a flat interior.
  for (int method : {0, 1}) {
    s.Controls.SetIndex("ConvolveMethod", method);
    SetStack(120, 90, false, [](int, int, int) { return 77.0f; });
    Calc_Waveletlayers(s);
    // The samples stay at least 20 pixels from every edge, so no kernel tap of these six layers
    // reaches past the border.
    for (int l = 1; l <= 6; ++l)
      for (int y = 20; y < 70; y += 7)
        for (int x = 20; x < 100; x += 9) ASSERT_NEAR(DetailAt(s, l, 1, x, y), 0.0, 1e-4) << method << " " << l;
    // Taps beyond the edge are dropped: the smoothed border is darker, so layer 1 is positive.
    EXPECT_GT(DetailAt(s, 1, 1, 0, 45), 1.0) << method;
  }
}

TEST_F(WaveletRun, ASingleBrightPixelGivesTheKernelsOwnLayerOneValues) {
  // A 41 x 41 grey stack, black except for 100 at its centre (20, 20), so each smoothed value is
  // 100 times one kernel tap.
  SetStack(41, 41, false, [](int, int x, int y) { return x == 20 && y == 20 ? 100.0f : 0.0f; });
  s.Controls.SetIndex("ConvolveMethod", 0);
  Calc_Waveletlayers(s);
  // The centre tap is 50/98: smoothing leaves about 51.02, so layer 1 holds about 48.98; the
  // diagonal neighbour gets 6/98 of the peak, a detail of about -6.12.
  EXPECT_NEAR(DetailAt(s, 1, 1, 20, 20), 100 - 100 * 50.0 / 98, 1e-4);
  EXPECT_NEAR(DetailAt(s, 1, 1, 21, 19), -100 * 6.0 / 98, 1e-4);
  EXPECT_NEAR(DetailAt(s, 1, 1, 22, 20), 0.0, 1e-6);  // the outer ring is 0
  s.Controls.SetIndex("ConvolveMethod", 1);
  // Marks the layers for recomputation after the method changes.
  s.Wavelet.LayersDirty = true;
  Calc_Waveletlayers(s);
  // The Gaussian is applied along x and then y, so a 2-D weight is the product of two 1-D taps: t0
  // squared at the centre and t1 squared on the diagonal.
  const double t0 = s.Wavelet.WaveletKernels.GaussTap(1, 0), t1 = s.Wavelet.WaveletKernels.GaussTap(1, 1);
  EXPECT_NEAR(DetailAt(s, 1, 1, 20, 20), 100 - 100 * t0 * t0, 1e-3);
  EXPECT_NEAR(DetailAt(s, 1, 1, 21, 21), -100 * t1 * t1, 1e-3);
}

TEST_F(WaveletRun, TheResidualPlusTheLayersIsTheImage) {
  struct Case {
    const char* what;
    int method;
    bool dyadic;
  };
  for (const Case& c : {Case{"default filter", 0, false}, Case{"Gaussian", 1, false}, Case{"Gaussian dyadic", 1, true}}) {
    s.Controls.SetIndex("ConvolveMethod", c.method);
    // Waveletscheme index 0 selects the dyadic scheme, 1 the other one.
    s.Controls.SetIndex("Waveletscheme", c.dyadic ? 0 : 1);
    SetMoonStack(200, 160, true);
    Calc_Waveletlayers(s);
    for (int ch = 0; ch < 3; ++ch)
      for (int y = 0; y < 160; y += 3)
        for (int x = 0; x < 200; x += 5) {
          // The residual plane is read at image coordinates, and DetailAt shifts the layers to the
          // same place; the sum must give back the stack within 1e-3.
          double sum = s.Data.WaveletPlanes[static_cast<size_t>(ch)](x, y);
          for (int l = 1; l <= 6; ++l) sum += DetailAt(s, l, ch, x, y);
          ASSERT_NEAR(sum, s.Data.StackPlanes[static_cast<size_t>(ch)](x, y), 1e-3) << c.what << " " << x << "," << y;
        }
  }
}

TEST_F(WaveletRun, OneOrTwoWorkersGiveTheSameLayers) {
  // A layer-2 blur of 0.4 puts the blur step into the comparison as well; the one-worker result
  // and a copy of layer 3's green plane are the reference.
  SetMoonStack(300, 260);
  s.Controls.SetDouble("Blurlayer2", 0.4);
  s.Controls.SetInt("Cores", 1);
  SetGaussian(s);
  const Image16 one = s.Data.Processed16;
  const FloatPlane layer3 = s.Wavelet.LayerSet.DetailLayers[3][1];
  s.Controls.SetInt("Cores", 2);
  s.Wavelet.LayersDirty = true;
  Calc_Waveletlayers(s);
  // Equality is exact: splitting the work between two workers may not change a single value.
  EXPECT_EQ(s.Data.Processed16, one);
  for (int y = 0; y < 260; ++y)
    for (int x = 0; x < 300; ++x) ASSERT_EQ(s.Wavelet.LayerSet.DetailLayers[3][1](x, y), layer3(x, y));
}

}  // namespace
}  // namespace lumivane::wavelet
