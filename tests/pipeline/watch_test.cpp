#include "pipeline/watch.hpp"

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

// What the watch is to tell of in, by a plain count: the toggles t, and the
// first candidate that is neither in it nor t.
struct Watched {
  std::uint64_t count = 0;
  char free = 0;
};
Watched watched_plainly(const std::string& in, std::uint8_t t) {
  Watched w;
  w.count = static_cast<std::uint64_t>(std::count(in.begin(), in.end(), static_cast<char>(t)));
  for (const char* c = toggle_candidates; *c && !w.free; ++c)
    if (in.find(*c) == std::string::npos && static_cast<std::uint8_t>(*c) != t) w.free = *c;
  return w;
}

// The watch with the kernels of each tier.
using ToggleWatches = test::TierTest;
INSTANTIATE_TEST_SUITE_P(FastPaths, ToggleWatches, test::all_tiers(), test::TierName());

// The tier's kernels against a plain count, on random bytes of every length
// around the vector width and the candidates at every offset.
TEST_P(ToggleWatches, KernelsCountExactly) {
  std::mt19937 rng(12);
  for (int round = 0; round < 2000; ++round) {
    std::string in(round < 100 ? round : rng() % 5000, '\0');
    // The candidates, their neighbours in the tables (bytes that share their
    // low or high four bits), and high bytes.
    const std::string pool = std::string(toggle_candidates) + "ab\x03\x07\x08\x1A\x1B\x80\xFF";
    for (char& c : in) c = rng() % 50 ? static_cast<char>(rng() % 256 & 0x7B) : pool[rng() % pool.size()];
    const auto t = static_cast<std::uint8_t>(round % 7 == 0 ? 0xFF : "`#ha{\x01\x1F"[round % 7]);
    ToggleWatch w(t, kernels());
    w.scan(reinterpret_cast<const std::uint8_t*>(in.data()), in.size());
    const Watched want = watched_plainly(in, t);
    ASSERT_EQ(w.count(), want.count) << round;
    ASSERT_EQ(w.free_candidate(), want.free) << round;
  }
  // Nothing but toggles, more of them than a byte counts, in every lane of a vector.
  for (std::size_t n : {8159u, 8160u, 8161u, 8193u, 16320u, 70001u}) {
    const std::string in(n, '`');
    ToggleWatch w('`', kernels());
    w.scan(reinterpret_cast<const std::uint8_t*>(in.data()), n);
    ASSERT_EQ(w.count(), n);
  }
}

// Text where what is looked for is rare, as in prose: toggles and candidates
// one in thousands of bytes, some never, at and around the edges of the steps
// that are sieved, read in pieces of any size, and a second input after a
// reset. Toggles that share their low four bits with candidates (one table is
// not enough, or two), a NUL and a high byte among them.
TEST_P(ToggleWatches, SieveSparseTextExactly) {
  std::mt19937 rng(77);
  const std::uint8_t toggles[] = {'`', '^', '#', '.', '>', 'N', 0x00, 0xAB, 0x11, 0x1F};
  for (int round = 0; round < 120; ++round) {
    const std::uint8_t t = toggles[round % std::size(toggles)];
    ToggleWatch w(t, kernels());
    for (int input = 0; input < 2; ++input) {
      std::string in(1000 + rng() % 300000, '\0');
      for (char& c : in) c = static_cast<char>(rng() % 8 ? 0xC0 + rng() % 64 : " ,.\n"[rng() % 4]);
      // Which of them occur at all, and how often.
      const std::string rare = std::string(toggle_candidates) + static_cast<char>(t);
      std::string planted;
      for (char c : rare)
        if (rng() % 3) planted += c;
      for (int i = 0, n = static_cast<int>(rng() % 40); i < n && !planted.empty(); ++i) {
        const std::size_t step = rng() % (in.size() / ToggleWatch::SIEVE + 1) * ToggleWatch::SIEVE;
        const std::size_t at =
            std::min(in.size() - 1, step + (rng() % 2 ? rng() % 3 : ToggleWatch::SIEVE - 1 - rng() % 3));
        in[at] = planted[rng() % planted.size()];
      }
      if (round % 10 == 3) in.replace(in.size() / 3, 5000, 5000, static_cast<char>(t));  // dense for a while
      for (std::size_t at = 0; at < in.size();) {
        const std::size_t n = std::min(in.size() - at, std::size_t{1} + rng() % (rng() % 4 ? 140000 : 300));
        w.scan(reinterpret_cast<const std::uint8_t*>(in.data() + at), n);
        at += n;
      }
      const Watched want = watched_plainly(in, t);
      ASSERT_EQ(w.count(), want.count) << "round " << round << " input " << input;
      ASSERT_EQ(w.free_candidate(), want.free) << "round " << round << " input " << input;
      w.reset();
    }
  }
}

