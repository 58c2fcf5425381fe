/*
 * Picks the kernel set for a tier; without x86 vector code the tier is ignored and the scalar set
 * serves them all.
 */
#include "simd/kernels.hpp"

#include "simd/config.hpp"

namespace murtav::simd {

extern const Kernels scalar_kernels;
#if MURTAV_SIMD_X86
extern const Kernels sse41_kernels;
extern const Kernels avx2_kernels;
extern const Kernels avx512_kernels;
#endif

const Kernels& kernels(Tier t) {
#if MURTAV_SIMD_X86
  if (t == Tier::avx512) return avx512_kernels;
  if (t == Tier::avx2) return avx2_kernels;
  if (t == Tier::sse41) return sse41_kernels;
#else
  (void)t;
#endif
  return scalar_kernels;
}

}  // namespace murtav::simd
