/*
 * Rewrites transliterated text into one-byte codes of an output encoding, 16 or 32 bytes at a
 * time, with no branch for each letter. make_stretch_tables folds a version's rules and an
 * encoding's codes into tables small enough for byte shuffles; the run functions copy Latin text
 * as it is and look up the stretches between toggle characters. decode_kernel chains the runs from
 * wide to narrow, and DecodeState tells each of them, and then the caller, whether a stretch is
 * open and whether the next byte is already used.
 */
#include "conv/stretch.hpp"

#include <algorithm>
#include <array>

#include "tables/codetab.hpp"
#include "tables/fastrules.hpp"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define MURTAV_STRETCH_SIMD 1
#endif

namespace murtav {

// The 32-entry tables are indexed by a letter's low five bits, so 'a' and 'A' share entry 1 and
// case needs separate tables. encout indexes codetab directly and must be in its range.
StretchTables make_stretch_tables(int version, int encout) {
  const VecRules& r = *vecdec[select_version(version)];
  const std::uint8_t* tab = codetab[encout];
  auto page = [&](std::uint8_t letter, int b) { return letter ? static_cast<std::uint8_t>(tab[letter - 1] ^ b) : 0; };
  StretchTables t{};
  for (int i = 0; i < 32; ++i) {
    t.first[i] = r.first[i];
    t.second[i] = r.second[i];
    // Stored as the difference from the input byte: if 'a' (0x61) is to become 0xC1, the entry is
    // 0xA0, and 0x61 ^ 0xA0 gives 0xC1 back. An entry of 0 leaves the byte as it is.
    t.single_small[i] = page(r.single[0x20 + i], 0x60 + i);
    t.single_capital[i] = page(r.single[i], 0x40 + i);
  }
  for (int i = 0; i < 16; ++i) {
    // A pair's code replaces the byte outright, so it is stored without a difference.
    t.pair_small[i] = page(r.pair_small[i], 0);
    t.pair_capital[i] = page(r.pair_capital[i], 0);
  }
  return t;
}

#ifdef MURTAV_STRETCH_SIMD
namespace {

// For each mask of the bytes of a group of 8 that are dropped, the shuffle that
// moves the others to the front: of the low 8 bytes of a vector, and of the high 8.
struct Squeeze {
  std::array<std::uint64_t, 256> low{}, high{};
};
constexpr Squeeze make_squeeze() {
  Squeeze s;
  for (unsigned g = 0; g < 256; ++g)
    for (unsigned j = 0, k = 0; j < 8; ++j)
      if (!(g >> j & 1)) {
        // Kept byte j goes to place k, which moves on only after both tables have used it. For g =
        // 0b00000010 the low shuffle is 0, 2, 3, 4, 5, 6, 7 and an unused last index of 0.
        s.low[g] |= std::uint64_t{j} << (8 * k);
        s.high[g] |= std::uint64_t{j + 8} << (8 * k++);
      }
  return s;
}
alignas(64) constexpr Squeeze squeeze = make_squeeze();

// Code with these attributes may run only where the processor has the instructions, which is what
// k decides in decode_kernel.
#define MURTAV_SSE __attribute__((target("ssse3,sse4.1,popcnt")))
#define MURTAV_AVX2 __attribute__((target("avx2,popcnt")))

// The 16 bytes of v, those in drop left out, stored at o; returns the end.
MURTAV_SSE inline std::uint8_t* squeeze16(__m128i v, unsigned drop, std::uint8_t* o) {
  const unsigned g0 = drop & 0xFF, g1 = drop >> 8 & 0xFF;
  const __m128i r = _mm_shuffle_epi8(
      v, _mm_set_epi64x(static_cast<long long>(squeeze.high[g1]), static_cast<long long>(squeeze.low[g0])));
  // Both stores write 8 bytes whatever was kept; the second starts where the first one's kept
  // bytes end and covers its leftovers.
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o), r);
  o += 8 - _mm_popcnt_u32(g0);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_unpackhi_epi64(r, r));
  return o + 8 - _mm_popcnt_u32(g1);
}