// Every byte value as the toggle: the sieve may keep only an ASCII toggle in
// its tables, and each entry is shared by the bytes of the same low four bits.
// The text around is every other byte, those that share the low bits with
// what is looked for included, so that only an exact match may count. The
// toggle and the candidates go in now and then, most of them at the first
// and last bytes of the steps, read in pieces that start the steps anywhere,
// each input after a reset.
TEST_P(ToggleWatches, CountEveryToggleByte) {
  std::mt19937 rng(2048);
  const std::string candidates = toggle_candidates;
  constexpr std::size_t S = ToggleWatch::SIEVE;
  for (int t = 0; t < 256; ++t) {
    const char tc = static_cast<char>(t);
    std::string pool;
    for (int b = 0; b < 256; ++b)
      if (b != t && candidates.find(static_cast<char>(b)) == std::string::npos) pool += static_cast<char>(b);
    ToggleWatch w(static_cast<std::uint8_t>(t), kernels());
    // An input for each candidate, once or twice among rare toggles, with
    // the candidates before it only at the very end, so that it alone tells
    // which is free, while all are looked for; one with every candidate at
    // its start, as prose soon has, after which only the toggle is looked
    // for; one with the toggle dense for a while.
    for (int input = 0; input < NCANDIDATES + 2; ++input) {
      const bool all = input == NCANDIDATES, dense = input == NCANDIDATES + 1;
      std::string in(all ? 100000 + rng() % 200000 : 100 + rng() % 20000, '\0');
      for (char& c : in) c = pool[rng() % pool.size()];
      const auto plant = [&](char c) {
        const std::size_t step = rng() % (in.size() / S + 1) * S;
        in[std::min(in.size() - 1, step + (rng() % 3 ? (rng() % 2 ? 0 : S - 1) : rng() % S))] = c;
      };
      if (all) in.replace(0, candidates.size(), candidates);
      if (input < NCANDIDATES)
        for (int i = 0, n = 1 + static_cast<int>(rng() % 2); i < n; ++i) plant(candidates[input]);
      for (int i = 0, n = static_cast<int>(all ? 8 + rng() % 40 : rng() % 4); i < n; ++i) plant(tc);
      if (dense && in.size() > 4000) in.replace(in.size() / 4, 3000, 3000, tc);
      if (input < NCANDIDATES) in.replace(in.size() - input, input, candidates.substr(0, input));
      // Pieces of any size, and of whole steps, so that steps end anywhere.
      for (std::size_t at = 0; at < in.size();) {
        const std::size_t want = rng() % 3 == 0 ? S * (1 + rng() % 64) : 1 + rng() % (rng() % 4 ? 150000 : 200);
        const std::size_t n = std::min(in.size() - at, want);
        w.scan(reinterpret_cast<const std::uint8_t*>(in.data() + at), n);
        at += n;
      }
      const Watched want = watched_plainly(in, static_cast<std::uint8_t>(t));
      ASSERT_EQ(w.count(), want.count) << "toggle " << t << " input " << input;
      ASSERT_EQ(w.free_candidate(), want.free) << "toggle " << t << " input " << input;
      w.reset();
    }
  }
}

}  // namespace
}  // namespace murtav
