#pragma once
#include <array>
#include <cstdint>

#include "tables/dos.hpp"
#include "tables/iso.hpp"
#include "tables/koi.hpp"
#include "tables/letters.hpp"
#include "tables/mac.hpp"
#include "tables/uni.hpp"
#include "tables/win.hpp"

namespace murtav {

// Encoding numbers; they index encnames and codetab alike.
enum : int { ENC_TRA = 0, ENC_WIN, ENC_DOS, ENC_KOI, ENC_ISO, ENC_MAC, ENC_UNI, NENCODINGS };

inline constexpr std::array<const std::uint8_t*, NENCODINGS> codetab = {
    nullptr, wintab.data(), dostab.data(), koitab.data(), isotab.data(), mactab.data(), unitab.data()};

// Position 0..65 of the byte in the table, or -1. Only the low 8 bits of c count,
// so a byte passed as a signed char finds the same letter.
constexpr int findlett(int c, const std::uint8_t* tab) {
  const int n = NLETTERS;
  for (int p = 0; p < n; ++p)
    if ((tab[p] & 0xFF) == (c & 0xFF)) return p;
  return -1;
}

using ByteMap = std::array<std::uint8_t, 256>;

// The recoding of every byte value from one code page to another, as findlett defines it.
constexpr ByteMap make_recode_map(const std::uint8_t* from, const std::uint8_t* to) {
  ByteMap m{};
  for (int c = 0; c < 256; ++c) {
    const int p = findlett(c, from);
    m[c] = static_cast<std::uint8_t>(p < 0 ? c : to[p]);
  }
  return m;
}

// Letter number 1..66 of every byte value, 0 for a byte that is no letter of the page.
constexpr ByteMap make_letter_map(const std::uint8_t* tab) {
  ByteMap m{};
  for (int c = 0; c < 256; ++c) m[c] = static_cast<std::uint8_t>(findlett(c, tab) + 1);
  return m;
}

namespace detail {
// One variable per pair keeps each compile-time evaluation small.
template <int From, int To>
inline constexpr ByteMap recode_map = make_recode_map(codetab[From], codetab[To]);
template <int Enc>
inline constexpr ByteMap letter_map = make_letter_map(codetab[Enc]);

template <int From, int... To>
constexpr std::array<const ByteMap*, NENCODINGS> recode_row() {
  return {nullptr, &recode_map<From, To>...};
}
}  // namespace detail

// recode_maps[from][to] for the code pages 1..5; row and column 0 ("tra") and 6 ("uni") are null.
inline constexpr std::array<std::array<const ByteMap*, NENCODINGS>, NENCODINGS> recode_maps = {{
    {},
    detail::recode_row<ENC_WIN, ENC_WIN, ENC_DOS, ENC_KOI, ENC_ISO, ENC_MAC>(),
    detail::recode_row<ENC_DOS, ENC_WIN, ENC_DOS, ENC_KOI, ENC_ISO, ENC_MAC>(),
    detail::recode_row<ENC_KOI, ENC_WIN, ENC_DOS, ENC_KOI, ENC_ISO, ENC_MAC>(),
    detail::recode_row<ENC_ISO, ENC_WIN, ENC_DOS, ENC_KOI, ENC_ISO, ENC_MAC>(),
    detail::recode_row<ENC_MAC, ENC_WIN, ENC_DOS, ENC_KOI, ENC_ISO, ENC_MAC>(),
    {},
}};

inline constexpr std::array<const ByteMap*, NENCODINGS> letter_maps = {nullptr,
                                                                       &detail::letter_map<ENC_WIN>,
                                                                       &detail::letter_map<ENC_DOS>,
                                                                       &detail::letter_map<ENC_KOI>,
                                                                       &detail::letter_map<ENC_ISO>,
                                                                       &detail::letter_map<ENC_MAC>,
                                                                       nullptr};

static_assert(findlett(0xB8, wintab.data()) == 6 && findlett(-72, wintab.data()) == 6);
static_assert((*recode_maps[ENC_WIN][ENC_KOI])[0xA8] == 0xB3);

}  // namespace murtav
