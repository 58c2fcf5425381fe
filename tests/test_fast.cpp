#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "tables/decode_tables.hpp"
#include "tables/pairs.hpp"
#include "reference/chunk.hpp"
#include "tables/codetab.hpp"
#include "util/bytes.hpp"
#include "util/convert.hpp"
#include "util/corpus.hpp"
#include "util/tiers.hpp"
#include "util/rig.hpp"

namespace murtav {
namespace {

using reference::BUF_DECODE;
using reference::BUF_ENCODE;
using test::convert;
using test::same_bytes;
using test::settings;

// The letter maps are the reference's findlett, and each recoding map gives,
// byte by byte, what the reference path works out from the character tables.
TEST(FastPaths, ByteMapsAgreeWithTheReferenceOnEveryByte) {
  for (int a = ENC_WIN; a <= ENC_MAC; ++a)
    for (int c = 0; c < 256; ++c) {
      EXPECT_EQ((*letter_maps[a])[c], reference::findlett(c, codetab[a]) + 1);
      for (int b = ENC_WIN; b <= ENC_MAC; ++b) {
        const std::string in(1, static_cast<char>(c));
        const std::string want = a == b ? in : convert(settings(a, b), in, true);
        EXPECT_EQ((*recode_maps[a][b])[c], static_cast<unsigned char>(want.at(0))) << a << " to " << b << ": " << c;
      }
    }
}

// The list walk of convbuf, on one chunk.
struct Rewriter : test::ChunkRig {
  std::string rewrite(const std::string& chunk, int kind) {
    std::copy(chunk.begin(), chunk.end(), bi.begin());
    cv.ch.lbufi = static_cast<std::uint32_t>(chunk.size());
    reference::convbuf(cv, kind);
    return std::string(bo.begin(), bo.begin() + cv.ch.lbufo);
  }
};

// The same chunk through the pair tables, parsed left to right.
std::string decode_by_pairs(const std::uint16_t* G, const std::string& chunk) {
  std::string out;
  for (std::size_t p = 0; p < chunk.size();) {
    const unsigned b0 = static_cast<unsigned char>(chunk[p]);
    const unsigned b1 = p + 1 < chunk.size() ? static_cast<unsigned char>(chunk[p + 1]) : 0;
    const unsigned e = G[b0 | b1 << 8];
    out += static_cast<char>(e & 0xFF);
    p += e & DEC_TWO ? 2 : 1;
  }
  return out;
}

std::string encode_by_pairs(const EncodePairs& E, const std::string& bytes) {
  std::string out;
  for (std::size_t p = 0; p < bytes.size();) {
    const unsigned b0 = static_cast<unsigned char>(bytes[p]);
    const unsigned b1 = p + 1 < bytes.size() ? static_cast<unsigned char>(bytes[p + 1]) : 0;
    const std::uint32_t e = E.at(b0, b1);
    for (unsigned i = 0; i < ((e >> 24) & 3u); ++i) out += static_cast<char>(e >> (8 * i));
    p += e & ENC_TWO ? 2 : 1;
  }
  return out;
}

// The tables the engines rewrite with give what the list walk gives, on every
// chunk of one and two bytes and on many longer ones, for every version and page.
TEST(FastPaths, PairTablesAgreeWithTheListWalk) {
  Rewriter r;
  std::mt19937 rng(7);
  const std::string key_letters = "AaBbCcEeHhJjKkOoQqSsTtUuWwXxYyZz0 ,\x80";
  for (int v = VERSION_MIN; v <= VERSION_MAX; ++v)
    for (int e = ENC_WIN; e <= ENC_MAC; ++e) {
      const std::uint16_t* G = decode_pairs(v, Encoding(e));
      const EncodePairs& E = encode_pairs(v, Encoding(e));
      r.cv.ch.curtab = codetab[e];
      // Letter numbers for the list walk, and the same letters as bytes of the page.
      auto bytes_of = [&](const std::string& nums) {
        std::string b;
        for (unsigned char n : nums) b += static_cast<char>(codetab[e][n - 1]);
        return b;
      };
      std::vector<std::string> dec_chunks, enc_chunks;
      for (int a = 0; a < 256; ++a) {
        dec_chunks.emplace_back(1, static_cast<char>(a));
        for (int b = 0; b < 256; ++b) dec_chunks.push_back({static_cast<char>(a), static_cast<char>(b)});
      }
      for (int a = 1; a <= NLETTERS; ++a) {
        enc_chunks.emplace_back(1, static_cast<char>(a));
        for (int b = 1; b <= NLETTERS; ++b) enc_chunks.push_back({static_cast<char>(a), static_cast<char>(b)});
      }
      for (int round = 0; round < 300; ++round) {
        std::string d(rng() % 64, '\0'), n(rng() % 64, '\0');
        for (char& c : d) c = key_letters[rng() % key_letters.size()];
        for (char& c : n) c = static_cast<char>(1 + rng() % NLETTERS);
        dec_chunks.push_back(d);
        enc_chunks.push_back(n);
      }
      r.cv.ch.currules = decrules[v];
      for (const auto& c : dec_chunks) ASSERT_EQ(decode_by_pairs(G, c), r.rewrite(c, BUF_DECODE)) << v << " " << e;
      r.cv.ch.currules = encrules[v];
      for (const auto& c : enc_chunks)
        ASSERT_EQ(encode_by_pairs(E, bytes_of(c)), r.rewrite(c, BUF_ENCODE)) << v << " " << e;
    }
}

// Every entry of the encoder's pair table, whatever the two bytes are, the
// byte after a letter also no letter or Latin: a byte that is no letter of the
// page stands for itself, or is Latin, whatever follows; a letter writes what
// the list walk gives it before the byte after, and takes that byte along only
// where the two make a key.
TEST(FastPaths, EncodePairsHoldEveryPairOfBytes) {
  Rewriter r;
  for (int v = VERSION_MIN; v <= VERSION_MAX; ++v)
    for (int e = ENC_WIN; e <= ENC_MAC; ++e) {
      const EncodePairs& E = encode_pairs(v, Encoding(e));
      const ByteMap& letters = *letter_maps[e];
      r.cv.ch.curtab = codetab[e];
      r.cv.ch.currules = encrules[v];
      std::vector<std::string> one(NLETTERS + 1), two((NLETTERS + 1) * (NLETTERS + 1));
      for (int a = 1; a <= NLETTERS; ++a) {
        one[a] = r.rewrite(std::string(1, static_cast<char>(a)), BUF_ENCODE);
        for (int b = 1; b <= NLETTERS; ++b)
          two[a * (NLETTERS + 1) + b] = r.rewrite({static_cast<char>(a), static_cast<char>(b)}, BUF_ENCODE);
      }
      for (unsigned b0 = 0; b0 < 256; ++b0)
        for (unsigned b1 = 0; b1 < 256; ++b1) {
          const std::uint32_t x = E.at(b0, b1);
          const int n0 = letters[b0], n1 = letters[b1];
          const auto where = [&] {
            return "v" + std::to_string(v) + " page " + std::to_string(e) + ": " + std::to_string(b0) + " " +
                   std::to_string(b1);
          };
          if (n0 == 0) {
            ASSERT_EQ(x, is_ascii_letter(static_cast<int>(b0)) ? ENC_LATIN : b0 | 1u << 24) << where();
            continue;
          }
          std::string text;
          for (unsigned i = 0; i < ((x >> 24) & 3u); ++i) text += static_cast<char>(x >> (8 * i));
          ASSERT_EQ(x & ENC_LATIN, 0u) << where();
          if (n1 == 0) {
            ASSERT_EQ(x & ENC_TWO, 0u) << where();
            ASSERT_EQ(text, one[n0]) << where();
          } else {
            ASSERT_EQ(x & ENC_TWO ? text : text + one[n1], two[n0 * (NLETTERS + 1) + n1]) << where();
          }
        }
    }
}

// The kernels' tables, read one pair at a time, give what the pair table gives
// on every pair of bytes.
TEST(FastPaths, KernelTablesAgreeWithThePairTable) {
  for (int v = VERSION_MIN; v <= VERSION_MAX; ++v)
    for (int e = ENC_WIN; e <= ENC_MAC; ++e) {
      const DecodeTables t = make_decode_tables(v, Encoding(e));
      const std::uint16_t* G = decode_pairs(v, Encoding(e));
      for (unsigned b0 = 0; b0 < 256; ++b0)
        for (unsigned b1 = 0; b1 < 256; ++b1)
          ASSERT_EQ(decode_pair(t, b0, b1), G[b0 | b1 << 8]) << "v" << v << " page " << e << ": " << b0 << " " << b1;
    }
}

// The product against the reference engines.
void same_both_ways(const Settings& s, const std::string& in) {
  const std::string product = convert(s, in), reference = convert(s, in, true);
  if (product == reference) return;  // the hex text only for a failure: this runs millions of times
  ASSERT_EQ(test::hex(product), test::hex(reference)) << s.encinp << " to " << s.encout << " v" << s.verinp << " on "
                                                      << test::name(test::current_tier()) << ": " << test::hex(in);
}

// Decoding both in Latin text and inside a stretch (the toggle first), where
// all but a few hundred of these inputs would otherwise be plain copies. On
// every tier: the scalar one reads the pair table, the others the kernels'
// tables. One code page per test, so that they run side by side.
class EveryShortInput : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(FastPaths, EveryShortInput, ::testing::Range(int{ENC_WIN}, int{ENC_MAC} + 1));
TEST_P(EveryShortInput, EnginesAgreeOnAllInputsOfOneAndTwoBytes) {
  const int e = GetParam();
  const test::RestoreKernels restore;
  for (test::Tier k : test::KERNELS) {
    if (!test::use(k)) continue;
    for (int v = VERSION_MIN; v <= VERSION_MAX; ++v)
      for (const auto& [s, prefix] : {std::pair{settings(e, ENC_TRA, v), ""}, std::pair{settings(ENC_TRA, e, v), ""},
                                      std::pair{settings(ENC_TRA, e, v), "`"}})
        for (int a = 0; a < 256; ++a) {
          same_both_ways(s, prefix + std::string(1, static_cast<char>(a)));
          for (int b = 0; b < 256; ++b)
            same_both_ways(s, prefix + std::string{static_cast<char>(a), static_cast<char>(b)});
        }
  }
}

TEST(FastPaths, EnginesAgreeOnRandomAndRealInput) {
  const auto texts = test::russian_texts();
  const test::RestoreKernels restore;
  for (test::Tier k : test::KERNELS) {
    if (!test::use(k)) continue;
    std::mt19937 rng(99);
    for (int e = ENC_WIN; e <= ENC_MAC; ++e)
      for (int v = VERSION_MIN; v <= VERSION_MAX; ++v) {
        const std::string real = convert(settings(ENC_WIN, e), texts.front());
        const std::string tra = convert(settings(e, ENC_TRA, v), real);
        same_both_ways(settings(e, ENC_TRA, v), real);
        same_both_ways(settings(ENC_TRA, e, v), tra);
        for (int round = 0; round < 40; ++round) {
          std::string in(rng() % (round % 8 == 0 ? 10000 : 300), '\0');
          for (char& c : in) c = static_cast<char>(rng() % 4 ? "`aAjJhHoOzZ xXqQ,\n"[rng() % 19] : rng() % 256);
          for (const std::string& toggle : {std::string("`"), std::string("")}) {
            same_both_ways(settings(e, ENC_TRA, v, toggle), in);
            same_both_ways(settings(ENC_TRA, e, v, toggle), in);
          }
        }
      }
  }
}

}  // namespace
}  // namespace murtav

