// This test binary watches the heap (util/heap.hpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

#include "api/tiered.hpp"
#include "murtav/murtav.hpp"
#include "tables/codetab.hpp"
#include "util/bytes.hpp"
#include "util/convert.hpp"
#include "util/corpus.hpp"
#include "util/heap.hpp"
#include "util/process.hpp"
#include "util/tiers.hpp"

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

// What the message of the exception that f throws says.
template <typename E, typename F>
std::string thrown(F f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return "nothing thrown";
}

TEST(Api, RefusesWhatIsNoEncodingOrVersion) {
  using IA = std::invalid_argument;
  EXPECT_EQ(thrown<IA>([] {
              Converter(Encoding::win, Encoding::tra, {9, "`"});
            }),
            "murtav: no transliteration version 9 (10 to 15)");
  EXPECT_EQ(thrown<IA>([] {
              Converter(Encoding::tra, Encoding::koi, {16, "`"});
            }),
            "murtav: no transliteration version 16 (10 to 15)");
  EXPECT_EQ(thrown<IA>([] { Converter(static_cast<Encoding>(8), Encoding::tra); }), "murtav: no encoding 8 (from)");
  EXPECT_EQ(thrown<IA>([] { Converter(Encoding::win, static_cast<Encoding>(9)); }), "murtav: no encoding 9 (to)");
  EXPECT_EQ(thrown<IA>([] { convert(static_cast<Encoding>(-1), Encoding::win, "x"); }),
            "murtav: no encoding -1 (from)");
  EXPECT_EQ(convert(Encoding::koi, Encoding::koi, "\xC1\xFF"), "\xC1\xFF");
}

TEST(Api, AMovedFromConverterRefusesEveryCall) {
  Converter a(Encoding::win, Encoding::tra);
  Converter b(std::move(a));
  std::string out;
  const std::string what = "murtav::Converter: used after it was moved from";
  EXPECT_EQ(thrown<std::logic_error>([&] { a.convert(std::string_view("x"), out); }), what);
  EXPECT_EQ(thrown<std::logic_error>([&] { a.finish(out); }), what);
  std::vector<unsigned char> scratch(1, 'x');
  EXPECT_EQ(thrown<std::logic_error>([&] {
              struct : Writer {
                void write(const char*, std::size_t) override {}
              } none;
              a.convert_overwriting(scratch, none);
            }),
            what);
  EXPECT_EQ(thrown<std::logic_error>([&] { (void)a.read_back(); }), what);
  EXPECT_EQ(thrown<std::logic_error>([&] { (void)a.max_output(1); }), what);
  EXPECT_EQ(thrown<std::logic_error>([&] { (void)a.piece_size(); }), what);
  a = Converter(Encoding::win, Encoding::koi);
  a.convert(std::string_view("ok"), out);
  b.convert(std::string_view("ok"), out);
  EXPECT_EQ(out, "okok");
}

// Recodings, which work in place, read twice as much at once as the
// transliterations, whose output buffer holds 128 KiB.
TEST(Api, PieceSizeOfEveryPair) {
  for (int a = 0; a <= 5; ++a)
    for (int b = 0; b <= 5; ++b) {
      const Converter c(static_cast<Encoding>(a), static_cast<Encoding>(b));
      EXPECT_EQ(c.piece_size(), a && b ? 256u * 1024 : 128u * 1024) << a << " to " << b;
    }
  static_assert(input_offset < input_alignment && input_alignment % 64 == 0);
}

// Blanks alone mean no toggle, on the command line and in the library alike.
TEST(Api, NoToggleMeansWhatTheCommandLineMeans) {
  const std::string text = test::from_utf8("мир, world `x` мир", ENC_WIN);
  for (const char* toggle : {no_toggle, " ", "   "}) {
    const std::string enc = convert(Encoding::win, Encoding::tra, text, {15, toggle});
    EXPECT_EQ(enc, test::run_murtav({"w", "t", toggle}, text).out) << "«" << toggle << "»";
    EXPECT_EQ(enc, "mir, world `x` mir");
    const std::string mixed = std::string("a\0mir\0 b", 9);
    EXPECT_EQ(convert(Encoding::tra, Encoding::win, mixed, {15, toggle}),
              test::run_murtav({"t", "w", toggle}, mixed).out);
  }
}

