#pragma once
// Vector kernels of the decoder, 32 or 16 bytes at a time. Each byte is looked
// up with its successor by byte shuffles in small tables; the bytes that
// two-byte keys take, and the toggle characters, are squeezed out of the
// output 8 at a time; a byte is in a stretch or in Latin text by the parity of
// the toggle characters before it, so that a window needs no branch at them.
#include <cstddef>
#include <cstdint>

#include "conv/kernels.hpp"

namespace murtav {

// The rules of one version for one code page, as the kernels look them up
// (VecRules with the letter numbers turned into bytes of the page).
struct DecodeTables {
  std::uint8_t first[32], second[32];
  std::uint8_t pair_small[16], pair_capital[16];
  // The rewrite of the byte b | 0x20 (small) and of b & ~0x20 (capital), XOR that byte.
  std::uint8_t single_small[32], single_capital[32];
};

DecodeTables make_decode_tables(int version, int encout);

// Where a decoder is: in Latin text or in a stretch, and then whether the next
// byte was taken by the key before it.
struct DecodeState {
  bool in_stretch = false;
  std::size_t taken = 0;
};

// Decodes from q on, at o: Latin text copied, stretches rewritten, toggle
// characters dropped, for as long as the kernel's loads (a byte and its
// successor) stay before `end` and it has not reached `stop`. Its stores reach
// no further than o + (stop - q) + DECODE_SLACK. Returns where it stopped,
// after q whenever end - q > 16 and k is not scalar; the scalar code goes on
// from there.
const std::uint8_t* decode_kernel(Isa k, const DecodeTables& t, std::uint8_t toggle, const std::uint8_t* q,
                                  const std::uint8_t* stop, const std::uint8_t* end, std::uint8_t*& o,
                                  DecodeState& state);

inline constexpr std::size_t DECODE_SLACK = 32;

}  // namespace murtav
