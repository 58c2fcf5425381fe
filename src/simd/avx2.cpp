// The tier of AVX2, BMI1, BMI2 and POPCNT: the generic kernels 32 bytes at a time.
#include "simd/config.hpp"

#define MURTAV_TIER avx2
#define MURTAV_TIER_FEATURES "avx2,bmi,bmi2,popcnt"
#define MURTAV_TIER_WIDTH 32
#include "simd/vector_tier.inl"