// A writer that throws on some calls; what it took, in order.
struct FlakyWriter final : Writer {
  std::string taken;
  int calls = 0;
  int fail_every = 3;
  int fail_first = 0;  // calls that throw one after another before any is taken
  void write(const char* p, std::size_t n) override {
    ++calls;
    if (calls <= fail_first || calls % fail_every == 0) throw std::runtime_error("disk full");
    taken.append(p, n);
  }
};

// Calls f until it no longer throws the writer's exception; how often it did.
template <typename F>
int until_it_returns(F f) {
  for (int failures = 0;; ++failures) {
    try {
      f();
      return failures;
    } catch (const std::runtime_error&) {
    }
  }
}

// The input of a job from CP1251 text: the text in its input encoding.
std::string input_of(Encoding from, Encoding to, const std::string& cp1251) {
  if (from == Encoding::tra) return convert(Encoding::win, to == Encoding::utf8 ? to : Encoding::tra, cp1251);
  return from == Encoding::utf8 ? convert(Encoding::win, from, cp1251) : cp1251;
}

TEST(Api, AWriterThatThrowsLosesNothingAndGetsNothingTwice) {
  // Now and then bytes that the UTF-8 transliteration gives back after the
  // CP1251 engine, and long stretches without them, which go on uncopied.
  const std::string sample = test::russian_texts().front();
  std::string text;
  for (int i = 0; i < 300; ++i) text += i % 100 ? sample : sample + test::from_utf8("«ёж» — №1\n", ENC_WIN);
  for (auto [from, to] : {std::pair{Encoding::win, Encoding::tra},
                          {Encoding::tra, Encoding::win},
                          {Encoding::win, Encoding::koi},
                          {Encoding::utf8, Encoding::tra},
                          {Encoding::tra, Encoding::utf8},
                          {Encoding::utf8, Encoding::koi},
                          {Encoding::win, Encoding::utf8}}) {
    const std::string in = input_of(from, to, text);
    const std::string want = convert(from, to, in);
    for (int every : {2, 3, 5}) {
      // A buffer the converter may overwrite, which a recoding maps where it is.
      for (bool overwriting : {false, true}) {
        Converter c(from, to);
        FlakyWriter w;
        w.fail_every = every;
        int failures = 0;
        std::vector<unsigned char> scratch;
        for (std::size_t at = 0; at < in.size(); at += 50000) {
          const std::string_view piece = std::string_view(in).substr(at, 50000);
          scratch.assign(piece.begin(), piece.end());
          try {
            if (overwriting)
              c.convert_overwriting(scratch, w);
            else
              c.convert(piece, w);
          } catch (const std::runtime_error&) {
            ++failures;
          }
        }
        for (bool done = false; !done;) {
          try {
            c.finish(w);
            done = true;
          } catch (const std::runtime_error&) {
            ++failures;
          }
        }
        EXPECT_GT(failures, 0);
        EXPECT_EQ(w.taken.size(), want.size());
        EXPECT_TRUE(w.taken == want) << "fail every " << every << (overwriting ? ", overwriting" : "");
      }
    }
  }
}

// A writer that throws on several calls in a row: each call still converts its
// piece, and what the writer did not take waits for the next, after what waited
// before; in the end the writer has taken the whole conversion once.
TEST(Api, AWriterThatThrowsOnCallsInARowLosesNoPiece) {
  const std::string text = test::russian_texts().front().substr(0, 4000) + test::from_utf8(" «конец»", ENC_WIN);
  for (auto [from, to] : {std::pair{Encoding::win, Encoding::koi},
                          {Encoding::win, Encoding::tra},
                          {Encoding::tra, Encoding::win},
                          {Encoding::utf8, Encoding::tra},
                          {Encoding::tra, Encoding::utf8}}) {
    const std::string in = input_of(from, to, text);
    const std::string want = convert(from, to, in);
    for (int first : {1, 2, 3, 6})
      for (bool overwriting : {false, true}) {
        Converter c(from, to);
        FlakyWriter w;
        w.fail_every = 1 << 30;
        w.fail_first = first;
        std::vector<unsigned char> scratch;
        int failures = 0;
        for (std::size_t at = 0; at < in.size(); at += 500) {
          const std::string_view piece = std::string_view(in).substr(at, 500);
          scratch.assign(piece.begin(), piece.end());
          try {
            if (overwriting)
              c.convert_overwriting(scratch, w);
            else
              c.convert(piece, w);
          } catch (const std::runtime_error&) {
            ++failures;
          }
        }
        failures += until_it_returns([&] { c.finish(w); });
        const std::string where = std::to_string(static_cast<int>(from)) + " to " +
                                  std::to_string(static_cast<int>(to)) + ", " + std::to_string(first) + " in a row" +
                                  (overwriting ? ", overwriting" : "");
        EXPECT_EQ(failures, first) << where;
        EXPECT_TRUE(w.taken == want) << where;
      }
  }
}

