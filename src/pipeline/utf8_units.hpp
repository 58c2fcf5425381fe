#pragma once
// UTF-8 read one unit at a time by Unicode's rules: a well-formed sequence is
// a character; of an ill-formed one, the longest beginning that some
// well-formed sequence shares (at least its first byte) is one unit, its
// maximal subpart, and reading goes on after it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// A sequence that the end of a piece cut short, which the next piece goes on
// with. Its bytes are a valid beginning, so the unit they begin with what
// follows takes them all.
class CutSequence {
 public:
  bool empty() const { return n_ == 0; }
  std::size_t size() const { return n_; }
  const std::uint8_t* data() const { return held_; }
  // The bytes from p to end, which end cut short.
  void hold(const std::uint8_t* p, const std::uint8_t* end) {
    n_ = static_cast<std::size_t>(end - p);
    std::memcpy(held_, p, n_);
  }
  void clear() { n_ = 0; }

  // The unit that the held bytes begin, with what the piece at [p, end) adds;
  // its bytes are at `bytes`, and `taken` of them are the piece's. A unit cut
  // short again takes all the piece and is held on; else nothing is held after.
  struct Completed {
    Unit unit;
    const std::uint8_t* bytes;
    std::size_t taken;
  };
  Completed complete(const std::uint8_t* p, const std::uint8_t* end) {
    const std::size_t held = n_;
    const std::size_t more = std::min<std::size_t>(static_cast<std::size_t>(end - p), 4 - held);
    std::memcpy(unit_, held_, held);
    std::memcpy(unit_ + held, p, more);
    const Unit u = unit(unit_, unit_ + held + more);
    if (u.kind == Unit::cut) {
      std::memcpy(held_ + held, p, more);
      n_ += more;
      return {u, unit_, more};
    }
    n_ = 0;
    return {u, unit_, u.len - held};
  }

 private:
  std::uint8_t held_[4] = {};
  std::uint8_t unit_[8] = {};
  std::size_t n_ = 0;
};

// One of the 66 Russian letters: U+0410..U+044F, Ё U+0401, ё U+0451.
constexpr bool russian_letter(char32_t u) { return (u >= 0x410 && u <= 0x44F) || u == 0x401 || u == 0x451; }

}  // namespace murtav::utf8
