#pragma once
// The 66 Russian letters in the order every table of the program is indexed by:
// а..я with ё after е, then А..Я the same way. Letter number = position + 1.
#include <array>
#include <cstdint>

namespace murtav {

inline constexpr int NLETTERS = 66;
inline constexpr int NLOWER = 33;

// Unicode code points of the letters in canonical order.
inline constexpr std::array<char32_t, NLETTERS> letter_codepoints = [] {
  std::array<char32_t, NLETTERS> cp{};
  int p = 0;
  for (char32_t c = 0x430; c <= 0x435; ++c) cp[p++] = c;
  cp[p++] = 0x451;
  for (char32_t c = 0x436; c <= 0x44F; ++c) cp[p++] = c;
  for (int i = 0; i < NLOWER; ++i) cp[p++] = cp[i] == 0x451 ? 0x401 : cp[i] - 0x20;
  return cp;
}();

static_assert(letter_codepoints[6] == 0x451 && letter_codepoints[39] == 0x401);
static_assert(letter_codepoints[32] == 0x44F && letter_codepoints[65] == 0x42F);

constexpr bool is_ascii_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace murtav
