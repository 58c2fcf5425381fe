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

// The texts in UTF-8: the real ones, then the mixed ones.
struct Texts {
  std::vector<std::string> all;
  std::size_t real = 0;
};
const Texts& utf8_texts() {
  static const Texts t = [] {
    Texts t;
    for (const std::string& w : test::russian_texts()) t.all.push_back(test::to_utf8(w.substr(0, 200000), ENC_WIN));
    t.real = t.all.size();
    for (std::string& m : mixed_texts()) t.all.push_back(std::move(m));
    return t;
  }();
  return t;
}

// What the reference makes of the texts in each page, and of each page's
// inputs in UTF-8, the same for every tier: made once in a process that runs
// several.
struct PageCases {
  std::vector<std::string> inputs;
  std::vector<Outcome> want;
};
const PageCases& into_page(std::size_t k) {
  static const std::vector<PageCases> cases = [] {
    std::vector<PageCases> c;
    for (const int p : test::PAGES) {
      c.push_back({utf8_texts().all, {}});
      for (const std::string& u : c.back().inputs) c.back().want.push_back(reference(ENC_UTF8, p, u));
    }
    return c;
  }();
  return cases[k];
}
// Every byte, and the pages' text that the way there made: the mixed texts first.
const PageCases& from_page(std::size_t k) {
  static const std::vector<PageCases> cases = [] {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    const Texts& t = utf8_texts();
    std::vector<PageCases> c;
    for (std::size_t j = 0; j < std::size(test::PAGES); ++j) {
      c.push_back({{all, all + all + all}, {}});
      for (std::size_t i = 0; i < t.all.size(); ++i)
        c.back().inputs.push_back(into_page(j).want[(i + t.real) % t.all.size()].out);
      for (const std::string& in : c.back().inputs) c.back().want.push_back(reference(test::PAGES[j], ENC_UTF8, in));
    }
    return c;
  }();
  return cases[k];
}

// Between UTF-8 and the pages on each tier.
using OnTier = test::TierTest;
INSTANTIATE_TEST_SUITE_P(Utf8Pages, OnTier, test::all_tiers(), test::TierName());

// Every tier's kernels take the letters and ASCII of a page to UTF-8 and back,
// and leave the rest to the unit-by-unit way: on real text and on mixed text
// with ill-formed bytes, whole and in pieces of every small size (a sequence
// cut between pieces), each tier gives the reference's bytes and report.
TEST_P(OnTier, AgreeWithTheReference) {
  for (std::size_t k = 0; k < std::size(test::PAGES); ++k) {
    const int p = test::PAGES[k];
    const PageCases& c = into_page(k);
    for (std::size_t i = 0; i < c.inputs.size(); ++i) {
      const std::string& u = c.inputs[i];
      ASSERT_TRUE(same(through(tier(), ENC_UTF8, p, u, i % 2 ? 4093 : SIZE_MAX), c.want[i]))
          << "page " << p << " text " << i;
      if (i >= utf8_texts().real && i % 4 == 0) {
        for (std::size_t piece = 1; piece <= 9; ++piece)
          ASSERT_TRUE(same(through(tier(), ENC_UTF8, p, u, piece), c.want[i]))
              << "page " << p << " text " << i << " in pieces of " << piece;
      }
    }
  }
}

// And from each page: every byte, and the pages' text that the way there
// made, whole and in pieces.
TEST_P(OnTier, FromEachPageAsTheReference) {
  for (std::size_t k = 0; k < std::size(test::PAGES); ++k) {
    const int p = test::PAGES[k];
    const PageCases& c = from_page(k);
    for (std::size_t i = 0; i < c.inputs.size(); ++i) {
      ASSERT_TRUE(
          test::same_bytes(through(tier(), p, ENC_UTF8, c.inputs[i], i % 2 ? 333 : SIZE_MAX).out, c.want[i].out))
          << "page " << p << " input " << i;
      if (i < 4) {
        for (std::size_t piece = 1; piece <= 5; ++piece)
          ASSERT_TRUE(test::same_bytes(through(tier(), p, ENC_UTF8, c.inputs[i], piece).out, c.want[i].out))
              << "page " << p << " input " << i << " in pieces of " << piece;
      }
    }
  }
}

}  // namespace
}  // namespace murtav