// No piece appends more than max_output says, however the input is cut.
TEST(Api, MaxOutputBoundsEveryPiece) {
  std::mt19937 rng(4);
  const std::string letters = test::from_utf8(test::ALPHABET_UTF8, ENC_WIN);
  for (int round = 0; round < 300; ++round) {
    std::string in(rng() % 3000, '\0');
    for (char& c : in)
      c = rng() % 2 ? letters[rng() % letters.size()] : rng() % 3 ? static_cast<char>(rng() % 256) : ' ';
    const auto pick = round % 3;
    const Encoding from = pick == 1 ? Encoding::tra : Encoding::win;
    const Encoding to = pick == 0 ? Encoding::tra : pick == 1 ? Encoding::koi : Encoding::dos;
    Converter c(from, to, {13 + round % 3, round % 2 ? "<<>>" : "`"});
    std::string out;
    for (std::size_t at = 0; at < in.size();) {
      const std::size_t k = std::min<std::size_t>(in.size() - at, rng() % 700);
      const std::size_t before = out.size();
      c.convert(std::string_view(in).substr(at, k), out);
      ASSERT_LE(out.size() - before, c.max_output(k)) << round;
      at += k;
    }
    const std::size_t before = out.size();
    c.finish(out);
    ASSERT_LE(out.size() - before, c.max_output(0)) << round;
  }
  // Tight where the input allows it: a letter after each Latin letter.
  Converter c(Encoding::win, Encoding::tra, {15, "##"});
  std::string out;
  const std::string worst = test::from_utf8("щaщaщ", ENC_WIN);
  c.convert(worst, out);
  c.finish(out);
  EXPECT_EQ(out, "##th##a##th##a##th##");
}

// Where the input can fill it, max_output is exact: what a piece appends
// after what came before it, or finish (no piece), is as long as it says,
// counting what was held from before. Out of the transliteration a letter
// waits for the byte after it; from UTF-8 a sequence cut between pieces.
TEST(Api, MaxOutputIsExactWhereTheInputCanFillIt) {
  struct Case {
    Encoding from, to;
    std::string before;
    std::optional<std::string> piece;  // none: finish
    std::string appended;
  };
  const std::string s = test::from_utf8("с", ENC_WIN), sabc = test::from_utf8("сабц ", ENC_KOI);
  const Case cases[] = {
      {Encoding::tra, Encoding::utf8, "`s", std::nullopt, "с"},
      {Encoding::tra, Encoding::win, "`s", std::nullopt, s},
      {Encoding::tra, Encoding::win, "`s", " ", s + " "},
      {Encoding::tra, Encoding::koi, "`s", "abc ", sabc},
      {Encoding::utf8, Encoding::win, "\xE2", std::nullopt, "?"},
      {Encoding::utf8, Encoding::win, "\xE2", "abc", "?abc"},
      {Encoding::utf8, Encoding::koi, "ok \xF0\x9F\x98", "!", "?!"},
      {Encoding::win, Encoding::utf8, "", "\x88\x99", "€™"},
      {Encoding::dos, Encoding::utf8, "\xB0", "\xB0\xC4", "░─"},
      {Encoding::win, Encoding::utf8, "\x88", std::nullopt, ""},
      {Encoding::win, Encoding::koi, "", "ab\xC0\xFF", "ab\xE1\xD1"},
      {Encoding::win, Encoding::koi, "ab", std::nullopt, ""},
      {Encoding::tra, Encoding::tra, "`s", "h`", "h`"},
      {Encoding::tra, Encoding::tra, "`s", std::nullopt, ""},
      {Encoding::utf8, Encoding::utf8, "\xE2", "\x82", "\x82"},
      {Encoding::utf8, Encoding::utf8, "\xE2", std::nullopt, ""},
  };
  for (const Case& k : cases) {
    Converter c(k.from, k.to);
    std::string before, out;
    c.convert(k.before, before);
    const std::size_t most = c.max_output(k.piece ? k.piece->size() : 0);
    if (k.piece)
      c.convert(*k.piece, out);
    else
      c.finish(out);
    const std::string where = std::to_string(static_cast<int>(k.from)) + " to " +
                              std::to_string(static_cast<int>(k.to)) + ", " + test::hex(k.before) + " then " +
                              (k.piece ? test::hex(*k.piece) : "the end");
    EXPECT_EQ(test::hex(out), test::hex(k.appended)) << where;
    EXPECT_EQ(most, k.appended.size()) << where;
  }
}

