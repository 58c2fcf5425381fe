// The AVX-512 tier's UTF-8 kernels (see generic/utf8.inl): 64 bytes a step,
// a letter's two bytes squeezed to one by a compress, and widened back by two
// interleaves and two compresses.
#include "simd/config.hpp"
#include "simd/kernels.hpp"

#if MURTAV_SIMD_X86
#include <immintrin.h>

#include <cstdint>

#include "simd/interleave.hpp"

namespace murtav::simd {

MURTAV_TARGET_BEGIN("avx2,avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")
namespace avx512 {

inline __m512i splat(int b) { return _mm512_set1_epi8(static_cast<char>(b)); }

// The bytes of x from lo to hi.
inline __mmask64 in_range(__m512i x, int lo, int hi) {
  return _mm512_cmple_epu8_mask(_mm512_sub_epi8(x, splat(lo)), splat(hi - lo));
}

const std::uint8_t* to_cp1251(const std::uint8_t* q, const std::uint8_t* end, std::uint8_t*& out, unsigned& carry) {
  std::uint8_t* o = out;
  std::uint64_t c = carry;
  while (end - q > 64) {
    const __m512i v = _mm512_loadu_si512(q);
    const std::uint64_t high = _mm512_movepi8_mask(v);
    if ((high | c) == 0) {
      _mm512_storeu_si512(o, v);
      o += 64;
      q += 64;
      continue;
    }
    const __m512i n = _mm512_loadu_si512(q + 1);
    const __mmask64 d0 = _mm512_cmpeq_epi8_mask(v, splat(0xD0)), d1 = _mm512_cmpeq_epi8_mask(v, splat(0xD1));
    const __mmask64 e81 = _mm512_cmpeq_epi8_mask(n, splat(0x81)), e91 = _mm512_cmpeq_epi8_mask(n, splat(0x91));
    const std::uint64_t lead = (d0 & (in_range(n, 0x90, 0xBF) | e81)) | (d1 & (in_range(n, 0x80, 0x8F) | e91));
    const std::uint64_t seconds = lead << 1 | c;
    if (high & ~(lead | seconds)) break;
    // А..п are D0 90..BF, р..я D1 80..8F; their CP1251 bytes C0..EF and F0..FF.
    __m512i byte = _mm512_mask_add_epi8(_mm512_add_epi8(n, splat(0x70)), d0, n, splat(0x30));
    byte = _mm512_mask_mov_epi8(byte, d0 & e81, splat(0xA8));
    byte = _mm512_mask_mov_epi8(byte, d1 & e91, splat(0xB8));
    // Compressed in the register and stored whole: what lies past the bytes
    // kept is over bytes already read, and written over next.
    _mm512_storeu_si512(o, _mm512_maskz_compress_epi8(~seconds, _mm512_mask_mov_epi8(v, lead, byte)));
    o += 64 - _mm_popcnt_u64(seconds);
    c = lead >> 63;
    q += 64;
  }
  out = o;
  carry = 0;
  return q + c;
}

const std::uint8_t* from_cp1251(const std::uint8_t* q, const std::uint8_t* end, std::uint8_t*& out) {
  const __m512i lo_order = _mm512_load_si512(interleave.order[0]), hi_order = _mm512_load_si512(interleave.order[1]);
  constexpr std::uint64_t FIRSTS = 0x5555555555555555ull, SECONDS = 0xAAAAAAAAAAAAAAAAull;
  std::uint8_t* o = out;
  for (; end - q >= 64; q += 64) {
    const __m512i v = _mm512_loadu_si512(q);
    const std::uint64_t high = _mm512_movepi8_mask(v);
    if (high == 0) {
      _mm512_storeu_si512(o, v);
      o += 64;
      continue;
    }
    const __mmask64 upper = _mm512_cmpge_epu8_mask(v, splat(0xF0));
    const __mmask64 yo = _mm512_cmpeq_epi8_mask(v, splat(0xA8)), small_yo = _mm512_cmpeq_epi8_mask(v, splat(0xB8));
    const std::uint64_t letter = _mm512_cmpge_epu8_mask(v, splat(0xC0)) | yo | small_yo;
    if (high & ~letter) break;
    const __m512i first = _mm512_mask_mov_epi8(v, letter, _mm512_mask_mov_epi8(splat(0xD0), upper | small_yo, splat(0xD1)));
    __m512i second = _mm512_sub_epi8(v, _mm512_mask_mov_epi8(splat(0x30), upper, splat(0x70)));
    second = _mm512_mask_mov_epi8(second, yo, splat(0x81));
    second = _mm512_maskz_mov_epi8(letter, _mm512_mask_mov_epi8(second, small_yo, splat(0x91)));
    const std::uint64_t keep_lo = _pdep_u64(letter, SECONDS) | FIRSTS, keep_hi = _pdep_u64(letter >> 32, SECONDS) | FIRSTS;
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

ToCp1251 avx512_to_cp1251() { return avx512::to_cp1251; }
FromCp1251 avx512_from_cp1251() { return avx512::from_cp1251; }

}  // namespace murtav::simd
#endif
