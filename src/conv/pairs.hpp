#pragma once
// The rewrite of a byte pair, indexed by the two bytes as one little-endian
// 16-bit word (first byte low), for one version and one code page. Built from
// the lookup tables of the rule lists on first use and kept for the process.
#include <cstdint>

namespace murtav {

// Decoding: the byte written (the first byte itself where no rule matches) and
// DEC_TWO when the key took both bytes.
inline constexpr std::uint16_t DEC_TWO = 0x100;
const std::uint16_t* decode_pairs(int version, int encout);

// Encoding: up to three value bytes in the low 24 bits (an other byte stands for
// itself), their count in bits 24-25, ENC_TWO when the key took both letters,
// ENC_LATIN when the first byte is an ASCII letter.
inline constexpr std::uint32_t ENC_TWO = 1u << 26;
inline constexpr std::uint32_t ENC_LATIN = 1u << 31;
const std::uint32_t* encode_pairs(int version, int encinp);

inline std::uint16_t pair_at(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace murtav
