// The inner loops of the wavelet passes, one contiguous row at a time, built for AVX2 as
// well where the processor has it (the sums are the same: no fused multiply-add).
#pragma once

namespace lumivane::wavelet {

// acc[i] += t * in[i], i < n.
void AddScaled(double* acc, const float* in, double t, int n);
// out[i] = acc[i] as float.
void StoreRow(float* out, const double* acc, int n);
// acc[i] = in[i].
void LoadRow(double* acc, const float* in, int n);

// Round half to even, as the display pass rounds (the current rounding mode; |v| < 2^51).
inline int RoundEven(double v) { return static_cast<int>((v + 6755399441055744.0) - 6755399441055744.0); }

}  // namespace lumivane::wavelet
