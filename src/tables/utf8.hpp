#pragma once
// The code pages in UTF-8: the bytes of each upper byte's character, and the
// way back from a character to its byte.
#include <array>
#include <cstdint>

#include "tables/codetab.hpp"

namespace murtav {

// One byte 0x80..0xFF in UTF-8: its 2 or 3 bytes, padded to a word so that
// the engine stores four bytes and moves on by len.
struct Utf8Char {
  std::uint8_t bytes[3];
  std::uint8_t len;
};
using Utf8Page = std::array<Utf8Char, 128>;

namespace detail {

// The character of an upper byte; one with none (CP1251 98) takes the C1
// control at its own position, so that every byte has a character and comes back.
constexpr char32_t char_of_byte(const char32_t* chars, int byte) {
  const char32_t u = chars[byte - 0x80];
  return u == NOCHAR ? static_cast<char32_t>(byte) : u;
}

constexpr Utf8Char utf8_of(char32_t u) {
  Utf8Char c{};
  if (u < 0x800) {
    c.bytes[0] = static_cast<std::uint8_t>(0xC0 | u >> 6);
    c.bytes[1] = static_cast<std::uint8_t>(0x80 | (u & 0x3F));
    c.len = 2;
  } else {
    c.bytes[0] = static_cast<std::uint8_t>(0xE0 | u >> 12);
    c.bytes[1] = static_cast<std::uint8_t>(0x80 | (u >> 6 & 0x3F));
    c.bytes[2] = static_cast<std::uint8_t>(0x80 | (u & 0x3F));
    c.len = 3;
  }
  return c;
}

constexpr Utf8Page make_utf8_page(const char32_t* chars) {
  Utf8Page t{};
  for (int b = 0x80; b < 0x100; ++b) t[b - 0x80] = utf8_of(char_of_byte(chars, b));
  return t;
}

// Every upper byte has a character of its own in the Basic Multilingual Plane,
// none ASCII and none a surrogate, so each is written in 2 or 3 bytes and
// read back as that byte alone; a byte with none sits among the C1 controls.
constexpr bool page_in_utf8_is_sound(const char32_t* chars) {
  for (int b = 0x80; b < 0x100; ++b) {
    const char32_t u = char_of_byte(chars, b);
    if (chars[b - 0x80] == NOCHAR && b > 0x9F) return false;
    if (u < 0x80 || u > 0xFFFF || (u >= 0xD800 && u <= 0xDFFF)) return false;
    for (int c = b + 1; c < 0x100; ++c)
      if (char_of_byte(chars, c) == u) return false;
  }
  return true;
}

}  // namespace detail

// The way from a character of the Basic Multilingual Plane back to a page's
// byte: a row of 256 bytes for each block of 256 characters that the page
// draws on. Row 0 is empty; 0 in a row is a character the page lacks (no
// upper byte is 0, and ASCII is not looked up).
inline constexpr int MAX_CHAR_BLOCKS = 12;
struct PageFromChars {
  std::array<std::uint8_t, 256> block{};  // the row of each block of characters
  std::array<std::array<std::uint8_t, 256>, MAX_CHAR_BLOCKS> rows{};

