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

constexpr Encoding PAGES[] = {Encoding::win, Encoding::dos, Encoding::koi, Encoding::iso, Encoding::mac};

struct Outcome {
  std::string out;
  Losses losses;
};

Outcome through(Encoding from, Encoding to, std::string_view in, std::size_t piece = SIZE_MAX) {
  Converter c = detail::ConverterAccess::make(from, to, Options{}, test::current_tier());
  Outcome r;
  for (std::size_t at = 0; at < in.size(); at += piece) c.convert(in.substr(at, piece), r.out);
  c.finish(r.out);
  r.losses = c.losses();
  return r;
}

// Every tier's kernels take the letters and ASCII of a page to UTF-8 and back,
// and leave the rest to the unit-by-unit way: on real text, on all 256 bytes,
// and on text where letters, other characters and ill-formed bytes alternate
// at every distance, whole and in pieces, each tier gives the scalar tier's
// bytes and report.
TEST(Utf8PagesOnEveryTier, AgreeWithTheScalarTier) {
  const test::RestoreKernels restore;
  std::vector<std::string> texts;
  for (const std::string& w : test::russian_texts()) texts.push_back(test::to_utf8(w.substr(0, 200000), ENC_WIN));
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  const std::string parts[] = {"при", "Вет", "Ёж", "ё", " ", "\n", "abc", "іє", "«»", "—", "№", "─┼", "😀",
                               "\xD0", "\xD1\x41", "\x80", "\xC0\xAF", "\xED\xA0\x80", "\xEF\xBB\xBF"};
  std::mt19937 rng(5);
  std::vector<std::string> mixed;
  for (int round = 0; round < 40; ++round) {
    std::string s;
    for (int n = static_cast<int>(rng() % 400); n > 0; --n) s += parts[rng() % std::size(parts)];
    mixed.push_back(s);
  }
  for (const Encoding p : PAGES) {
    test::use(test::Tier::scalar);
    std::vector<Outcome> from_pages, to_pages;
    const std::string page_all = all;
    for (const std::string& u : texts) to_pages.push_back(through(Encoding::utf8, p, u));
    for (const std::string& u : mixed) to_pages.push_back(through(Encoding::utf8, p, u));
    from_pages.push_back(through(p, Encoding::utf8, page_all));
    for (const Outcome& o : to_pages) from_pages.push_back(through(p, Encoding::utf8, o.out));
    for (test::Tier k : test::KERNELS) {
      if (k == test::Tier::scalar || !test::use(k)) continue;
      std::size_t i = 0;
      for (const auto* set : {&texts, &mixed})
        for (const std::string& u : *set) {
          const Outcome got = through(Encoding::utf8, p, u, i % 2 ? 4093 : SIZE_MAX);
          const Outcome& want = to_pages[i];
          ASSERT_TRUE(test::same_bytes(got.out, want.out)) << test::name(k) << " page " << static_cast<int>(p) << " " << i;
          ASSERT_EQ(got.losses.lacked, want.losses.lacked) << test::name(k) << " " << i;
          ASSERT_EQ(got.losses.ill_formed, want.losses.ill_formed) << test::name(k) << " " << i;
          ASSERT_EQ(got.losses.first_lacked_offset, want.losses.first_lacked_offset) << test::name(k) << " " << i;
          ASSERT_EQ(got.losses.first_ill_formed_offset, want.losses.first_ill_formed_offset) << test::name(k) << " " << i;
          ++i;
        }
      ASSERT_TRUE(test::same_bytes(through(p, Encoding::utf8, page_all).out, from_pages[0].out)) << test::name(k);
      ASSERT_TRUE(test::same_bytes(through(Encoding::utf8, p, from_pages[0].out).out, page_all)) << test::name(k);
      for (std::size_t j = 0; j < to_pages.size(); ++j)
        ASSERT_TRUE(test::same_bytes(through(p, Encoding::utf8, to_pages[j].out, j % 2 ? 333 : SIZE_MAX).out,
                                     from_pages[j + 1].out))
            << test::name(k) << " page " << static_cast<int>(p) << " back " << j;
    }
  }
}

}  // namespace
}  // namespace murtav