// A writer that counts its calls, and those handed no bytes.
struct CountingWriter final : Writer {
  std::string taken;
  int calls = 0, empty = 0;
  void write(const char* p, std::size_t n) override {
    ++calls;
    empty += n == 0;
    taken.append(p, n);
  }
};

// An empty piece settles nothing, so it calls no writer, for every job and
// every way of handing it over: at the start, and where the converter holds
// something back (a letter that waits, a run of other bytes, a sequence cut).
// No writer is ever handed no bytes, and the empty pieces change nothing.
TEST(Api, AnEmptyPieceCallsNoWriter) {
  const std::string text = test::from_utf8("Мир, world! Ёж — ", ENC_WIN);
  for (auto [from, to] : {std::pair{Encoding::win, Encoding::koi},
                          {Encoding::win, Encoding::tra},
                          {Encoding::tra, Encoding::win},
                          {Encoding::win, Encoding::win},
                          {Encoding::tra, Encoding::tra},
                          {Encoding::utf8, Encoding::utf8},
                          {Encoding::utf8, Encoding::tra},
                          {Encoding::tra, Encoding::utf8},
                          {Encoding::utf8, Encoding::win},
                          {Encoding::win, Encoding::utf8}}) {
    // Each ends where something waits, where its job holds anything.
    const std::string in = input_of(from, to, text) + (from == Encoding::utf8  ? "\xE2"
                                                       : from == Encoding::tra ? "`s"
                                                                               : "");
    const std::string want = convert(from, to, in);
    const std::string job = std::to_string(static_cast<int>(from)) + " to " + std::to_string(static_cast<int>(to));
    Converter c(from, to);
    CountingWriter w;
    std::vector<unsigned char> scratch(16, 'x');
    const auto nothing = [&](const char* when) {
      const int calls = w.calls;
      c.convert_overwriting(std::span<unsigned char>(), w);
      c.convert_overwriting(std::span(scratch.data(), 0), w);
      c.convert(std::string_view(), w);
      c.convert(std::span<const unsigned char>(), w);
      std::string out;
      c.convert(std::string_view(), out);
      EXPECT_EQ(w.calls, calls) << job << ", " << when;
      EXPECT_EQ(out, "") << job << ", " << when;
    };
    nothing("at the start");
    c.convert(in, w);
    nothing("after the text");
    c.finish(w);
    nothing("after finish");
    EXPECT_EQ(w.empty, 0) << job;
    EXPECT_TRUE(w.taken == want) << job;
  }
}

