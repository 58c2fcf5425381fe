#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "api/tiered.hpp"
#include "util/bytes.hpp"
#include "util/convert.hpp"
#include "util/corpus.hpp"
#include "util/tiers.hpp"

namespace murtav {
namespace {

using test::same_bytes;

std::string through(Encoding from, Encoding to, std::string_view in, int version = 15, std::string toggle = "`",
                    std::size_t piece = SIZE_MAX) {
  Converter c = detail::ConverterAccess::make(from, to, Options{version, std::move(toggle)}, test::current_tier());
  std::string out;
  for (std::size_t at = 0; at < in.size(); at += piece) c.convert(in.substr(at, piece), out);
  c.finish(out);
  return out;
}

// Real text all of whose characters CP1251 has: into the transliteration from
// UTF-8 it is what it is from CP1251, but for the other bytes, which keep the
// encoding they came in; and it reads back. Every version, every tier, a few toggles.
TEST(Utf8Transliteration, AsFromCp1251OnRealText) {
  const test::RestoreKernels restore;
  std::vector<std::string> texts;
  for (const std::string& w : test::russian_texts()) {
    const std::string u = test::to_utf8(w, ENC_WIN);
    if (test::from_utf8(u, ENC_WIN) == w) texts.push_back(u.substr(0, 300000));
  }
  ASSERT_FALSE(texts.empty());
  for (test::Tier k : test::KERNELS) {
    if (!test::use(k)) continue;
    for (int v = VERSION_MIN; v <= VERSION_MAX; ++v)
      for (const char* toggle : {"`", "#", "", "@@"})
        for (std::size_t i = 0; i < texts.size(); i += v == VERSION_MAX ? 1 : 4) {
          const std::string& u = texts[i];
          const std::string want =
              test::to_utf8(through(Encoding::win, Encoding::tra, test::from_utf8(u, ENC_WIN), v, toggle), ENC_WIN);
          const std::string tra = through(Encoding::utf8, Encoding::tra, u, v, toggle);
          ASSERT_TRUE(same_bytes(tra, want)) << test::name(k) << " v" << v << " toggle '" << toggle << "' text " << i;
          if (std::string_view(toggle).size() == 1 && u.find(toggle[0]) == std::string::npos) {
            ASSERT_TRUE(same_bytes(through(Encoding::tra, Encoding::utf8, tra, v, toggle), u))
                << test::name(k) << " v" << v << " back, text " << i;
          }
        }
  }
}

// Any bytes without the toggle character come back: other scripts, UTF-8
// that is not well-formed, Russian letters cut short, every byte value; cut
// into pieces of every size, the letters' two bytes in two pieces included.
TEST(Utf8Transliteration, AnyBytesReadBackInPiecesOfAnySize) {
  const test::RestoreKernels restore;
  const std::string parts[] = {"при", "вет", "Ёж", "ё", " ", "\n", "abc", "Zh", "й", "о", "іїєґ", "Ωμέγα", "日本",
                               "😀", "\xD0", "\xD1", "\x80", "\xBF", "\xFF", "\xD0\x41", "\xD1\xD0\x90", "`", "\x98"};
  std::mt19937 rng(21);
  for (test::Tier k : test::KERNELS) {
    if (!test::use(k)) continue;
    for (int round = 0; round < 300; ++round) {
      std::string in;
      const std::size_t n = round < 100 ? round % 20 : rng() % 3000;
      for (std::size_t i = 0; i < n; ++i) in += round % 7 == 0 ? std::string(1, static_cast<char>(rng())) : parts[rng() % std::size(parts)];
      const int v = VERSION_MIN + round % 6;
      // No toggle at all writes no markers: what it gives does not read back.
      const std::string toggle = round % 3 == 0 ? "#" : round % 3 == 1 ? "\x01" : "";
      std::string plain = in;
      if (!toggle.empty()) std::erase(plain, toggle[0]);
      const std::string tra = through(Encoding::utf8, Encoding::tra, plain, v, toggle);
      for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, SIZE_MAX}) {
        ASSERT_TRUE(same_bytes(through(Encoding::utf8, Encoding::tra, plain, v, toggle, piece), tra))
            << test::name(k) << " round " << round << " pieces of " << piece;
        if (!toggle.empty()) {
          ASSERT_TRUE(same_bytes(through(Encoding::tra, Encoding::utf8, tra, v, toggle, piece), plain))
              << test::name(k) << " round " << round << " back, pieces of " << piece << ", input " << test::hex(plain);
        }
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
    if (toggle.size() == 1) {
      EXPECT_TRUE(same_bytes(through(Encoding::tra, Encoding::utf8, tra, 15, toggle), plain)) << test::hex(toggle);
    }
  }
}

}  // namespace
}  // namespace murtav
