/*
 * Drives the public library as a caller would, through the one-call convert and through a
 * Converter fed in pieces. A Converter appends to the caller's string on each call, may hold text
 * back until finish, and only then has a complete result and a read_back report for that input.
 * The same object can then take another input.
 */
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "murtav/murtav.hpp"
#include "tables/codetab.hpp"
#include "util/convert.hpp"
#include "util/corpus.hpp"

namespace murtav {
namespace {

// The library gives what the program gives, however the input is cut.
TEST(Api, PiecesOfAnySizeGiveTheWholeConversion) {
  const std::string text = test::russian_texts().front();
  std::mt19937 rng(3);
  for (int v = 10; v <= 15; ++v)
    for (auto [from, to] : {std::pair{Encoding::win, Encoding::tra}, {Encoding::win, Encoding::koi}}) {
      const std::string tra = test::convert(test::settings(static_cast<int>(from), static_cast<int>(to), v), text);
      EXPECT_EQ(convert(from, to, text, {v, "`"}), tra);
      Converter c(from, to, {v, "`"});
      std::string out;
      for (std::size_t at = 0; at < text.size();) {
        // Pieces are 0 to 8 bytes long, so empty pieces are covered too.
        const std::size_t k = std::min<std::size_t>(text.size() - at, rng() % 9);
        c.convert(std::string_view(text).substr(at, k), out);
        at += k;
      }
      c.finish(out);
      EXPECT_EQ(out, tra) << v;
      if (to == Encoding::tra) {
        EXPECT_EQ(convert(Encoding::tra, from, out, {v, "`"}), text);
      }
    }
}

// Several conversions alive at once, fed in turn, keep apart.
TEST(Api, ConvertersAreIndependent) {
  const std::string a = test::from_utf8("Йод и район, Щи да каша. ", ENC_WIN);
  Converter enc15(Encoding::win, Encoding::tra), enc13(Encoding::win, Encoding::tra, {13, "#"});
  Converter dec(Encoding::tra, Encoding::dos, {15, "`"});
  std::string o15, o13, od;
  for (char c : a) {
    enc15.convert(std::string_view(&c, 1), o15);
    enc13.convert(std::string_view(&c, 1), o13);
  }
  // The closing toggle stands right after the last Cyrillic letter, ahead of the final full stop
  // and space. Fed byte by byte, the converter can't know that the stretch is over until finish,
  // so o15 must be finished before it is decoded.
  enc15.finish(o15);
  enc13.finish(o13);
  for (char c : o15) dec.convert(std::string_view(&c, 1), od);
  dec.finish(od);
  EXPECT_EQ(o15, "`JHod i rajhon, THi da kasha`. ");
  EXPECT_EQ(o13, "#Jod i rajon, THi da kasha#. ");
  EXPECT_EQ(od, test::from_utf8("Йод и район, Щи да каша. ", ENC_DOS));
  // After finish a converter starts again from a fresh input.
  std::string again;
  enc15.convert(a, again);
  enc15.finish(again);
  EXPECT_EQ(again, o15);
}

// An explicit version is never replaced by a default: 9 and 16 throw in either direction. With the
// same page on both sides the bytes are returned unchanged.
TEST(Api, RefusesAVersionOutsideTheSchemes) {
  EXPECT_THROW(Converter(Encoding::win, Encoding::tra, {9, "`"}), std::invalid_argument);
  EXPECT_THROW(Converter(Encoding::tra, Encoding::koi, {16, "`"}), std::invalid_argument);
  EXPECT_EQ(convert(Encoding::koi, Encoding::koi, "\xC1\xFF"), "\xC1\xFF");
}

// The caller learns after finish what will not read back; each input is judged
// on its own, and only an encoding with a toggle text is judged at all.
TEST(Api, ReadBackAfterFinish) {
  const std::string mir = test::from_utf8("мир", ENC_WIN);
  // Strays are toggle characters in the output that are not markers. With h as the toggle, жжж has
  // none in the input but gives three zh, hence 3. The free toggle is the first candidate that is
  // neither the toggle nor in the input, or 0 when all are taken, as in the third case.
  struct Case {
    Encoding from, to;
    std::string toggle, in;
    std::size_t stray;
    bool long_toggle;
    char free;
  } cases[] = {
      {Encoding::win, Encoding::tra, "`", "a`b`c " + mir, 2, false, '^'},
      {Encoding::win, Encoding::tra, "`", "^{ " + mir, 0, false, '}'},
      {Encoding::win, Encoding::tra, "^", "^{}|~@#` " + mir, 1, false, 0},
      {Encoding::koi, Encoding::tra, "h", test::from_utf8("жжж", ENC_KOI), 3, false, '^'},
      {Encoding::win, Encoding::tra, "#!", mir + " " + mir, 0, true, '^'},
      {Encoding::win, Encoding::tra, "", "a`b " + mir, 0, false, 0},
      {Encoding::tra, Encoding::win, "`", "a`b`c", 0, false, 0},
      {Encoding::win, Encoding::koi, "`", "a`b`c", 0, false, 0},
  };
  for (const Case& k : cases) {
    Converter c(k.from, k.to, {15, k.toggle});
    std::string out;
    for (char ch : k.in) c.convert(std::string_view(&ch, 1), out);
    c.finish(out);
    const ReadBack& rb = c.read_back();
    EXPECT_EQ(rb.stray_toggles, k.stray) << k.in;
    EXPECT_EQ(rb.long_toggle, k.long_toggle) << k.in;
    // The suggestion is compared only where there are strays to avoid.
    if (k.stray) {
      EXPECT_EQ(rb.free_toggle, k.free) << k.in;
    }
    EXPECT_EQ(rb.ok(), k.stray == 0 && !k.long_toggle);
    // The next input starts clean.
    c.convert(std::string_view("plain"), out);
    // This input has no Cyrillic and no toggle character, so it needs no marker, and even the
    // two-byte toggle is not reported for it.
    c.finish(out);
    EXPECT_TRUE(c.read_back().ok());
  }
}

}  // namespace
}  // namespace murtav
