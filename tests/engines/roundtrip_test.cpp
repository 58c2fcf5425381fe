#include <gtest/gtest.h>

#include <random>

#include "tables/codetab.hpp"
#include "tables/rules.hpp"
#include "util/convert.hpp"
#include "util/corpus.hpp"
#include "util/process.hpp"

namespace murtav {
namespace {

using test::convert;
using test::settings;

// Real text in every code page, through every version, comes back byte for byte.
TEST(RoundTrip, RealRussianTextEveryVersionAndCodePage) {
  const auto texts = test::russian_texts();
  std::string all;
  for (const auto& t : texts) all += t;
  ASSERT_GT(all.size(), 500u);
  for (const int e : test::PAGES) {
    const std::string src = e == ENC_WIN ? all : convert(settings(ENC_WIN, e), all);
    for (int v = VERSION_MIN; v <= VERSION_MAX; ++v) {
      const std::string tra = convert(settings(e, ENC_TRA, v), src);
      ASSERT_EQ(convert(settings(ENC_TRA, e, v), tra), src) << "code page " << e << ", version " << v;
    }
  }
  if (texts.size() == 1) GTEST_SKIP() << "fortunes-ru is not installed: only the short sample was read back";
}

TEST(RoundTrip, SampleThroughTheProgram) {
  const std::string src = test::russian_texts().front();
  for (const char* v : {"t10", "t11", "t12", "t13", "t14", "t"}) {
    const auto tra = test::run_murtav({"w", v}, src);
    ASSERT_EQ(tra.status, 0);
    const auto back = test::run_murtav({v, "w"}, tra.out);
    EXPECT_EQ(back.out, src) << v;
  }
}

// Real text with grave accents, as old Russian text has them («вс`» for «всё»):
// the program says the default toggle will not do and names one that will.
TEST(RoundTrip, RealTextWithGraveAccentsReadsBackWithTheSuggestedToggle) {
  std::string all = test::from_utf8("Он вс` знал.\n", ENC_WIN);
  for (const auto& t : test::russian_texts(true)) all += t;
  const auto tra = test::run_murtav({"w", "t"}, all);
  EXPECT_EQ(tra.status, 0);
  const std::string hint = "try murtav w t '";
  const auto at = tra.err.find(hint);
  ASSERT_NE(at, std::string::npos) << tra.err;
  const std::string toggle = tra.err.substr(at + hint.size(), 1);
  EXPECT_NE(test::run_murtav({"t", "w"}, tra.out).out, all);
  const auto good = test::run_murtav({"w", "t", toggle}, all);
  EXPECT_EQ(good.err, "");
  EXPECT_EQ(test::run_murtav({"t", "w", toggle}, good.out).out, all) << "toggle " << toggle;
}

// A letter toggle reads back where the transliteration does not write that letter.
TEST(RoundTrip, LetterToggleAcrossTheSliceEdge) {
  const std::string src = std::string(4096, test::from_utf8("з", ENC_WIN)[0]) + "x " + test::from_utf8("мир", ENC_WIN);
  const auto tra = test::run_murtav({"w", "t", "h"}, src);
  ASSERT_EQ(tra.status, 0);
  const auto back = test::run_murtav({"t", "w", "h"}, tra.out);
  EXPECT_EQ(back.status, 0);
  EXPECT_EQ(back.out, src);
}

// Any bytes at all, as long as the toggle character is not among them and the
// toggle text is that one character (an empty or longer one cannot mark stretches).
TEST(RoundTrip, RandomBytesWithoutTheToggle) {
  std::mt19937 rng(20261222);
  const std::string letters = test::from_utf8(test::ALPHABET_UTF8, ENC_WIN);
  for (int round = 0; round < 300; ++round) {
    const int e = test::page(round);
    const int v = VERSION_MIN + round % 6;
    const std::string lettersE = convert(settings(ENC_WIN, e), letters);
    const std::string toggle(1, "`#\x01\xA4\xE0"[round % 5]);
    const unsigned char tc = static_cast<unsigned char>(toggle[0]);
    std::string in;
    const std::size_t n = rng() % (round % 10 == 0 ? 20000 : 200);
    while (in.size() < n) {
      const unsigned pick = rng() % 10;
      unsigned char c;
      if (pick < 5)
        c = static_cast<unsigned char>(lettersE[rng() % lettersE.size()]);
      else if (pick < 8)
        c = static_cast<unsigned char>("AaJjHhOoZzQqXxWwYyEe"[rng() % 20]);
      else if (pick < 9)
        c = static_cast<unsigned char>(" \n,.1"[rng() % 5]);
      else
        c = static_cast<unsigned char>(rng() % 256);
      if (c != tc) in += static_cast<char>(c);
    }
    const std::string tra = convert(settings(e, ENC_TRA, v, toggle), in);
    ASSERT_EQ(convert(settings(ENC_TRA, e, v, toggle), tra), in) << "round " << round << ": " << test::hex(in);
  }
}

}  // namespace
}  // namespace murtav
