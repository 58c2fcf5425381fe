// The tier of AVX-512 (F, BW, VL, VBMI, VBMI2) with BMI2 and POPCNT: the steps
// that only it has. A byte map's upper half fits two registers, so one
// two-table permute recodes 64 bytes; the encoder and the decoder run the
// AVX2 tier's kernels until they have their own.
#include "simd/config.hpp"
#include "simd/kernels.hpp"

#if MURTAV_SIMD_X86
#include <immintrin.h>

#include <cstdint>

#include "tables/recode_rows.hpp"

namespace murtav::simd {

MURTAV_TARGET_BEGIN("avx2,avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")
namespace avx512 {

// Bytes below 0x80 stay; for the others bit 6 picks the register and the low
// six bits the byte, as the map's upper half has them.
void recode(const RecodeTable& t, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
  const __m512i low = _mm512_loadu_si512(t.map->data() + 128), high = _mm512_loadu_si512(t.map->data() + 192);
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i v = _mm512_loadu_si512(in + i);
    const __mmask64 upper = _mm512_movepi8_mask(v);
    // In place, a vector of ASCII is where it belongs.
    if (out == in && upper == 0) continue;
    _mm512_storeu_si512(out + i, _mm512_mask2_permutex2var_epi8(low, v, upper, high));
  }
  if (i < n) {
    const __mmask64 tail = _bzhi_u64(~0ull, static_cast<unsigned>(n - i));
    const __m512i v = _mm512_maskz_loadu_epi8(tail, in + i);
    _mm512_mask_storeu_epi8(out + i, tail,
                            _mm512_mask2_permutex2var_epi8(low, v, _mm512_movepi8_mask(v), high));
  }
}

// Which bytes of v are candidates (lo[b & 15] & hi[b >> 4]), or-ed into seen.
inline void candidates(__m512i v, __m512i los, __m512i his, __m512i& seen) {
  const __m512i nib = _mm512_set1_epi8(0x0F);
  const __m512i l = _mm512_shuffle_epi8(los, _mm512_and_si512(v, nib));
  const __m512i h = _mm512_shuffle_epi8(his, _mm512_and_si512(_mm512_srli_epi16(v, 4), nib));
  seen = _mm512_or_si512(seen, _mm512_and_si512(l, h));
}

Tally watch_count(const std::uint8_t* p, std::size_t n, std::uint8_t t, const std::uint8_t* lo,
                  const std::uint8_t* hi) {
  const __m512i los = _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo)));
  const __m512i his = _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi)));
  const __m512i tog = _mm512_set1_epi8(static_cast<char>(t));
  __m512i seen = _mm512_setzero_si512();
  std::uint64_t count = 0;
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i v = _mm512_loadu_si512(p + i);
    count += static_cast<std::uint64_t>(_mm_popcnt_u64(_mm512_cmpeq_epi8_mask(v, tog)));
    candidates(v, los, his, seen);
  }
  if (i < n) {
    const __mmask64 tail = _bzhi_u64(~0ull, static_cast<unsigned>(n - i));
    // Past the end the bytes are 0: never a candidate, and not counted as a toggle.
    const __m512i v = _mm512_maskz_loadu_epi8(tail, p + i);
    count += static_cast<std::uint64_t>(_mm_popcnt_u64(_mm512_mask_cmpeq_epi8_mask(tail, v, tog)));
    candidates(v, los, his, seen);
  }
  alignas(64) std::uint8_t bytes[64];
  _mm512_store_si512(bytes, seen);
  unsigned found = 0;
  for (const std::uint8_t b : bytes) found |= b;
  return {count, found};
}

std::size_t watch_sieve(const std::uint8_t* p, std::size_t n, std::size_t step, const std::uint8_t* t1,
                        const std::uint8_t* t2, int tables) {
  const __m512i a = _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(t1)));
  const __m512i b = _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(t2)));
  std::size_t i = 0;
  for (; i + step <= n; i += step) {
    __mmask64 found = 0;
    for (std::size_t k = 0; k < step; k += 64) {
      const __m512i v = _mm512_loadu_si512(p + i + k);
      // An ASCII byte selects the entry of its low four bits, a high one 0.
      found |= _mm512_cmpeq_epi8_mask(v, _mm512_shuffle_epi8(a, v));
      if (tables > 1) found |= _mm512_cmpeq_epi8_mask(v, _mm512_shuffle_epi8(b, v));
    }
    if (found) break;
  }
  return i;
}

}  // namespace avx512
MURTAV_TARGET_END

Recode avx512_recode() { return avx512::recode; }
WatchCount avx512_watch_count() { return avx512::watch_count; }
WatchSieve avx512_watch_sieve() { return avx512::watch_sieve; }

}  // namespace murtav::simd
#endif
