#pragma once
// The 66 Russian letters in the order every table of the program is indexed by:
// а..я with ё after е, then А..Я the same way. Letter number = position + 1.
#include <array>
#include <cstdint>

namespace murtav {

inline constexpr int NLETTERS = 66;
inline constexpr int NLOWER = 33;
// Ё and ё stand apart from the other letters in every page and in Unicode.
inline constexpr int YO = 6;                    // ё, after е
inline constexpr int CAPITAL_YO = YO + NLOWER;  // Ё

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

static_assert(letter_codepoints[YO] == 0x451 && letter_codepoints[CAPITAL_YO] == 0x401);
static_assert(letter_codepoints[32] == 0x44F && letter_codepoints[65] == 0x42F);

constexpr bool is_ascii_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace murtav
