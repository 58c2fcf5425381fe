#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "engines/agree.hpp"
#include "util/corpus.hpp"
#include "util/edges.hpp"

namespace murtav {
namespace {

// The engines on each tier.
using Engines = test::TierTest;
INSTANTIATE_TEST_SUITE_P(FastPaths, Engines, test::all_tiers(), test::TierName());

TEST_P(Engines, AgreeOnRandomAndRealInput) {
  const auto texts = test::russian_texts();
  std::mt19937 rng(99);
  for (const int e : test::PAGES)
    for (int v = VERSION_MIN; v <= VERSION_MAX; ++v) {
      const std::string real = convert(settings(ENC_WIN, e), texts.front(), tier());
      const std::string tra = convert(settings(e, ENC_TRA, v), real, tier());
      same_both_ways(settings(e, ENC_TRA, v), real, tier());
      same_both_ways(settings(ENC_TRA, e, v), tra, tier());
      for (int round = 0; round < 40; ++round) {
        std::string in(rng() % (round % 8 == 0 ? 10000 : 300), '\0');
        for (char& c : in) c = static_cast<char>(rng() % 4 ? "`aAjJhHoOzZ xXqQ,\n"[rng() % 19] : rng() % 256);
        for (const std::string& toggle : {std::string("`"), std::string("")}) {
          same_both_ways(settings(e, ENC_TRA, v, toggle), in, tier());
          same_both_ways(settings(ENC_TRA, e, v, toggle), in, tier());
        }
      }
    }
}

// Where the fast engines cut their work: slices of the output, the decoder's
// run, blocks of the input, and the chunk. Words, runs and toggles placed
// right at those edges; on every tier, as each cuts its work in other places.
// Also half a chunk, the second slice and chunk, and half a stream block, the
// block's size before it grew to cat's reads.
TEST_P(Engines, AgreeAtSliceAndBlockEdges) {
  const std::string cyr = test::from_utf8("йоЖжа", ENC_WIN);
  for (std::size_t n :
       test::around({CHUNK / 2, ENCODE_SLICE, DECODE_SLICE, CHUNK, DECODE_RUN, STREAM_BLOCK / 2, STREAM_BLOCK},
                    {2 * ENCODE_SLICE, 2 * CHUNK})) {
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
    for (const auto& [s, inputs] : {std::pair{settings(ENC_TRA, ENC_WIN), &dec}, {settings(ENC_WIN, ENC_TRA), &enc}})
      for (const std::string& in : *inputs) {
        const std::string want = convert(s, in, true);
        for (std::size_t readsize : {SIZE_MAX, CHUNK, CHUNK + 1})
          ASSERT_EQ(convert(s, in, tier(), readsize), want) << n << " " << readsize;
      }
  }
}

// A toggle character may be a letter, even one that ends a two-letter key. The
// closing toggle falls at and around the cuts of the fast decoder (slices of
// 4096 bytes, read blocks), right after a letter that would make a key with it:
// on every tier, as the scalar code takes the slices that a kernel leaves.
using LetterToggles = test::TierAndTest<int>;
INSTANTIATE_TEST_SUITE_P(FastPaths, LetterToggles,
                         ::testing::Combine(test::all_tiers(), ::testing::Range(VERSION_MIN, VERSION_MAX + 1)),
                         test::TierVersionName());
TEST_P(LetterToggles, AtEveryEdge) {
  const int v = std::get<1>(GetParam());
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
        for (std::size_t readsize : {SIZE_MAX, std::size_t{4097}, std::size_t{4096}, std::size_t{7}})
          ASSERT_TRUE(same_bytes(convert(dec, in, tier(), readsize), want))
              << "v" << v << " toggle " << t << " " << n << "×" << fill << " " << b << ", reads of " << readsize;
      }
      const std::string cyr = test::from_utf8("зйоЖжа мир", ENC_WIN);
      const std::string in = std::string(n, cyr[0]) + "x" + cyr + t + cyr;
      const std::string want = convert(enc, in, true);
      for (std::size_t readsize : {SIZE_MAX, std::size_t{4097}})
        ASSERT_TRUE(same_bytes(convert(enc, in, tier(), readsize), want)) << "v" << v << " toggle " << t << " " << n;
    }
  }
}

}  // namespace
}  // namespace murtav