// The caller learns after finish what will not read back; each input is judged
// on its own, and only an encoding with a toggle text is judged at all.
TEST(Api, ReadBackAfterFinish) {
  const std::string mir = test::from_utf8("мир", ENC_WIN);
  struct Case {
    Encoding from, to;
    std::string toggle, in;
    std::size_t stray;
    bool long_toggle;
    char free;
  } cases[] = {
      {Encoding::win, Encoding::tra, "`", "a`b`c " + mir, 2, false, '^'},
      {Encoding::win, Encoding::tra, "`", "^{ " + mir, 0, false, '}'},
      {Encoding::win, Encoding::tra, "^", "^{}|~@#` " + mir, 1, false, '\x01'},
      {Encoding::win, Encoding::tra, "^", "^{}|~@#`\x01\x02\x04\x05\x06\x18\x19\x1F " + mir, 1, false, 0},
      {Encoding::koi, Encoding::tra, "h", test::from_utf8("жжж", ENC_KOI), 3, false, '^'},
      {Encoding::win, Encoding::tra, "#!", mir + " " + mir, 0, true, '^'},
      {Encoding::win, Encoding::tra, "{}", "^{ " + mir, 1, true, '}'},
      {Encoding::win, Encoding::tra, "`#", "^{}|~@` " + mir, 1, true, '#'},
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
    if (k.stray) {
      EXPECT_EQ(rb.free_toggle, k.free) << k.in;
    }
    EXPECT_EQ(rb.ok(), k.stray == 0 && !k.long_toggle);
    // The next input starts clean.
    c.convert(std::string_view("plain"), out);
    c.finish(out);
    EXPECT_TRUE(c.read_back().ok());
  }
}

// A finish whose writer threw has still ended its input and judged it: tried
// again, it delivers what was kept and leaves the report of that input.
TEST(Api, AFinishTriedAgainKeepsTheReportOfItsInput) {
  const std::string mir = test::from_utf8("мир", ENC_WIN);
  const std::pair<std::string, std::string> cases[] = {
      {"`", "a`b`c " + mir},
      {"h", test::from_utf8("Жук и ёж", ENC_WIN)},
      {"#!", mir + " " + mir},
      {"{}", "^{ " + mir},
  };
  for (const auto& [toggle, in] : cases)
    for (int first : {1, 2, 3, 4}) {
      Converter plain(Encoding::win, Encoding::tra, {15, toggle});
      std::string want;
      plain.convert(in, want);
      plain.finish(want);
      ASSERT_FALSE(plain.read_back().ok()) << in;
      Converter c(Encoding::win, Encoding::tra, {15, toggle});
      FlakyWriter w;
      w.fail_every = 1 << 30;
      w.fail_first = first;
      std::string head;
      c.convert(in, head);
      const int failures = until_it_returns([&] { c.finish(w); });
      const std::string where = in + ", " + std::to_string(first) + " in a row";
      EXPECT_EQ(failures, first) << where;
      EXPECT_EQ(head + w.taken, want) << where;
      EXPECT_EQ(c.read_back().stray_toggles, plain.read_back().stray_toggles) << where;
      EXPECT_EQ(c.read_back().long_toggle, plain.read_back().long_toggle) << where;
      EXPECT_EQ(c.read_back().free_toggle, plain.read_back().free_toggle) << where;
    }
}

// Converters on each tier.
using Converters = test::TierTest;
INSTANTIATE_TEST_SUITE_P(Api, Converters, test::all_tiers(), test::TierName());

// Where letters are written with the toggle character, the output is watched
// and the toggles the encoder wrote are taken off: every one of them, also
// where stretches close and open many times within one read.
TEST_P(Converters, ReadBackCountsTheTogglesOfEveryStretch) {
  const std::string words = test::from_utf8("мир мир мир мир мир мир мир мир мир мир мир ", ENC_WIN);
  const std::string soft = test::from_utf8("ь ", ENC_WIN);  // written as q in version 15
  for (int softs : {0, 1}) {
    std::string in;
    for (int i = 0; i < 300; ++i) in += words + (softs ? soft : "") + "abc def ghi jkl mno prs tuv wxy, ";
    Converter c = test::converter(test::settings(ENC_WIN, ENC_TRA, 15, "q"), tier());
    std::string out;
    c.convert(in, out);
    c.finish(out);
    EXPECT_EQ(c.read_back().stray_toggles, softs ? 300u : 0u);
    EXPECT_TRUE(out == test::convert(test::settings(ENC_WIN, ENC_TRA, 15, "q"), in, true));
  }
}

