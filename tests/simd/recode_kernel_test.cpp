#include <gtest/gtest.h>

#include <vector>

#include "tables/recode_rows.hpp"
#include "util/convert.hpp"
#include "util/tiers.hpp"

namespace murtav {
namespace {

// The recoding kernel of each tier.
using Kernel = test::TierTest;
INSTANTIATE_TEST_SUITE_P(RecodeKernels, Kernel, test::all_tiers(), test::TierName());

// Every recoding kernel on all 256 byte values of every pair of pages, the
// input starting at every place of a 64-byte line and ending at every length
// from none to past two vectors of the widest tier, and at some lengths past
// four, into a separate buffer
// and in place: each byte is what the map gives, and nothing around is touched.
TEST_P(Kernel, EveryByteOfEveryPairAtEveryAlignmentAndLength) {
  constexpr std::size_t GUARD = 64, MOST = 256 + 64;
  const simd::Recode recode = kernels().recode;
  for (const int a : test::PAGES)
    for (const int b : test::PAGES) {
      const RecodeTable t = make_recode_table(Encoding(a), Encoding(b));
      const ByteMap& map = *t.map;
      alignas(64) std::uint8_t in[GUARD + MOST + GUARD], out[GUARD + MOST + GUARD], place[GUARD + MOST + GUARD];
      for (std::size_t at = 0; at < 64; ++at)
        for (std::size_t n = 0; n <= MOST; n = n < 130 ? n + 1 : n + 63) {
          for (std::size_t i = 0; i < sizeof in; ++i) in[i] = static_cast<std::uint8_t>(i * 7 + at + n);
          std::fill(out, out + sizeof out, 0xA5);
          std::copy(in, in + sizeof in, place);
          std::uint8_t* const from = in + GUARD + at;
          recode(t, from, out + GUARD + at, n);
          recode(t, place + GUARD + at, place + GUARD + at, n);
          for (std::size_t i = 0; i < sizeof in; ++i) {
            const bool inside = i >= GUARD + at && i < GUARD + at + n;
            ASSERT_EQ(out[i], inside ? map[in[i]] : 0xA5)
                << a << ">" << b << " at " << at << " n " << n << " byte " << i;
            ASSERT_EQ(place[i], inside ? map[in[i]] : in[i])
                << "in place " << a << ">" << b << " at " << at << " n " << n << " byte " << i;
          }
        }
    }
}

}  // namespace
}  // namespace murtav
