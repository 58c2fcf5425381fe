#pragma once
// Running a test on each tier the machine has: the converters, watches and
// kernels that the test helpers make take the tier asked for here.
#include <iterator>

#include "simd/kernels.hpp"
#include "simd/tier.hpp"

namespace murtav::test {

using simd::Tier;
inline constexpr const Tier (&KERNELS)[std::size(simd::TIERS)] = simd::TIERS;

inline Tier& current_tier() {
  static thread_local Tier t = simd::best_tier();
  return t;
}

// Asks for tier k; false where the machine cannot run it.
inline bool use(Tier k) {
  if (!simd::can_run(k)) return false;
  current_tier() = k;
  return true;
}

using simd::name;
inline const simd::Kernels& current_kernels() { return simd::kernels(current_tier()); }

// The best tier again when the test ends, also when an assertion ends it early.
struct RestoreKernels {
  ~RestoreKernels() { current_tier() = simd::best_tier(); }
};

}  // namespace murtav::test