// The tables are two rows of 16, for the bytes 0x60..0x6F and 0x70..0x7F that
// the letters are with bit 5 set. Outside its row an index gets its high bit,
// and the shuffle gives 0.
struct Rows128 {
  __m128i six, seven;
};
MURTAV_SSE inline Rows128 rows128(__m128i b) {
  const __m128i c = _mm_or_si128(b, _mm_set1_epi8(0x20)), lift = _mm_set1_epi8(0x70);
  // The saturating add keeps distant bytes from wrapping back into a row. 'S' (0x53) becomes 0x73:
  // six gets 0x13 + 0x70 = 0x83, so 0, and seven gets 0x03 + 0x70 = 0x73, which picks entry 3.
  return {_mm_adds_epu8(_mm_xor_si128(c, _mm_set1_epi8(0x60)), lift), _mm_adds_epu8(_mm_xor_si128(c, lift), lift)};
}
MURTAV_SSE inline __m128i look(Rows128 table, Rows128 r) {
  return _mm_or_si128(_mm_shuffle_epi8(table.six, r.six), _mm_shuffle_epi8(table.seven, r.seven));
}
MURTAV_SSE inline __m128i load128(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Where a loop of windows of w bytes stops: before `stop`, and early enough
// that a window and the byte after it are before `end`.
inline const std::uint8_t* last_window(const std::uint8_t* q, const std::uint8_t* stop, const std::uint8_t* end,
                                       std::ptrdiff_t w) {
  // With 17 bytes left and w = 16 one window fits; with 16 left q itself is returned and the loop
  // does not start.
  return end - q > w ? std::min(stop, end - w) : q;
}

// An input byte yields at most one output byte, but each step may store 16, and a window begun
// before stop may run past it. So out needs 15 bytes of room beyond one for each byte up to stop.
MURTAV_SSE const std::uint8_t* run_ssse3(const StretchTables& t, std::uint8_t toggle, const std::uint8_t* q,
                                         const std::uint8_t* stop, const std::uint8_t* end, std::uint8_t*& out,
                                         DecodeState& state) {
  const Rows128 first{load128(t.first), load128(t.first + 16)}, second{load128(t.second), load128(t.second + 16)};
  const Rows128 small{load128(t.single_small), load128(t.single_small + 16)};
  const Rows128 capital{load128(t.single_capital), load128(t.single_capital + 16)};
  const __m128i pair_small = load128(t.pair_small), pair_capital = load128(t.pair_capital);
  const __m128i tog = _mm_set1_epi8(static_cast<char>(toggle));
  const std::uint8_t* const last = last_window(q, stop, end, 16);
  std::uint8_t* o = out;
  bool in = state.in_stretch;
  unsigned carry = static_cast<unsigned>(state.taken);
  while (q < last) {
    if (!in) {  // Latin text, copied up to the toggle character
      const __m128i v = load128(q);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
      const auto at = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, tog)));
      if (!at) {
        o += 16;
        q += 16;
        continue;
      }
      const unsigned k = static_cast<unsigned>(__builtin_ctz(at));
      o += k;
      q += k + 1;
      in = true;
      carry = 0;
      continue;
    }
    const __m128i b0 = load128(q), b1 = load128(q + 1);
    // The stretch ends before the first toggle character, and no key reaches over it.
    const auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b0, tog)));
    const unsigned n = ends ? static_cast<unsigned>(__builtin_ctz(ends)) : 16;
    const Rows128 r0 = rows128(b0), r1 = rows128(b1);
    const __m128i f = look(first, r0), s = _mm_andnot_si128(_mm_cmpeq_epi8(b1, tog), look(second, r1));
    // Two bytes form a key when their entries share a bit above the low four: 0x13 and 0x15 share
    // 0x10, while 0x13 and 0x25 share only 0x01.
    const __m128i key = _mm_cmpgt_epi8(_mm_and_si128(f, s), _mm_set1_epi8(0x0F));
    // The shuffles use the low four bits: 0x13 ^ 0x15 = 0x06 selects pair entry 6.
    const __m128i id = _mm_xor_si128(f, s);
    // Bit 5, the small letters', moved to the top, where the blends look.
    const __m128i pair = _mm_blendv_epi8(_mm_shuffle_epi8(pair_capital, id), _mm_shuffle_epi8(pair_small, id),
                                         _mm_slli_epi16(_mm_and_si128(b0, b1), 2));
    const __m128i single =
        _mm_xor_si128(b0, _mm_blendv_epi8(look(capital, r0), look(small, r0), _mm_slli_epi16(b0, 2)));
    const auto keys = static_cast<unsigned>(_mm_movemask_epi8(key));
    // Bit i of keys marks a key that begins at byte i; shifted, it marks the byte that ends it.
    // Keys at bytes 2 and 5 with no carry drop bytes 3 and 6.
    const unsigned drop = keys << 1 | carry;
    // Bytes from the toggle character on are stored, not counted.
    squeeze16(_mm_blendv_epi8(single, pair, key), drop, o);
    // With the toggle at byte 5 and a key at byte 1, drop is 0b100 and the output moves on by 5 -
    // 1 = 4.
    o += n - static_cast<unsigned>(_mm_popcnt_u32(drop & ((1u << n) - 1)));
    if (ends) {
      q += n + 1;
      in = false;
      // No key can be open here, as s was cleared for the byte before the toggle.
      carry = 0;
    } else {
      q += 16;
      // A key at byte 15 has its code written in this window; its second byte comes first in the
      // next one and must yield nothing.
      carry = keys >> 15;
    }
  }
  out = o;
  state.in_stretch = in;
  state.taken = carry;
  return q;
}

