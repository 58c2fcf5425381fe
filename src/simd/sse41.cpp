// The tier of SSSE3 and SSE4.1: the generic kernels 16 bytes at a time.
#include "simd/config.hpp"
#include "simd/kernels.hpp"

#if MURTAV_SIMD_X86
#include "simd/tier_unit.hpp"

namespace murtav::simd {

MURTAV_TARGET_BEGIN("ssse3,sse4.1")
namespace sse41 {
#include "simd/vec128.inl"
using V = V16;
#include "simd/tier_unit.inl"
}  // namespace sse41
MURTAV_TARGET_END

extern const Kernels sse41_kernels;
constinit const Kernels sse41_kernels = sse41::tier_kernels(Tier::sse41);

}  // namespace murtav::simd
#endif
