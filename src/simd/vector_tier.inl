// The whole of a vector tier's translation unit, given the tier's name
// (MURTAV_TIER, which is its namespace and names its Kernels), the features its target
// has (MURTAV_TIER_FEATURES) and its vector's width (MURTAV_TIER_WIDTH): the
// generic kernels compiled for its vector under its target, and its Kernels.

#if MURTAV_SIMD_X86
#include "simd/kernels.hpp"
#include "simd/tier_unit.hpp"

#define MURTAV_PASTE2(a, b) a##b
#define MURTAV_PASTE(a, b) MURTAV_PASTE2(a, b)

namespace murtav::simd {

MURTAV_TARGET_BEGIN(MURTAV_TIER_FEATURES)
namespace MURTAV_TIER {
#include "simd/masks.inl"
#include "simd/vec128.inl"
#if MURTAV_TIER_WIDTH == 32
#include "simd/vec256.inl"
using V = V32;
#else
using V = V16;
#endif
static_assert(V::width <= MAX_WIDTH);
#include "simd/tier_unit.inl"
}  // namespace MURTAV_TIER
MURTAV_TARGET_END

extern const Kernels MURTAV_PASTE(MURTAV_TIER, _kernels);
constinit const Kernels MURTAV_PASTE(MURTAV_TIER, _kernels) = MURTAV_TIER::tier_kernels();

}  // namespace murtav::simd
#endif
