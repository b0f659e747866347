// The debayering's kernels at the vector width every supported processor has.
#define LUMIVANE_DEBAYER_NS lanes
#include "input/debayer_kernels.inl"
