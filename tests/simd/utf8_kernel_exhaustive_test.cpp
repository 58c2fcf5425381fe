#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "simd/utf8_walk.hpp"
#include "util/convert.hpp"
#include "util/tiers.hpp"

namespace murtav {
namespace {

using test::plain_from_cp1251;
using test::plain_to_cp1251;

// The UTF-8 kernels of each vector tier, with every byte at every lane.
using EveryLane = test::TierTest;
INSTANTIATE_TEST_SUITE_P(Utf8Kernels, EveryLane, test::vector_tiers(), test::TierName());

// Every byte from 0x80 up followed by every byte, in ASCII text, at every lane
// of two vectors: a letter's lead in the last lane of the first has its second
// byte in the next vector, and in the last lane of the second, past the whole
// vectors the kernel takes. Only D0 90..BF, D0 81, D1 80..8F and D1 91 are
// letters; a kernel that took any other pair for one (D0 C0, a second byte that
// is a lead itself, for р) would write a letter that the text does not hold
// and report nothing. What the kernel writes, where it stops and the line ends
// it counts are the plain walk's: past both vectors, and past the second byte
// of a letter that ends them, where the walk takes all; else at the start of
// the vector where the walk stops.
TEST_P(EveryLane, EveryByteAfterEveryLead) {
  const simd::Kernels& kern = kernels();
  ASSERT_TRUE(kern.to_cp1251 && kern.to_cp1251_counting);
  const std::size_t w = kern.width, n = 2 * w + 2;
  std::string in(n, 'a');
  std::vector<std::uint8_t> out(n + 64), again(n + 64);
  const auto* q = reinterpret_cast<const std::uint8_t*>(in.data());
  for (int lead = 0x80; lead < 0x100; ++lead)
    for (int second = 0; second < 0x100; ++second)
      for (std::size_t lane = 0; lane < 2 * w; ++lane) {
        std::fill(in.begin(), in.end(), 'a');
        // A line end half a vector away, which the kernel counts where it takes it.
        in[(lane + w / 2) % (2 * w)] = '\n';
        in[lane] = static_cast<char>(lead);
        in[lane + 1] = static_cast<char>(second);
        std::size_t took = 0;
        plain_to_cp1251(in, took);
        const std::size_t stop = took == n ? 2 * w + (lane == 2 * w - 1) : took / w * w;
        std::uint8_t* o = out.data();
        unsigned carry = 0;
        std::uint64_t lines = 7;
        const std::size_t got = static_cast<std::size_t>(kern.to_cp1251_counting(q, q + n, o, carry, lines) - q);
        std::size_t walked = 0;
        const std::string want = plain_to_cp1251(in.substr(0, got), walked);
        if (got != stop || walked != got || std::string(out.data(), o) != want ||
            lines != 7 + static_cast<std::uint64_t>(std::count(in.begin(), in.begin() + got, '\n'))) {
          FAIL() << test::hex(in.substr(lane, 2)) << " at " << lane << ": stopped at " << got << ", want " << stop
                 << "; wrote " << test::hex(std::string(out.data(), o)) << ", want " << test::hex(want) << "; "
                 << lines - 7 << " line ends";
        }
        std::uint8_t* a = again.data();
        unsigned c = 0;
        std::uint64_t uncounted = 7;
        if (kern.to_cp1251(q, q + n, a, c, uncounted) != q + got || uncounted != 7 ||
            !std::equal(again.data(), a, out.data(), o))
          FAIL() << test::hex(in.substr(lane, 2)) << " at " << lane << ": the kernel that counts no line ends differs";
      }
}

// And back: every byte at every lane of two vectors of ASCII. The kernel takes
// both where the byte is ASCII or a CP1251 letter (C0..FF, A8, B8), and writes
// what the walk writes; else it stops at the start of the byte's vector.
TEST_P(EveryLane, EveryByteBack) {
  const simd::Kernels& kern = kernels();
  ASSERT_TRUE(kern.from_cp1251);
  const std::size_t w = kern.width, n = 2 * w;
  std::string in(n, 'a');
  std::vector<std::uint8_t> out(2 * n + 64);
  const auto* q = reinterpret_cast<const std::uint8_t*>(in.data());
  for (int b = 0; b < 0x100; ++b)
    for (std::size_t lane = 0; lane < n; ++lane) {
      std::fill(in.begin(), in.end(), 'a');
      in[lane] = static_cast<char>(b);
      std::size_t took = 0;
      plain_from_cp1251(in, took);
      const std::size_t stop = took == n ? n : took / w * w;
      std::uint8_t* o = out.data();
      const std::size_t used = static_cast<std::size_t>(kern.from_cp1251(q, q + n, o) - q);
      std::size_t walked = 0;
      const std::string want = plain_from_cp1251(in.substr(0, used), walked);
      ASSERT_EQ(used, stop) << test::hex(in.substr(lane, 1)) << " at " << lane;
      ASSERT_EQ(test::hex(std::string(out.data(), o)), test::hex(want))
          << test::hex(in.substr(lane, 1)) << " at " << lane;
    }
}

}  // namespace
}  // namespace murtav
