#pragma once
// The rewrite of a byte pair, indexed by the two bytes as one little-endian
// 16-bit word (first byte low), for one version and one code page. Built from
// the lookup tables of the rule lists on first use and kept for the process.
#include <cstdint>

#include "murtav/murtav.hpp"

namespace murtav {

// Decoding: the byte written (the first byte itself where no rule matches) and
// DEC_TWO when the key took both bytes.
inline constexpr std::uint16_t DEC_TWO = 0x100;
const std::uint16_t* decode_pairs(int version, Encoding to);

// Encoding: up to three value bytes in the low 24 bits (an other byte stands for
// itself), their count in bits 24-25, ENC_TWO when the key took both letters,
// ENC_LATIN when the first byte is an ASCII letter.
inline constexpr std::uint32_t ENC_TWO = 1u << 26;
inline constexpr std::uint32_t ENC_LATIN = 1u << 31;

// Only a few letters end a key, so the bytes after a byte fall in a few
// classes that give it the same rewrite: one row of 256 entries for each
// class, not 65536 entries, whose pages every run would fault in (a quarter
// of a millisecond here, more than the rest of a short file's run).
struct EncodePairs {
  const std::uint32_t* rows = nullptr;
  std::uint16_t row[256] = {};  // where the row of the byte after begins
  int nrows = 0;
  std::uint32_t at(unsigned b0, unsigned b1) const { return rows[row[b1] + b0]; }
  std::uint32_t operator()(const std::uint8_t* p) const { return at(p[0], p[1]); }
};
const EncodePairs& encode_pairs(int version, Encoding from);

}  // namespace murtav
