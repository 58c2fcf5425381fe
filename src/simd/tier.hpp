#pragma once
// The instruction-set tiers that the kernels are compiled for. A tier is
// named by the features its code uses, every one of them: the processor must
// have them all, or the tier below runs.
#include <cstddef>

namespace murtav::simd {

enum class Tier : int {
  scalar = 0,  // no vector code: every build, every processor
  sse41 = 1,   // SSSE3 and SSE4.1, 16 bytes a vector
  avx2 = 2,    // AVX2, BMI1, BMI2 and POPCNT, 32 bytes a vector
  // AVX-512 F, BW, VL, VBMI and VBMI2 besides, with the system saving the
  // 64-byte registers: 64 bytes a vector where a kernel has them
  avx512 = 3,
};

inline constexpr Tier TIERS[] = {Tier::scalar, Tier::sse41, Tier::avx2, Tier::avx512};

const char* name(Tier t);

// The best tier this build and this processor can run, found once.
Tier best_tier();

inline bool can_run(Tier t) { return static_cast<int>(t) <= static_cast<int>(best_tier()); }

}  // namespace murtav::simd
