// The decoder's vector kernels for SSSE3 and AVX2.
#include "simd/config.hpp"
#include "simd/kernels.hpp"

#if MURTAV_SIMD_X86
#include <immintrin.h>

#include <algorithm>
#include <array>

#include "tables/decode_tables.hpp"

namespace murtav::simd {

namespace {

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
alignas(64) constexpr Squeeze squeeze = make_squeeze();

#define MURTAV_SSE __attribute__((target("ssse3,sse4.1")))
#define MURTAV_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt")))

// The 16 bytes of v, those in drop left out, stored at o; returns the end.
MURTAV_SSE inline std::uint8_t* squeeze16(__m128i v, unsigned drop, std::uint8_t* o) {
  const unsigned g0 = drop & 0xFF, g1 = drop >> 8 & 0xFF;
  const __m128i r = _mm_shuffle_epi8(
      v, _mm_set_epi64x(static_cast<long long>(squeeze.high[g1]), static_cast<long long>(squeeze.low[g0])));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o), r);
  o += squeeze.kept[g0];
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_unpackhi_epi64(r, r));
  return o + squeeze.kept[g1];
}

// The tables are two rows of 16, for the bytes 0x60..0x6F and 0x70..0x7F that
// the letters are with bit 5 set. Outside its row an index gets its high bit,
// and the shuffle gives 0.
struct Rows128 {
  __m128i six, seven;
};
MURTAV_SSE inline Rows128 rows128(__m128i b) {
  const __m128i c = _mm_or_si128(b, _mm_set1_epi8(0x20)), lift = _mm_set1_epi8(0x70);
  return {_mm_adds_epu8(_mm_xor_si128(c, _mm_set1_epi8(0x60)), lift), _mm_adds_epu8(_mm_xor_si128(c, lift), lift)};
}
MURTAV_SSE inline __m128i look(Rows128 table, Rows128 r) {
  return _mm_or_si128(_mm_shuffle_epi8(table.six, r.six), _mm_shuffle_epi8(table.seven, r.seven));
}
MURTAV_SSE inline __m128i load128(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Where a loop of windows of w bytes stops: before `stop`, and early enough
// that a window and the byte after it are before `end`.
inline const std::uint8_t* last_window(const std::uint8_t* q, const std::uint8_t* stop, const std::uint8_t* end,
                                       std::ptrdiff_t w) {
  return end - q > w ? std::min(stop, end - w) : q;
}

// Byte i all ones where bit i of m is set.
MURTAV_SSE inline __m128i spread128(unsigned m) {
  const __m128i bytes = _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(m)), _mm_set_epi64x(0x0101010101010101, 0));
  const __m128i bits = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201));
  return _mm_cmpeq_epi8(_mm_and_si128(bytes, bits), bits);
}

// Which bytes of a window are inside a stretch, from the toggle characters
// among them and whether the window begins inside one (in: all bits or none);
// in becomes the same for the next window.
template <typename Mask>
inline Mask inside_stretch(Mask toggles, Mask& in) {
  Mask parity = toggles;  // of the toggle characters up to each byte
  for (unsigned k = 1; k < 8 * sizeof(Mask); k *= 2) parity ^= static_cast<Mask>(parity << k);
  const Mask inside = in ^ parity ^ toggles;
  in ^= static_cast<Mask>(0 - (parity >> (8 * sizeof(Mask) - 1)));
  return inside;
}

MURTAV_SSE const std::uint8_t* run_ssse3(const DecodeTables& t, std::uint8_t toggle, const std::uint8_t* q,
                                         const std::uint8_t* stop, const std::uint8_t* end, std::uint8_t*& out,
                                         DecodeState& state) {
  const Rows128 first{load128(t.first), load128(t.first + 16)}, second{load128(t.second), load128(t.second + 16)};
  const Rows128 small{load128(t.single_small), load128(t.single_small + 16)};
  const Rows128 capital{load128(t.single_capital), load128(t.single_capital + 16)};
  const __m128i pair_small = load128(t.pair_small), pair_capital = load128(t.pair_capital);
  const __m128i tog = _mm_set1_epi8(static_cast<char>(toggle));
  const std::uint8_t* const last = last_window(q, stop, end, 16);
  std::uint8_t* o = out;
  std::uint16_t in = state.in_stretch ? 0xFFFF : 0;
  unsigned carry = static_cast<unsigned>(state.taken);
  while (q < last) {
    const __m128i b0 = load128(q);
    const auto toggles = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b0, tog)));
    if (!(toggles | in)) {  // Latin text
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), b0);
      o += 16;
      q += 16;
      continue;
    }
    const __m128i b1 = load128(q + 1);
    const Rows128 r0 = rows128(b0), r1 = rows128(b1);
    // No key reaches over a toggle character.
    const __m128i f = look(first, r0), s = _mm_andnot_si128(_mm_cmpeq_epi8(b1, tog), look(second, r1));
    const __m128i key = _mm_cmpgt_epi8(_mm_and_si128(f, s), _mm_set1_epi8(0x0F));
    const __m128i id = _mm_xor_si128(f, s);
    // Bit 5, the small letters', moved to the top, where the blends look.
    const __m128i pair = _mm_blendv_epi8(_mm_shuffle_epi8(pair_capital, id), _mm_shuffle_epi8(pair_small, id),
                                         _mm_slli_epi16(_mm_and_si128(b0, b1), 2));
    const __m128i single =
        _mm_xor_si128(b0, _mm_blendv_epi8(look(capital, r0), look(small, r0), _mm_slli_epi16(b0, 2)));
    __m128i r = _mm_blendv_epi8(single, pair, key);
    auto keys = static_cast<unsigned>(_mm_movemask_epi8(key));
    if (toggles) {
      const unsigned inside = inside_stretch(toggles, in);
      r = _mm_blendv_epi8(b0, r, spread128(inside));
      keys &= inside & ~unsigned{toggles};
    }
    const unsigned drop = keys << 1 | carry | toggles;
    o = squeeze16(r, drop, o);
    q += 16;
    carry = keys >> 15;
  }
  out = o;
  state.in_stretch = in != 0;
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
MURTAV_AVX2 inline Rows256 both_lanes(const std::uint8_t* p) {
  return {_mm256_broadcastsi128_si256(load128(p)), _mm256_broadcastsi128_si256(load128(p + 16))};
}
MURTAV_AVX2 inline __m256i look(Rows256 table, Rows256 r) {
  return _mm256_or_si256(_mm256_shuffle_epi8(table.six, r.six), _mm256_shuffle_epi8(table.seven, r.seven));
}

