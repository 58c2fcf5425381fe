/*
 * Checks how Cyrillic code pages are written as transliteration, on each tier: where the toggles
 * go, which spelling a letter gets, and what happens to long runs. Most cases go through
 * there_and_back, which also feeds the wanted output to the decoder and expects the original
 * input. Cases that cannot survive that return, and the comparison across code pages, call
 * check_case directly.
 */
#include <gtest/gtest.h>

#include "util/cases.hpp"
#include "util/corpus.hpp"

namespace murtav {
namespace {

using test::Case;

const std::string T = "`";
std::string w(const char* utf8) { return test::from_utf8(utf8, ENC_WIN); }

// Each case on every tier.
using OnTier = test::TierTest;
INSTANTIATE_TEST_SUITE_P(Encoder, OnTier, test::all_tiers(), test::TierName());

// Encodes and checks, then reads the result back and expects the input again.
void there_and_back(const Case& k, test::Tier tier) {
  test::check_case(k, tier);
  // Swapping the two names keeps a version with its side: w to t12 is read back as t12 to w, with
  // the same keys.
  std::vector<std::string> back = {k.args[1], k.args[0]};
  // The reader must get the same toggle, or a text marked with \xC6 would be taken as plain Latin
  // and its letters left unconverted.
  if (k.args.size() > 2) back.push_back(k.args[2]);
  test::check_case({back, k.want, k.input}, tier);
}

TEST_P(OnTier, WorkedExamples) {
  // A stretch closes right after its last Russian letter, so a comma between two Russian words
  // stays inside it and a final full stop falls outside. Before о, й is written jh, since jo would
  // read back as ё; in "й о" the space parts them and a plain j is enough.
  const Case cases[] = {
      {{"w", "t"}, w("Привет, world"), T + "Privet" + T + ", world"},
      {{"w", "t"}, w("Йод"), T + "JHod" + T},
      {{"w", "t"}, w("мир\n"), T + "mir" + T + "\n"},
      {{"w", "t"}, w("мир"), T + "mir" + T},
      {{"w", "t"}, w("мир\nмир\n"), T + "mir\nmir" + T + "\n"},
      {{"w", "t"}, w("Москва, 5 км.\n"), T + "Moskva, 5 km" + T + ".\n"},
      {{"w", "t"}, w("abc мир"), "abc " + T + "mir" + T},
      {{"w", "t"}, w("мир, мир. Hello"), T + "mir, mir" + T + ". Hello"},
      {{"w", "t"}, w("йо"), T + "jho" + T},
      {{"w", "t"}, w("й о"), T + "j o" + T},
      {{"w", "t"}, w("Щи да каша"), T + "THi da kasha" + T},
      {{"w", "t"}, w("wмир"), "w" + T + "mir" + T},
      {{"w", "t"}, w("мирw"), T + "mir" + T + "w"},
      {{"w", "t"}, w("  мир  "), "  " + T + "mir" + T + "  "},
      {{"w", "t"}, "", ""},
      {{"w", "t"}, "plain ASCII, 123\n", "plain ASCII, 123\n"},
      {{"w", "t"}, w("Жук, ёж, район"), T + "ZHuk, jozh, rajhon" + T},
      {{"w", "t12"}, w("хорошо"), T + "xkoroxso" + T},
      {{"w", "t", "\xC6"}, w("мир!"), "\xC6mir\xC6!"},
      {{"w", "t"}, w("№ мир № мир №"), "\xB9 " + T + "mir \xB9 mir" + T + " \xB9"},
  };
  for (const Case& k : cases) there_and_back(k, tier());
  // These are not read back as they were: no markers, markers the reader
  // takes one byte of, and a toggle character that was already in the text.
  const Case one_way[] = {
      {{"w", "t", " "}, w("Привет, world"), "Privet, world"},
      {{"w", "t", "<#>"},
       w("мир и мир, ok"),
       "<#>mir i mir<#>, ok",
       "Warning: only the first byte of the toggle text '<#>' switches the reader, so the output will not read back; "
       "give a toggle of one character\n"},
      {{"w", "t"},
       w("a`b мир"),
       "a`b " + T + "mir" + T,
       "Warning: the toggle character '`' was written 1 time outside a toggle text, so the output will not read back; "
       "the input has no '^': try murtav w t '^'\n"},
      // The Ukrainian letters of KOI8-U are no Russian letters: they pass as
      // other bytes do, and a stretch goes on across them.
      {{"koi8-u", "t"},
       test::from_utf8("Привіт, їжак і ґанок", ENC_KOIU),
       T +
           "Priv\xA6t, \xA7zhak \xA6 \xAD"
           "anok" +
           T},
  };
  // In the backtick case the reader would open a stretch at the toggle inside a`b and turn b into
  // б. The KOI8-U literal is split after \xAD because the a that follows is a hex digit and would
  // join the escape.
  for (const Case& k : one_way) test::check_case(k, tier());
}

TEST_P(OnTier, EveryCodePageWritesTheSame) {
  const char* text = "Съешь же ещё этих мягких французских булок, да выпей чаю! (ok)\n";
  // One wanted string serves all the pages, since the page changes the input bytes of the letters
  // but not their ASCII spelling.
  const std::string want = T + "Sqheshq zhe ethjo ehtix mjagkix francuzskix bulok, da vypej chaju" + T + "! (ok)\n";
  for (const int e : test::PAGES) {
    test::check_case({{test::name_of(e), "t"}, test::from_utf8(text, e), want}, tier());
  }
}

// Runs longer than the chunk lose nothing and need no message.
TEST_P(OnTier, RunsAtAndBeyondTheChunk) {
  // This а is Cyrillic, unlike the Latin one in lat below; they look alike, but with a Latin
  // letter here no toggles would be written.
  const std::string a1 = w("а");
  auto a = [&](std::size_t n) { return std::string(n, a1[0]); };
  auto lat = [](std::size_t n) { return std::string(n, 'a'); };
  auto sp = [](std::size_t n) { return std::string(n, ' '); };
  const std::string mir = w("мир");
  // Up to 4096 other bytes between two Russian words stay inside one stretch. With 4097 the
  // stretch closes before the run and a new one opens after it, so two toggles become four. In the
  // йо cases й is letter 4096 or 4095, and its spelling depends on the letter after it, even
  // across the cut.
  const Case cases[] = {
      {{"w", "t"}, a(4095), T + lat(4095) + T},
      {{"w", "t"}, a(4096), T + lat(4096) + T},
      {{"w", "t"}, a(4097), T + lat(4097) + T},
      {{"w", "t"}, a(20000) + " ", T + lat(20000) + T + " "},
      {{"w", "t"}, a(4095) + w("йо"), T + lat(4095) + "jho" + T},
      {{"w", "t"}, a(4094) + w("йо"), T + lat(4094) + "jho" + T},
      {{"w", "t"}, sp(4097) + "x", sp(4097) + "x"},
      {{"w", "t"}, sp(20000), sp(20000)},
      {{"w", "t"}, "abc" + std::string(20000, '7') + "def", "abc" + std::string(20000, '7') + "def"},
      {{"w", "t"}, mir + sp(4096) + mir, T + "mir" + sp(4096) + "mir" + T},
      {{"w", "t"}, mir + sp(4097) + mir, T + "mir" + T + sp(4097) + T + "mir" + T},
      {{"w", "t"}, mir + sp(20000) + mir, T + "mir" + T + sp(20000) + T + "mir" + T},
      {{"w", "t"}, mir + sp(4097), T + "mir" + T + sp(4097)},
      {{"w", "t"}, mir + sp(20000) + "x", T + "mir" + T + sp(20000) + "x"},
  };
  for (const Case& k : cases) there_and_back(k, tier());
}

}  // namespace
}  // namespace murtav
