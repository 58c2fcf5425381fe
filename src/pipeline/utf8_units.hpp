#pragma once
// UTF-8 read one unit at a time by Unicode's rules: a well-formed sequence is
// a character; of an ill-formed one, the longest beginning that some
// well-formed sequence shares (at least its first byte) is one unit, its
// maximal subpart, and reading goes on after it.
#include <cstddef>
#include <cstdint>

namespace murtav::utf8 {

struct Unit {
  enum Kind { character, ill_formed, cut };
  Kind kind;
  std::size_t len;  // bytes taken; for cut, all that was there
  char32_t cp;      // of a character
};

// What a lead byte begins: its length, and the range its second byte must be
// in, which rules out the overlong forms, the surrogates (ED A0..BF) and what
// lies past U+10FFFF. Length 0: the byte begins nothing (a continuation byte,
// C0, C1, F5..FF).
struct Lead {
  std::uint8_t len, lo, hi;
};
constexpr Lead lead(std::uint8_t b) {
  if (b < 0x80) return {1, 0, 0};
  if (b < 0xC2) return {0, 0, 0};
  if (b < 0xE0) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b < 0xF0) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b < 0xF4) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// The unit at p, p < end; cut where end comes before the sequence does.
inline Unit unit(const std::uint8_t* p, const std::uint8_t* end) {
  const Lead l = lead(p[0]);
  if (l.len == 1) return {Unit::character, 1, p[0]};
  if (l.len == 0) return {Unit::ill_formed, 1, 0};
  char32_t cp = p[0] & (0x7F >> l.len);
  for (std::size_t i = 1; i < l.len; ++i) {
    if (p + i == end) return {Unit::cut, i, 0};
    const std::uint8_t lo = i == 1 ? l.lo : 0x80, hi = i == 1 ? l.hi : 0xBF;
    if (p[i] < lo || p[i] > hi) return {Unit::ill_formed, i, 0};
    cp = cp << 6 | (p[i] & 0x3F);
  }
  return {Unit::character, l.len, cp};
}

// One of the 66 Russian letters: U+0410..U+044F, Ё U+0401, ё U+0451.
constexpr bool russian_letter(char32_t u) { return (u >= 0x410 && u <= 0x44F) || u == 0x401 || u == 0x451; }

}  // namespace murtav::utf8
