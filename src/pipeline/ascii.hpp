#pragma once
// The runs of ASCII that text in Russian or in a Latin script is mostly made
// of, found 8 bytes at a time where there is no vector kernel for them.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace murtav {

namespace ascii {
inline constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ULL;
inline std::uint64_t word(const std::uint8_t* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
}  // namespace ascii

// Where the ASCII from p on ends, at a byte from 0x80 up, or end. Long runs go
// 64 bytes a step, a loop the compiler makes vector code of, so that English
// text costs a branch for each; then words of 8, then bytes.
inline const std::uint8_t* ascii_end(const std::uint8_t* p, const std::uint8_t* end) {
  while (end - p >= 64) {
    std::uint8_t any = 0;
    for (int i = 0; i < 64; ++i) any |= p[i];
    if (any & 0x80) break;
    p += 64;
  }
  while (end - p >= 8 && !(ascii::word(p) & ascii::HIGH_BITS)) p += 8;
  while (p < end && *p < 0x80) ++p;
  return p;
}

// The same, copying the ASCII to o as it goes: between the letters of Russian
// text the runs are short, and a call of memcpy for each would cost more.
inline const std::uint8_t* copy_ascii(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t*& o) {
  for (std::uint64_t w; end - p >= 8 && !((w = ascii::word(p)) & ascii::HIGH_BITS); p += 8, o += 8)
    std::memcpy(o, &w, sizeof w);
  while (p < end && *p < 0x80) *o++ = *p++;
  return p;
}

}  // namespace murtav
