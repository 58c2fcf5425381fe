// The AVX-512 tier's UTF-8 kernels (see generic/utf8.inl): 64 bytes a step,
// a letter's two bytes squeezed to one by a compress, and widened back by two
// interleaves and two compresses.
#include "simd/config.hpp"
#include "simd/kernels.hpp"

#if MURTAV_SIMD_X86
#include <immintrin.h>

#include <cstdint>

#include "simd/interleave.hpp"
#include "tables/utf8.hpp"

namespace murtav::simd {

MURTAV_TARGET_BEGIN("avx2,avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")
namespace avx512 {

inline __m512i splat(int b) { return _mm512_set1_epi8(static_cast<char>(b)); }

template <bool Counting>
const std::uint8_t* to_cp1251(const std::uint8_t* q, const std::uint8_t* end, std::uint8_t*& out, unsigned& carry,
                              std::uint64_t& line_ends) {
  const __m512i lo = _mm512_load_si512(letters_in_utf8.cp1251[0]), hi = _mm512_load_si512(letters_in_utf8.cp1251[1]);
  std::uint8_t* o = out;
  std::uint64_t c = carry, lf = 0;
  while (end - q > 64) {
    const __m512i v = _mm512_loadu_si512(q);
    const std::uint64_t high = _mm512_movepi8_mask(v);
    const std::uint64_t lines = !Counting ? 0 : _mm_popcnt_u64(_mm512_cmpeq_epi8_mask(v, splat('\n')));
    if ((high | c) == 0) {
      lf += lines;
      _mm512_storeu_si512(o, v);
      o += 64;
      q += 64;
      continue;
    }
    const __m512i n = _mm512_loadu_si512(q + 1);
    // A lead D0 or D1 and a continuation after it index the letters' table;
    // the continuation's low six bits and the lead's last bit are the index.
    const __mmask64 d = _mm512_cmpeq_epi8_mask(_mm512_and_si512(v, splat(0xFE)), splat(0xD0));
    const __mmask64 pair = _mm512_mask_cmplt_epi8_mask(d, n, splat(0xC0));
    const __m512i index =
        _mm512_ternarylogic_epi32(n, _mm512_slli_epi16(v, 6), splat(0x40), 0x78);  // n ^ (v << 6 & 0x40)
    const __m512i byte = _mm512_permutex2var_epi8(lo, index, hi);
    const std::uint64_t lead = _mm512_mask_test_epi8_mask(pair, byte, byte);
    const std::uint64_t seconds = lead << 1 | c;
    if (high & ~(lead | seconds)) break;
    lf += lines;
    // Compressed in the register and stored whole: what lies past the bytes
    // kept is over bytes already read, and written over next.
    _mm512_storeu_si512(o, _mm512_maskz_compress_epi8(~seconds, _mm512_mask_mov_epi8(v, lead, byte)));
    o += 64 - _mm_popcnt_u64(seconds);
    c = lead >> 63;
    q += 64;
  }
  out = o;
  carry = 0;
  line_ends += lf;
  return q + c;
}

const std::uint8_t* from_cp1251(const std::uint8_t* q, const std::uint8_t* end, std::uint8_t*& out) {
  const __m512i lo_order = _mm512_load_si512(interleave.order[0]), hi_order = _mm512_load_si512(interleave.order[1]);
  const __m512i lead0 = _mm512_load_si512(letters_in_utf8.lead), lead1 = _mm512_load_si512(letters_in_utf8.lead + 64);
  const __m512i second0 = _mm512_load_si512(letters_in_utf8.second);
  const __m512i second1 = _mm512_load_si512(letters_in_utf8.second + 64);
  constexpr std::uint64_t FIRSTS = 0x5555555555555555ull, SECONDS = 0xAAAAAAAAAAAAAAAAull;
  std::uint8_t* o = out;
  for (; end - q >= 64; q += 64) {
    const __m512i v = _mm512_loadu_si512(q);
    const __mmask64 high = _mm512_movepi8_mask(v);
    if (high == 0) {
      _mm512_storeu_si512(o, v);
      o += 64;
      continue;
    }
    // A letter's two bytes by its low seven bits; ASCII stays, with no second.
    const __m512i second = _mm512_maskz_permutex2var_epi8(high, second0, v, second1);
    const std::uint64_t letter = _mm512_test_epi8_mask(second, second);
    if (high & ~letter) break;
    const __m512i first = _mm512_mask2_permutex2var_epi8(lead0, v, high, lead1);
    const std::uint64_t keep_lo = _pdep_u64(letter, SECONDS) | FIRSTS,
                        keep_hi = _pdep_u64(letter >> 32, SECONDS) | FIRSTS;
    _mm512_storeu_si512(o, _mm512_maskz_compress_epi8(keep_lo, _mm512_permutex2var_epi8(first, lo_order, second)));
    o += _mm_popcnt_u64(keep_lo);
    _mm512_storeu_si512(o, _mm512_maskz_compress_epi8(keep_hi, _mm512_permutex2var_epi8(first, hi_order, second)));
    o += _mm_popcnt_u64(keep_hi);
  }
  out = o;
  return q;
}

}  // namespace avx512
MURTAV_TARGET_END

ToCp1251 avx512_to_cp1251(bool counting) { return counting ? avx512::to_cp1251<true> : avx512::to_cp1251<false>; }
FromCp1251 avx512_from_cp1251() { return avx512::from_cp1251; }

}  // namespace murtav::simd
#endif
