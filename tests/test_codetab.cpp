/*
 * Checks the character tables against hex charts written out here, then uses the same charts to
 * predict what recoding between pages must give. A letter has one position in all the tables, so
 * recoding means finding a byte's position in the source table and taking the byte at that
 * position in the target. The tests cover the tables, the lookup and whole conversions in turn, so
 * the first failure points to the lowest broken layer.
 */
#include <gtest/gtest.h>

#include "tables/codetab.hpp"
#include "util/convert.hpp"
#include "util/corpus.hpp"

namespace murtav {
namespace {

using test::convert;
using test::settings;
using test::unhex;

// The 66 letters, canonical order, as each code page's published chart gives them.
const std::string golden[6] = {
    "",
    "e0e1e2e3e4e5b8e6e7e8e9eaebecedeeeff0f1f2f3f4f5f6f7f8f9fafbfcfdfeffc0c1c2c3c4c5a8c6c7c8c9cacbcccdcecfd0d1d2d3d4d5d6"
    "d7d8d9dadbdcdddedf",
    "a0a1a2a3a4a5f1a6a7a8a9aaabacadaeafe0e1e2e3e4e5e6e7e8e9eaebecedeeef808182838485f0868788898a8b8c8d8e8f90919293949596"
    "9798999a9b9c9d9e9f",
    "c1c2d7c7c4c5a3d6dac9cacbcccdcecfd0d2d3d4d5c6c8c3dedbdddfd9d8dcc0d1e1e2f7e7e4e5b3f6fae9eaebecedeeeff0f2f3f4f5e6e8e3"
    "fefbfdfff9f8fce0f1",
    "d0d1d2d3d4d5f1d6d7d8d9dadbdcdddedfe0e1e2e3e4e5e6e7e8e9eaebecedeeefb0b1b2b3b4b5a1b6b7b8b9babbbcbdbebfc0c1c2c3c4c5c6"
    "c7c8c9cacbcccdcecf",
    "e0e1e2e3e4e5dee6e7e8e9eaebecedeeeff0f1f2f3f4f5f6f7f8f9fafbfcfdfedf808182838485dd868788898a8b8c8d8e8f90919293949596"
    "9798999a9b9c9d9e9f",
};

// The length is given explicitly so that the zero after the 66 letters stays out of the
// comparison.
std::string table_bytes(int enc) { return std::string(reinterpret_cast<const char*>(codetab[enc]), NLETTERS); }

TEST(CodeTables, MatchPublishedChartsAndTheSystemIconv) {
  for (int e = ENC_WIN; e <= ENC_MAC; ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(table_bytes(e), unhex(golden[e]));
    EXPECT_EQ(table_bytes(e), test::from_utf8(test::ALPHABET_UTF8, e));
    EXPECT_EQ(codetab[e][NLETTERS], 0);
  }
}

TEST(CodeTables, UnicodeTableHoldsLowBytesOfCodePoints) {
  const std::u32string cps = U"абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
  ASSERT_EQ(cps.size(), 66u);
  // The letters lie between U+0401 and U+0451, so subtracting 0x400 leaves one byte: а becomes
  // 0x30 and Ё becomes 0x01. The Latin transliteration has no table at all, only a null pointer,
  // and must not be passed to a lookup.
  for (int p = 0; p < NLETTERS; ++p) EXPECT_EQ(codetab[ENC_UNI][p], cps[p] - 0x400) << p;
  EXPECT_EQ(codetab[ENC_TRA], nullptr);
}

// Only the low eight bits of the argument count, so a byte read through a signed char is still
// found: -72 and 0x1B8 both mean 0xB8, which is ё at position 6. The same byte can be another
// letter elsewhere: 0xFF is я in the Windows page and Ъ in KOI8-R. A byte that is no letter gives
// -1.
TEST(Findlett, TellingLookups) {
  struct Case {
    int c;
    int enc;
    int pos;
  } cases[] = {
      {0xB8, ENC_WIN, 6}, {0xA8, ENC_WIN, 39}, {0xDF, ENC_MAC, 32}, {0x9F, ENC_MAC, 65}, {0xB3, ENC_KOI, 39},
      {-72, ENC_WIN, 6},  {0xB3, ENC_WIN, -1}, {-1, ENC_WIN, 32},   {-1, ENC_KOI, 60},   {0x1B8, ENC_WIN, 6},
  };
  for (const Case& k : cases) EXPECT_EQ(findlett(k.c, codetab[k.enc]), k.pos) << k.c << " in " << k.enc;
  // The loop starts at 0, so it also shows that the zero closing a table is not taken for a
  // letter.
  for (int e = ENC_WIN; e <= ENC_MAC; ++e)
    for (int c = 0; c < 0x80; ++c) EXPECT_EQ(findlett(c, codetab[e]), -1);
}

// Every byte value through every ordered pair of code pages, against what the
// golden charts say: letters move to their place, everything else stays.
TEST(Recode, AllBytesThroughAllPairs) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  for (int a = ENC_WIN; a <= ENC_MAC; ++a)
    for (int b = ENC_WIN; b <= ENC_MAC; ++b) {
      const std::string ga = unhex(golden[a]), gb = unhex(golden[b]);
      // Starting from a copy leaves every byte that is no letter as it is. For a letter the
      // position carries over: C0 is at 33 in the Windows chart, and entry 33 of the DOS chart is
      // 80.
      std::string want = all;
      for (int c = 0; c < 256; ++c) {
        const auto at = ga.find(static_cast<char>(c));
        if (at != std::string::npos) want[c] = gb[at];
      }
      const Settings s = settings(a, b);
      EXPECT_EQ(convert(s, all), want) << a << " to " << b;
      EXPECT_EQ(convert(s, all, true), want) << a << " to " << b << ", as described";
    }
}

// Symbols are not translated even where both pages have them: B9 is the numero sign in the Windows
// page and stays B9 in DOS, where that sign has another code.
TEST(Recode, TellingBytes) {
  struct Case {
    int from, to;
    int in, out;
  } cases[] = {
      {ENC_WIN, ENC_KOI, 0xB8, 0xA3}, {ENC_WIN, ENC_KOI, 0xA8, 0xB3}, {ENC_KOI, ENC_WIN, 0xFF, 0xDA},
      {ENC_KOI, ENC_WIN, 0xC0, 0xFE}, {ENC_MAC, ENC_WIN, 0xDF, 0xFF}, {ENC_WIN, ENC_MAC, 0xFF, 0xDF},
      {ENC_ISO, ENC_WIN, 0xF1, 0xB8}, {ENC_ISO, ENC_DOS, 0xF1, 0xF1}, {ENC_DOS, ENC_ISO, 0xF0, 0xA1},
      {ENC_WIN, ENC_DOS, 0xC0, 0x80}, {ENC_DOS, ENC_WIN, 0xE0, 0xF0}, {ENC_MAC, ENC_KOI, 0xDD, 0xB3},
      {ENC_DOS, ENC_WIN, 0xB3, 0xB3}, {ENC_DOS, ENC_ISO, 0xB0, 0xB0}, {ENC_WIN, ENC_KOI, 0xB3, 0xB3},
      {ENC_WIN, ENC_DOS, 0xB9, 0xB9}, {ENC_DOS, ENC_WIN, 0xF2, 0xF2}, {ENC_MAC, ENC_MAC, 0xDF, 0xDF},
  };
  for (const Case& k : cases)
    EXPECT_EQ(convert(settings(k.from, k.to), std::string(1, static_cast<char>(k.in))),
              std::string(1, static_cast<char>(k.out)))
        << std::hex << k.in << " from " << k.from << " to " << k.to;
  EXPECT_EQ(convert(settings(ENC_WIN, ENC_KOI), unhex("A8 E6 E8 EA DA DB DC")), unhex("B3 D6 C9 CB FF F9 F8"));
  // Not reversible: Ё and і meet in KOI8-R's B3.
  EXPECT_EQ(convert(settings(ENC_WIN, ENC_KOI), unhex("A8 B3")), unhex("B3 B3"));
  // The way back knows only the letter at B3, so the Windows і returns as Ё.
  EXPECT_EQ(convert(settings(ENC_KOI, ENC_WIN), unhex("B3 B3")), unhex("A8 A8"));
  EXPECT_EQ(convert(settings(ENC_WIN, ENC_DOS), ""), "");
}

TEST(Recode, LettersAndAsciiGoThereAndBack) {
  // The text holds only ASCII and the 66 letters, which have a distinct byte in each page. Other
  // high bytes could meet a letter's byte in the target and would not survive the return.
  const std::string text = "Hello, " + test::ALPHABET_UTF8 + "\n0123 {}~\t\r\n";
  for (int a = ENC_WIN; a <= ENC_MAC; ++a)
    for (int b = ENC_WIN; b <= ENC_MAC; ++b) {
      const std::string src = test::from_utf8(text, a);
      const std::string there = convert(settings(a, b), src);
      EXPECT_EQ(there, test::from_utf8(text, b));
      EXPECT_EQ(convert(settings(b, a), there), src);
    }
}

}  // namespace
}  // namespace murtav
