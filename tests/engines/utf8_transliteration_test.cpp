// This test binary watches the heap (util/heap.hpp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "api/tiered.hpp"
#include "engines/agree.hpp"
#include "util/bytes.hpp"
#include "util/convert.hpp"
#include "util/corpus.hpp"
#include "util/edges.hpp"
#include "util/heap.hpp"
#include "util/tiers.hpp"

namespace murtav {
namespace {

using test::same_bytes;

std::string through(test::Tier tier, Encoding from, Encoding to, std::string_view in, int version = 15,
                    std::string toggle = "`", std::size_t piece = SIZE_MAX) {
  Converter c = detail::ConverterAccess::make(from, to, Options{version, std::move(toggle)}, tier);
  std::string out;
  for (std::size_t at = 0; at < in.size(); at += piece) c.convert(in.substr(at, piece), out);
  c.finish(out);
  return out;
}

// On the best tier, as a caller of the library gets it.
std::string through(Encoding from, Encoding to, std::string_view in, int version = 15, std::string toggle = "`",
                    std::size_t piece = SIZE_MAX) {
  return through(simd::best_tier(), from, to, in, version, std::move(toggle), piece);
}

// The transliteration from and to UTF-8 on each tier.
using OnTier = test::TierTest;
INSTANTIATE_TEST_SUITE_P(Utf8Transliteration, OnTier, test::all_tiers(), test::TierName());

// Real text all of whose characters CP1251 has: into the transliteration from
// UTF-8 it is what it is from CP1251, but for the other bytes, which keep the
// encoding they came in; and it reads back. Every version, every tier, a few toggles.
TEST_P(OnTier, AsFromCp1251OnRealText) {
  std::vector<std::string> texts;
  for (const std::string& w : test::russian_texts()) {
    const std::string u = test::to_utf8(w, ENC_WIN);
    if (test::from_utf8(u, ENC_WIN) == w) texts.push_back(u.substr(0, 300000));
  }
  ASSERT_FALSE(texts.empty());
  for (int v = VERSION_MIN; v <= VERSION_MAX; ++v)
    for (const char* toggle : {"`", "#", "", "@@"})
      for (std::size_t i = 0; i < texts.size(); i += v == VERSION_MAX ? 1 : 4) {
        const std::string& u = texts[i];
        const std::string want = test::to_utf8(
            through(tier(), Encoding::win, Encoding::tra, test::from_utf8(u, ENC_WIN), v, toggle), ENC_WIN);
        const std::string tra = through(tier(), Encoding::utf8, Encoding::tra, u, v, toggle);
        ASSERT_TRUE(same_bytes(tra, want)) << "v" << v << " toggle '" << toggle << "' text " << i;
        if (std::string_view(toggle).size() == 1 && u.find(toggle[0]) == std::string::npos) {
          ASSERT_TRUE(same_bytes(through(tier(), Encoding::tra, Encoding::utf8, tra, v, toggle), u))
              << "v" << v << " back, text " << i;
        }
      }
}

// Any bytes without the toggle character come back, and are what the reference writes: other scripts, UTF-8
// that is not well-formed, Russian letters cut short, every byte value; cut
// into pieces of every size, the letters' two bytes in two pieces included.
TEST_P(OnTier, AnyBytesReadBackInPiecesOfAnySize) {
  const std::string parts[] = {"при",  "вет",      "Ёж",           "ё",    " ",   "\n",   "abc",  "Zh",   "й",
                               "о",    "іїєґ",     "Ωμέγα",        "日本", "😀",   "\xD0", "\xD1", "\x80", "\xBF",
                               "\xFF", "\xD0\x41", "\xD1\xD0\x90", "`",    "\x98"};
  std::mt19937 rng(21);
  for (int round = 0; round < 300; ++round) {
    std::string in;
    const std::size_t n = round < 100 ? round % 20 : rng() % 3000;
    for (std::size_t i = 0; i < n; ++i)
      in += round % 7 == 0 ? std::string(1, static_cast<char>(rng())) : parts[rng() % std::size(parts)];
    const int v = VERSION_MIN + round % 6;
    // No toggle at all writes no markers: what it gives does not read back.
    const std::string toggle = round % 3 == 0 ? "#" : round % 3 == 1 ? "\x01" : "";
    std::string plain = in;
    if (!toggle.empty()) std::erase(plain, toggle[0]);
    const std::string tra = through(tier(), Encoding::utf8, Encoding::tra, plain, v, toggle);
    ASSERT_TRUE(same_bytes(tra, convert(settings(ENC_UTF8, ENC_TRA, v, toggle), plain, true)))
        << "round " << round << ", input " << test::hex(plain);
    // What does not read back (no toggle) still reads as the reference reads it.
    ASSERT_TRUE(same_bytes(through(tier(), Encoding::tra, Encoding::utf8, tra, v, toggle),
                           convert(settings(ENC_TRA, ENC_UTF8, v, toggle), tra, true)))
        << "round " << round << " back, input " << test::hex(tra);
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, SIZE_MAX}) {
      ASSERT_TRUE(same_bytes(through(tier(), Encoding::utf8, Encoding::tra, plain, v, toggle, piece), tra))
          << "round " << round << " pieces of " << piece;
      if (!toggle.empty()) {
        ASSERT_TRUE(same_bytes(through(tier(), Encoding::tra, Encoding::utf8, tra, v, toggle, piece), plain))
            << "round " << round << " back, pieces of " << piece << ", input " << test::hex(plain);
      }
    }
  }
}

