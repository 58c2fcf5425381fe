#pragma once
// The AVX-512 kernels' index of two-table permutes that put each byte of the
// first table before the same byte of the second: the low 32 of each, then
// the high 32.
#include <array>
#include <cstdint>

namespace murtav::simd {

struct Interleave {
  alignas(64) std::uint8_t order[2][64];
};

constexpr Interleave make_interleave() {
  Interleave x{};
  for (int half = 0; half < 2; ++half)
    for (int i = 0; i < 32; ++i) {
      x.order[half][2 * i] = static_cast<std::uint8_t>(32 * half + i);
      x.order[half][2 * i + 1] = static_cast<std::uint8_t>(64 + 32 * half + i);
    }
  return x;
}

inline constexpr Interleave interleave = make_interleave();
static_assert(interleave.order[0][1] == 64 && interleave.order[1][0] == 32 && interleave.order[1][63] == 127);

}  // namespace murtav::simd
