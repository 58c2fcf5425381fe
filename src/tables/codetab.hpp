#pragma once
#include <array>
#include <cstdint>

#include "murtav/murtav.hpp"
#include "tables/letters.hpp"
#include "tables/registry.hpp"

namespace murtav {

// The 66 letters of each row that has them (the pages and Unicode), else null.
inline constexpr auto codetab = [] {
  std::array<const std::uint8_t*, NROWS> t{};
  for (int r = 0; r < NROWS; ++r) t[r] = has_letters(r) ? registry[r].letters->data() : nullptr;
  return t;
}();

// Position 0..65 of the byte in the table, or -1. Only the low 8 bits of c count,
// so a byte passed as a signed char finds the same letter.
constexpr int letter_position(int c, const std::uint8_t* tab) {
  const int n = NLETTERS;
  for (int p = 0; p < n; ++p)
    if ((tab[p] & 0xFF) == (c & 0xFF)) return p;
  return -1;
}

// The character of each byte 0x80..0xFF of each page, indexed like codetab.
inline constexpr auto chartab = [] {
  std::array<const char32_t*, NROWS> t{};
  for (int r = 0; r < NROWS; ++r) t[r] = is_page(r) ? registry[r].chars->data() : nullptr;
  return t;
}();

using ByteMap = std::array<std::uint8_t, 256>;

namespace detail {
// The byte 0x80..0xFF whose character in chars is u, or -1.
constexpr int find_char(char32_t u, const char32_t* chars) {
  if (u == NOCHAR) return -1;
  for (int i = 0; i < 128; ++i)
    if (chars[i] == u) return 0x80 + i;
  return -1;
}
}  // namespace detail

// The recoding of every byte value from one code page to another. ASCII stays,
// each letter goes to its position in the other table, and every other
// character to the same character of the other page. Of the bytes left over
// (their character is missing from the other page, or they have none), each
// stays where the same byte is left free on the other side; the rest, in
// ascending order, fill the other page's remaining free bytes in ascending
// order. So every map is a permutation and the map back is its inverse.
constexpr ByteMap make_recode_map(int from, int to) {
  const std::uint8_t* lfrom = codetab[from];
  const std::uint8_t* lto = codetab[to];
  ByteMap m{};
  std::array<bool, 256> placed{}, taken{};
  auto place = [&](int c, int d) {
    m[c] = static_cast<std::uint8_t>(d);
    placed[c] = taken[d] = true;
  };
  for (int c = 0; c < 0x80; ++c) place(c, c);
  for (int c = 0x80; c < 256; ++c) {
    const int p = letter_position(c, lfrom);
    const int d = p >= 0 ? lto[p] : detail::find_char(chartab[from][c - 0x80], chartab[to]);
    if (d >= 0) place(c, d);
  }
  for (int c = 0x80; c < 256; ++c)
    if (!placed[c] && !taken[c]) place(c, c);
  for (int c = 0x80, d = 0x80; c < 256; ++c)
    if (!placed[c]) {
      while (taken[d]) ++d;
      place(c, d);
    }
  return m;
}

// Letter number 1..66 of every byte value, 0 for a byte that is no letter of the page.
constexpr ByteMap make_letter_map(const std::uint8_t* tab) {
  ByteMap m{};
  for (int c = 0; c < 256; ++c) m[c] = static_cast<std::uint8_t>(letter_position(c, tab) + 1);
  return m;
}

namespace detail {
constexpr bool permutes_bytes(const ByteMap& m) {
  std::array<bool, 256> seen{};
  for (const std::uint8_t b : m) {
    if (seen[b]) return false;
    seen[b] = true;
  }
  return true;
}

constexpr bool letters_where_placed(const ByteMap& m, const std::uint8_t* from, const std::uint8_t* to) {
  for (int p = 0; p < NLETTERS; ++p)
    if (m[from[p]] != to[letter_position(from[p], from)]) return false;
  return true;
}

constexpr bool inverse_of(const ByteMap& back, const ByteMap& there) {
  for (int c = 0; c < 256; ++c)
    if (back[there[c]] != c) return false;
  return true;
}

// No two bytes of a page share a character, none is ASCII, and the letter table
// puts each letter on the byte whose character it is.
constexpr bool chars_distinct(const char32_t* chars) {
  for (int i = 0; i < 128; ++i)
    for (int j = i + 1; j < 128; ++j)
      if (chars[i] != NOCHAR && chars[i] == chars[j]) return false;
  return true;
}

constexpr bool chars_fit_letters(const char32_t* chars, const std::uint8_t* letters) {
  for (int i = 0; i < 128; ++i)
    if (chars[i] != NOCHAR && chars[i] < 0x80) return false;
  for (int p = 0; p < NLETTERS; ++p)
    if (chars[letters[p] - 0x80] != letter_codepoints[p]) return false;
  return true;
}

// One variable per pair keeps each compile-time evaluation small.
template <int From, int To>
inline constexpr ByteMap recode_map = make_recode_map(From, To);
template <int Row>
inline constexpr ByteMap letter_map = make_letter_map(codetab[Row]);

template <int Row>
struct PageChecks {
  static_assert(chars_distinct(chartab[Row]), "two bytes of a page with one character");
  static_assert(chars_fit_letters(chartab[Row], codetab[Row]), "the letter table disagrees with the characters");
  static constexpr bool ok = true;
};

// Each check is its own compile-time evaluation.
template <int From, int To>
struct PairChecks {
  static_assert(permutes_bytes(recode_map<From, To>), "a recoding that loses a byte value");
  static_assert(letters_where_placed(recode_map<From, To>, codetab[From], codetab[To]), "a letter recoded astray");
  static_assert(inverse_of(recode_map<To, From>, recode_map<From, To>), "a recoding that the way back does not undo");
  static constexpr bool ok = true;
};

// recode_maps[from][to] for every pair of pages; null where a side is no page.
inline constexpr auto recode_maps = by_page<std::array<const ByteMap*, NROWS>>([]<int From>() {
  return by_page<const ByteMap*>([]<int To>() {
    static_assert(PageChecks<From>::ok && PairChecks<From, To>::ok);
    return &recode_map<From, To>;
  });
});
inline constexpr auto letter_maps = by_page<const ByteMap*>([]<int Row>() { return &letter_map<Row>; });
}  // namespace detail
using detail::letter_maps;
using detail::recode_maps;

static_assert(letter_position(0xB8, wintab.data()) == YO && letter_position(-72, wintab.data()) == YO);
static_assert((*recode_maps[row(Encoding::win)][row(Encoding::koi)])[0xA8] == 0xB3);
// A box drawing character keeps its shape: KOI8-R's ─ is CP866's.
static_assert((*recode_maps[row(Encoding::koi)][row(Encoding::dos)])[0x80] == 0xC4);

}  // namespace murtav