// What the read-back says, as a plain count on the reference's output: its
// toggle characters less those of the toggle texts it wrote, which a control
// byte that occurs nowhere else counts when it is the toggle; and the first
// candidate that the input itself lacks.
ReadBack counted_on_the_reference(int e, int v, const std::string& toggle, const std::string& in, std::string& out) {
  out = test::convert(test::settings(e, ENC_TRA, v, toggle), in, true);
  ReadBack want;
  if (toggle.empty()) return want;
  char marker = 1;
  while (in.find(marker) != std::string::npos) ++marker;
  const std::string marked = test::convert(test::settings(e, ENC_TRA, v, std::string(1, marker)), in, true);
  const auto texts = static_cast<std::size_t>(std::count(marked.begin(), marked.end(), marker));
  const auto per_text = static_cast<std::size_t>(std::count(toggle.begin(), toggle.end(), toggle[0]));
  want.stray_toggles = static_cast<std::size_t>(std::count(out.begin(), out.end(), toggle[0])) - texts * per_text;
  want.long_toggle = toggle.size() > 1 && texts > 0;
  for (const char c : std::string_view(suggested_toggles))
    if (c != toggle[0] && in.find(c) == std::string::npos) {
      want.free_toggle = c;
      break;
    }
  return want;
}

// The converter's output and read-back against the reference's.
void expect_read_back(const Converter& c, const std::string& got, const std::string& out, const ReadBack& want,
                      const std::string& where) {
  ASSERT_TRUE(got == out) << where;
  const ReadBack& rb = c.read_back();
  ASSERT_EQ(rb.stray_toggles, want.stray_toggles) << where;
  ASSERT_EQ(rb.long_toggle, want.long_toggle) << where;
  ASSERT_EQ(rb.free_toggle, want.free_toggle) << where;
}

// The read-back, whether it watches the input or the output, is a plain count
// on the reference's output. Every page and version, toggles that letters write and ones
// they do not, inputs with the toggle and the candidates in them, cut anywhere.
TEST_P(Converters, ReadBackIsAPlainCountOnTheReferenceOutput) {
  const std::string toggles[] = {"`", "^", "#", "~", "q", "h", "x", "\xAB", "#!", "``", "{}", "`#", "\xAB^", ""};
  const std::string words[] = {"мир", "ёлка", "ЁЖ", "йод", "ЙОГА", "майор", "мыло", "ВЫЫ", "объём", "щёлк", "Ь"};
  const std::string latin[] = {"a", "xyz", "Quux", "h", "qq", "Hx"};
  const std::string others[] = {" ", ", ", " - ", "\n", "`", "^", "{}", "|~@", "#", "12", "\xAB", "\xBB \x97 \xB9"};
  std::mt19937 rng(41);
  for (int round = 0; round < 400; ++round) {
    const int e = round % 3 ? (round % 3 == 1 ? ENC_WIN : ENC_KOI) : test::page(rng());
    const int v = 10 + static_cast<int>(rng() % 6);
    const std::string& toggle = toggles[rng() % std::size(toggles)];
    std::string in;
    for (std::size_t n = rng() % (round % 10 ? 300 : 8000); in.size() < n;) {
      const unsigned what = rng() % 3;
      in += what == 0   ? test::from_utf8(words[rng() % std::size(words)], e)
            : what == 1 ? latin[rng() % std::size(latin)]
                        : test::from_utf8(others[rng() % std::size(others)], ENC_WIN);
    }
    // More toggle characters than a byte counts, in every lane of a vector, read at once.
    const bool dense = round % 40 == 7 && !toggle.empty();
    if (dense) in.insert(in.size() / 2, std::string(20000, toggle[0]));
    std::string out;
    const ReadBack want = counted_on_the_reference(e, v, toggle, in, out);
    Converter c = test::converter(test::settings(e, ENC_TRA, v, toggle), tier());
    std::string got;
    for (std::size_t at = 0; at < in.size();) {
      const std::size_t piece = dense ? in.size() : std::min<std::size_t>(in.size() - at, 1 + rng() % 5000);
      c.convert(std::string_view(in).substr(at, piece), got);
      at += piece;
    }
    c.finish(got);
    const std::string where = "page " + std::to_string(e) + " v" + std::to_string(v) + " toggle " + test::hex(toggle) +
                              ", " + std::to_string(in.size()) + " bytes";
    ASSERT_NO_FATAL_FAILURE(expect_read_back(c, got, out, want, where));
  }
}