namespace murtav {
namespace {

// Where the fast engines cut their work: slices of the output, blocks of the
// input, and the chunk. Words, runs and toggles placed right at those edges;
// the decoder on every tier, as each cuts its work in other places.
TEST(FastPaths, EnginesAgreeAtSliceAndBlockEdges) {
  const test::RestoreKernels restore;
  const std::string cyr = test::from_utf8("йоЖжа", ENC_WIN);
  for (std::size_t n : {2047, 2048, 2049, 3071, 3072, 3073, 4095, 4096, 4097, 6144, 8192, 65535, 65536, 65537, 131071,
                        131072, 131073}) {
    const std::string latin(n, 'a'), letters(n, cyr[4]), blanks(n, ' ');
    const std::string dec[] = {
        "`" + latin + "`",  "`" + latin + "`x",         "`" + latin.substr(1) + "jho`", "`" + latin.substr(2) + "zh",
        "x" + latin + "`b", "`" + blanks + "a`" + latin};
    const std::string enc[] = {letters,
                               letters + cyr.substr(0, 2) + " ",
                               blanks + cyr + blanks + "x",
                               cyr + blanks + "b" + cyr,
                               "a" + letters.substr(1) + cyr + "q",
                               cyr + blanks};
    for (std::size_t readsize : {SIZE_MAX, std::size_t{4096}, std::size_t{4097}}) {
      for (test::Tier k : test::KERNELS) {
        if (!test::use(k)) continue;
        for (const auto& in : dec)
          ASSERT_EQ(convert(settings(ENC_TRA, ENC_WIN), in, false, readsize),
                    convert(settings(ENC_TRA, ENC_WIN), in, true))
              << test::name(k) << " " << n << " " << readsize;
      }
      test::use(simd::best_tier());
      for (const auto& in : enc)
        ASSERT_EQ(convert(settings(ENC_WIN, ENC_TRA), in, false, readsize),
                  convert(settings(ENC_WIN, ENC_TRA), in, true))
            << n << " " << readsize;
    }
  }
}

}  // namespace
}  // namespace murtav

