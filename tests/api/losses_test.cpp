#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "murtav/murtav.hpp"
#include "util/bytes.hpp"
#include "util/convert.hpp"
#include "util/corpus.hpp"

namespace murtav {
namespace {

// UTF-8 with a little of everything a page may not take.
std::string mixed_utf8() {
  // The cut at 20000 bytes may split a two-byte letter, which then adds one more broken sequence.
  std::string s = test::to_utf8(test::russian_texts().front(), ENC_WIN);
  s = s.substr(0, 20000);
  // In order: a four-byte emoji, Greek alpha and beta, an overlong form, a surrogate, two
  // box-drawing characters and the control U+0098.
  s += "\xF0\x9F\x98\x80 \xCE\xB1\xCE\xB2 \xC0\xAF \xED\xA0\x80 \xE2\x94\x80\xE2\x95\x90 \xC2\x98 ";
  std::string text;
  for (int i = 0; i < 20; ++i) text += s;
  return text;
}

// Counts the call before deciding, so a retry gets a new number and can succeed. With every at 1
// no call would, and the finish loop below would not end.
struct Flaky final : Writer {
  void write(const char* p, std::size_t n) override {
    // Throws before taking a byte; a half-taken call would show up as a duplicate in the
    // comparison.
    if (++calls % every == 0) throw std::runtime_error("flaky");
    taken.append(p, n);
  }
  int every = 2, calls = 0;
  std::string taken;
};

// The UTF-8 jobs keep the promises of the others: a throwing writer loses
// nothing, overwriting changes nothing, and max_output bounds every piece.
TEST(Utf8Api, EveryGuaranteeHolds) {
  const std::string utf8 = mixed_utf8();
  const std::string koi = convert(Encoding::utf8, Encoding::koi, utf8);
  const std::string tra = convert(Encoding::utf8, Encoding::tra, utf8);
  std::mt19937 rng(7);
  for (auto [from, to, in] : {std::tuple{Encoding::utf8, Encoding::koi, utf8},
                              {Encoding::koi, Encoding::utf8, koi},
                              {Encoding::utf8, Encoding::utf8, utf8},
                              {Encoding::utf8, Encoding::tra, utf8},
                              {Encoding::tra, Encoding::utf8, tra}}) {
    const std::string want = convert(from, to, in);
    for (int every : {2, 3}) {
      Converter c(from, to);
      Flaky w;
      w.every = every;
      std::vector<unsigned char> scratch;
      bool overwriting = false;
      for (std::size_t at = 0; at < in.size();) {
        const std::size_t k = std::min<std::size_t>(in.size() - at, rng() % 70000);
        scratch.assign(in.begin() + static_cast<long>(at), in.begin() + static_cast<long>(at + k));
        try {
          if ((overwriting = !overwriting))
            c.convert_overwriting(scratch, w);
          else
            c.convert(std::span<const unsigned char>(scratch), w);
        } catch (const std::runtime_error&) {
        }
        at += k;
      }
      for (bool done = false; !done;) try {
          c.finish(w);
          done = true;
        } catch (const std::runtime_error&) {
        }
      EXPECT_TRUE(test::same_bytes(w.taken, want)) << static_cast<int>(from) << " to " << static_cast<int>(to);
    }
    Converter c(from, to);
    std::string out;
    for (std::size_t at = 0; at < in.size();) {
      const std::size_t k = std::min<std::size_t>(in.size() - at, rng() % 3000);
      const std::size_t before = out.size();
      c.convert(std::string_view(in).substr(at, k), out);
      ASSERT_LE(out.size() - before, c.max_output(k));
      at += k;
    }
    const std::size_t before = out.size();
    c.finish(out);
    EXPECT_LE(out.size() - before, c.max_output(0));
    EXPECT_EQ(out, want);
  }
  // Tight: each upper byte of KOI8-R's box drawing is three bytes, and a held
  // beginning with the byte after it two.
  Converter c(Encoding::koi, Encoding::utf8);
  EXPECT_EQ(convert(Encoding::koi, Encoding::utf8, "\x80").size(), c.max_output(1));
  Converter d(Encoding::utf8, Encoding::win);
  std::string out;
  d.convert(std::string_view("\xE2"), out);
  d.convert(std::string_view("A"), out);
  EXPECT_EQ(out.size(), d.max_output(1));
}

// The report is the last input's, and another input starts it anew.
TEST(Utf8Api, LossesAreTheLastInputsAlone) {
  Converter c(Encoding::utf8, Encoding::dos);
  std::string out;
  c.convert(std::string_view("a\nb\n\xCE\xB1"), out);
  c.finish(out);
  EXPECT_EQ(out, "a\nb\n?");
  EXPECT_EQ(c.losses().lacked, 1u);
  EXPECT_EQ(c.losses().first_lacked, 0x3B1u);
  EXPECT_EQ(c.losses().first_lacked_offset, 4u);
  EXPECT_EQ(c.losses().first_lacked_line, 3u);
  EXPECT_FALSE(c.losses().ok());
  out.clear();
  // The byte order mark heading the second input is dropped without counting as a loss.
  c.convert(std::string_view("\xEF\xBB\xBFok"), out);
  c.finish(out);
  EXPECT_EQ(out, "ok");
  EXPECT_TRUE(c.losses().ok());
  EXPECT_EQ(c.losses().first_ill_formed, "");
  // Nothing is lost between pages, or into UTF-8.
  Converter e(Encoding::win, Encoding::utf8);
  e.convert(std::string_view("\x98\xFF"), out);
  e.finish(out);
  EXPECT_TRUE(e.losses().ok());
}

// Input read as a code page that is UTF-8 with Russian letters; never real
// code-page text, in any page, however it is cut.
TEST(Utf8Api, InputThatLooksLikeUtf8) {
  const auto looks = [](Encoding from, Encoding to, const std::string& in, std::size_t piece) {
    Converter c(from, to);
    std::string out;
    for (std::size_t at = 0; at < in.size(); at += piece) c.convert(std::string_view(in).substr(at, piece), out);
    c.finish(out);
    return c.input_looks_like_utf8();
  };
  const std::string hello = "Привет, мир!\n";
  for (std::size_t piece : {1, 2, 3, 1000}) {
    EXPECT_TRUE(looks(Encoding::win, Encoding::tra, hello, piece)) << piece;
    EXPECT_TRUE(looks(Encoding::koi, Encoding::utf8, hello, piece)) << piece;
    EXPECT_FALSE(looks(Encoding::win, Encoding::tra, hello.substr(0, 3), piece)) << "cut short";
  }
  EXPECT_FALSE(looks(Encoding::win, Encoding::win, hello, 1000)) << "a copy";
  EXPECT_FALSE(looks(Encoding::utf8, Encoding::win, hello, 1000));
  EXPECT_FALSE(looks(Encoding::win, Encoding::tra, "ascii only, \xC3\xA9t\xC3\xA9\n", 1000)) << "no Russian letter";
  EXPECT_FALSE(looks(Encoding::win, Encoding::tra, hello + "\xFF", 1000));
  for (const std::string& text : test::russian_texts(true)) {
    const std::string utf8 = test::to_utf8(text, ENC_WIN);
    for (const int p : test::PAGES) {
      const std::string page = test::from_utf8(utf8, p);
      EXPECT_FALSE(looks(static_cast<Encoding>(p), Encoding::tra, page, 4096)) << p;
    }
    EXPECT_TRUE(looks(Encoding::win, Encoding::koi, utf8, 4096));
  }
}

// The sniffer carries a sequence that a piece cuts into the next pieces: a
// sequence of two, three or four bytes, cut anywhere once or twice, or one
// byte a piece, still reads as UTF-8; the same cut short by the end of the
// input or by an ASCII byte does not.
TEST(Utf8Api, InputThatLooksLikeUtf8CutInsideASequence) {
  const auto looks = [](const std::string& in, const std::vector<std::size_t>& cuts) {
    Converter c(Encoding::win, Encoding::tra);
    std::string out;
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
      c.convert(std::string_view(in).substr(at, cut - at), out);
      at = cut;
    }
    c.convert(std::string_view(in).substr(at), out);
    c.finish(out);
    return c.input_looks_like_utf8();
  };
  const auto bytewise = [](const std::string& in) {
    std::vector<std::size_t> cuts;
    for (std::size_t i = 1; i < in.size(); ++i) cuts.push_back(i);
    return cuts;
  };
  for (const std::string seq : {"ж", "é", "€", "中", "😀", "\xF4\x8F\xBF\xBF"}) {
    const std::string head = "Мир, ";
    const std::string whole = head + seq + seq + " ok\n";
    EXPECT_TRUE(looks(whole, bytewise(whole))) << test::hex(seq) << " a byte a piece";
    for (std::size_t i = 1; i < whole.size(); ++i)
      for (std::size_t j = i; j < whole.size(); ++j)
        ASSERT_TRUE(looks(whole, {i, j})) << test::hex(seq) << " cut at " << i << " and " << j;
    for (std::size_t k = 1; k < seq.size(); ++k)
      for (const std::string& after : {std::string(), std::string("x ok\n")}) {
        const std::string in = head + seq + seq.substr(0, k) + after;
        for (std::size_t i = 1; i < in.size(); ++i) ASSERT_FALSE(looks(in, {i})) << test::hex(in) << " cut at " << i;
        EXPECT_FALSE(looks(in, bytewise(in))) << test::hex(in) << " a byte a piece";
      }
  }
}

}  // namespace
}  // namespace murtav