  // The page's byte for a character past ASCII, or 0 where it has none.
  constexpr std::uint8_t operator()(char32_t u) const { return u > 0xFFFF ? 0 : rows[block[u >> 8]][u & 0xFF]; }
};

namespace detail {
constexpr PageFromChars make_page_from_chars(const char32_t* chars) {
  PageFromChars m{};
  int used = 1;
  for (int b = 0x80; b < 0x100; ++b) {
    const char32_t u = char_of_byte(chars, b);
    std::uint8_t& r = m.block[u >> 8];
    if (r == 0) {
      if (used == MAX_CHAR_BLOCKS) throw "a page draws on more blocks of characters than there are rows";
      r = static_cast<std::uint8_t>(used++);
    }
    m.rows[r][u & 0xFF] = static_cast<std::uint8_t>(b);
  }
  return m;
}

constexpr bool comes_back(const Utf8Page& there, const PageFromChars& back) {
  for (int b = 0x80; b < 0x100; ++b) {
    const Utf8Char& c = there[b - 0x80];
    const char32_t u = c.len == 2 ? (c.bytes[0] & 0x1Fu) << 6 | (c.bytes[1] & 0x3Fu)
                                  : (c.bytes[0] & 0x0Fu) << 12 | (c.bytes[1] & 0x3Fu) << 6 | (c.bytes[2] & 0x3Fu);
    if (back(u) != b) return false;
  }
  return true;
}

template <int Row>
struct Utf8Tables {
  static_assert(page_in_utf8_is_sound(chartab[Row]), "a page whose bytes cannot all be written in UTF-8");
  static constexpr Utf8Page there = make_utf8_page(chartab[Row]);
  static constexpr PageFromChars back = make_page_from_chars(chartab[Row]);
  static_assert(comes_back(there, back), "a byte that UTF-8 does not bring back");
};

// Each page's upper bytes in UTF-8, and the way back; null where a row is no page.
inline constexpr auto utf8_pages = by_page<const Utf8Page*>([]<int Row>() { return &Utf8Tables<Row>::there; });
inline constexpr auto pages_from_chars =
    by_page<const PageFromChars*>([]<int Row>() { return &Utf8Tables<Row>::back; });
}  // namespace detail
using detail::pages_from_chars;
using detail::utf8_pages;

// The 66 Russian letters in UTF-8 are D0 or D1 and a second byte 80..BF: the
// CP1251 byte of each, at (lead & 1) << 6 | (second & 0x3F), and 0 for the
// other characters there, for a 128-byte table lookup; and the way back, the
// two bytes of each letter by its CP1251 byte less 0x80, and 0 for the other
// bytes.
struct LettersInUtf8 {
  alignas(64) std::uint8_t cp1251[2][64];
  alignas(64) std::uint8_t lead[128];
  alignas(64) std::uint8_t second[128];
};

namespace detail {
constexpr LettersInUtf8 make_letters_in_utf8() {
  LettersInUtf8 t{};
  for (int p = 0; p < NLETTERS; ++p) {
    const int b = wintab[p];
    const char32_t u = winchars[b - 0x80];
    if (u < 0x400 || u > 0x47F) throw "a Russian letter outside D0 and D1";
    const Utf8Char c = utf8_of(u);
    t.cp1251[c.bytes[0] & 1][c.bytes[1] & 0x3F] = static_cast<std::uint8_t>(b);
    t.lead[b - 0x80] = c.bytes[0];
    t.second[b - 0x80] = c.bytes[1];
  }
  return t;
}
}  // namespace detail
inline constexpr LettersInUtf8 letters_in_utf8 = detail::make_letters_in_utf8();
static_assert(letters_in_utf8.cp1251[0][0x01] == 0xA8 && letters_in_utf8.cp1251[0][0x10] == 0xC0 &&
              letters_in_utf8.cp1251[1][0x0F] == 0xFF && letters_in_utf8.cp1251[1][0x11] == 0xB8);
static_assert(letters_in_utf8.lead[0xA8 - 0x80] == 0xD0 && letters_in_utf8.second[0xA8 - 0x80] == 0x81 &&
              letters_in_utf8.lead[0xFF - 0x80] == 0xD1 && letters_in_utf8.second[0xFF - 0x80] == 0x8F &&
              letters_in_utf8.second[0x98 - 0x80] == 0);
static_assert([] {
  int n = 0;
  for (const auto& half : letters_in_utf8.cp1251)
    for (const std::uint8_t b : half) n += b != 0;
  return n == NLETTERS;
}());

// CP1251's byte without a character is U+0098 and comes back from it.
static_assert((*utf8_pages[row(Encoding::win)])[0x18].bytes[0] == 0xC2 &&
              (*utf8_pages[row(Encoding::win)])[0x18].bytes[1] == 0x98);
static_assert((*pages_from_chars[row(Encoding::win)])(0x98) == 0x98);
// KOI8-R's box drawing stays box drawing: 80 is U+2500, three bytes.
static_assert((*utf8_pages[row(Encoding::koi)])[0].len == 3 && (*pages_from_chars[row(Encoding::koi)])(0x2500) == 0x80);

}  // namespace murtav
