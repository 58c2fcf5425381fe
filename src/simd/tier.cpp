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
// XCR0: bits 1 and 2 for the 16-byte and the upper halves of the 32-byte
// registers, 5, 6 and 7 for the mask registers and the rest of the 64-byte
// ones. xgetbv may be run only where the system has set OSXSAVE.
unsigned saved_state() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE)) return 0;
  unsigned lo = 0, hi = 0;
  __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return lo;
}
#endif

}  // namespace

Tier tier_for(const Features& f) {
  // Every feature a tier's code uses, not only the one it is known by:
  // Penryn has SSE4.1 and no POPCNT, some Haswells AVX2 and no BMI2, and
  // Skylake-SP AVX-512 without VBMI, where the tier above would stop on an
  // instruction the processor lacks.
  const bool sse41 = f.ssse3 && f.sse41;
  const bool avx2 = sse41 && f.popcnt && f.avx2 && f.bmi1 && f.bmi2 && f.saves_ymm;
  const bool avx512 = avx2 && f.avx512f && f.avx512bw && f.avx512vl && f.avx512vbmi && f.avx512vbmi2 && f.saves_zmm;
  return avx512 ? Tier::avx512 : avx2 ? Tier::avx2 : sse41 ? Tier::sse41 : Tier::scalar;
}

Features read_features() {
  Features f;
#if MURTAV_SIMD_X86
  f.ssse3 = __builtin_cpu_supports("ssse3");
  f.sse41 = __builtin_cpu_supports("sse4.1");
  f.popcnt = __builtin_cpu_supports("popcnt");
  f.avx2 = __builtin_cpu_supports("avx2");
  f.bmi1 = __builtin_cpu_supports("bmi");
  f.bmi2 = __builtin_cpu_supports("bmi2");
  f.avx512f = __builtin_cpu_supports("avx512f");
  f.avx512bw = __builtin_cpu_supports("avx512bw");
  f.avx512vl = __builtin_cpu_supports("avx512vl");
  f.avx512vbmi = __builtin_cpu_supports("avx512vbmi");
  f.avx512vbmi2 = __builtin_cpu_supports("avx512vbmi2");
  const unsigned xcr0 = saved_state();
  f.saves_ymm = (xcr0 & 0x6) == 0x6;
  f.saves_zmm = (xcr0 & 0xE6) == 0xE6;
#endif
  return f;
}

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

namespace {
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
}  // namespace

Tier best_tier() {
  static const Tier best = lowered(tier_for(read_features()));
  return best;
}

}  // namespace murtav::simd