// Every byte as the toggle, in text where the toggle and the candidates are
// rare, as in prose, so that the watch skips most of it: the read-back is the
// plain count, whether the pieces were handed over to overwrite or not.
TEST_P(Converters, ReadBackOfEveryToggleByte) {
  const std::string words[] = {"мир", "ёлка", "ЁЖ", "йод", "ЙОГА", "майор", "мыло", "объём", "щёлк", "Ь"};
  const std::string latin[] = {"a", "xyz", "Quux", "h", "qq", "Hx"};
  const std::string others[] = {" ", ", ", " - ", "\n", "12", "\xAB", "\xBB \x97 \xB9", "!", "$%&"};
  const std::string rare = suggested_toggles;
  std::mt19937 rng(53);
  for (int t = 0; t < 256; ++t) {
    if (t == ' ') continue;  // a blank is no toggle at all
    const int e = test::page(t);
    const int v = 10 + t / std::size(test::PAGES) % 6;
    const std::string toggle(1, static_cast<char>(t));
    std::string in;
    for (std::size_t n = 2000 + rng() % (t % 8 ? 6000 : 40000); in.size() < n;) {
      const unsigned what = rng() % 3;
      in += what == 0   ? test::from_utf8(words[rng() % std::size(words)], e)
            : what == 1 ? latin[rng() % std::size(latin)]
                        : test::from_utf8(others[rng() % std::size(others)], ENC_WIN);
    }
    for (int i = 0, n = static_cast<int>(rng() % 6); i < n; ++i)
      in[rng() % in.size()] = rng() % 3 ? rare[rng() % rare.size()] : static_cast<char>(t);
    std::string out;
    const ReadBack want = counted_on_the_reference(e, v, toggle, in, out);
    Converter c = test::converter(test::settings(e, ENC_TRA, v, toggle), tier());
    std::string got;
    test::Appender appender(got);
    std::vector<unsigned char> scratch;
    for (std::size_t at = 0; at < in.size();) {
      const std::size_t piece = std::min<std::size_t>(in.size() - at, 1 + rng() % 9000);
      const std::string_view p = std::string_view(in).substr(at, piece);
      if (rng() % 2) {
        c.convert(p, got);
      } else {
        scratch.assign(p.begin(), p.end());
        c.convert_overwriting(scratch, appender);
      }
      at += piece;
    }
    c.finish(got);
    const std::string where = "page " + std::to_string(e) + " v" + std::to_string(v) + " toggle " + std::to_string(t) +
                              ", " + std::to_string(in.size()) + " bytes";
    ASSERT_NO_FATAL_FAILURE(expect_read_back(c, got, out, want, where));
  }
}

// Handed over to overwrite or not, in turn, a conversion gives the same bytes
// as the whole text at once: every pair of pages, transliteration both ways,
// pieces from none to more than the program reads at once, every kernel, and
// a writer that throws now and then. The buffer is filled anew as soon as the
// call returns, as the program's is by the next read.
TEST_P(Converters, OverwritingGivesWhatConvertGives) {
  std::mt19937 rng(131);
  const std::string text = test::russian_texts().front();
  std::string page_text;
  while (page_text.size() < 400000) {
    page_text += text;
    for (int i = 0; i < 300; ++i) page_text += static_cast<char>(rng());
  }
  const std::size_t sizes[] = {0, 1, 31, 32, 63, 64, 65, 4096, 131071, 131072, 131073, 300000};
  for (int a = 0; a <= 5; ++a)
    for (int b = 0; b <= 5; ++b) {
      const auto from = static_cast<Encoding>(a), to = static_cast<Encoding>(b);
      const std::string in = a == 0 ? convert(Encoding::win, Encoding::tra, page_text, {15, "`"})
                                    : convert(Encoding::win, from, page_text);
      const std::string want = convert(from, to, in);
      Converter c = detail::ConverterAccess::make(from, to, Options{}, tier());
      FlakyWriter w;
      w.fail_every = 2 + static_cast<int>(rng() % 6);
      std::vector<unsigned char> scratch;
      const auto attempt = [&](auto call) {
        try {
          call();
        } catch (const std::runtime_error&) {
        }
      };
      for (std::size_t at = 0; at < in.size();) {
        const std::size_t n = std::min(in.size() - at, rng() % 2 ? sizes[rng() % std::size(sizes)] : rng() % 2000);
        const std::string_view piece = std::string_view(in).substr(at, n);
        if (rng() % 3) {
          scratch.assign(piece.begin(), piece.end());
          attempt([&] { c.convert_overwriting(scratch, w); });
          std::fill(scratch.begin(), scratch.end(), static_cast<unsigned char>(rng()));
        } else {
          attempt([&] { c.convert(piece, w); });
        }
        at += n;
      }
      for (bool done = false; !done;) {
        try {
          c.finish(w);
          done = true;
        } catch (const std::runtime_error&) {
        }
      }
      ASSERT_TRUE(test::same_bytes(w.taken, want)) << a << " to " << b;
    }
}

