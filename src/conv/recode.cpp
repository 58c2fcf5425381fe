#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "conv/engine.hpp"
#include "conv/kernels.hpp"
#include "tables/codetab.hpp"

namespace murtav {

namespace {

void map_scalar(const ByteMap& map, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = map[in[i]];
}

// Where the map takes every byte from 0xE0 on to what it takes the byte 32
// below to, with bit 5 flipped (small and capital letters of CP1251 and KOI8-R
// both ways), the upper quarter needs two rows, not four.
bool folds(const ByteMap& map) {
  for (int b = 0xC0; b < 0xE0; ++b)
    if (map[b | 0x20] != (map[b] ^ 0x20)) return false;
  return true;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define MURTAV_HAVE_AVX2 1
// Bytes below 0x80 are never letters and stay. For the others the low nibble
// indexes all eight 16-byte rows of the map's upper half at once, and bits 4, 5
// and 6, each shifted up to the sign bit that blendv reads, pick the row in a
// tree of three levels: no compare per row.
// Row k or k + 1, by bit 4.
__attribute__((target("avx2"))) inline __m256i pick(const __m256i* rows, int k, __m256i lo, __m256i bit4) {
  return _mm256_blendv_epi8(_mm256_shuffle_epi8(rows[k], lo), _mm256_shuffle_epi8(rows[k + 1], lo), bit4);
}

// Folded: the top quarter from two rows, the small letters' images as the
// capitals' with bit 5 flipped.
template <bool Folded>
__attribute__((target("avx2"))) void map_avx2(const ByteMap& map, const std::uint8_t* in, std::uint8_t* out,
                                              std::size_t n) {
  __m256i rows[8];
  for (int k = 0; k < 8; ++k)
    rows[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(map.data() + 128 + 16 * k)));
  const __m256i low = _mm256_set1_epi8(0x0F);
  const __m256i fold = _mm256_set1_epi8(0x20);
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    __m256i r = v;
    if (_mm256_movemask_epi8(v) != 0) {
      const __m256i lo = _mm256_and_si256(v, low);
      const __m256i bit4 = _mm256_slli_epi16(v, 3), bit5 = _mm256_slli_epi16(v, 2), bit6 = _mm256_add_epi8(v, v);
      const __m256i lower = _mm256_blendv_epi8(pick(rows, 0, lo, bit4), pick(rows, 2, lo, bit4), bit5);
      const __m256i upper = Folded ? _mm256_xor_si256(pick(rows, 4, lo, bit4), _mm256_and_si256(v, fold))
                                   : _mm256_blendv_epi8(pick(rows, 4, lo, bit4), pick(rows, 6, lo, bit4), bit5);
      r = _mm256_blendv_epi8(v, _mm256_blendv_epi8(lower, upper, bit6), v);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), r);
  }
  map_scalar(map, in + i, out + i, n - i);
}

// The same, 16 bytes at a time, for processors without AVX2.
__attribute__((target("ssse3,sse4.1"))) inline __m128i pick(const __m128i* rows, int k, __m128i lo, __m128i bit4) {
  return _mm_blendv_epi8(_mm_shuffle_epi8(rows[k], lo), _mm_shuffle_epi8(rows[k + 1], lo), bit4);
}

__attribute__((target("ssse3,sse4.1"))) void map_ssse3(const ByteMap& map, const std::uint8_t* in,
                                                       std::uint8_t* out, std::size_t n) {
  __m128i rows[8];
  for (int k = 0; k < 8; ++k) rows[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(map.data() + 128 + 16 * k));
  const __m128i low = _mm_set1_epi8(0x0F);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    __m128i r = v;
    if (_mm_movemask_epi8(v) != 0) {
      const __m128i lo = _mm_and_si128(v, low);
      const __m128i bit4 = _mm_slli_epi16(v, 3), bit5 = _mm_slli_epi16(v, 2), bit6 = _mm_add_epi8(v, v);
      const __m128i lower = _mm_blendv_epi8(pick(rows, 0, lo, bit4), pick(rows, 2, lo, bit4), bit5);
      const __m128i upper = _mm_blendv_epi8(pick(rows, 4, lo, bit4), pick(rows, 6, lo, bit4), bit5);
      r = _mm_blendv_epi8(v, _mm_blendv_epi8(lower, upper, bit6), v);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), r);
  }
  map_scalar(map, in + i, out + i, n - i);
}
#endif

void map_block(const ByteMap& map, bool folded, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
#ifdef MURTAV_HAVE_AVX2
  const Isa best = isa();
  if (best >= Isa::avx2) return folded ? map_avx2<true>(map, in, out, n) : map_avx2<false>(map, in, out, n);
  if (best >= Isa::ssse3) return map_ssse3(map, in, out, n);
#else
  (void)folded;
#endif
  map_scalar(map, in, out, n);
}

class Recoder final : public Engine {
 public:
  Recoder(const Settings& s, OutStream& out)
      : map_(*recode_maps[s.encinp][s.encout]), folded_(folds(map_)), out_(out) {}
  void block(const std::uint8_t* p, std::size_t n) override {
    while (n > 0) {
      const std::size_t k = n < STREAM_BLOCK ? n : STREAM_BLOCK;
      map_block(map_, folded_, p, out_.reserve(k), k);
      out_.commit(k);
      p += k;
      n -= k;
    }
  }
  void end() override {}

 private:
  const ByteMap& map_;
  const bool folded_;
  OutStream& out_;
};

}  // namespace

std::unique_ptr<Engine> make_recoder(const Settings& s, OutStream& out) { return std::make_unique<Recoder>(s, out); }

}  // namespace murtav
