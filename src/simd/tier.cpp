#include "simd/tier.hpp"

#include <cstdlib>
#include <cstring>

#include "simd/config.hpp"

#if MURTAV_SIMD_X86
#include <cpuid.h>
#endif

namespace murtav::simd {

namespace {

#if MURTAV_SIMD_X86
// Whether the system saves the mask registers and all of the 64-byte ones
// (XCR0 bits 1, 2, 5, 6 and 7): a processor that has AVX-512 may run under
// one that does not.
bool saves_zmm() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE)) return false;
  unsigned lo = 0, hi = 0;
  __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (lo & 0xE6) == 0xE6;
}
#endif

Tier detect() {
#if MURTAV_SIMD_X86
  // __builtin_cpu_supports("avx2") also asks whether the system saves the
  // upper halves of the registers.
  const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
                    __builtin_cpu_supports("popcnt");
  if (avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
      __builtin_cpu_supports("avx512vbmi2") && saves_zmm())
    return Tier::avx512;
  if (avx2) return Tier::avx2;
  if (__builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1")) return Tier::sse41;
#endif
  return Tier::scalar;
}

}  // namespace

const char* name(Tier t) {
  switch (t) {
    case Tier::avx512:
      return "avx512";
    case Tier::avx2:
      return "avx2";
    case Tier::sse41:
      return "sse41";
    case Tier::scalar:
      break;
  }
  return "scalar";
}

// MURTAV_TIER names a lower tier to run instead, for measuring one tier
// against another on the same machine; it is for developers, not documented
// for users, and a tier the processor lacks is never taken.
Tier lowered(Tier best) {
  const char* asked = std::getenv("MURTAV_TIER");
  if (!asked) return best;
  for (const Tier t : TIERS)
    if (std::strcmp(asked, name(t)) == 0 && static_cast<int>(t) < static_cast<int>(best)) return t;
  return best;
}

Tier best_tier() {
  static const Tier best = lowered(detect());
  return best;
}

}  // namespace murtav::simd