namespace murtav {
namespace {

// The block kernels against the reference path, which scans the code tables
// for the letters and the character tables for the rest.
TEST(FastPaths, RecodingAgreesWithTheReferenceOnRandomBlocks) {
  std::mt19937 rng(5);
  for (int round = 0; round < 400; ++round) {
    std::string in(round < 100 ? round : rng() % 70000, '\0');
    for (char& c : in) c = static_cast<char>(rng());
    const int a = ENC_WIN + round % 5, b = ENC_WIN + (round / 5) % 5;
    ASSERT_EQ(convert(settings(a, b), in, false, round % 3 ? SIZE_MAX : 33), convert(settings(a, b), in, true));
  }
}

}  // namespace
}  // namespace murtav

namespace murtav {
namespace {

// A toggle character may be a letter, even one that ends a two-letter key. The
// closing toggle falls at and around the cuts of the fast decoder (slices of
// 4096 bytes, read blocks), right after a letter that would make a key with it:
// on every tier, as the scalar code takes the slices that a kernel leaves.
class LetterToggles : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(FastPaths, LetterToggles, ::testing::Range(VERSION_MIN, VERSION_MAX + 1));
TEST_P(LetterToggles, AtEveryEdge) {
  const int v = GetParam();
  const test::RestoreKernels restore;
  for (char t = 'A'; t <= 'z'; ++t) {
    if (!is_ascii_letter(t)) continue;
    const Settings dec = settings(ENC_TRA, ENC_WIN, v, std::string(1, t));
    const Settings enc = settings(ENC_WIN, ENC_TRA, v, std::string(1, t));
    // The letters before the toggle: every first letter of a key that the toggle
    // ends, and one that begins no key.
    std::string before = "d";
    for (RuleList r = decrules[v]; *r; ++r)
      if (std::strlen(*r) == 2 && (*r)[1] == t && (*r)[0] != t) before += (*r)[0];
    const char fill = t == 'a' || t == 'A' ? 'b' : 'a';
    const std::string tail = std::string("x") + t + "bc" + t + "zh";
    for (std::size_t n : {4094, 4095, 4096, 8191}) {
      for (char b : before) {
        const std::string in = t + std::string(n, fill) + b + t + tail;
        const std::string want = convert(dec, in, true);
        for (test::Tier k : test::KERNELS) {
          if (!test::use(k)) continue;
          for (std::size_t readsize : {SIZE_MAX, std::size_t{4097}, std::size_t{4096}, std::size_t{7}})
            ASSERT_TRUE(same_bytes(convert(dec, in, false, readsize), want))
                << test::name(k) << ": v" << v << " toggle " << t << " " << n << "×" << fill << " " << b
                << ", reads of " << readsize;
        }
      }
      test::use(simd::best_tier());
      const std::string cyr = test::from_utf8("зйоЖжа мир", ENC_WIN);
      const std::string in = std::string(n, cyr[0]) + "x" + cyr + t + cyr;
      const std::string want = convert(enc, in, true);
      for (std::size_t readsize : {SIZE_MAX, std::size_t{4097}})
        ASSERT_TRUE(same_bytes(convert(enc, in, false, readsize), want)) << "v" << v << " toggle " << t << " " << n;
    }
  }
}

}  // namespace
}  // namespace murtav