struct Rows256 {
  __m256i six, seven;
};
MURTAV_AVX2 inline Rows256 rows256(__m256i b) {
  const __m256i c = _mm256_or_si256(b, _mm256_set1_epi8(0x20)), lift = _mm256_set1_epi8(0x70);
  return {_mm256_adds_epu8(_mm256_xor_si256(c, _mm256_set1_epi8(0x60)), lift),
          _mm256_adds_epu8(_mm256_xor_si256(c, lift), lift)};
}
// The 256-bit shuffle works within each half separately, so both halves need the whole row.
MURTAV_AVX2 inline Rows256 both_lanes(const std::uint8_t* p) {
  return {_mm256_broadcastsi128_si256(load128(p)), _mm256_broadcastsi128_si256(load128(p + 16))};
}
MURTAV_AVX2 inline __m256i look(Rows256 table, Rows256 r) {
  return _mm256_or_si256(_mm256_shuffle_epi8(table.six, r.six), _mm256_shuffle_epi8(table.seven, r.seven));
}

// The same, 32 bytes at a time.
MURTAV_AVX2 const std::uint8_t* run_avx2(const StretchTables& t, std::uint8_t toggle, const std::uint8_t* q,
                                         const std::uint8_t* stop, const std::uint8_t* end, std::uint8_t*& out,
                                         DecodeState& state) {
  const Rows256 first = both_lanes(t.first), second = both_lanes(t.second);
  const Rows256 small = both_lanes(t.single_small), capital = both_lanes(t.single_capital);
  const __m256i pair_small = _mm256_broadcastsi128_si256(load128(t.pair_small));
  const __m256i pair_capital = _mm256_broadcastsi128_si256(load128(t.pair_capital));
  const __m256i tog = _mm256_set1_epi8(static_cast<char>(toggle));
  const std::uint8_t* const last = last_window(q, stop, end, 32);
  std::uint8_t* o = out;
  bool in = state.in_stretch;
  std::uint32_t carry = static_cast<std::uint32_t>(state.taken);
  while (q < last) {
    if (!in) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), v);
      const auto at = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, tog)));
      if (!at) {
        o += 32;
        q += 32;
        continue;
      }
      const unsigned k = static_cast<unsigned>(__builtin_ctz(at));
      o += k;
      q += k + 1;
      in = true;
      carry = 0;
      continue;
    }
    const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 1));
    const auto ends = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b0, tog)));
    const unsigned n = ends ? static_cast<unsigned>(__builtin_ctz(ends)) : 32;
    const Rows256 r0 = rows256(b0), r1 = rows256(b1);
    const __m256i f = look(first, r0), s = _mm256_andnot_si256(_mm256_cmpeq_epi8(b1, tog), look(second, r1));
    const __m256i key = _mm256_cmpgt_epi8(_mm256_and_si256(f, s), _mm256_set1_epi8(0x0F));
    const __m256i id = _mm256_xor_si256(f, s);
    const __m256i pair = _mm256_blendv_epi8(_mm256_shuffle_epi8(pair_capital, id), _mm256_shuffle_epi8(pair_small, id),
                                            _mm256_slli_epi16(_mm256_and_si256(b0, b1), 2));
    const __m256i single =
        _mm256_xor_si256(b0, _mm256_blendv_epi8(look(capital, r0), look(small, r0), _mm256_slli_epi16(b0, 2)));
    const __m256i r = _mm256_blendv_epi8(single, pair, key);
    const auto keys = static_cast<std::uint32_t>(_mm256_movemask_epi8(key));
    const std::uint32_t drop = keys << 1 | carry;
    // The inner call stores the lower half and returns where the upper half goes.
    squeeze16(_mm256_extracti128_si256(r, 1), drop >> 16, squeeze16(_mm256_castsi256_si128(r), drop, o));
    if (ends) {
      // The mask is built only here, where n is at most 31: a shift by 32 would be undefined.
      o += n - static_cast<unsigned>(_mm_popcnt_u32(drop & ((1u << n) - 1)));
      q += n + 1;
      in = false;
      carry = 0;
    } else {
      o += 32 - static_cast<unsigned>(_mm_popcnt_u32(drop));
      q += 32;
      // The shift in drop lost bit 31, a key at the last byte, so it is saved here.
      carry = keys >> 31;
    }
  }
  out = o;
  state.in_stretch = in;
  state.taken = carry;
  return q;
}

}  // namespace
#endif

// May return q unmoved when too little input is left, so the caller needs its own way to go on. If
// state.taken is set, the byte at the returned q belongs to a key already written.
const std::uint8_t* decode_kernel(Isa k, const StretchTables& t, std::uint8_t toggle, const std::uint8_t* q,
                                  const std::uint8_t* stop, const std::uint8_t* end, std::uint8_t*& o,
                                  DecodeState& state) {
#ifdef MURTAV_STRETCH_SIMD
  if (k >= Isa::avx2) q = run_avx2(t, toggle, q, stop, end, o, state);
  // Goes on where the wide run stopped. For 60 Latin bytes with stop at end, the first run takes
  // 32, this one 16, and 12 are left to the caller.
  if (k >= Isa::ssse3) q = run_ssse3(t, toggle, q, stop, end, o, state);
#else
  (void)k, (void)t, (void)toggle, (void)stop, (void)end, (void)o, (void)state;
#endif
  return q;
}

}  // namespace murtav
