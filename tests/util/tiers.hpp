#pragma once
// The tiers as a test parameter. A test of the product on every tier is a
// TEST_P of one of the fixtures below, instantiated over the tiers and named
// after each (EncodeKernels/RunKernels.AgreeWithThePairTable/avx2), so that a
// failure says which tier it was, and ctest runs the tiers side by side.
//
// Every tier is instantiated on every machine, and one that this processor,
// this build or MURTAV_TIER rules out is skipped, saying so: ctest lists the
// tests where it builds them, not where it runs them (under QEMU, or with
// MURTAV_TIER set), and a run that left a tier out shows it in its count of
// skipped tests rather than passing with fewer.
#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>

#include "murtav/murtav.hpp"
#include "simd/kernels.hpp"
#include "simd/tier.hpp"

namespace murtav::test {

using simd::name;
using simd::Tier;

// The tiers with vector code: the tests of kernels that the scalar tier has not.
inline constexpr Tier VECTOR_TIERS[] = {Tier::sse41, Tier::avx2, Tier::avx512};

inline auto all_tiers() { return ::testing::ValuesIn(simd::TIERS); }
inline auto vector_tiers() { return ::testing::ValuesIn(VECTOR_TIERS); }

// A fixture whose parameter is a tier, or a tier and something else (a
// version, a code page), the tier first.
template <class Param>
class TierFixture : public ::testing::TestWithParam<Param> {
 protected:
  void SetUp() override {
    if (!simd::can_run(tier()))
      GTEST_SKIP() << "this machine (or build, or MURTAV_TIER) cannot run the " << name(tier())
                   << " tier; the best here is " << name(simd::best_tier());
  }
  Tier tier() const {
    if constexpr (std::is_same_v<Param, Tier>)
      return this->GetParam();
    else
      return std::get<0>(this->GetParam());
  }
  const simd::Kernels& kernels() const { return simd::kernels(tier()); }
};
using TierTest = TierFixture<Tier>;
template <class T>
using TierAndTest = TierFixture<std::tuple<Tier, T>>;

// The encodings by a name the command line takes, as a test's name may have it:
// the short one, else the first charset name without its dashes ("koi8u").
inline std::string page_name(int e) {
  if (e < 0 || e >= static_cast<int>(encodings().size())) return "page";
  const EncodingNames& n = encodings()[static_cast<std::size_t>(e)];
  if (n.short_name) return n.short_name;
  std::string name;
  for (const char c : n.charset_names.front())
    if (c != '-') name += c;
  return name;
}

// Names of the instances: avx2; avx2_v15 with a version; avx2_koi with a page.
struct TierName {
  std::string operator()(const ::testing::TestParamInfo<Tier>& i) const { return name(i.param); }
};
struct TierVersionName {
  std::string operator()(const ::testing::TestParamInfo<std::tuple<Tier, int>>& i) const {
    return std::string(name(std::get<0>(i.param))) + "_v" + std::to_string(std::get<1>(i.param));
  }
};
struct TierPageName {
  std::string operator()(const ::testing::TestParamInfo<std::tuple<Tier, int>>& i) const {
    return std::string(name(std::get<0>(i.param))) + "_" + page_name(std::get<1>(i.param));
  }
};

}  // namespace murtav::test

namespace murtav::simd {
// What GoogleTest prints for a parameter: the tier's name, not its bytes.
inline void PrintTo(Tier t, std::ostream* os) { *os << name(t); }
}  // namespace murtav::simd
