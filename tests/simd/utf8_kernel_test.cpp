#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tables/codetab.hpp"
#include "util/convert.hpp"
#include "util/corpus.hpp"
#include "util/tiers.hpp"

namespace murtav {
namespace {

// A plain walk: each Russian letter's UTF-8 to its CP1251 byte, ASCII as it
// is; the length of input it took up to the first other byte from 0x80 up.
std::string plain_to_cp1251(const std::string& in, std::size_t& took) {
  std::string out;
  const std::uint8_t* letters = codetab[row(Encoding::win)];
  std::size_t i = 0;
  while (i < in.size()) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    int p = -1;
    if (i + 1 < in.size())
      for (int l = 0; l < NLETTERS; ++l) {
        const char32_t u = letter_codepoints[l];
        if (b == (0xC0 | u >> 6) && static_cast<unsigned char>(in[i + 1]) == (0x80 | (u & 0x3F))) p = l;
      }
    if (p < 0) break;
    out += static_cast<char>(letters[p]);
    i += 2;
  }
  took = i;
  return out;
}

// Each vector tier's kernels, from every place in a line, on text of letters,
// ASCII and now and then another byte: what they write for what they took is
// the plain walk's, they stop only where the walk does or before it, and less
// than two vectors short of the end only where it does; and back again.
TEST(Utf8Kernels, AgreeWithAPlainWalk) {
  const test::RestoreKernels restore;
  const std::string pieces[] = {"а", "я", "Ё", "ё", "Ж", "р", "П", " ", "a", "\n", "1", "й", "о"};
  const std::string others[] = {"\xD0\x80", "\xD1\x96", "\xC2\xAB", "\xE2\x80\x94", "\xD0", "\xD1", "\x80", "\xFF"};
  std::mt19937 rng(77);
  for (test::Tier k : test::KERNELS) {
    if (!test::use(k) || !test::current_kernels().to_cp1251) continue;
    const simd::Kernels& kern = test::current_kernels();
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
        ASSERT_EQ(kern.to_cp1251(q, q + in.size(), a, c, uncounted), q + got) << test::name(k) << " round " << round;
        ASSERT_EQ(uncounted, 7u);
        ASSERT_TRUE(std::equal(again.data(), a, out.data(), o)) << test::name(k) << " round " << round;
      }
      const auto written = static_cast<std::size_t>(o - out.data());
      ASSERT_LE(got, took) << test::name(k) << " round " << round;
      ASSERT_EQ(lines, 7 + static_cast<std::uint64_t>(std::count(in.begin(), in.begin() + got, '\n')))
          << test::name(k) << " round " << round;
      if (took == in.size()) {
        ASSERT_LE(in.size() - got, vector + 1) << test::name(k) << " round " << round;
      }
      ASSERT_EQ(std::string(out.begin(), out.begin() + written), plain_to_cp1251(in.substr(0, got), took))
          << test::name(k) << " round " << round;
      // And back: the CP1251 of what it took, to UTF-8.
      const std::string cp(out.begin(), out.begin() + written);
      std::vector<std::uint8_t> back(2 * cp.size() + 64);
      std::uint8_t* b = back.data();
      const auto* c = reinterpret_cast<const std::uint8_t*>(cp.data());
      const std::size_t used = static_cast<std::size_t>(kern.from_cp1251(c, c + cp.size(), b) - c);
      ASSERT_EQ(std::string(back.begin(), back.begin() + (b - back.data())), test::to_utf8(cp.substr(0, used), ENC_WIN))
          << test::name(k) << " round " << round;
      ASSERT_LT(cp.size() - used, vector) << test::name(k) << " round " << round;
    }
  }
}

}  // namespace
}  // namespace murtav
