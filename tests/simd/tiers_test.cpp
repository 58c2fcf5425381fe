#include "util/tiers.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "simd/config.hpp"
#include "util/bytes.hpp"
#include "util/convert.hpp"
#include "util/corpus.hpp"

namespace murtav {
namespace {

using test::convert;
using test::settings;

// The tier found on this processor is the one its features allow. The machine
// that runs the test knows which that is (tests/cpu_models.sh runs it under
// emulated processors of each generation and says); elsewhere nobody does.
TEST(Tiers, DetectedIsTheOneTheProcessorAllows) {
  const char* const expected = std::getenv("MURTAV_EXPECT_TIER");
  if (!expected || !*expected)
    GTEST_SKIP() << "MURTAV_EXPECT_TIER is not set; this processor runs " << test::name(simd::best_tier());
  const std::string want = expected;
  bool named = false;
  for (test::Tier t : simd::TIERS) named = named || want == test::name(t);
  ASSERT_TRUE(named) << "no tier is called " << want;
  EXPECT_EQ(test::name(simd::best_tier()), want);
}

// The best tier the processor's features allow, asked of the compiler's own
// checks rather than of the detection, and lowered only by a build without
// vector code or by MURTAV_TIER: detection once fell silently to the scalar
// tier, and every test still passed, only slower.
simd::Tier allowed_by_the_features() {
#if MURTAV_SIMD_X86
  const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
                    __builtin_cpu_supports("popcnt");
  if (avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
      __builtin_cpu_supports("avx512vbmi2"))
    return simd::Tier::avx512;
  if (avx2) return simd::Tier::avx2;
  if (__builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1")) return simd::Tier::sse41;
#endif
  return simd::Tier::scalar;
}

TEST(Tiers, DetectedNativelyIsTheBestTheFeaturesAllow) {
  const char* const expected = std::getenv("MURTAV_EXPECT_TIER");
  if (expected && *expected) GTEST_SKIP() << "MURTAV_EXPECT_TIER is set: DetectedIsTheOneTheProcessorAllows checks";
  simd::Tier want = allowed_by_the_features();
  if (const char* asked = std::getenv("MURTAV_TIER"))
    for (test::Tier t : simd::TIERS)
      if (std::string(asked) == test::name(t) && static_cast<int>(t) < static_cast<int>(want)) want = t;
  EXPECT_EQ(test::name(simd::best_tier()), std::string(test::name(want)));
}

// The avx512 kernels are tested only where they run; say so where they do not,
// so that a run on such a machine is not taken for a test of them.
TEST(Tiers, Avx512TierRunsHere) {
  if (!simd::can_run(simd::Tier::avx512))
    GTEST_SKIP() << "this machine (or build, or MURTAV_TIER) cannot run the avx512 tier: its kernels go untested here, "
                 << "the best tier is " << test::name(simd::best_tier());
  SUCCEED();
}

// The tests of each tier run it wherever it can run, and so does every tier
// below it: the test of a tier is skipped only where the processor, the build
// or MURTAV_TIER rules it out.
TEST(Tiers, EveryTierUpToTheBestRuns) {
  for (test::Tier t : simd::TIERS)
    EXPECT_EQ(simd::can_run(t), static_cast<int>(t) <= static_cast<int>(simd::best_tier())) << test::name(t);
}

using EachTier = test::TierTest;
INSTANTIATE_TEST_SUITE_P(Tiers, EachTier, test::all_tiers(), test::TierName());

// Each tier the processor runs, on text that takes each of its kernels: long
// enough for whole vectors, with Latin words, a toggle character, Ё and ё, digits
// and punctuation between the letters. One wrong instruction and a tier either
// differs here or dies.
TEST_P(EachTier, ConvertsAsTheReference) {
  const std::string line = test::from_utf8(
      "Съешь же ещё этих мягких французских булок, да выпей чаю. ЁЖИК в тумане, "
      "объём 2400 бод; Hello, world `quoted` — подъезд №5, район у реки.\n",
      ENC_WIN);
  std::string win;
  for (int i = 0; i < 6; ++i) win += line;
  const std::string tra = convert(settings(ENC_WIN, ENC_TRA), win, true);
  const std::string koi = convert(settings(ENC_WIN, ENC_KOI), win, true);
  struct Job {
    Settings s;
    const std::string& in;
  };
  const Job jobs[] = {
      {settings(ENC_WIN, ENC_KOI), win}, {settings(ENC_KOI, ENC_DOS), koi},          {settings(ENC_WIN, ENC_MAC), win},
      {settings(ENC_WIN, ENC_TRA), win}, {settings(ENC_WIN, ENC_TRA, 12, "#"), win}, {settings(ENC_TRA, ENC_WIN), tra},
      {settings(ENC_TRA, ENC_ISO), tra},
  };
  for (const Job& j : jobs)
    EXPECT_TRUE(test::same_bytes(convert(j.s, j.in, tier()), convert(j.s, j.in, true)))
        << j.s.encinp << " to " << j.s.encout << " v" << j.s.verout << " toggle " << j.s.toggle;
}

}  // namespace
}  // namespace murtav
