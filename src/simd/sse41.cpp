// The tier of SSSE3 and SSE4.1: the generic kernels 16 bytes at a time.
#include "simd/config.hpp"

#define MURTAV_TIER sse41
#define MURTAV_TIER_FEATURES "ssse3,sse4.1"
#define MURTAV_TIER_WIDTH 16
#include "simd/vector_tier.inl"