// A marker stands for the bytes from 0x80 up that are no letter; one of those
// as the toggle character, or in the toggle text, is no marker.
TEST(Utf8Transliteration, HighTogglesAreNoMarkers) {
  for (const std::string toggle : {"\x98", "\x98\x99", "\xC6", "\xBF"}) {
    const std::string in = "мир \x98\x99 жук";
    std::string plain = in;
    std::erase(plain, toggle[0]);
    const std::string tra = through(Encoding::utf8, Encoding::tra, plain, 15, toggle);
    EXPECT_EQ(tra.find("mir"), toggle.size()) << test::hex(toggle);
    EXPECT_TRUE(same_bytes(tra, convert(settings(ENC_UTF8, ENC_TRA, 15, toggle), plain, true))) << test::hex(toggle);
    if (toggle.size() == 1) {
      EXPECT_TRUE(same_bytes(through(Encoding::tra, Encoding::utf8, tra, 15, toggle), plain)) << test::hex(toggle);
    }
  }
}

// A toggle text that holds every byte from 0x80 up that is no letter leaves
// no byte for the marker: the other bytes must still pass unchanged, and the
// toggle text be written as it is, on every tier and on real text as well.
TEST_P(OnTier, ToggleTextOfEveryOtherHighByte) {
  std::string every;
  for (int b = 0x80; b < 0x100; ++b)
    if (letter_position(b, codetab[row(Encoding::win)]) < 0) every += static_cast<char>(b);
  const std::string in = "мир \x98\x99 жук 😀";
  const std::string real = test::to_utf8(test::russian_texts().front(), ENC_WIN) + "«x» — №1 \x98 🙂 end";
  EXPECT_TRUE(same_bytes(through(tier(), Encoding::utf8, Encoding::tra, in, 15, every),
                         every + "mir \x98\x99 zhuk" + every + " 😀"));
  for (const std::string& toggle : {every, "`" + every})
    for (const std::string& text : {in, real})
      EXPECT_TRUE(same_bytes(through(tier(), Encoding::utf8, Encoding::tra, text, 15, toggle),
                             convert(settings(ENC_UTF8, ENC_TRA, 15, toggle), text, true)))
          << "toggle of " << toggle.size();
}

// Every input of up to four pieces from those where the rules change, both
// ways, on every tier, as the reference: a letter or a key of the scheme
// beside other characters, bytes of UTF-8 cut short, the toggle character,
// CP1251's letters as bytes of their own, a toggle that is such a byte.
TEST_P(OnTier, ShortInputsAsTheReference) {
  const std::vector<std::string> to_tra = {"ж", "Ц", "ё", "я", "h", "S", " ", "`", "\xD0", "\x80", "\xC0", "і", "😀"};
  const std::vector<std::string> from_tra = {"z", "h",    "Z",    "s",    "j",    "'",   "`",
                                             " ", "\xD0", "\x90", "\xC0", "\x98", "\xC6"};
  struct Way {
    int from, to;
    const std::vector<std::string>& pieces;
  };
  const Way ways[] = {{ENC_UTF8, ENC_TRA, to_tra}, {ENC_TRA, ENC_UTF8, from_tra}};
  for (const Way& w : ways)
    for (int v = VERSION_MIN; v <= VERSION_MAX; ++v)
      for (const char* toggle : {"`", "\xC6"}) {
        const Settings s = settings(w.from, w.to, v, toggle);
        const std::size_t n = w.pieces.size();
        // Four pieces in the newest version, three in the others.
        const int longest = v == VERSION_MAX ? 4 : 3;
        for (int len = 0; len <= longest; ++len) {
          std::size_t count = 1;
          for (int i = 0; i < len; ++i) count *= n;
          for (std::size_t c = 0; c < count; ++c) {
            std::string in;
            for (std::size_t r = c, i = 0; i < static_cast<std::size_t>(len); ++i, r /= n) in += w.pieces[r % n];
            same_both_ways(s, in, tier());
            if (HasFatalFailure()) return;
          }
        }
      }
}

