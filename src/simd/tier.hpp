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

// What a processor has of the features the tiers use, and whether the system
// saves the registers they need across a switch: a processor with AVX2 or
// AVX-512 may run under a system (or a hypervisor) that does not.
struct Features {
  bool ssse3 = false;
  bool sse41 = false;
  bool popcnt = false;
  bool avx2 = false;
  bool bmi1 = false;
  bool bmi2 = false;
  bool avx512f = false;
  bool avx512bw = false;
  bool avx512vl = false;
  bool avx512vbmi = false;
  bool avx512vbmi2 = false;
  bool saves_ymm = false;  // the upper halves of the 32-byte registers
  bool saves_zmm = false;  // the mask registers and all of the 64-byte ones
};

// The best tier a processor with these features can run.
Tier tier_for(const Features& f);

// This processor's features as this build reads them: none in a build
// without vector code, which runs the scalar tier alone.
Features read_features();

// The best tier this build and this processor can run, found once:
// tier_for(read_features()), or lower where MURTAV_TIER asks for it.
Tier best_tier();

inline bool can_run(Tier t) { return static_cast<int>(t) <= static_cast<int>(best_tier()); }

}  // namespace murtav::simd
