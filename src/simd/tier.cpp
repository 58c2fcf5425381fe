#include "simd/tier.hpp"

#include "simd/config.hpp"

namespace murtav::simd {

namespace {

Tier detect() {
#if MURTAV_SIMD_X86
  // __builtin_cpu_supports("avx2") also asks whether the system saves the
  // upper halves of the registers.
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
      __builtin_cpu_supports("popcnt"))
    return Tier::avx2;
  if (__builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1")) return Tier::sse41;
#endif
  return Tier::scalar;
}

}  // namespace

const char* name(Tier t) {
  switch (t) {
    case Tier::avx2:
      return "avx2";
    case Tier::sse41:
      return "sse41";
    case Tier::scalar:
      break;
  }
  return "scalar";
}

Tier best_tier() {
  static const Tier best = detect();
  return best;
}

}  // namespace murtav::simd