// Memory runs out within a piece: appending to the caller's string and then
// keeping what it did not take, or for the converter's own needs. Either the
// call throws std::bad_alloc, the string's, and the output is kept: once there
// is memory again, finish delivers all of it. Or the output is lost, and the
// call says so, and so does every later one, while what was delivered before
// is the conversion's beginning. Nothing tells of success with part of the
// output gone.
TEST(Api, MemoryThatRunsOutLosesNoOutputUntold) {
  if (!test::heap::watched()) GTEST_SKIP() << "operator new is the sanitizer's here, and the heap is not watched";
  ASSERT_GT(test::heap::taken, 0u) << "util/heap.cpp is not this binary's operator new";
  const std::string sample = test::russian_texts().front();
  std::string text;
  while (text.size() < 300000) text += sample + test::from_utf8("«ёж» — №1\n", ENC_WIN);
  const std::string spent = "murtav::Converter: memory ran out and output was lost; use a new converter";
  for (auto [from, to] : {std::pair{Encoding::win, Encoding::koi},
                          {Encoding::win, Encoding::tra},
                          {Encoding::tra, Encoding::win},
                          {Encoding::utf8, Encoding::tra},
                          {Encoding::tra, Encoding::utf8},
                          {Encoding::utf8, Encoding::koi},
                          {Encoding::win, Encoding::utf8}}) {
    const std::string in = input_of(from, to, text);
    const std::string want = convert(from, to, in);
    // Both must be met: the output kept while the string could not take it,
    // and the output lost.
    int kept = 0, lost = 0;
    for (bool overwriting : {false, true})
      for (std::size_t more = 0; more < 4 * want.size(); more += more / 8 + 4096) {
        const std::string where = std::to_string(static_cast<int>(from)) + " to " +
                                  std::to_string(static_cast<int>(to)) + ", " + std::to_string(more) + " bytes" +
                                  (overwriting ? ", overwriting" : "");
        Converter c(from, to);
        std::string out;
        test::Appender appender(out);
        std::vector<unsigned char> scratch(in.begin(), in.end());
        bool string_full = false;
        std::string said;
        try {
          const test::heap::RunsOut limit(more);
          if (overwriting)
            c.convert_overwriting(scratch, appender);
          else
            c.convert(in, out);
        } catch (const std::bad_alloc&) {
          string_full = true;
        } catch (const std::runtime_error& e) {
          said = e.what();
          EXPECT_EQ(said, spent) << where;
          EXPECT_EQ(thrown<std::bad_alloc>([&] { std::rethrow_if_nested(e); }), std::bad_alloc().what()) << where;
        }
        if (said.empty()) {
          EXPECT_NO_THROW(c.finish(out)) << where;
          EXPECT_TRUE(test::same_bytes(out, want)) << where;
          kept += string_full;
          continue;
        }
        ++lost;
        EXPECT_TRUE(out.size() < want.size() && want.compare(0, out.size(), out) == 0) << where;
        EXPECT_EQ(thrown<std::runtime_error>([&] { c.convert(std::string_view("x"), out); }), spent) << where;
        EXPECT_EQ(thrown<std::runtime_error>([&] { c.convert_overwriting(scratch, appender); }), spent) << where;
        EXPECT_EQ(thrown<std::runtime_error>([&] { c.finish(out); }), spent) << where;
      }
    EXPECT_GT(kept, 0) << static_cast<int>(from) << " to " << static_cast<int>(to);
    EXPECT_GT(lost, 0) << static_cast<int>(from) << " to " << static_cast<int>(to);
  }
}

}  // namespace
}  // namespace murtav
