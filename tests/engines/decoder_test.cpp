/*
 * Checks how transliteration is read into Cyrillic code pages, with each case run on the tier
 * given by the test parameter. A case holds the command arguments, the input and the wanted
 * output, and check_case compares them. Two tests settle on short texts what toggles and keys
 * mean; the last one takes words past 4096 bytes, where a key or a toggle can meet a cut.
 */
#include <gtest/gtest.h>

#include "util/cases.hpp"
#include "util/corpus.hpp"

namespace murtav {
namespace {

using test::Case;
using test::unhex;

const std::string T = "`";
// Gives CP1251 bytes, one per letter, so it suits only cases whose output page is w.
std::string w(const char* utf8) { return test::from_utf8(utf8, ENC_WIN); }

// Each case on every tier.
using OnTier = test::TierTest;
INSTANTIATE_TEST_SUITE_P(Decoder, OnTier, test::all_tiers(), test::TierName());

TEST_P(OnTier, WorkedExample) {
  const std::string in = "Hello " + T + "Privet, mir" + T + "!";
  // The two 60 bytes are the toggles, and they are absent from each result below: 20 bytes go in,
  // 18 come out.
  EXPECT_EQ(test::hex(in), "48 65 6C 6C 6F 20 60 50 72 69 76 65 74 2C 20 6D 69 72 60 21");
  test::check_case({{"t", "w"}, in, unhex("48 65 6C 6C 6F 20 CF F0 E8 E2 E5 F2 2C 20 EC E8 F0 21")}, tier());
  test::check_case({{"t", "k"}, in, "Hello " + unhex("F0 D2 C9 D7 C5 D4") + ", " + unhex("CD C9 D2") + "!"}, tier());
  test::check_case({{"t", "d"}, in, "Hello " + unhex("8F E0 A8 A2 A5 E2") + ", " + unhex("AC A8 E0") + "!"}, tier());
}

TEST_P(OnTier, StretchesWordsAndToggles) {
  // The longest key wins and a toggle cuts a key short: jho is jh and o, so йо, while z, toggle, h
  // gives з and a plain h, not ж. The version picks the keys: xkoroxso is хорошо under tra12 but
  // хкорохсо under t. An empty toggle argument means the NUL byte, so that input needs its
  // explicit length of 11. Of ## the first byte counts, so each ## opens and closes at once.
  const Case cases[] = {
      {{"t", "w"}, "", ""},
      {{"t", "w"}, "no toggle here", "no toggle here"},
      {{"t", "w"}, T + "Pri" + T + "vet", unhex("CF F0 E8 76 65 74")},
      {{"t", "w"}, "Pri" + T + "vet" + T, unhex("50 72 69 E2 E5 F2")},
      {{"t", "w"}, T + "z" + T + "h", unhex("E7 68")},
      {{"t", "w"}, T + T + "mir", "mir"},
      {{"t", "w"}, T + T + T + "mir", unhex("EC E8 F0")},
      {{"t", "w"}, T + "Zhuk i jozh" + T, unhex("C6 F3 EA 20 E8 20 B8 E6")},
      {{"t", "w"}, T + "rajon, rajhon" + T, unhex("F0 E0 B8 ED 2C 20 F0 E0 E9 EE ED")},
      {{"t", "w"}, T + "Windows" + T, unhex("57 E8 ED E4 EE 77 F1")},
      {{"t", "w"}, T + "abc123def" + T, unhex("E0 E1 F6 31 32 33 E4 E5 F4")},
      {{"t", "w"}, T + "mir\nmir" + T, unhex("EC E8 F0 0A EC E8 F0")},
      {{"t", "w"}, T + "mir\r\nmir" + T, unhex("EC E8 F0 0D 0A EC E8 F0")},
      {{"t", "w"}, T + "Privet", unhex("CF F0 E8 E2 E5 F2")},
      {{"t", "w"}, T + "\xC6mir" + T, unhex("C6 EC E8 F0")},
      {{"tra12", "w"}, T + "xkoroxso" + T, unhex("F5 EE F0 EE F8 EE")},
      {{"t", "w"}, T + "xkoroxso" + T, unhex("F5 EA EE F0 EE F5 F1 EE")},
      {{"t13", "w"}, T + "vyhuditx jh yh" + T, w("выудить й") + "h " + w("ы")},
      {{"t14", "w"}, T + "yh" + T, w("ы") + "h"},
      {{"t", "w"}, T + "ZHuk Zhuk zHuk zhuk" + T, w("Жук Жук Жук жук")},
      {{"t", "w"}, T + "J JH jo jho" + T, w("Й Й ё йо")},
      {{"t", "w", " "}, "no NUL here ` at all", "no NUL here ` at all"},
      {{"t", "w", ""}, std::string("mir\0mir\0mir", 11), "mir" + unhex("EC E8 F0") + "mir"},
      {{"t", "w", "##"}, "a ##mir## b #mir# c", "a mir b " + unhex("EC E8 F0") + " c"},
      {{"t", "w", "\xC6"}, "Hello \xC6mir\xC6!", "Hello " + unhex("EC E8 F0") + "!"},
      {{"t", "w", "#"}, "`#mir#`", "`" + unhex("EC E8 F0") + "`"},
      {{"t", "m"}, T + "ja JA" + T, unhex("DF 20 9F")},
      {{"t", "i"}, T + "jo JO" + T, unhex("F1 20 A1")},
  };
  for (const Case& k : cases) test::check_case(k, tier());
}

// Words longer than the chunk are read as one word, keys across the cut included.
TEST_P(OnTier, WordsAtAndBeyondTheChunk) {
  const std::string E0 = unhex("E0");
  auto a = [](std::size_t n) { return std::string(n, 'a'); };
  auto e0 = [&](std::size_t n) { return std::string(n, E0[0]); };
  // After the opening toggle, 4095 letters put z at place 4096 and h at 4097, yet the pair must
  // still give ж.
  const Case cases[] = {
      {{"t", "w"}, T + a(4095) + " ", e0(4095) + " "},
      {{"t", "w"}, T + a(4096), e0(4096)},
      {{"t", "w"}, T + a(4096) + T + "a", e0(4096) + "a"},
      {{"t", "w"}, T + a(4096) + " x", e0(4096) + " " + unhex("F5")},
      {{"t", "w"}, T + a(4097) + " ", e0(4097) + " "},
      {{"t", "w"}, T + a(20000) + "." + T + "b", e0(20000) + ".b"},
      {{"t", "w"}, T + a(4095) + "zh", e0(4095) + unhex("E6")},
      {{"t", "w"}, T + a(4094) + "jho", e0(4094) + unhex("E9 EE")},
      {{"t", "w"}, T + a(8191) + "Jo", e0(8191) + unhex("A8")},
      // A letter toggle right after a slice of the stretch, where it could end a key.
      {{"t", "w", "h"}, "h" + a(4095) + "zhxhbc", e0(4095) + w("з") + "x" + w("бц")},
      {{"t", "w", "h"}, "h" + a(8191) + "zhxh", e0(8191) + w("з") + "x"},
  };
  for (const Case& k : cases) test::check_case(k, tier());
}

}  // namespace
}  // namespace murtav