#include "simd/kernels.hpp"
#include "pipeline/watch.hpp"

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

// Each kernel the machine can run, against a plain count, on random bytes of
// every length around the vector width and the candidates at every offset.
TEST(FastPaths, ToggleWatchKernelsCountExactly) {
  std::mt19937 rng(12);
  const test::RestoreKernels restore;
  for (test::Tier k : test::KERNELS) {
    if (!test::use(k)) continue;
    for (int round = 0; round < 2000; ++round) {
      std::string in(round < 100 ? round : rng() % 5000, '\0');
      const char pool[] = "^{}|~@#`ab\x80\xFF";
      for (char& c : in) c = rng() % 50 ? static_cast<char>(rng() % 256 & 0x7B) : pool[rng() % (sizeof pool - 1)];
      const auto t = static_cast<std::uint8_t>(round % 7 == 0 ? 0xFF : "`#ha{"[round % 5]);
      ToggleWatch w(t, test::current_kernels());
      w.scan(reinterpret_cast<const std::uint8_t*>(in.data()), in.size());
      const Watched want = watched_plainly(in, t);
      ASSERT_EQ(w.count(), want.count) << round;
      ASSERT_EQ(w.free_candidate(), want.free) << round;
    }
    // Nothing but toggles, more of them than a byte counts, in every lane of a vector.
    for (std::size_t n : {8159u, 8160u, 8161u, 8193u, 16320u, 70001u}) {
      const std::string in(n, '`');
      ToggleWatch w('`', test::current_kernels());
      w.scan(reinterpret_cast<const std::uint8_t*>(in.data()), n);
      ASSERT_EQ(w.count(), n) << test::name(k);
    }
  }
}

