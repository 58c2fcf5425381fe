// The tier of AVX2, BMI1, BMI2 and POPCNT: the generic kernels 32 bytes at a time.
#include "simd/config.hpp"
#include "simd/kernels.hpp"

#if MURTAV_SIMD_X86
#include "simd/tier_unit.hpp"

namespace murtav::simd {

MURTAV_TARGET_BEGIN("avx2,bmi,bmi2,popcnt")
namespace avx2 {
#include "simd/vec128.inl"
#include "simd/vec256.inl"
using V = V32;
#include "simd/tier_unit.inl"
}  // namespace avx2
MURTAV_TARGET_END

extern const Kernels avx2_kernels;
constinit const Kernels avx2_kernels = avx2::tier_kernels(Tier::avx2);

}  // namespace murtav::simd
#endif
