// Splits a pass over image rows into contiguous bands run on a pool of worker threads
// that lives as long as the program. Every output element of a pass is computed on its own,
// so the result does not depend on the number of bands.
#pragma once
#include <functional>

namespace lumivane::wavelet {

// Runs fn(first, last, band) over bands of the rows first..last (inclusive) on `threads`
// workers (the calling thread waits); small passes run on the calling thread. One pass runs
// at a time.
void RunRows(int threads, int first, int last, const std::function<void(int, int, int)>& fn);

}  // namespace lumivane::wavelet
