#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "murtav/murtav.hpp"
#include "tables/codetab.hpp"
#include "util/bytes.hpp"
#include "util/convert.hpp"
#include "util/corpus.hpp"

namespace murtav {
namespace {

constexpr Encoding PAGES[] = {Encoding::win, Encoding::dos, Encoding::koi, Encoding::iso, Encoding::mac};

std::string all_bytes() {
  std::string s;
  for (int c = 0; c < 256; ++c) s += static_cast<char>(c);
  return s;
}

// Every byte of every page has a character, and UTF-8 brings each back.
TEST(Utf8Pages, AllBytesOfEachPageComeBack) {
  const std::string bytes = all_bytes();
  for (const Encoding p : PAGES) {
    Converter there(p, Encoding::utf8), back(Encoding::utf8, p);
    std::string utf8, again;
    there.convert(bytes, utf8);
    there.finish(utf8);
    back.convert(utf8, again);
    back.finish(again);
    EXPECT_TRUE(test::same_bytes(again, bytes)) << static_cast<int>(p);
    EXPECT_TRUE(back.losses().ok()) << static_cast<int>(p);
  }
}

// Where the system's iconv reads a byte, the character is the same; CP1251 98,
// which iconv reads as none, is the C1 control at its place.
TEST(Utf8Pages, EachByteIsTheCharacterIconvReads) {
  for (const Encoding p : PAGES) {
    const int enc = static_cast<int>(p);
    const auto chars = test::system_chars(enc);
    if (!chars) GTEST_SKIP() << "iconv lacks " << test::iconv_name(enc);
    for (int c = 0; c < 256; ++c) {
      const std::string byte(1, static_cast<char>(c));
      const std::string ours = convert(p, Encoding::utf8, byte);
      if ((*chars)[c] >= 0) {
        EXPECT_EQ(test::hex(ours), test::hex(test::to_utf8(byte, enc))) << test::iconv_name(enc) << " " << c;
      } else {
        EXPECT_EQ(p, Encoding::win);
        EXPECT_EQ(c, 0x98);
        EXPECT_EQ(ours, "\xC2\x98");
      }
    }
  }
}

struct IllFormed {
  const char* in;     // as hex
  int marks;          // '?' written
  std::size_t ill;    // of them ill-formed sequences
  const char* first;  // the bytes of the first, as hex
};

// Unicode's recommended practice: each maximal subpart is one '?'.
const IllFormed ill_formed_cases[] = {
    {"80", 1, 1, "80"},        // a stray continuation byte
    {"BF 80 BF", 3, 3, "BF"},  // three of them
    {"C0 AF", 2, 2, "C0"},     // an overlong '/': C0 begins nothing
    {"C1 BF", 2, 2, "C1"},
    {"E0 80 AF", 3, 3, "E0"},  // overlong in three bytes: E0 then not A0..BF
    {"E0 9F BF", 3, 3, "E0"},
    {"F0 80 80 AF", 4, 4, "F0"},  // overlong in four
    {"F0 8F BF BF", 4, 4, "F0"},
    {"ED A0 80", 3, 3, "ED"},     // a surrogate, U+D800
    {"ED BF BF", 3, 3, "ED"},     // U+DFFF
    {"F4 90 80 80", 4, 4, "F4"},  // U+110000
    {"F5 80 80 80", 4, 4, "F5"},
    {"FE FF", 2, 2, "FE"},
    {"C2", 1, 1, "C2"},  // cut by the end
    {"E1 80", 1, 1, "E1 80"},
    {"F1 80 80", 1, 1, "F1 80 80"},
    {"E1 80 41", 1, 1, "E1 80"},                       // cut by ASCII, which stays
    {"F1 80 80 C3 A9", 2, 1, "F1 80 80"},              // cut by a whole character (é, which CP1251 lacks)
    {"F0 9F 98 80", 1, 0, ""},                         // an emoji: lacked, not ill-formed
    {"61 F1 80 80 E1 80 C2 62 80", 4, 4, "F1 80 80"},  // Unicode's own example of maximal subparts
    {"EF BB BF 41", 0, 0, ""},                         // a byte-order mark at the start is not written
    {"41 EF BB BF", 1, 0, ""},                         // elsewhere it is a character CP1251 lacks
};

TEST(Utf8Pages, IllFormedSequencesAreOneMarkEach) {
  for (const IllFormed& c : ill_formed_cases) {
    const std::string in = test::unhex(c.in);
    Converter conv(Encoding::utf8, Encoding::win);
    std::string out;
    conv.convert(in, out);
    conv.finish(out);
    int marks = 0;
    for (char ch : out) marks += ch == '?';
    EXPECT_EQ(marks, c.marks) << c.in << " gave " << test::hex(out);
    EXPECT_EQ(conv.losses().ill_formed, c.ill) << c.in;
    EXPECT_EQ(conv.losses().lacked, static_cast<std::size_t>(c.marks) - c.ill) << c.in;
    EXPECT_EQ(test::hex(conv.losses().first_ill_formed), c.first) << c.in;
  }
  EXPECT_EQ(test::hex(convert(Encoding::utf8, Encoding::win, test::unhex("61 F1 80 80 E1 80 C2 62 80"))),
            test::hex("a???b?"));
}

// A cut between two pieces changes nothing, nor does one byte at a time:
// the output, the counts, the first of each, its offset and its line.
TEST(Utf8Pages, EveryCutGivesTheWholeConversion) {
  const std::string texts[] = {
      test::unhex("EF BB BF") + "Привет,\nмир! \xF0\x9F\x98\x80 \xE2\x82\xAC\n\xC0\xAF \xED\xA0\x80 ё\xF4\x90" +
          "\n\xE2\x94\x80\xC2\x98\xF1\x80",
      "ascii only\n\xF0\x9F",
  };
  const auto same_losses = [](const Losses& a, const Losses& b) {
    return a.lacked == b.lacked && a.ill_formed == b.ill_formed && a.first_lacked == b.first_lacked &&
           a.first_lacked_offset == b.first_lacked_offset && a.first_lacked_line == b.first_lacked_line &&
           a.first_ill_formed == b.first_ill_formed && a.first_ill_formed_offset == b.first_ill_formed_offset &&
           a.first_ill_formed_line == b.first_ill_formed_line;
  };
  for (const std::string& text : texts)
    for (const Encoding p : PAGES) {
      Converter whole(Encoding::utf8, p);
      std::string want;
      whole.convert(text, want);
      whole.finish(want);
      const Losses lost = whole.losses();
      // The same converter takes the next input from its start.
      Converter c(Encoding::utf8, p);
      for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        std::string out;
        c.convert(std::string_view(text).substr(0, cut), out);
        c.convert(std::string_view(text).substr(cut), out);
        c.finish(out);
        EXPECT_EQ(test::hex(out), test::hex(want)) << "cut at " << cut;
        EXPECT_TRUE(same_losses(c.losses(), lost)) << "cut at " << cut;
      }
      std::string out;
      for (char ch : text) c.convert(std::string_view(&ch, 1), out);
      c.finish(out);
      EXPECT_EQ(test::hex(out), test::hex(want));
      EXPECT_TRUE(same_losses(c.losses(), lost));
    }
  // Where the first of each is, in the first text, into CP1251.
  Converter c(Encoding::utf8, Encoding::win);
  std::string out;
  c.convert(texts[0], out);
  c.finish(out);
  const Losses& l = c.losses();
  EXPECT_EQ(l.lacked, 2u);  // the emoji and the box drawing; € and ё are CP1251's
  EXPECT_EQ(l.first_lacked, 0x1F600u);
  EXPECT_EQ(l.first_lacked_offset, texts[0].find("\xF0\x9F"));
  EXPECT_EQ(l.first_lacked_line, 2u);
  EXPECT_EQ(l.ill_formed, 8u);  // C0, AF, ED, A0, 80, F4 (past U+10FFFF), 90, F1 80 at the end
  EXPECT_EQ(test::hex(l.first_ill_formed), "C0");
  EXPECT_EQ(l.first_ill_formed_offset, texts[0].find("\xC0"));
  EXPECT_EQ(l.first_ill_formed_line, 3u);
  EXPECT_EQ(out.substr(out.size() - 4), "\n?\x98?");
}

// Well-formed UTF-8 cut into its characters.
std::vector<std::string> characters(const std::string& utf8) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    out.push_back(utf8.substr(i, n));
    i += n;
  }
  return out;
}

