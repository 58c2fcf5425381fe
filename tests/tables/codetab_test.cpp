#include "tables/codetab.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include "util/convert.hpp"
#include "util/corpus.hpp"
#include "util/process.hpp"

namespace murtav {
namespace {

using test::convert;
using test::settings;
using test::unhex;

// The 66 letters, canonical order, as each code page's published chart gives them.
const std::string golden[] = {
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
    // KOI8-U (RFC 2319): the Russian letters where KOI8-R has them.
    "c1c2d7c7c4c5a3d6dac9cacbcccdcecfd0d2d3d4d5c6c8c3dedbdddfd9d8dcc0d1e1e2f7e7e4e5b3f6fae9eaebecedeeeff0f2f3f4f5e6e8e3"
    "fefbfdfff9f8fce0f1",
};

std::string table_bytes(int enc) { return std::string(reinterpret_cast<const char*>(codetab[enc]), NLETTERS); }

TEST(CodeTables, MatchPublishedChartsAndTheSystemIconv) {
  for (const int e : test::PAGES) {
    SCOPED_TRACE(e);
    EXPECT_EQ(table_bytes(e), unhex(golden[e]));
    EXPECT_EQ(table_bytes(e), test::from_utf8(test::ALPHABET_UTF8, e));
    EXPECT_EQ(codetab[e][NLETTERS], 0);
  }
}

TEST(CodeTables, UnicodeTableHoldsLowBytesOfCodePoints) {
  const std::u32string cps = U"абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
  ASSERT_EQ(cps.size(), 66u);
  for (int p = 0; p < NLETTERS; ++p) EXPECT_EQ(codetab[ENC_UNI][p], cps[p] - 0x400) << p;
  EXPECT_EQ(codetab[ENC_TRA], nullptr);
}

TEST(CodeTables, CharactersAreWhatTheSystemIconvReads) {
  std::string missing;
  for (const int e : test::PAGES) {
    const auto chars = test::system_chars(e);
    if (!chars) {
      missing += std::string(" ") + test::iconv_name(e);
      continue;
    }
    for (int c = 0; c < 256; ++c) {
      const std::int32_t ours = c < 0x80 ? c : chartab[e][c - 0x80] == NOCHAR ? -1 : chartab[e][c - 0x80];
      EXPECT_EQ(ours, (*chars)[c]) << test::iconv_name(e) << " byte " << std::hex << c;
    }
  }
  if (!missing.empty()) GTEST_SKIP() << "the system iconv lacks" << missing << "; those pages were not compared";
}

// The product's lookup and the reference's scan, on the same cases.
TEST(LetterPosition, TellingLookups) {
  struct Case {
    int c;
    int enc;
    int pos;
  } cases[] = {
      {0xB8, ENC_WIN, 6}, {0xA8, ENC_WIN, 39}, {0xDF, ENC_MAC, 32}, {0x9F, ENC_MAC, 65}, {0xB3, ENC_KOI, 39},
      {-72, ENC_WIN, 6},  {0xB3, ENC_WIN, -1}, {-1, ENC_WIN, 32},   {-1, ENC_KOI, 60},   {0x1B8, ENC_WIN, 6},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(letter_position(k.c, codetab[k.enc]), k.pos) << k.c << " in " << k.enc;
    EXPECT_EQ(reference::findlett(k.c, codetab[k.enc]), k.pos) << k.c << " in " << k.enc;
  }
  for (const int e : test::PAGES) {
    for (int c = 0; c < 0x80; ++c) {
      EXPECT_EQ(letter_position(c, codetab[e]), -1);
      EXPECT_EQ(reference::findlett(c, codetab[e]), -1);
    }
    for (int c = 0x80; c < 0x100; ++c)
      EXPECT_EQ(letter_position(c, codetab[e]), reference::findlett(c, codetab[e])) << c << " in " << e;
  }
}

std::string all_bytes() {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  return all;
}

// What recoding from page a to page b must give each byte value, from the
// characters the system iconv reads and the golden letter charts alone:
// ASCII stays, a letter goes where the charts put it and any other character
// to the same character of b. Of the bytes left over on either side, those
// left over on both stay; the others pair up in ascending order.
std::string expected_recoding(int a, int b, const std::array<std::int32_t, 256>& ca,
                              const std::array<std::int32_t, 256>& cb) {
  const std::string la = unhex(golden[a]), lb = unhex(golden[b]);
  std::map<std::int32_t, int> byte_in_b;
  for (int d = 0x80; d < 256; ++d)
    if (cb[d] >= 0) byte_in_b[cb[d]] = d;
  std::vector<int> to(256, -1);
  std::vector<bool> taken(256);
  for (int c = 0; c < 256; ++c) {
    const auto letter = la.find(static_cast<char>(c));
    if (c < 0x80)
      to[c] = c;
    else if (letter != std::string::npos)
      to[c] = static_cast<unsigned char>(lb[letter]);
    else if (ca[c] >= 0 && byte_in_b.count(ca[c]))
      to[c] = byte_in_b[ca[c]];
    if (to[c] >= 0) taken[to[c]] = true;
  }
  std::vector<int> lost, free, both, lost_only, free_only;
  for (int c = 0; c < 256; ++c) {
    if (to[c] < 0) lost.push_back(c);
    if (!taken[c]) free.push_back(c);
  }
  std::set_intersection(lost.begin(), lost.end(), free.begin(), free.end(), std::back_inserter(both));
  std::set_difference(lost.begin(), lost.end(), free.begin(), free.end(), std::back_inserter(lost_only));
  std::set_difference(free.begin(), free.end(), lost.begin(), lost.end(), std::back_inserter(free_only));
  for (int c : both) to[c] = c;
  EXPECT_EQ(lost_only.size(), free_only.size());
  for (std::size_t i = 0; i < lost_only.size() && i < free_only.size(); ++i) to[lost_only[i]] = free_only[i];
  std::string want;
  for (int d : to) want += static_cast<char>(d);
  return want;
}

// Every byte value through every ordered pair of code pages, in-process fast
// and by the reference, against what the system iconv's characters call for.
TEST(Recode, AllBytesThroughAllPairs) {
  const std::string all = all_bytes();
  std::string missing;
  std::optional<std::array<std::int32_t, 256>> chars[NENCODINGS];
  for (const int e : test::PAGES)
    if (!(chars[e] = test::system_chars(e))) missing += std::string(" ") + test::iconv_name(e);
  for (const int a : test::PAGES)
    for (const int b : test::PAGES) {
      if (a == b || !chars[a] || !chars[b]) continue;
      const std::string want = expected_recoding(a, b, *chars[a], *chars[b]);
      const Settings s = settings(a, b);
      EXPECT_EQ(test::hex(convert(s, all)), test::hex(want)) << a << " to " << b;
      EXPECT_EQ(test::hex(convert(s, all, true)), test::hex(want)) << a << " to " << b << ", by the reference";
    }
  if (!missing.empty()) GTEST_SKIP() << "the system iconv lacks" << missing << "; pairs with them were not checked";
}

// Named cases, typed out. `text` is what both sides read as, where the target
// page has every character of it.
TEST(Recode, NamedCases) {
  struct Case {
    int from, to;
    const char* in;
    const char* out;
    const char* text;
  } cases[] = {
      {ENC_KOI, ENC_DOS, "82 80 80 80 80 80 80 88 80 80 80 80 80 83", "DA C4 C4 C4 C4 C4 C4 C2 C4 C4 C4 C4 C4 BF",
       "┌──────┬─────┐"},
      {ENC_DOS, ENC_KOI, "DA C4 C2 BF B3 C5", "82 80 88 83 81 8A", "┌─┬┐│┼"},
      // KOI8-R has none of « — № і; of the other signs of CP1251 it has these.
      {ENC_WIN, ENC_KOI, "A0 B0 B7 A9", "9A 9C 9E BF", "\u00A0°·©"},
      {ENC_WIN, ENC_MAC, "AB 97 B9 B3 BB", "C7 D1 DC B4 C8", "«—№і»"},
      {ENC_WIN, ENC_ISO, "B9 B3 A7 BF", "F0 F6 FD F7", "№і§ї"},
      {ENC_WIN, ENC_DOS, "B9 B0 BF AF A0 B7", "FC F8 F5 F4 FF FA", "№°їЇ\u00A0·"},
      {ENC_WIN, ENC_KOI, "A8 E6 E8 EA DA DB DC", "B3 D6 C9 CB FF F9 F8", "ЁжикЪЫЬ"},
      {ENC_MAC, ENC_KOI, "DD DF", "B3 D1", "Ёя"},
      {ENC_ISO, ENC_DOS, "F1 A1", "F1 F0", "ёЁ"},
      // CP1251's 98 has no character. KOI8-R's 98 (≤) and 88 (┬) are missing
      // from CP1251, so 98 and € stay where they are.
      {ENC_WIN, ENC_KOI, "98 88", "98 88", nullptr},
      {ENC_KOI, ENC_WIN, "98 88", "98 88", nullptr},
      // CP866's 98 and C2 are letter Ш and ┬, which CP1251 has: these take
      // free bytes of CP866 in order. glibc's MacCyrillic has no €.
      {ENC_WIN, ENC_DOS, "98 88", "D2 C2", nullptr},
      {ENC_WIN, ENC_MAC, "98 88", "C4 B2", nullptr},
      // Left over from CP1251 (љ њ ћ Ј і ї) into KOI8-R's free bytes, in order;
      // і no longer meets Ё in B3.
      {ENC_WIN, ENC_KOI, "9A 9C 9E A3 B3 BF", "A0 A8 A9 B0 B7 B8", nullptr},
      {ENC_KOI, ENC_WIN, "A0 A8 A9 B0 B7 B8 B3", "9A 9C 9E A3 B3 BF A8", nullptr},
      // KOI8-U's Ukrainian letters, which CP1251 has too, arrive as
      // themselves; where KOI8-R has box drawing there, KOI8-U lacks it.
      {ENC_WIN, ENC_KOIU, "BA B3 BF B4 AA B2 AF A5", "A4 A6 A7 AD B4 B6 B7 BD", "єіїґЄІЇҐ"},
      {ENC_KOIU, ENC_KOI, "A4 A6 A7 AD C1 A3 B3", "A4 A6 A7 AD C1 A3 B3", nullptr},
      {ENC_DOS, ENC_KOIU, "F2 F3 F4 F5 C4 DA", "B4 A4 B7 A7 80 82", "ЄєЇї─┌"},
      {ENC_WIN, ENC_DOS, "", "", nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.from) + " to " + std::to_string(k.to) + ": " + k.in);
    const std::string in = unhex(k.in), out = unhex(k.out);
    EXPECT_EQ(test::hex(convert(settings(k.from, k.to), in)), k.out);
    EXPECT_EQ(test::hex(convert(settings(k.from, k.to), in, true)), k.out);
    EXPECT_EQ(test::hex(convert(settings(k.to, k.from), out)), test::hex(in));
    if (k.text) {
      EXPECT_EQ(test::to_utf8(in, k.from), k.text);
      EXPECT_EQ(test::to_utf8(out, k.to), k.text);
    }
  }
}

// A line of CP1251 with signs some pages lack: each character the target page
// has arrives as itself, and the way back gives the line again.
TEST(Recode, RealLineComesBack) {
  const std::string line = "Цена 100 € — «Ёлка» №5, “так”… ї і ° ©";
  const std::string win = test::from_utf8(line, ENC_WIN);
  ASSERT_EQ(test::to_utf8(win, ENC_WIN), line);
  for (const int b : test::PAGES) {
    if (b == ENC_WIN) continue;
    const std::string there = convert(settings(ENC_WIN, b), win);
    ASSERT_EQ(there.size(), win.size());
    EXPECT_EQ(convert(settings(b, ENC_WIN), there), win) << b;
    for (std::size_t i = 0; i < win.size(); ++i) {
      const std::string ch = test::to_utf8(win.substr(i, 1), ENC_WIN), in_b = test::from_utf8(ch, b);
      if (!in_b.empty()) {
        EXPECT_EQ(there.substr(i, 1), in_b) << ch << " to " << b;
      }
    }
  }
}

// Through every pair and back, all 256 byte values come back, in-process and
// through the program run as a process; the letters land at their positions.
TEST(Recode, TheWayBackUndoesEveryPair) {
  const std::string all = all_bytes();
  for (const int a : test::PAGES)
    for (const int b : test::PAGES) {
      SCOPED_TRACE(std::to_string(a) + " to " + std::to_string(b));
      for (bool reference : {false, true}) {
        const std::string there = convert(settings(a, b), all, reference);
        EXPECT_EQ(test::hex(convert(settings(b, a), there, reference)), test::hex(all));
        for (int p = 0; p < NLETTERS; ++p)
          EXPECT_EQ(static_cast<unsigned char>(there[codetab[a][p]]), codetab[b][p]) << "letter " << p;
      }
      if (a == b) continue;
      const auto there = test::run_murtav({test::name_of(a), test::name_of(b)}, all);
      ASSERT_EQ(there.status, 0) << there.err;
      EXPECT_EQ(there.out, convert(settings(a, b), all));
      const auto back = test::run_murtav({test::name_of(b), test::name_of(a)}, there.out);
      EXPECT_EQ(test::hex(back.out), test::hex(all));
    }
}

TEST(Recode, LettersAndAsciiGoThereAndBack) {
  const std::string text = "Hello, " + test::ALPHABET_UTF8 + "\n0123 {}~\t\r\n";
  for (const int a : test::PAGES)
    for (const int b : test::PAGES) {
      const std::string src = test::from_utf8(text, a);
      const std::string there = convert(settings(a, b), src);
      EXPECT_EQ(there, test::from_utf8(text, b));
      EXPECT_EQ(convert(settings(b, a), there), src);
    }
}

}  // namespace
}  // namespace murtav
