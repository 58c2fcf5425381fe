#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "simd/utf8_walk.hpp"
#include "tables/codetab.hpp"
#include "util/convert.hpp"
#include "util/corpus.hpp"
#include "util/tiers.hpp"

namespace murtav {
namespace {

using test::plain_to_cp1251;

// The UTF-8 kernels of each vector tier.
using VectorTier = test::TierTest;
INSTANTIATE_TEST_SUITE_P(Utf8Kernels, VectorTier, test::vector_tiers(), test::TierName());

// Each vector tier's kernels, from every place in a line, on text of letters,
// ASCII and now and then another byte: what they write for what they took is
// the plain walk's, they stop only where the walk does or before it, and less
// than two vectors short of the end only where it does; and back again.
TEST_P(VectorTier, AgreeWithAPlainWalk) {
  const std::string pieces[] = {"а", "я", "Ё", "ё", "Ж", "р", "П", " ", "a", "\n", "1", "й", "о"};
  const std::string others[] = {"\xD0\x80", "\xD1\x96", "\xC2\xAB", "\xE2\x80\x94", "\xD0", "\xD1", "\x80", "\xFF"};
  std::mt19937 rng(77);
  const simd::Kernels& kern = kernels();
  ASSERT_TRUE(kern.to_cp1251 && kern.to_cp1251_counting && kern.from_cp1251);
  const std::size_t vector = kern.width;
  for (int round = 0; round < 3000; ++round) {
    std::string in(rng() % 64, 'x');
    for (int n = static_cast<int>(rng() % 80); n > 0; --n)
      in += rng() % 40 ? pieces[rng() % std::size(pieces)] : others[rng() % std::size(others)];
    std::size_t took = 0;
    const std::string want = plain_to_cp1251(in, took);
    std::vector<std::uint8_t> out(in.size() + 64);
    std::uint8_t* o = out.data();
    unsigned carry = 0;
    std::uint64_t lines = 7, uncounted = 7;
    const auto* q = reinterpret_cast<const std::uint8_t*>(in.data());
    const std::size_t got = static_cast<std::size_t>(kern.to_cp1251_counting(q, q + in.size(), o, carry, lines) - q);
    {
      std::vector<std::uint8_t> again(out.size());
      std::uint8_t* a = again.data();
      unsigned c = 0;
      ASSERT_EQ(kern.to_cp1251(q, q + in.size(), a, c, uncounted), q + got) << "round " << round;
      ASSERT_EQ(uncounted, 7u);
      ASSERT_TRUE(std::equal(again.data(), a, out.data(), o)) << "round " << round;
    }
    const auto written = static_cast<std::size_t>(o - out.data());
    ASSERT_LE(got, took) << "round " << round;
    ASSERT_EQ(lines, 7 + static_cast<std::uint64_t>(std::count(in.begin(), in.begin() + got, '\n')))
        << "round " << round;
    if (took == in.size()) {
      ASSERT_LE(in.size() - got, vector + 1) << "round " << round;
    }
    ASSERT_EQ(std::string(out.begin(), out.begin() + written), plain_to_cp1251(in.substr(0, got), took))
        << "round " << round;
    // And back: the CP1251 of what it took, to UTF-8.
    const std::string cp(out.begin(), out.begin() + written);
    std::vector<std::uint8_t> back(2 * cp.size() + 64);
    std::uint8_t* b = back.data();
    const auto* c = reinterpret_cast<const std::uint8_t*>(cp.data());
    const std::size_t used = static_cast<std::size_t>(kern.from_cp1251(c, c + cp.size(), b) - c);
    ASSERT_EQ(std::string(back.begin(), back.begin() + (b - back.data())), test::to_utf8(cp.substr(0, used), ENC_WIN))
        << "round " << round;
    ASSERT_LT(cp.size() - used, vector) << "round " << round;
  }
}

}  // namespace
}  // namespace murtav
