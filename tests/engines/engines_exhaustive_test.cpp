#include <gtest/gtest.h>

#include "engines/agree.hpp"

namespace murtav {
namespace {

// Decoding both in Latin text and inside a stretch (the toggle first), where
// all but a few hundred of these inputs would otherwise be plain copies. On
// every tier: the scalar one reads the pair table, the others the kernels'
// tables. One tier and code page per test, so that they run side by side.
using EveryShortInput = test::TierAndTest<int>;
INSTANTIATE_TEST_SUITE_P(FastPaths, EveryShortInput,
                         ::testing::Combine(test::all_tiers(), ::testing::ValuesIn(test::PAGES)), test::TierPageName());
TEST_P(EveryShortInput, EnginesAgreeOnAllInputsOfOneAndTwoBytes) {
  const int e = std::get<1>(GetParam());
  for (int v = VERSION_MIN; v <= VERSION_MAX; ++v)
    for (const auto& [s, prefix] : {std::pair{settings(e, ENC_TRA, v), ""}, std::pair{settings(ENC_TRA, e, v), ""},
                                    std::pair{settings(ENC_TRA, e, v), "`"}})
      for (int a = 0; a < 256; ++a) {
        same_both_ways(s, prefix + std::string(1, static_cast<char>(a)), tier());
        for (int b = 0; b < 256; ++b)
          same_both_ways(s, prefix + std::string{static_cast<char>(a), static_cast<char>(b)}, tier());
      }
}

}  // namespace
}  // namespace murtav
