#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engines/engines.hpp"
#include "pipeline/engine.hpp"
#include "simd/encode_reference.hpp"

namespace murtav {
namespace {

// Byte pools of one code page, from its letter table.
struct Pools {
  std::string letters, joiners, vowels, others, latin;
  explicit Pools(int e) {
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      if ((*letter_maps[e])[b])
        letters += c;
      else if (is_ascii_letter(b))
        latin += c;
      else
        others += c;
    }
    joiners = test::from_utf8("йЙыЫ", e);
    vowels = test::from_utf8("оуаОУАэЭеЕ", e);
  }
  // Letters most of the time, as in prose; the rest of each kind now and then.
  char pick(std::mt19937& rng, int bias) const {
    const unsigned r = rng() % 100;
    if (r < 8 + 10 * (bias == 1)) return joiners[rng() % joiners.size()];
    if (r < 20 + 15 * (bias == 1)) return vowels[rng() % vowels.size()];
    if (r < 30 + 25 * (bias == 2)) return others[rng() % others.size()];
    if (r < 31 + 4 * (bias == 3)) return latin[rng() % latin.size()];
    if (r < 33) return static_cast<char>(rng());
    return letters[rng() % letters.size()];
  }
};

// The tables the kernels need are there for every version and page, the
// two-letter keys of й and ы are among the ones they take themselves, and the
// two pages with capitals 32 below their small letters take the short lookup.
TEST(EncodeKernels, LanesAreMadeForEveryVersionAndPage) {
  for (int v = VERSION_MIN; v <= VERSION_MAX; ++v)
    for (const int e : test::PAGES) {
      const EncodeLanes& t = encode_lanes(v, Encoding(e));
      EXPECT_TRUE(t.usable) << v << " " << e;
      EXPECT_GE(t.rounds, 1);
      EXPECT_EQ(t.joiners, v >= 13 ? 2 : 0) << v << " " << e;
      EXPECT_EQ(t.folded, e == ENC_WIN || e == ENC_KOI || e == ENC_KOIU) << v << " " << e;
      if (t.folded) {
        EXPECT_EQ(t.rounds, 2) << v << " " << e;
      }
    }
}

// Every vector tier has a run kernel for every version and page, so that the
// tests below, which skip a page without one, leave none of the variants out;
// one variant per shape of lanes (rounds, joiners, consecutive rows, folding).
using VectorTier = test::TierTest;
INSTANTIATE_TEST_SUITE_P(EncodeKernels, VectorTier, test::vector_tiers(), test::TierName());
TEST_P(VectorTier, RunsEveryVersionAndPage) {
  const simd::Kernels& kern = kernels();
  ASSERT_TRUE(kern.encode_run && kern.latin_copy);
  std::map<std::tuple<bool, int, bool, int>, simd::EncodeRun> by_shape;
  for (int v = VERSION_MIN; v <= VERSION_MAX; ++v)
    for (const int e : test::PAGES) {
      const EncodeLanes& t = encode_lanes(v, Encoding(e));
      const simd::EncodeRun run = kern.encode_run(t);
      ASSERT_NE(run, nullptr) << "v" << v << " page " << e;
      const auto [at, added] = by_shape.try_emplace({t.folded, t.rounds > 6, t.consecutive, t.joiners}, run);
      EXPECT_EQ(at->second, run) << "v" << v << " page " << e;
    }
  // The AVX-512 tier has one straight way for every shape, and hands the
  // rest to the AVX2 tier's kernel of the shape.
  if (tier() == test::Tier::avx512) return;
  std::set<simd::EncodeRun> distinct;
  for (const auto& [shape, run] : by_shape) distinct.insert(run);
  EXPECT_EQ(distinct.size(), by_shape.size());
}

// The run and copy kernels of each vector tier.
using RunKernels = test::TierTest;
INSTANTIATE_TEST_SUITE_P(EncodeKernels, RunKernels, test::vector_tiers(), test::TierName());
using CopyKernels = test::TierTest;
INSTANTIATE_TEST_SUITE_P(EncodeKernels, CopyKernels, test::vector_tiers(), test::TierName());

// What the kernel writes before it stops, followed by what the pair table
// gives from there on, is what the pair table gives for the whole, up to the
// first ASCII letter. Input and output have exactly the room the kernel is
// promised, so that a sanitized build sees any access beyond.
TEST_P(RunKernels, AgreeWithThePairTable) {
  std::mt19937 rng(31);
  for (int v = VERSION_MIN; v <= VERSION_MAX; ++v)
    for (const int e : test::PAGES) {
      const EncodeLanes& t = encode_lanes(v, Encoding(e));
      const simd::Kernels& kern = kernels();
      const simd::EncodeRun run = kern.encode_run ? kern.encode_run(t) : nullptr;
      if (!run) continue;
      const Pools pools(e);
      for (int round = 0; round < 200; ++round) {
        const std::size_t n = 1 + rng() % (round < 100 ? 80 : 600);
        std::vector<std::uint8_t> in(n);
        for (auto& c : in) c = static_cast<std::uint8_t>(pools.pick(rng, round % 4));
        const std::uint8_t* const last = in.data() + n - 1;
        // The pair table from p on, as the encoder's scalar loop takes it;
        // the last byte as if a blank followed.
        const auto by_pairs = [&](const std::uint8_t* p) {
          std::string out;
          while (p <= last) {
            const std::uint32_t x = p < last ? (*t.pairs)(p) : t.pairs->at(*p, ' ');
            if (x & ENC_LATIN) break;
            for (unsigned i = 0; i < ((x >> 24) & 3u); ++i) out += static_cast<char>(x >> (8 * i));
            p += x & ENC_TWO ? 2 : 1;
          }
          return out;
        };
        std::vector<std::uint8_t> out(2 * (n - 1));
        const simd::LaneStop s = run(t, in.data(), last, out.data(), -1);
        ASSERT_GE(s.in, in.data());
        ASSERT_LE(s.in, last);
        ASSERT_LE(s.out, out.data() + out.size());
        // The run of other bytes it reports before its stop is that run, all of it.
        if (s.others >= 0) {
          const auto other = [&](std::uint8_t b) { return (*letter_maps[e])[b] == 0 && !is_ascii_letter(b); };
          ASSERT_LT(s.others, s.in - in.data());
          for (int i = 1; i <= s.others; ++i) ASSERT_TRUE(other(s.in[-i]));
          ASSERT_FALSE(other(s.in[-s.others - 1]));
        }
        const std::string got = std::string(out.data(), s.out) + by_pairs(s.in);
        ASSERT_TRUE(same_bytes(got, by_pairs(in.data())))
            << "v" << v << " page " << e << ": " << test::hex(std::string(in.begin(), in.end()));
      }
    }
}

// What a kernel writes with a toggle character, up to where it stops, is what
// a plain walk writes for the same bytes: in the stretch by the pair table, the
// toggle put in front of the other bytes before a Latin letter, the Latin text
// as it is and the toggle again before the next letter of the page. It stops in
// Latin text exactly when the walk is there; input and output have exactly the
// room the kernel is promised.
TEST_P(RunKernels, GoOnThroughLatinText) {
  std::mt19937 rng(33);
  int opening = 0, ending_in_latin = 0;  // that the inputs do go through Latin text
  for (int v = VERSION_MIN; v <= VERSION_MAX; ++v)
    for (const int e : test::PAGES) {
      const EncodeLanes& t = encode_lanes(v, Encoding(e));
      const simd::Kernels& kern = kernels();
      const simd::EncodeRun run = kern.encode_run ? kern.encode_run(t) : nullptr;
      if (!run) continue;
      const Pools pools(e);
      const auto other = [&](std::uint8_t b) { return (*letter_maps[e])[b] == 0 && !is_ascii_letter(b); };
      for (int round = 0; round < 300; ++round) {
        const int toggle = round % 3 == 0 ? '`' : round % 3 == 1 ? 'q' : 0xAB;
        // Words of letters, of Latin letters and runs of other bytes, each run
        // mostly short enough to be taken in the kernel.
        std::vector<std::uint8_t> in;
        const std::size_t n = 2 + rng() % (round < 150 ? 120 : 700);
        while (in.size() < n) {
          const unsigned kind = rng() % 3;
          const std::size_t most = kind == 2 && rng() % 4 == 0 ? 24 : 6;
          const std::size_t len = kind == 2 ? rng() % most : 1 + rng() % 12;
          for (std::size_t i = 0; i < len; ++i)
            in.push_back(static_cast<std::uint8_t>(kind == 0   ? pools.pick(rng, round % 4)
                                                   : kind == 1 ? pools.latin[rng() % pools.latin.size()]
                                                               : pools.others[rng() % pools.others.size()]));
        }
        in.resize(n);
        if (is_ascii_letter(in[0])) in[0] = static_cast<std::uint8_t>(pools.letters[0]);
        const std::uint8_t* const last = in.data() + n - 1;
        std::vector<std::uint8_t> out(3 * (n - 1));
        const simd::LaneStop s = run(t, in.data(), last, out.data(), toggle);
        ASSERT_GE(s.in, in.data());
        ASSERT_LE(s.in, last);
        ASSERT_LE(s.out, out.data() + out.size());
        // The walk over the bytes the kernel took; at the byte it stops at, the
        // stretch may have been closed or opened already.
        std::string want;
        bool latin = false;
        unsigned opened = 0;
        std::size_t run = 0;
        for (const std::uint8_t* p = in.data(); p < s.in || (p == s.in && latin != s.latin);) {
          if (p == s.in && (latin ? !(*letter_maps[e])[*p] : !is_ascii_letter(*p))) break;
          if (latin) {
            if ((*letter_maps[e])[*p]) {
              want += static_cast<char>(toggle);
              latin = false;
              ++opened;
              run = 0;
              continue;
            }
            want += static_cast<char>(*p++);
          } else if (is_ascii_letter(*p)) {
            want.insert(want.size() - run, 1, static_cast<char>(toggle));
            latin = true;
          } else {
            const std::uint32_t x = (*t.pairs)(p);
            unsigned len = (x >> 24) & 3u;
            // A key of two letters split at the stop, as a joiner and its
            // letter are: the second letter writes its own text after it.
            if ((x & ENC_TWO) && p + 1 == s.in) len -= ((*t.pairs)(s.in) >> 24) & 3u;
            for (unsigned i = 0; i < len; ++i) want += static_cast<char>(x >> (8 * i));
            run = other(*p) ? run + 1 : 0;
            p += x & ENC_TWO && p + 1 != s.in ? 2 : 1;
          }
        }
        const std::string where = "v" + std::to_string(v) + " page " + std::to_string(e) + " stop " +
                                  std::to_string(s.in - in.data()) + (s.latin ? " in Latin" : "") + ": " +
                                  test::hex(std::string(in.begin(), in.end()));
        ASSERT_TRUE(same_bytes(std::string(out.data(), s.out), want)) << where;
        ASSERT_EQ(s.latin, latin) << where;
        ASSERT_EQ(s.opened, opened) << where;
        opening += opened > 0;
        ending_in_latin += latin;
        if (!s.latin && s.others >= 0) {
          ASSERT_EQ(static_cast<std::size_t>(s.others), run) << where;
          for (int i = 1; i <= s.others; ++i) ASSERT_TRUE(other(s.in[-i])) << where;
          ASSERT_FALSE(other(s.in[-s.others - 1])) << where;
        }
      }
    }
  if (kernels().encode_run && kernels().encode_run(encode_lanes(VERSION_MAX, Encoding::win))) {
    EXPECT_GT(opening, 100);
    EXPECT_GT(ending_in_latin, 100);
  }
}

// The letter search: the first letter of the page, or a place short of the
// end with none before it, and the bytes before it copied.
TEST_P(CopyKernels, StopAtTheFirstLetter) {
  std::mt19937 rng(32);
  for (const int e : test::PAGES) {
    const EncodeLanes& t = encode_lanes(15, Encoding(e));
    const simd::Kernels& kern = kernels();
    if (!kern.encode_run || !kern.encode_run(t)) continue;
    const Pools pools(e);
    for (int round = 0; round < 2000; ++round) {
      std::vector<std::uint8_t> in(rng() % 200), out(in.size());
      for (auto& c : in) c = static_cast<std::uint8_t>(rng() % 8 ? pools.others[rng() % pools.others.size()] : rng());
      const std::uint8_t* const end = in.data() + in.size();
      const std::uint8_t* first = in.data();
      while (first < end && (*letter_maps[e])[*first] == 0) ++first;
      const std::uint8_t* const got = kern.latin_copy(t, in.data(), end, out.data());
      if (first < end && end - first >= static_cast<std::ptrdiff_t>(kern.width))
        ASSERT_EQ(got, first) << "page " << e << " round " << round;
      else
        ASSERT_TRUE(got == first || (got < first && end - got < static_cast<std::ptrdiff_t>(kern.width)))
            << "page " << e << " round " << round;
      const auto n = static_cast<std::size_t>(got - in.data());
      ASSERT_EQ(std::string(out.begin(), out.begin() + n), std::string(in.begin(), in.begin() + n));
    }
  }
}

// The encoder on each tier.
using OnTier = test::TierTest;
INSTANTIATE_TEST_SUITE_P(EncodeKernels, OnTier, test::all_tiers(), test::TierName());

// A two-letter key at every place in and around a vector, its second letter
// the first byte of the next one or the last of the input included.
TEST_P(OnTier, KeysAtEveryOffset) {
  for (const int e : test::PAGES) {
    const std::string filler = test::from_utf8("шумные жуки, щи и чаща; шумные жуки, щи и чаща", e);
    for (int v = VERSION_MIN; v <= VERSION_MAX; ++v)
      for (const char* key : {"йо", "ЙО", "Йа", "ыу", "ЫА", "йй", "й", "ы"})
        for (std::size_t at = 0; at < 70; ++at) {
          const std::string kb = test::from_utf8(key, e);
          const std::string before = (filler + filler).substr(0, at);
          for (const std::string& after : {filler, std::string(), std::string("x") + filler, std::string(" ")})
            ASSERT_NO_FATAL_FAILURE(same_as_reference(settings(e, ENC_TRA, v), before + kb + after, tier()))
                << key << " " << at;
        }
  }
}

// A joiner as the last byte of a slice, its letter the first byte of the
// next: the slice ends inside the block, and a kernel whose last vector is
// short of a whole one reads that letter past the slice. A slice is as long
// as a whole number of vectors from the stretch's start, so a Latin word
// early in it, which the kernel goes through with a toggle character, moves
// the vectors that follow: by every amount over the lengths of the word.
TEST_P(OnTier, JoinerAtASliceEndAfterEveryShift) {
  for (const int e : test::PAGES) {
    const std::string word = test::from_utf8("жучищем ", e);
    // The joiners of each version: ы in 13, й from 14 on.
    for (const auto& [v, key] : {std::pair{13, "ыа"}, std::pair{13, "ЫО"}, std::pair{15, "йу"}, std::pair{15, "ЙО"}})
      for (std::size_t shift = 0; shift <= 64; ++shift) {
        std::string in = word + std::string(shift, 'x');
        while (in.size() < ENCODE_SLICE + 2 * word.size()) in += word;
        in.replace(ENCODE_SLICE - 1, 2, test::from_utf8(key, e));
        ASSERT_NO_FATAL_FAILURE(same_as_reference(settings(e, ENC_TRA, v), in, tier()))
            << key << " after a shift of " << shift;
      }
  }
}

// Random text of letters, joiners before vowels, other bytes and Latin letters,
// read in blocks that cut it anywhere, slices and the chunk included.
using RandomText = test::TierAndTest<int>;
INSTANTIATE_TEST_SUITE_P(EncodeKernels, RandomText,
                         ::testing::Combine(test::all_tiers(), ::testing::ValuesIn(test::PAGES)), test::TierPageName());
TEST_P(RandomText, AgreesWithTheReference) {
  const int e = std::get<1>(GetParam());
  const Pools pools(e);
  std::mt19937 rng(40 + e);
  const std::size_t readsizes[] = {SIZE_MAX, 4095, 4096, 4097, 3071, 3072, 2048, 33, 1};
  for (int v = VERSION_MIN; v <= VERSION_MAX; ++v)
    for (int round = 0; round < 24; ++round) {
      std::string in(round % 6 == 0 ? 9000 + rng() % 3000 : rng() % 700, '\0');
      for (char& c : in) c = pools.pick(rng, round % 4);
      const std::size_t readsize = readsizes[round % 8];
      ASSERT_NO_FATAL_FAILURE(
          same_as_reference(settings(e, ENC_TRA, v), in, tier(), readsize == 1 && in.size() > 700 ? 7 : readsize));
    }
}

// The closing toggle text goes in before the run of other bytes that a kernel
// stopped after: by moves of a fixed size for a short text and a short run,
// else by a move of the run. Texts and runs on both sides of those sizes, the
// run ending at a Latin letter, a letter, or the end, and the stretch begun at
// and around a vector's width.
TEST_P(OnTier, ToggleTextsOfEverySize) {
  for (const int e : test::PAGES) {
    const Pools pools(e);
    const std::string word = test::from_utf8("жучий щиЙо", e);
    const std::string toggles[] = {"",
                                   std::string(1, pools.letters[7]),
                                   std::string(1, pools.others.back()),
                                   std::string(15, '%'),
                                   std::string(16, '%'),
                                   std::string(17, '%'),
                                   std::string(33, '%')};
    for (int v : {10, 15})
      for (const std::string& toggle : toggles)
        for (std::size_t lead : {0, 32, 33})
          for (std::size_t run : {0, 15, 16, 17, 4096, 4097})
            for (const std::string& stop : {std::string("x"), std::string(), word.substr(0, 1)}) {
              const char other = run % 2 ? ' ' : pools.others.back();
              std::string in;
              while (in.size() < lead) in += word;
              in.resize(lead);
              in += word.substr(0, 3) + std::string(run, other) + stop + "ab";
              for (std::size_t readsize : {SIZE_MAX, std::size_t{4096}})
                ASSERT_NO_FATAL_FAILURE(same_as_reference(settings(e, ENC_TRA, v, toggle), in, tier(), readsize))
                    << "toggle of " << toggle.size() << ", run of " << run << " after " << lead;
            }
  }
}

// A run of other bytes before a Latin letter that began in an earlier vector
// of the same kernel call: the kernel counts it back over the vector's edge,
// but only where the call has 16 bytes before that vector. The run starts at
// every lane of the first two vectors (inside the call's first 16 bytes and
// past them) and is 1 to 33 long, so that the count from behind reaches 15, 16
// and 17; the stretch is the call's first, or follows one closed before Latin
// text in the same call. After the run: Latin text with a letter in the same
// vector, Latin text longer than a vector, or a last Latin letter.
TEST_P(OnTier, RunsOfOtherBytesAcrossAVectorEdge) {
  for (const int e : test::PAGES) {
    const Pools pools(e);
    const std::string word = test::from_utf8("жучийщаЙоыЁё", e);
    const char high_other = pools.others.back();
    const std::string earlier[] = {"", word.substr(0, 3) + "  ab "};
    const std::string stops[] = {"xy" + word + "  q" + word, "Ab" + std::string(40, 'c') + word, "z"};
    const std::string toggles[] = {"`", std::string(1, word[0]), std::string(1, high_other)};
    for (int v : {10, 15})
      for (const std::string& toggle : toggles)
        for (const std::string& before : earlier)
          for (std::size_t lead = 1; lead <= 40; ++lead)
            for (std::size_t run : {1, 14, 15, 16, 17, 18, 31, 32, 33})
              for (const std::string& stop : stops) {
                std::string in = before;
                while (in.size() < before.size() + lead) in += word;
                in.resize(before.size() + lead);
                for (std::size_t i = 0; i < run; ++i) in += i % 3 ? ' ' : high_other;
                in += stop;
                ASSERT_NO_FATAL_FAILURE(same_as_reference(settings(e, ENC_TRA, v, toggle), in, tier()))
                    << "toggle " << test::hex(toggle) << ", run of " << run << " after " << lead;
              }
  }
}

}  // namespace
}  // namespace murtav
