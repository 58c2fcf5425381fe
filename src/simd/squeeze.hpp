#pragma once
// The shuffles that squeeze bytes out of a vector, 8 at a time, for the
// wrappers' store_squeezed.
#include <array>
#include <cstdint>

namespace murtav::simd {

// For each mask of the bytes of a group of 8 that are dropped, the shuffle that
// moves the others to the front: of the low 8 bytes of a vector, and of the high 8.
struct Squeeze {
  std::array<std::uint64_t, 256> low{}, high{};
  std::array<std::uint8_t, 256> kept{};  // the bytes kept
};
constexpr Squeeze make_squeeze() {
  Squeeze s;
  for (unsigned g = 0; g < 256; ++g)
    for (unsigned j = 0, k = 0; j < 8; ++j)
      if (!(g >> j & 1)) {
        s.low[g] |= std::uint64_t{j} << (8 * k);
        s.high[g] |= std::uint64_t{j + 8} << (8 * k++);
        ++s.kept[g];
      }
  return s;
}
alignas(64) inline constexpr Squeeze squeeze = make_squeeze();

}  // namespace murtav::simd
