#pragma once
// The decoding rules as the decoder's vector kernels look them up, 32 or 16
// bytes at a time: each byte with its successor, by byte shuffles in small
// tables. The bytes that two-byte keys take, and the toggle characters, are
// squeezed out of the output 8 at a time; a byte is in a stretch or in Latin
// text by the parity of the toggle characters before it, so that a window
// needs no branch at them.
#include <cstddef>
#include <cstdint>

#include "murtav/murtav.hpp"
#include "tables/pairs.hpp"

namespace murtav {

// The rules of one version for one code page, as the kernels look them up
// (VecRules with the letter numbers turned into bytes of the page).
struct DecodeTables {
  std::uint8_t first[32], second[32];
  std::uint8_t pair_small[16], pair_capital[16];
  // The rewrite of the byte b | 0x20 (small) and of b & ~0x20 (capital), XOR that byte.
  std::uint8_t single_small[32], single_capital[32];
};

DecodeTables make_decode_tables(int version, Encoding to);

// What the pair table (decode_pairs) gives for b0 followed by b1, read from
// the kernels' tables, for the scalar code beside a vector kernel.
inline unsigned decode_pair(const DecodeTables& t, unsigned b0, unsigned b1) {
  const unsigned c0 = (b0 | 0x20) - 0x60, c1 = (b1 | 0x20) - 0x60;  // letters 0..31, and then all else
  const unsigned f = c0 < 32 ? t.first[c0] : 0, s = c1 < 32 ? t.second[c1] : 0;
  if ((f & s) > 0x0F) return (b0 & b1 & 0x20 ? t.pair_small : t.pair_capital)[(f ^ s) & 0x0F] | DEC_TWO;
  return c0 < 32 ? b0 ^ (b0 & 0x20 ? t.single_small : t.single_capital)[c0] : b0;
}

}  // namespace murtav