// Byte i all ones where bit i of m is set.
MURTAV_AVX2 inline __m256i spread256(std::uint32_t m) {
  const __m256i bytes =
      _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(m)),
                          _mm256_setr_epi64x(0, 0x0101010101010101, 0x0202020202020202, 0x0303030303030303));
  const __m256i bits = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201));
  return _mm256_cmpeq_epi8(_mm256_and_si256(bytes, bits), bits);
}

// The same, 32 bytes at a time.
MURTAV_AVX2 const std::uint8_t* run_avx2(const DecodeTables& t, std::uint8_t toggle, const std::uint8_t* q,
                                         const std::uint8_t* stop, const std::uint8_t* end, std::uint8_t*& out,
                                         DecodeState& state) {
  const Rows256 first = both_lanes(t.first), second = both_lanes(t.second);
  const Rows256 small = both_lanes(t.single_small), capital = both_lanes(t.single_capital);
  const __m256i pair_small = _mm256_broadcastsi128_si256(load128(t.pair_small));
  const __m256i pair_capital = _mm256_broadcastsi128_si256(load128(t.pair_capital));
  const __m256i tog = _mm256_set1_epi8(static_cast<char>(toggle));
  const std::uint8_t* const last = last_window(q, stop, end, 32);
  std::uint8_t* o = out;
  std::uint32_t in = state.in_stretch ? ~0u : 0;
  std::uint32_t carry = static_cast<std::uint32_t>(state.taken);
  while (q < last) {
    const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const auto toggles = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b0, tog)));
    if (!(toggles | in)) {  // Latin text
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), b0);
      o += 32;
      q += 32;
      continue;
    }
    const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 1));
    const Rows256 r0 = rows256(b0), r1 = rows256(b1);
    const __m256i f = look(first, r0), s = _mm256_andnot_si256(_mm256_cmpeq_epi8(b1, tog), look(second, r1));
    const __m256i key = _mm256_cmpgt_epi8(_mm256_and_si256(f, s), _mm256_set1_epi8(0x0F));
    const __m256i id = _mm256_xor_si256(f, s);
    const __m256i pair = _mm256_blendv_epi8(_mm256_shuffle_epi8(pair_capital, id), _mm256_shuffle_epi8(pair_small, id),
                                            _mm256_slli_epi16(_mm256_and_si256(b0, b1), 2));
    const __m256i single =
        _mm256_xor_si256(b0, _mm256_blendv_epi8(look(capital, r0), look(small, r0), _mm256_slli_epi16(b0, 2)));
    __m256i r = _mm256_blendv_epi8(single, pair, key);
    auto keys = static_cast<std::uint32_t>(_mm256_movemask_epi8(key));
    if (toggles) {
      const std::uint32_t inside = inside_stretch(toggles, in);
      r = _mm256_blendv_epi8(b0, r, spread256(inside));
      keys &= inside & ~toggles;
    }
    const std::uint32_t drop = keys << 1 | carry | toggles;
    squeeze16(_mm256_extracti128_si256(r, 1), drop >> 16, squeeze16(_mm256_castsi256_si128(r), drop, o));
    o += 32 - static_cast<unsigned>(_mm_popcnt_u32(drop));
    q += 32;
    carry = keys >> 31;
  }
  out = o;
  state.in_stretch = in != 0;
  state.taken = carry;
  return q;
}


}  // namespace

// What the 32-byte windows leave, 16-byte ones take.
const std::uint8_t* decode_avx2(const DecodeTables& t, std::uint8_t toggle, const std::uint8_t* q,
                                    const std::uint8_t* stop, const std::uint8_t* end, std::uint8_t*& o,
                                    DecodeState& state) {
  q = run_avx2(t, toggle, q, stop, end, o, state);
  return run_ssse3(t, toggle, q, stop, end, o, state);
}

const std::uint8_t* decode_ssse3(const DecodeTables& t, std::uint8_t toggle, const std::uint8_t* q,
                                 const std::uint8_t* stop, const std::uint8_t* end, std::uint8_t*& o,
                                 DecodeState& state) {
  return run_ssse3(t, toggle, q, stop, end, o, state);
}

}  // namespace murtav::simd
#endif