// The cases below and what the reference makes of them, the same for every
// tier: made once in a process that runs several.
struct Cut {
  Settings s;
  std::string in, want;
};
const std::vector<Cut>& cuts() {
  static const std::vector<Cut> cases = [] {
    const std::string word = "жук щи ёж ", other = "😀Ωі\xC0\x80";
    std::vector<Cut> cases;
    for (const std::size_t n :
         test::around({ENCODE_SLICE, DECODE_SLICE, CHUNK, DECODE_RUN, STREAM_BLOCK}, {2 * ENCODE_SLICE, 2 * CHUNK})) {
      std::string letters;
      while (letters.size() < 2 * n) letters += word;
      const std::string latin(n, 'a');
      const Settings enc = settings(ENC_UTF8, ENC_TRA), dec = settings(ENC_TRA, ENC_UTF8);
      // Bytes from the start, and letters counted as their CP1251 bytes.
      cases.push_back({enc, latin.substr(1) + "жЖ" + other + "x", ""});
      cases.push_back({enc, letters.substr(0, n) + other + letters.substr(0, 40), ""});
      cases.push_back({enc, std::string(n - 1, '\xC0') + "ш" + other, ""});
      for (std::size_t i = 0; i < n; ++i) cases.back().in += "ш";
      cases.push_back({dec, "`" + latin.substr(2) + "zh" + other + "shch`", ""});
      cases.push_back({dec, "`" + latin.substr(1) + "\xD0\x90" + other + "`" + latin, ""});
    }
    for (Cut& c : cases) c.want = convert(c.s, c.in, true);
    return cases;
  }();
  return cases;
}

// Where the engines cut their work (their slices, the chunk, the block read),
// a letter's two bytes, a key's letters or another character's bytes fall on
// every side of the cut: on every tier, both ways, as the reference.
TEST_P(OnTier, LettersAtEveryCutAsTheReference) {
  const std::vector<Cut>& cases = cuts();
  for (std::size_t i = 0; i < cases.size(); ++i)
    ASSERT_TRUE(same_bytes(convert(cases[i].s, cases[i].in, tier()), cases[i].want)) << "case " << i;
}

// Text whose every block ends inside a run of other bytes, so that the
// encoder holds some at every block's end: read as the program reads it,
// handed over whole, to overwrite or not, and the way back. Beyond what the
// converter had when made, 4 MiB of it take no more heap than 1 MiB, but for
// where the growth of its buffers happens to fall; a queue of every byte
// marked would take 3 MiB more.
TEST(Utf8Transliteration, HeldOtherBytesTakeNoMoreHeapForLongerText) {
  if (!test::heap::watched()) GTEST_SKIP() << "operator new is the sanitizer's here, and the heap is not watched";
  ASSERT_GT(test::heap::taken, 0u) << "util/heap.cpp is not this binary's operator new";
  // Two letters and a run of other bytes a little shorter than a chunk, 4096
  // bytes in all: the next letter keeps the run inside the stretch.
  std::string run;
  for (int i = 0; i < 1364; ++i) run += "中";
  const std::string period = "яя" + run;
  ASSERT_EQ(period.size(), 4096u);
  struct Way {
    Encoding from, to;
    std::size_t piece;  // 0: the text in one piece
    bool overwriting;
  };
  const Way ways[] = {{Encoding::utf8, Encoding::tra, 128 * 1024, false},
                      {Encoding::utf8, Encoding::tra, 128 * 1024, true},
                      {Encoding::utf8, Encoding::tra, 0, false},
                      {Encoding::utf8, Encoding::tra, 0, true},
                      {Encoding::tra, Encoding::utf8, 0, true}};
  // The most heap that converting so many periods took beyond what the
  // converter had when made; and whether its output was right.
  const auto heap_for = [&](const Way& w, int periods) {
    std::string text, tra = "`";
    for (int i = 0; i < periods; ++i) {
      text += period;
      tra += i + 1 < periods ? "jaja" + run : "jaja`" + run;
    }
    const std::string& in = w.from == Encoding::utf8 ? text : tra;
    const std::string& want = w.from == Encoding::utf8 ? tra : text;
    std::vector<unsigned char> scratch(in.begin(), in.end());
    std::string out;
    out.reserve(want.size());
    test::Appender appender(out);
    Converter c(w.from, w.to);
    test::heap::peak = test::heap::taken;
    const std::size_t before = test::heap::taken;
    const std::size_t piece = w.piece ? w.piece : in.size();
    for (std::size_t at = 0; at < in.size(); at += piece) {
      const std::size_t k = std::min(piece, in.size() - at);
      if (w.overwriting)
        c.convert_overwriting(std::span(scratch.data() + at, k), appender);
      else
        c.convert(std::string_view(in).substr(at, k), appender);
    }
    c.finish(appender);
    EXPECT_TRUE(same_bytes(out, want)) << periods << " periods";
    return test::heap::peak - before;
  };
  for (const Way& w : ways) {
    const std::string where = std::string(w.from == Encoding::utf8 ? "from" : "into") + " UTF-8, " +
                              (w.piece ? "pieces" : "one piece") + (w.overwriting ? ", overwriting" : "");
    const std::size_t shorter = heap_for(w, 256), longer = heap_for(w, 1024);
    EXPECT_LT(longer, shorter + 128 * 1024)
        << where << ": " << shorter << " bytes for 1 MiB, " << longer << " for 4 MiB";
  }
}

}  // namespace
}  // namespace murtav