// Text where what is looked for is rare, as in prose: toggles and candidates
// one in thousands of bytes, some never, at and around the edges of the steps
// that are sieved, read in pieces of any size, and a second input after a
// reset. Toggles that share their low four bits with candidates (one table is
// not enough, or two), a NUL and a high byte among them.
TEST(FastPaths, ToggleWatchSievesSparseTextExactly) {
  std::mt19937 rng(77);
  const test::RestoreKernels restore;
  const std::uint8_t toggles[] = {'`', '^', '#', '.', '>', 'N', 0x00, 0xAB};
  for (test::Tier k : test::KERNELS) {
    if (!test::use(k)) continue;
    for (int round = 0; round < 120; ++round) {
      const std::uint8_t t = toggles[round % std::size(toggles)];
      ToggleWatch w(t, test::current_kernels());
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
        ASSERT_EQ(w.count(), want.count) << test::name(k) << " round " << round << " input " << input;
        ASSERT_EQ(w.free_candidate(), want.free) << test::name(k) << " round " << round << " input " << input;
        w.reset();
      }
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
TEST(FastPaths, ToggleWatchCountsEveryToggleByte) {
  std::mt19937 rng(2048);
  const test::RestoreKernels restore;
  const std::string candidates = toggle_candidates;
  constexpr std::size_t S = ToggleWatch::SIEVE;
  for (test::Tier k : test::KERNELS) {
    if (!test::use(k)) continue;
    for (int t = 0; t < 256; ++t) {
      const char tc = static_cast<char>(t);
      std::string pool;
      for (int b = 0; b < 256; ++b)
        if (b != t && candidates.find(static_cast<char>(b)) == std::string::npos) pool += static_cast<char>(b);
      ToggleWatch w(static_cast<std::uint8_t>(t), test::current_kernels());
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
        ASSERT_EQ(w.count(), want.count) << test::name(k) << " toggle " << t << " input " << input;
        ASSERT_EQ(w.free_candidate(), want.free) << test::name(k) << " toggle " << t << " input " << input;
        w.reset();
      }
    }
  }
}

// Recoding with every kernel the machine can run, against the reference: on
// random bytes, and on text like Russian in the input page (ASCII, the top
// quarter, Ё and ё, and now and then any other byte), which the vector kernels
// take a shorter way.
TEST(FastPaths, EveryRecodeKernelAgreesWithTheReference) {
  std::mt19937 rng(8);
  const test::RestoreKernels restore;
  for (test::Tier k : test::KERNELS) {
    if (!test::use(k)) continue;
    for (int round = 0; round < 400; ++round) {
      const int a = ENC_WIN + round % 5, b = ENC_WIN + (round / 5) % 5;
      const char yo[] = {static_cast<char>(codetab[a][6]), static_cast<char>(codetab[a][39])};
      const bool textlike = round % 2;
      std::string in(round < 140 ? round / 2 : rng() % 70000, '\0');
      for (char& c : in) {
        const unsigned r = rng();
        if (!textlike || r % 400 == 0)
          c = static_cast<char>(r >> 8);
        else
          c = static_cast<char>(r % 8 == 0 ? yo[r >> 3 & 1] : r % 8 < 4 ? (r >> 8) % 128 : 0xC0 + (r >> 8) % 64);
      }
      ASSERT_EQ(convert(settings(a, b), in), convert(settings(a, b), in, true)) << test::name(k) << " " << round;
    }
  }
}

}  // namespace
}  // namespace murtav

