#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "simd/kernels.hpp"
#include "tables/codetab.hpp"
#include "util/bytes.hpp"
#include "util/convert.hpp"
#include "util/tiers.hpp"

namespace murtav {
namespace {

using test::convert;
using test::settings;

// The block kernels against the reference path, which scans the code tables
// for the letters and the character tables for the rest.
TEST(FastPaths, RecodingAgreesWithTheReferenceOnRandomBlocks) {
  std::mt19937 rng(5);
  for (int round = 0; round < 400; ++round) {
    std::string in(round < 100 ? round : rng() % 70000, '\0');
    for (char& c : in) c = static_cast<char>(rng());
    const int a = test::page(round), b = test::page(round / std::size(test::PAGES));
    ASSERT_EQ(convert(settings(a, b), in, false, round % 3 ? SIZE_MAX : 33), convert(settings(a, b), in, true));
  }
}

// Recoding on each tier.
using Recoding = test::TierTest;
INSTANTIATE_TEST_SUITE_P(FastPaths, Recoding, test::all_tiers(), test::TierName());

// Recoding on the tier against the reference: on random bytes, and on text
// like Russian in the input page (ASCII, the top quarter, Ё and ё, and now and
// then any other byte), which the vector kernels take a shorter way.
TEST_P(Recoding, AgreesWithTheReference) {
  std::mt19937 rng(8);
  for (int round = 0; round < 400; ++round) {
    constexpr int n = static_cast<int>(std::size(test::PAGES));
    const int a = test::PAGES[round % n], b = test::PAGES[(round / n) % n];
    const char yo[] = {static_cast<char>(codetab[a][YO]), static_cast<char>(codetab[a][CAPITAL_YO])};
    const bool textlike = round % 2;
    std::string in(round < 140 ? round / 2 : rng() % 70000, '\0');
    for (char& c : in) {
      const unsigned r = rng();
      if (!textlike || r % 400 == 0)
        c = static_cast<char>(r >> 8);
      else
        c = static_cast<char>(r % 8 == 0 ? yo[r >> 3 & 1] : r % 8 < 4 ? (r >> 8) % 128 : 0xC0 + (r >> 8) % 64);
    }
    ASSERT_EQ(convert(settings(a, b), in, tier()), convert(settings(a, b), in, true)) << round;
  }
}

}  // namespace
}  // namespace murtav
