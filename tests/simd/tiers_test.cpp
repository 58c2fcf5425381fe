#include "util/tiers.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>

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

// Detection on this processor is tier_for of the features read here, lowered
// only by MURTAV_TIER: detection once fell silently to the scalar tier, and
// every test still passed, only slower.
TEST(Tiers, DetectedNativelyIsTheBestTheFeaturesAllow) {
  const char* const expected = std::getenv("MURTAV_EXPECT_TIER");
  if (expected && *expected) GTEST_SKIP() << "MURTAV_EXPECT_TIER is set: DetectedIsTheOneTheProcessorAllows checks";
  simd::Tier want = simd::tier_for(simd::read_features());
  if (const char* asked = std::getenv("MURTAV_TIER"))
    for (test::Tier t : simd::TIERS)
      if (std::string(asked) == test::name(t) && static_cast<int>(t) < static_cast<int>(want)) want = t;
  EXPECT_EQ(test::name(simd::best_tier()), std::string(test::name(want)));
}

// What xgetbv says the system saves agrees with the compiler's runtime, which
// reports AVX2 only where the system saves the 32-byte registers, and AVX-512
// only where it saves the 64-byte and mask registers.
TEST(Tiers, SavedRegistersAgreeWithTheFeaturesReported) {
  const simd::Features f = simd::read_features();
  EXPECT_TRUE(!f.avx2 || f.saves_ymm);
  EXPECT_TRUE(!f.avx512f || f.saves_zmm);
  EXPECT_TRUE(!f.saves_zmm || f.saves_ymm);
}

using F = simd::Features;
using Feature = bool F::*;

const char* feature_name(Feature m) {
  static const std::pair<Feature, const char*> names[] = {{&F::ssse3, "SSSE3"},
                                                          {&F::sse41, "SSE4.1"},
                                                          {&F::popcnt, "POPCNT"},
                                                          {&F::avx2, "AVX2"},
                                                          {&F::bmi1, "BMI1"},
                                                          {&F::bmi2, "BMI2"},
                                                          {&F::avx512f, "AVX-512 F"},
                                                          {&F::avx512bw, "AVX-512 BW"},
                                                          {&F::avx512vl, "AVX-512 VL"},
                                                          {&F::avx512vbmi, "AVX-512 VBMI"},
                                                          {&F::avx512vbmi2, "AVX-512 VBMI2"},
                                                          {&F::saves_ymm, "ymm saved"},
                                                          {&F::saves_zmm, "zmm saved"}};
  for (const auto& [feature, name] : names)
    if (feature == m) return name;
  return "?";
}

simd::Features with(std::initializer_list<Feature> have) {
  simd::Features f;
  for (const Feature m : have) f.*m = true;
  return f;
}

// What each tier needs, with what the tiers below it need.
const std::initializer_list<Feature> SSE41 = {&F::ssse3, &F::sse41};
const std::initializer_list<Feature> AVX2 = {&F::ssse3, &F::sse41, &F::popcnt,   &F::avx2,
                                             &F::bmi1,  &F::bmi2,  &F::saves_ymm};
const std::initializer_list<Feature> AVX512 = {
    &F::ssse3,   &F::sse41,    &F::popcnt,   &F::avx2,       &F::bmi1,        &F::bmi2,     &F::saves_ymm,
    &F::avx512f, &F::avx512bw, &F::avx512vl, &F::avx512vbmi, &F::avx512vbmi2, &F::saves_zmm};

// The processors of the generations the tiers are cut at, with the features
// CPUID gives them and a system that saves their registers (but where it says
// otherwise): the tier each can run. Those that QEMU cannot emulate, AVX-512
// above all, are checked here alone; one that got a tier above its own would
// stop on an instruction it lacks.
TEST(Tiers, TierForTheFeaturesOfEachGeneration) {
  const simd::Features haswell = with(AVX2);
  simd::Features haswell_no_bmi2 = haswell, haswell_no_ymm = haswell;
  haswell_no_bmi2.bmi2 = false;
  haswell_no_ymm.saves_ymm = false;
  simd::Features skylake_sp = haswell;  // and Cascade Lake
  skylake_sp.avx512f = skylake_sp.avx512bw = skylake_sp.avx512vl = skylake_sp.saves_zmm = true;
  simd::Features cannon_lake = skylake_sp, knights_landing = haswell;
  cannon_lake.avx512vbmi = true;
  knights_landing.avx512f = knights_landing.saves_zmm = true;
  const simd::Features ice_lake = with(AVX512);
  simd::Features ice_lake_no_zmm = ice_lake;
  ice_lake_no_zmm.saves_zmm = false;
  struct Generation {
    const char* cpu;
    simd::Features f;
    test::Tier want;
  };
  const Generation generations[] = {
      {"x86-64 baseline, qemu64: SSE2, SSE3", with({}), test::Tier::scalar},
      {"Core 2 (Merom): SSSE3, no SSE4.1", with({&F::ssse3}), test::Tier::scalar},
      {"Penryn: SSE4.1, no POPCNT", with(SSE41), test::Tier::sse41},
      {"Nehalem: SSE4.2, POPCNT", with({&F::ssse3, &F::sse41, &F::popcnt}), test::Tier::sse41},
      {"Sandy Bridge: AVX, no AVX2", with({&F::ssse3, &F::sse41, &F::popcnt, &F::saves_ymm}), test::Tier::sse41},
      {"Haswell: AVX2, BMI1, BMI2", haswell, test::Tier::avx2},
      {"Zen 2: AVX2, BMI1, BMI2", haswell, test::Tier::avx2},
      {"Haswell without BMI2", haswell_no_bmi2, test::Tier::sse41},
      {"Haswell under a system that does not save the 32-byte registers", haswell_no_ymm, test::Tier::sse41},
      {"Skylake-SP, Cascade Lake: AVX-512 F, BW, VL, no VBMI or VBMI2", skylake_sp, test::Tier::avx2},
      {"Cannon Lake: AVX-512 VBMI, no VBMI2", cannon_lake, test::Tier::avx2},
      {"Knights Landing: AVX-512 F, no BW or VL", knights_landing, test::Tier::avx2},
      {"Ice Lake: AVX-512 F, BW, VL, VBMI, VBMI2", ice_lake, test::Tier::avx512},
      {"Zen 4: AVX-512 F, BW, VL, VBMI, VBMI2", ice_lake, test::Tier::avx512},
      {"Ice Lake under a system that does not save the 64-byte registers", ice_lake_no_zmm, test::Tier::avx2},
  };
  for (const Generation& g : generations)
    EXPECT_EQ(test::name(simd::tier_for(g.f)), std::string(test::name(g.want))) << g.cpu;
}

// Each feature a tier needs is needed: without any one of them, a lower tier.
TEST(Tiers, EveryFeatureOfATierIsNeeded) {
  const std::pair<test::Tier, std::initializer_list<Feature>> tiers[] = {
      {test::Tier::sse41, SSE41}, {test::Tier::avx2, AVX2}, {test::Tier::avx512, AVX512}};
  for (const auto& [tier, needs] : tiers) {
    ASSERT_EQ(simd::tier_for(with(needs)), tier) << test::name(tier);
    for (const Feature m : needs) {
      simd::Features f = with(needs);
      f.*m = false;
      EXPECT_LT(static_cast<int>(simd::tier_for(f)), static_cast<int>(tier))
          << test::name(tier) << " without " << feature_name(m);
    }
  }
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
