/*
 * Checks the conversion from UTF-8 into the five single-byte code pages against judges that work
 * in other ways. One test sends every code point through a converter and expects iconv's bytes.
 * The others share a set of short byte strings, and trust passes along a chain: a brute-force
 * search confirms the reference conversion's bytes, then the reference judges the converter on
 * each tier, loss report included. Where a comparison runs input by input, the first mismatch ends
 * the test.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <string>
#include <vector>

#include "murtav/murtav.hpp"
#include "tables/codetab.hpp"
#include "util/bytes.hpp"
#include "util/convert.hpp"
#include "util/corpus.hpp"
#include "util/tiers.hpp"

namespace murtav {
namespace {

constexpr Encoding PAGES[] = {Encoding::win, Encoding::dos, Encoding::koi, Encoding::iso, Encoding::mac};

// A code point in UTF-8 by the formula, surrogates too (as CESU-8 writes them).
std::string encoded(char32_t u) {
  // Shifts bind tighter than & and |, so the top bits go into the lead byte and six bits into each
  // byte after it. U+0416 gives C0 | 10 = D0, then 80 | 16 = 96.
  std::string s;
  if (u < 0x80) {
    s += static_cast<char>(u);
  } else if (u < 0x800) {
    s += static_cast<char>(0xC0 | u >> 6);
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    s += static_cast<char>(0xE0 | u >> 12);
    s += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | u >> 18);
    s += static_cast<char>(0x80 | (u >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  }
  return s;
}

// Every code point, one at a time, into each page: iconv's byte where iconv
// writes one; otherwise '?', but for CP1251's byte without a character, whose
// C1 control comes back to it. A surrogate is three ill-formed bytes.
TEST(Utf8PagesExhaustive, EveryCodePointIsWhatIconvWrites) {
  for (const Encoding p : PAGES) {
    const int enc = static_cast<int>(p);
    iconv_t cd = iconv_open(test::iconv_name(enc), "UTF-8");
    // The skip leaves the whole test, so the pages after this one are not tried either.
    if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "iconv lacks " << test::iconv_name(enc);
    std::string text, want;
    for (char32_t u = 0; u <= 0x10FFFF; ++u) {
      const std::string in = encoded(u);
      // The text begins with U+0000, so U+FEFF comes far from the start and is not dropped as a
      // byte-order mark.
      text += in;
      if (u >= 0xD800 && u <= 0xDFFF) {
        want += "???";
        continue;
      }
      // A call with null pointers puts the descriptor back in its initial state, so a character
      // that failed cannot affect the next.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      char out[8];
      char* ip = const_cast<char*>(in.data());
      char* op = out;
      std::size_t il = in.size(), ol = sizeof out;
      // Success alone is not enough: ol must fall from 8 to 7, which means exactly one byte was
      // written.
      if (iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && ol == sizeof out - 1)
        want += out[0];
      else
        want += p == Encoding::win && u == 0x98 ? '\x98' : '?';
    }
    iconv_close(cd);
    Converter c(Encoding::utf8, p);
    std::string ours;
    // 65521 is one more than a multiple of 4, so among the four-byte sequences each cut falls one
    // byte further along than the last, and the converter must carry the cut sequence into the
    // next piece.
    for (std::size_t at = 0; at < text.size(); at += 65521) c.convert(std::string_view(text).substr(at, 65521), ours);
    c.finish(ours);
    EXPECT_TRUE(test::same_bytes(ours, want)) << test::iconv_name(enc);
    EXPECT_EQ(c.losses().ill_formed, 3u * 0x800);
    // Of the question marks in want, 3 * 0x800 = 6144 stand for surrogate bytes and one is U+003F
    // itself; the rest are characters the page lacks.
    EXPECT_EQ(c.losses().lacked, static_cast<std::size_t>(std::count(want.begin(), want.end(), '?')) - 3 * 0x800 - 1)
        << "'?' itself is no loss";
  }
}

// The slow way: a unit is the longest beginning of the input that begins the
// encoding of some scalar value, found by looking through all of them.
struct Reference {
  // Proper beginnings only, of one to three bytes; a complete encoding is in whole and never here,
  // since no UTF-8 sequence begins another.
  std::vector<std::string> prefixes;                    // sorted
  std::vector<std::pair<std::string, char32_t>> whole;  // sorted

  Reference() {
    for (char32_t u = 0; u <= 0x10FFFF; ++u) {
      if (u >= 0xD800 && u <= 0xDFFF) continue;
      const std::string e = encoded(u);
      whole.emplace_back(e, u);
      for (std::size_t k = 1; k < e.size(); ++k) prefixes.push_back(e.substr(0, k));
    }
    std::sort(prefixes.begin(), prefixes.end());
    // unique drops only neighbours that are equal, so the sort has to come first.
    prefixes.erase(std::unique(prefixes.begin(), prefixes.end()), prefixes.end());
    std::sort(whole.begin(), whole.end());
  }

  std::string convert(const std::string& in, Encoding page) const {
    const char32_t* chars = chartab[static_cast<int>(page)];
    std::string out;
    for (std::size_t i = 0; i < in.size();) {
      std::size_t k = std::min<std::size_t>(4, in.size() - i);
      const char32_t* found = nullptr;
      // Tries the longest piece first. With F1 80 80 41, four bytes match nothing and three are a
      // beginning, so k stays 3 with nothing found. A byte that begins nothing, such as a stray
      // 80, runs k down to 0.
      for (; k > 0; --k) {
        const std::string s = in.substr(i, k);
        // Zero is the least char32_t, so the search lands on the entry for s itself if there is
        // one.
        const auto w = std::lower_bound(whole.begin(), whole.end(), std::pair(s, char32_t{0}));
        if (w != whole.end() && w->first == s) {
          found = &w->second;
          break;
        }
        if (std::binary_search(prefixes.begin(), prefixes.end(), s)) break;
      }
      if (!found) {
        out += '?';
        // One mark covers the whole cut-off beginning; the max steps over a byte that begins
        // nothing, without which the loop would never end.
        i += std::max<std::size_t>(k, 1);
        continue;
      }
      const char32_t u = *found;
      i += k;
      // i is already past the character, so 3 means it stood at offset 0; later ones are looked up
      // like any other character.
      if (u == 0xFEFF && i == 3) continue;
      char b = '?';
      if (u < 0x80) b = static_cast<char>(u);
      // Looks through the upper half of the page. A byte marked NOCHAR answers to the control of
      // its own number, so U+0098 becomes 98 in CP1251.
      for (int c = 0x80; c < 0x100 && u >= 0x80; ++c)
        if (chars[c - 0x80] == u || (chars[c - 0x80] == NOCHAR && u == static_cast<char32_t>(c)))
          b = static_cast<char>(c);
      out += b;
    }
    return out;
  }
};

// Every input of up to four bytes from the bytes where the rules change.
std::vector<std::string> short_inputs() {
  // Mostly the ends of the ranges allowed for lead and second bytes: after E0 a second byte starts
  // at A0, after ED it stops at 9F, after F0 it starts at 90, after F4 it stops at 8F. The 0A
  // moves the line number in the reports.
  const unsigned char edge[] = {0x00, 0x0A, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x98, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                0xC2, 0xD0, 0xDF, 0xE0, 0xE1, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
  const std::size_t n = std::size(edge);
  std::vector<std::string> inputs;
  for (int len = 1; len <= 4; ++len) {
    std::size_t count = 1;
    for (int i = 0; i < len; ++i) count *= n;
    for (std::size_t k = 0; k < count; ++k) {
      std::string in;
      // Reads k as a number in base n, lowest digit first: with 26 bytes and length 2, k = 28
      // gives digits 2 and 1, the bytes 41 0A.
      for (std::size_t r = k, i = 0; i < static_cast<std::size_t>(len); ++i, r /= n)
        in += static_cast<char>(edge[r % n]);
      inputs.push_back(in);
    }
  }
  return inputs;
}

// The reference, read by Table 3-7, is the slow way, which knows no table.
TEST(Utf8PagesExhaustive, ShortInputsOfTheReferenceAreTheSlowWay) {
  const Reference slow;
  const std::vector<std::string> inputs = short_inputs();
  for (const Encoding p : PAGES) {
    const int enc = static_cast<int>(p);
    for (const std::string& in : inputs) {
      Losses lost;
      const std::string want = test::reference_convert(test::settings(ENC_UTF8, enc), in, lost);
      // Only the bytes are compared, as the slow way keeps no count of losses.
      if (want != slow.convert(in, p)) {
        ADD_FAILURE() << "the reference gave " << test::hex(want) << " for " << test::hex(in) << ", the slow way "
                      << test::hex(slow.convert(in, p));
        return;
      }
    }
  }
}

// Each tier, each input on its own converter run, writes and reports what the reference does.
using OnTier = test::TierTest;
INSTANTIATE_TEST_SUITE_P(Utf8PagesExhaustive, OnTier, test::all_tiers(), test::TierName());
TEST_P(OnTier, ShortInputsAgreeWithTheReference) {
  const std::vector<std::string> inputs = short_inputs();
  for (const Encoding p : PAGES) {
    const int enc = static_cast<int>(p);
    std::vector<std::string> want(inputs.size());
    std::vector<Losses> lost(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i)
      want[i] = test::reference_convert(test::settings(ENC_UTF8, enc), inputs[i], lost[i]);
    // One converter serves all the inputs of a page, so finish must leave nothing behind: a held
    // byte or an old count would show up in the next input.
    Converter c = test::converter(test::settings(ENC_UTF8, enc), tier());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      std::string out;
      c.convert(inputs[i], out);
      c.finish(out);
      const Losses& l = c.losses();
      // A lacked character and an ill-formed sequence both write '?', so equal bytes do not prove
      // that the two were told apart; the report does.
      if (out != want[i] || l.lacked != lost[i].lacked || l.ill_formed != lost[i].ill_formed ||
          l.first_lacked != lost[i].first_lacked || l.first_lacked_offset != lost[i].first_lacked_offset ||
          l.first_lacked_line != lost[i].first_lacked_line || l.first_ill_formed != lost[i].first_ill_formed ||
          l.first_ill_formed_offset != lost[i].first_ill_formed_offset ||
          l.first_ill_formed_line != lost[i].first_ill_formed_line) {
        ADD_FAILURE() << "page " << enc << ": " << test::hex(inputs[i]) << " gave " << test::hex(out) << " ("
                      << l.lacked << " lacked, " << l.ill_formed << " ill-formed), want " << test::hex(want[i]) << " ("
                      << lost[i].lacked << ", " << lost[i].ill_formed << ")";
        return;
      }
    }
  }
}

}  // namespace
}  // namespace murtav
