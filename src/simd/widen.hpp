#pragma once
// The shuffles that widen bytes to one or two, 8 at a time, for the wrappers'
// store_widened.
#include <cstdint>

namespace murtav::simd {

// For 8 bytes interleaved with their second bytes (b0 s0 b1 s1 ...), the
// shuffle that keeps each s where bit i of the index is set.
struct Widen {
  alignas(16) std::uint8_t shuffle[256][16];
  std::uint8_t extra[256];  // bits set
};

constexpr Widen make_widen() {
  Widen w{};
  for (int m = 0; m < 256; ++m) {
    int j = 0;
    for (int i = 0; i < 8; ++i) {
      w.shuffle[m][j++] = static_cast<std::uint8_t>(2 * i);
      if (m >> i & 1) w.shuffle[m][j++] = static_cast<std::uint8_t>(2 * i + 1);
    }
    w.extra[m] = static_cast<std::uint8_t>(j - 8);
    for (; j < 16; ++j) w.shuffle[m][j] = 0x80;
  }
  return w;
}

inline constexpr Widen widen = make_widen();

}  // namespace murtav::simd
