#pragma once
// What the recoding kernels read besides the byte map: whether the map folds,
// and the rows of its top quarter, derived from the map and the input page.
#include <cstdint>

#include "tables/codetab.hpp"

namespace murtav {

// Text in a page whose letters lie from 0xC0 up has, apart from ASCII, only
// those letters and Ё and ё in most vectors. Where Ё and ё of the input page
// are two bytes of the second quarter that differ in bit 4 alone, one compare
// finds both; else none are taken and their vectors go the long way.
struct RecodeTable {
  const ByteMap* map = nullptr;
  // The map takes every byte from 0xE0 on to what it takes the byte 32 below
  // to, with bit 5 flipped (small and capital letters of CP1251 and KOI8-R
  // both ways), and changes Ё and ё alike: the top quarter needs two rows, not four.
  bool folded = false;
  alignas(16) std::uint8_t rows[64] = {};  // image XOR byte, from 0xC0 on
  std::uint8_t yo = 0x80;                  // Ё and ё with bit 4 set; 0x80 never is
  std::uint8_t change[2] = {0, 0};         // image XOR byte, for bit 4 clear and set
};

constexpr RecodeTable make_recode_table(Encoding from, Encoding to) {
  RecodeTable t;
  const ByteMap& map = *recode_maps[row(from)][row(to)];
  t.map = &map;
  for (int b = 0xC0; b < 0x100; ++b) t.rows[b - 0xC0] = static_cast<std::uint8_t>(map[b] ^ b);
  bool folds = true;
  for (int b = 0xC0; b < 0xE0; ++b) folds = folds && map[b | 0x20] == (map[b] ^ 0x20);
  const std::uint8_t* letters = codetab[row(from)];
  const std::uint8_t small = letters[YO], capital = letters[CAPITAL_YO];
  if ((small ^ capital) == 0x10 && (small & 0xC0) == 0x80) {
    const std::uint8_t clear = small & capital, set = small | capital;
    t.yo = set;
    t.change[0] = static_cast<std::uint8_t>(map[clear] ^ clear);
    t.change[1] = static_cast<std::uint8_t>(map[set] ^ set);
  }
  // The folded loop changes Ё and ё by one constant.
  t.folded = folds && t.change[0] == t.change[1];
  return t;
}

}  // namespace murtav
