#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "api/tiered.hpp"
#include "util/bytes.hpp"
#include "util/convert.hpp"
#include "util/corpus.hpp"
#include "util/tiers.hpp"

namespace murtav {
namespace {

constexpr int PAGES[] = {ENC_WIN, ENC_DOS, ENC_KOI, ENC_ISO, ENC_MAC};

struct Outcome {
  std::string out;
  Losses losses;
};

Outcome through(test::Tier tier, int from, int to, std::string_view in, std::size_t piece = SIZE_MAX) {
  Converter c = detail::ConverterAccess::make(static_cast<Encoding>(from), static_cast<Encoding>(to), Options{}, tier);
  Outcome r;
  for (std::size_t at = 0; at < in.size(); at += piece) c.convert(in.substr(at, piece), r.out);
  c.finish(r.out);
  r.losses = c.losses();
  return r;
}

Outcome reference(int from, int to, const std::string& in) {
  Outcome r;
  r.out = test::reference_convert(test::settings(from, to), in, r.losses);
  return r;
}

// The whole report: counts, and the first of each with its bytes, offset and line.
testing::AssertionResult same(const Outcome& got, const Outcome& want) {
  if (const auto bytes = test::same_bytes(got.out, want.out); !bytes) return bytes;
  const Losses &g = got.losses, &w = want.losses;
  if (g.lacked != w.lacked || g.ill_formed != w.ill_formed || g.first_lacked != w.first_lacked ||
      g.first_lacked_offset != w.first_lacked_offset || g.first_lacked_line != w.first_lacked_line ||
      g.first_ill_formed != w.first_ill_formed || g.first_ill_formed_offset != w.first_ill_formed_offset ||
      g.first_ill_formed_line != w.first_ill_formed_line)
    return testing::AssertionFailure() << "report " << g.lacked << " lacked (first U+" << std::hex
                                       << std::uint32_t{g.first_lacked} << std::dec << " at " << g.first_lacked_offset
                                       << ", line " << g.first_lacked_line << "), " << g.ill_formed
                                       << " ill-formed (first " << test::hex(g.first_ill_formed) << " at "
                                       << g.first_ill_formed_offset << ", line " << g.first_ill_formed_line
                                       << "); want " << w.lacked << " (U+" << std::hex << std::uint32_t{w.first_lacked}
                                       << std::dec << " at " << w.first_lacked_offset << ", line "
                                       << w.first_lacked_line << "), " << w.ill_formed << " ("
                                       << test::hex(w.first_ill_formed) << " at " << w.first_ill_formed_offset
                                       << ", line " << w.first_ill_formed_line << ")";
  return testing::AssertionSuccess();
}

// Text where letters, other characters of every length, line ends and
// ill-formed bytes alternate at every distance; long enough that every
// tier's kernels start and stop on it many times.
std::vector<std::string> mixed_texts() {
  const std::string parts[] = {"при",
                               "Вет",
                               "Ёж",
                               "ё",
                               " ",
                               "\n",
                               "abc",
                               "іє",
                               "«»",
                               "—",
                               "№",
                               "─┼",
                               "😀",
                               "Ωμ",
                               "日本",
                               "\xC2\x98",
                               "\xD0",
                               "\xD1\x41",
                               "\x80",
                               "\xC0\xAF",
                               "\xED\xA0\x80",
                               "\xF4\x90\x80\x80",
                               "\xE1\x80",
                               "\xF1\x80\x80",
                               "\xEF\xBB\xBF",
                               "\xFF"};
  std::mt19937 rng(5);
  std::vector<std::string> mixed;
  for (int round = 0; round < 40; ++round) {
    std::string s;
    // Runs of Russian text with the others now and then, and now and then the other way round.
    const unsigned other = round % 2 ? 4 : 30;
    for (int n = static_cast<int>(rng() % 600); n > 0; --n)
      s += rng() % other ? parts[rng() % 6] : parts[rng() % std::size(parts)];
    mixed.push_back(s);
  }
  return mixed;
}

// Between UTF-8 and the pages on each tier.
using OnTier = test::TierTest;
INSTANTIATE_TEST_SUITE_P(Utf8Pages, OnTier, test::all_tiers(), test::TierName());

// Every tier's kernels take the letters and ASCII of a page to UTF-8 and back,
// and leave the rest to the unit-by-unit way: on real text and on mixed text
// with ill-formed bytes, whole and in pieces of every small size (a sequence
// cut between pieces), each tier gives the reference's bytes and report.
TEST_P(OnTier, AgreeWithTheReference) {
  std::vector<std::string> texts;
  for (const std::string& w : test::russian_texts()) texts.push_back(test::to_utf8(w.substr(0, 200000), ENC_WIN));
  std::vector<std::string> mixed = mixed_texts();
  for (const int p : PAGES) {
    std::vector<Outcome> want;
    for (const auto* set : {&texts, &mixed})
      for (const std::string& u : *set) want.push_back(reference(ENC_UTF8, p, u));
    std::size_t i = 0;
    for (const auto* set : {&texts, &mixed})
      for (const std::string& u : *set) {
        ASSERT_TRUE(same(through(tier(), ENC_UTF8, p, u, i % 2 ? 4093 : SIZE_MAX), want[i]))
            << "page " << p << " text " << i;
        if (set == &mixed && i % 4 == 0) {
          for (std::size_t piece = 1; piece <= 9; ++piece)
            ASSERT_TRUE(same(through(tier(), ENC_UTF8, p, u, piece), want[i]))
                << "page " << p << " text " << i << " in pieces of " << piece;
        }
        ++i;
      }
  }
}

// And from each page: every byte, and the pages' text that the way there
// made, whole and in pieces.
TEST_P(OnTier, FromEachPageAsTheReference) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  std::vector<std::string> utf8 = mixed_texts();
  for (const std::string& w : test::russian_texts()) utf8.push_back(test::to_utf8(w.substr(0, 200000), ENC_WIN));
  for (const int p : PAGES) {
    std::vector<std::string> inputs = {all, all + all + all};
    for (const std::string& u : utf8) inputs.push_back(reference(ENC_UTF8, p, u).out);
    std::vector<std::string> want;
    for (const std::string& in : inputs) want.push_back(reference(p, ENC_UTF8, in).out);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      ASSERT_TRUE(test::same_bytes(through(tier(), p, ENC_UTF8, inputs[i], i % 2 ? 333 : SIZE_MAX).out, want[i]))
          << "page " << p << " input " << i;
      if (i < 4) {
        for (std::size_t piece = 1; piece <= 5; ++piece)
          ASSERT_TRUE(test::same_bytes(through(tier(), p, ENC_UTF8, inputs[i], piece).out, want[i]))
              << "page " << p << " input " << i << " in pieces of " << piece;
      }
    }
  }
}

}  // namespace
}  // namespace murtav
