#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "simd/encode_reference.hpp"
#include "util/edges.hpp"

namespace murtav {
namespace {

// Every byte, and every byte before every byte, inside a stretch with room for
// whole vectors on both sides, at every offset within a vector. Many cases go
// into one input: the filler between them holds letters that write one and
// two bytes, blanks, and one more chance to open a stretch.
using EveryBytePair = test::TierAndTest<int>;
INSTANTIATE_TEST_SUITE_P(EncodeKernels, EveryBytePair,
                         ::testing::Combine(test::all_tiers(), ::testing::ValuesIn(test::PAGES)), test::TierPageName());
TEST_P(EveryBytePair, InsideAStretch) {
  const int e = std::get<1>(GetParam());
  const std::string filler = test::from_utf8("шумные жуки, щи и чаща", e);
  for (int v = VERSION_MIN; v <= VERSION_MAX; ++v) {
    const Settings s = settings(e, ENC_TRA, v);
    for (int a = 0; a < 256; ++a) {
      std::string in = filler + filler;
      for (int b = 0; b < 256; ++b) {
        in += filler.substr(0, 3 + (a + b) % 37);
        in += static_cast<char>(a);
        in += static_cast<char>(b);
      }
      in += filler + filler;
      ASSERT_NO_FATAL_FAILURE(same_as_reference(s, in, tier())) << "first byte " << a;
    }
  }
}

// The encoder on each tier.
using OnTier = test::TierTest;
INSTANTIATE_TEST_SUITE_P(EncodeKernels, OnTier, test::all_tiers(), test::TierName());

// Words and keys right at the cuts: the end of a block, of a slice, and of the
// chunk that a run of other bytes may fill; a two-letter key across each. Also
// the end of the second slice, and of a read of half a chunk (shorter than a
// slice, so a slice ends with it).
TEST_P(OnTier, AtBlockSliceAndChunkEdges) {
  constexpr std::size_t HALF_CHUNK = CHUNK / 2;
  for (const int e : test::PAGES) {
    const std::string word = test::from_utf8("жужжит", e), key = test::from_utf8("йо", e),
                      yk = test::from_utf8("ыа", e), big = test::from_utf8("Шщ", e);
    for (int v : {10, 13, 15}) {
      const Settings s = settings(e, ENC_TRA, v);
      for (std::size_t n : test::around({HALF_CHUNK, ENCODE_SLICE, CHUNK, 2 * ENCODE_SLICE})) {
        std::string letters;
        while (letters.size() < n) letters += word;
        letters.resize(n);
        const std::string blanks(n, ' ');
        const std::string cases[] = {letters + key + letters,
                                     letters + yk + " x",
                                     word + blanks + key,
                                     word + blanks + "x" + word,
                                     key + letters.substr(1) + big + key,
                                     letters + key};
        for (const std::string& in : cases)
          for (std::size_t readsize : {SIZE_MAX, CHUNK, CHUNK + 1, HALF_CHUNK, n})
            ASSERT_NO_FATAL_FAILURE(same_as_reference(s, in, tier(), readsize)) << n;
      }
    }
  }
}

}  // namespace
}  // namespace murtav