namespace murtav {
namespace {

// The decoder's kernels (a vector one takes all but the last few bytes of a
// block, the scalar code the rest) against the reference, for one version each.
class DecodeKernels : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(FastPaths, DecodeKernels, ::testing::Range(VERSION_MIN, VERSION_MAX + 1));

// Every byte followed by every byte inside a stretch, the first of the two at
// every place of a vector window (the two shifts), with the toggle character
// opened again right after it closes the stretch.
TEST_P(DecodeKernels, EveryPairAtEveryPlaceOfTheWindow) {
  const int v = GetParam();
  const test::RestoreKernels restore;
  for (test::Tier k : test::KERNELS) {
    if (!test::use(k)) continue;
    for (const std::string toggle : {"`", "h", "o"})
      for (int e = ENC_WIN; e <= ENC_MAC; ++e)
        for (int a = 0; a < 256; ++a)
          for (int shift : {0, 1}) {
            std::string in = toggle + std::string(shift, 'd');
            for (int b = 0; b < 256; ++b) {
              in += static_cast<char>(a);
              in += static_cast<char>(b);
              if (b == static_cast<unsigned char>(toggle[0])) in += toggle;
            }
            in += std::string(40, 'd');  // so that the last pair is not in the part left to the scalar code
            const Settings s = settings(ENC_TRA, e, v, toggle);
            ASSERT_TRUE(same_bytes(convert(s, in), convert(s, in, true)))
                << "kernel " << static_cast<int>(k) << " toggle " << toggle << " page " << e << " byte " << a;
          }
  }
}

// Random text of key letters, toggle characters (letters among them, which end
// a stretch rather than complete a key) and other bytes, in stretches and
// blocks that end at and around the places where the decoder cuts its work.
TEST_P(DecodeKernels, RandomInputAtEveryEdge) {
  const int v = GetParam();
  std::mt19937 rng(static_cast<unsigned>(v));
  const std::string letters = "JjOoUuAaHhEeZzCcSsTtQqXxYyKkWwd";
  const std::string toggles[] = {"`", "h", "j", "o", "H", "", "\xC6", "a"};
  const std::size_t edges[] = {16,    17,    31,    32,    33,    4095,   4096,   4097,  16383,
                               16384, 16385, 65535, 65536, 65537, 131071, 131072, 131073};
  const std::size_t reads[] = {SIZE_MAX, 17, 33, 4096, 4097, 16384};
  const test::RestoreKernels restore;
  for (test::Tier k : test::KERNELS) {
    if (!test::use(k)) continue;
    for (int round = 0; round < 400; ++round) {
      const std::string& toggle = toggles[round % 8];
      const char t = toggle.empty() ? '\0' : toggle[0];
      const bool edgy = round % 5 == 0;
      std::string in(edgy ? edges[rng() % std::size(edges)] + rng() % 3 : rng() % 400, '\0');
      const unsigned toggle_odds = 4 + rng() % 60;
      for (char& c : in) {
        const unsigned r = rng();
        c = r % toggle_odds == 0 ? t : r % 16 == 1 ? static_cast<char>(r >> 8) : letters[(r >> 8) % letters.size()];
      }
      if (edgy) {  // one stretch from the start to an edge, a key there and the toggle character right after it
        std::replace(in.begin(), in.end(), t, 'd');
        const std::size_t n = in.size();
        in[0] = in[n - 2] = t;
        in[n - 4] = 'z';
        in[n - 3] = 'h';
      }
      std::size_t readsize = reads[rng() % std::size(reads)];
      if (rng() % 4 == 0) readsize = 1 + rng() % 5000;
      const Settings s = settings(ENC_TRA, ENC_WIN + round % 5, v, toggle);
      ASSERT_TRUE(same_bytes(convert(s, in, false, readsize), convert(s, in, true)))
          << "kernel " << static_cast<int>(k) << " round " << round << " toggle " << test::hex(toggle) << ", "
          << in.size() << " bytes in reads of " << readsize;
    }
  }
}

}  // namespace
}  // namespace murtav
