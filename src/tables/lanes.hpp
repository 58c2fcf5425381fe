#pragma once
// The encoder's pair table as its vector kernels read it. Inside a stretch most
// bytes write one or two bytes whatever follows them; a run of those is
// rewritten a vector at a time, as a widening of each byte to its one or two.
// In Latin text the next letter of the page is searched for, and the text
// before it copied, a vector at a time.
#include <array>
#include <cstddef>
#include <cstdint>

#include "murtav/murtav.hpp"
#include "tables/pairs.hpp"

namespace murtav {

// Constants of the kernels that the lanes hold too (see EncodeLanes::low7): the
// bits of a second byte without its mark, and the first value past 'z' once
// (b | 0x20) - 'a' is moved to the bottom of the signed range.
inline constexpr char LOW7 = 0x7F;
inline constexpr char BEYOND_Z = -128 + 26;

// Derived from the pair table of one version and code page.
struct EncodeLanes {
  // False where the tables break what the kernels take for granted; then the
  // scalar loops do all the work.
  bool usable = false;
  const EncodePairs* pairs = nullptr;
  // A high byte b = 0x80 + 16k + lo is looked up in rounds: round r XORs in
  // row r at lo for every k of at least offset[r] / 16. The sum over the rows
  // gives, in first, the first byte that b writes XOR b itself; in second, the
  // second byte in the low 7 bits (0 where b writes one) and the high bit for
  // a letter of the joiners' set below, or 0xFF where b needs the pair table (it
  // may take the next byte or write something else before some). Rows that
  // would add nothing are left out. Each row twice, for both halves of a
  // 32-byte vector.
  int rounds = 0;
  bool consecutive = false;  // offset[r] is offset[0] + 16r
  // Where a page has its capitals 32 bytes below their small letters (bit 5
  // clear), as CP1251 and KOI8-R do: the index of a byte is taken with bit 5
  // cleared, so that one row serves both cases in two rounds, not four; a
  // second byte is then given for bit 5 clear and has its case flipped for
  // bit 5 set. The two letters outside those rows (Ё and ё) are exceptions,
  // put in by a compare each.
  // A folded page has no byte that needs the pair table, and its two joiners,
  // if it has them, are a letter in both cases: one compare of the folded
  // index finds them.
  bool folded = false;
  alignas(32) std::uint8_t folded_joiner[32] = {};
  static constexpr int EXCEPTIONS = 2;
  alignas(32) std::uint8_t except[EXCEPTIONS][32] = {};         // the byte, 32 times
  alignas(32) std::uint8_t except_first[EXCEPTIONS][32] = {};   // the first byte it writes
  alignas(32) std::uint8_t except_second[EXCEPTIONS][32] = {};  // its second, as a row holds it
  alignas(32) std::uint8_t offset[8][32] = {};
  alignas(32) std::uint8_t first[8][32] = {};
  alignas(32) std::uint8_t second[8][32] = {};
  // Bit k of letters[lo]: the byte 0x80 + 16k + lo is a letter of the page.
  alignas(16) std::uint8_t letters[16] = {};
  // Bytes that make a key with some letters after them, where the key writes
  // a fixed text and then what that letter writes alone: the text goes in
  // their place and the letter's own at the letter, as if it were not taken;
  // so the letter may as well begin the next vector or slice. The lookup above
  // gives what they write alone; the letters after them are one set for all.
  static constexpr int MAX_JOINERS = 2;
  int joiners = 0;
  alignas(32) std::uint8_t joiner[MAX_JOINERS][32] = {};  // the byte, 32 times
  std::uint8_t joiner_text[MAX_JOINERS][2] = {};          // the second 0 for one byte
  std::array<bool, 256> joins{};
  // Constants of the kernels, loaded from here: where the loop has no register
  // left for them, the compiler would build them anew in every step.
  alignas(32) std::uint8_t low7[32] = {};
  alignas(32) std::uint8_t beyond_z[32] = {};
  // What the rounds add up to, for each high byte b at b - 0x80, as a kernel
  // that holds all 128 entries in two registers reads them.
  alignas(64) std::uint8_t high_first[128] = {};
  alignas(64) std::uint8_t high_second[128] = {};
};

// Made on first use, from encode_pairs, and kept for the process.
const EncodeLanes& encode_lanes(int version, Encoding from);

}  // namespace murtav