// Real text: each character as iconv writes it alone, '?' where iconv cannot;
// and from the page, what iconv reads.
TEST(Utf8Pages, RealTextAgreesWithIconv) {
  for (const std::string& text : test::russian_texts(true)) {
    const std::string utf8 = test::to_utf8(text, 1);
    EXPECT_TRUE(test::same_bytes(convert(Encoding::win, Encoding::utf8, text), utf8));
    const std::vector<std::string> chars = characters(utf8);
    for (const Encoding p : PAGES) {
      const int enc = static_cast<int>(p);
      std::map<std::string, std::string> byte_of;
      std::string want;
      for (const std::string& ch : chars) {
        auto [it, fresh] = byte_of.try_emplace(ch);
        if (fresh) it->second = ch.size() == 1 ? ch : test::from_utf8(ch, enc);
        want += it->second.empty() ? "?" : it->second;
      }
      Converter c(Encoding::utf8, p);
      std::string ours;
      c.convert(utf8, ours);
      c.finish(ours);
      EXPECT_TRUE(test::same_bytes(ours, want)) << enc;
      EXPECT_EQ(c.losses().ill_formed, 0u);
      EXPECT_TRUE(test::same_bytes(convert(p, Encoding::utf8, ours), test::to_utf8(ours, enc)));
    }
  }
}

}  // namespace
}  // namespace murtav
