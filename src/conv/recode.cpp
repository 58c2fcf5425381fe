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

// Text in a page whose letters lie from 0xC0 up has, apart from ASCII, only
// those letters and Ё and ё in most vectors. Where Ё and ё of the input page
// are two bytes of the second quarter that differ in bit 4 alone, one compare
// finds both; else none are taken and their vectors go the long way.
struct TopQuarter {
  alignas(16) std::uint8_t rows[64] = {};  // image XOR byte, from 0xC0 on
  std::uint8_t yo = 0x80;                  // Ё and ё with bit 4 set; 0x80 never is
  std::uint8_t change[2] = {0, 0};         // image XOR byte, for bit 4 clear and set
};

TopQuarter top_quarter(const ByteMap& map, int from) {
  TopQuarter tq;
  for (int b = 0xC0; b < 0x100; ++b) tq.rows[b - 0xC0] = static_cast<std::uint8_t>(map[b] ^ b);
  if (codetab[from] == nullptr) return tq;
  const std::uint8_t small = codetab[from][6], capital = codetab[from][39];
  if ((small ^ capital) != 0x10 || (small & 0xC0) != 0x80) return tq;
  const std::uint8_t clear = small & capital, set = small | capital;
  tq.yo = set;
  tq.change[0] = static_cast<std::uint8_t>(map[clear] ^ clear);
  tq.change[1] = static_cast<std::uint8_t>(map[set] ^ set);
  return tq;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define MURTAV_HAVE_AVX2 1
// Bytes below 0x80 are never letters and stay. For the others the low nibble
// indexes all eight 16-byte rows of the map's upper half at once, and bits 4, 5
// and 6, each shifted up to the sign bit that blendv reads, pick the row in a
// tree of three levels: no compare per row.
//
// Vectors of ASCII, Ё, ё and the top quarter alone take a shorter way. Its rows
// hold each image XOR its byte: a shuffle by the byte with bit 7 flipped gives
// 0 for ASCII, so one XOR with the input finishes both kinds, and a folded
// small letter finds its own value in its capital's row. Testing for ASCII
// first would cost Russian text more than it saves English.
// Row k or k + 1, by bit 4.
__attribute__((target("avx2"))) inline __m256i pick(const __m256i* rows, int k, __m256i lo, __m256i bit4) {
  return _mm256_blendv_epi8(_mm256_shuffle_epi8(rows[k], lo), _mm256_shuffle_epi8(rows[k + 1], lo), bit4);
}

// Any vector with a byte from 0x80 up. Folded: the top quarter from two rows,
// the small letters' images as the capitals' with bit 5 flipped. Kept out of
// line so that its eight rows do not take the registers of the loop.
template <bool Folded>
__attribute__((target("avx2"), noinline)) __m256i map_any_avx2(const ByteMap& map, __m256i v) {
  __m256i rows[8];
  for (int k = 0; k < 8; ++k)
    rows[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(map.data() + 128 + 16 * k)));
  const __m256i lo = _mm256_and_si256(v, _mm256_set1_epi8(0x0F));
  const __m256i bit4 = _mm256_slli_epi16(v, 3), bit5 = _mm256_slli_epi16(v, 2), bit6 = _mm256_add_epi8(v, v);
  const __m256i lower = _mm256_blendv_epi8(pick(rows, 0, lo, bit4), pick(rows, 2, lo, bit4), bit5);
  const __m256i upper = Folded ? _mm256_xor_si256(pick(rows, 4, lo, bit4), _mm256_and_si256(v, _mm256_set1_epi8(0x20)))
                               : _mm256_blendv_epi8(pick(rows, 4, lo, bit4), pick(rows, 6, lo, bit4), bit5);
  return _mm256_blendv_epi8(v, _mm256_blendv_epi8(lower, upper, bit6), v);
}

// What the short way needs, made once per call.
struct TopAvx2 {
  __m256i top[4], high, below_top, bit4only, yo, change0, change1;
};

__attribute__((target("avx2"))) TopAvx2 top_avx2(const TopQuarter& tq) {
  TopAvx2 c;
  for (int k = 0; k < 4; ++k)
    c.top[k] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(tq.rows + 16 * k)));
  c.high = _mm256_set1_epi8(static_cast<char>(0x80));
  c.below_top = _mm256_set1_epi8(-64);
  c.bit4only = _mm256_set1_epi8(0x10);
  c.yo = _mm256_set1_epi8(static_cast<char>(tq.yo));
  c.change0 = _mm256_set1_epi8(static_cast<char>(tq.change[0]));
  c.change1 = _mm256_set1_epi8(static_cast<char>(tq.change[1]));
  return c;
}

template <bool Folded>
__attribute__((target("avx2"))) inline __m256i map_vector_avx2(const ByteMap& map, const TopAvx2& c, __m256i v) {
  // 0x80 to 0xBF, as signed bytes below -64.
  const __m256i second = _mm256_cmpgt_epi8(c.below_top, v);
  const __m256i is_yo = _mm256_cmpeq_epi8(_mm256_or_si256(v, c.bit4only), c.yo);
  if (_mm256_movemask_epi8(_mm256_andnot_si256(is_yo, second)) != 0) [[unlikely]]
    return map_any_avx2<Folded>(map, v);
  const __m256i idx = _mm256_xor_si256(v, c.high);
  const __m256i bit4 = _mm256_slli_epi16(v, 3);
  __m256i d = _mm256_blendv_epi8(_mm256_shuffle_epi8(c.top[0], idx), _mm256_shuffle_epi8(c.top[1], idx), bit4);
  if (!Folded)
    d = _mm256_blendv_epi8(
        d, _mm256_blendv_epi8(_mm256_shuffle_epi8(c.top[2], idx), _mm256_shuffle_epi8(c.top[3], idx), bit4),
        _mm256_slli_epi16(v, 2));
  // The maps that fold change Ё and ё alike.
  const __m256i yo_change = Folded ? c.change0 : _mm256_blendv_epi8(c.change0, c.change1, bit4);
  return _mm256_xor_si256(_mm256_blendv_epi8(d, yo_change, is_yo), v);
}

template <bool Folded>
__attribute__((target("avx2"))) void map_avx2(const ByteMap& map, const TopQuarter& tq, const std::uint8_t* in,
                                              std::uint8_t* out, std::size_t n) {
  const TopAvx2 c = top_avx2(tq);
  std::size_t i = 0;
  // ASCII is told 64 bytes at a time: Russian text has fewer such stretches
  // than of 32, so the test costs it fewer mispredictions.
  for (; i + 64 <= n; i += 64) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 32));
    if (_mm256_movemask_epi8(_mm256_or_si256(v, w)) == 0) {
      // In place, ASCII is where it belongs.
      if (out != in) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 32), w);
      }
      continue;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), map_vector_avx2<Folded>(map, c, v));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 32), map_vector_avx2<Folded>(map, c, w));
  }
  if (i + 32 <= n) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), map_vector_avx2<Folded>(map, c, v));
    i += 32;
  }
  map_scalar(map, in + i, out + i, n - i);
}

// The same, 16 bytes at a time, for processors without AVX2.
__attribute__((target("ssse3,sse4.1"))) inline __m128i pick(const __m128i* rows, int k, __m128i lo, __m128i bit4) {
  return _mm_blendv_epi8(_mm_shuffle_epi8(rows[k], lo), _mm_shuffle_epi8(rows[k + 1], lo), bit4);
}

__attribute__((target("ssse3,sse4.1"), noinline)) __m128i map_any_ssse3(const ByteMap& map, __m128i v) {
  __m128i rows[8];
  for (int k = 0; k < 8; ++k) rows[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(map.data() + 128 + 16 * k));
  const __m128i lo = _mm_and_si128(v, _mm_set1_epi8(0x0F));
  const __m128i bit4 = _mm_slli_epi16(v, 3), bit5 = _mm_slli_epi16(v, 2), bit6 = _mm_add_epi8(v, v);
  const __m128i lower = _mm_blendv_epi8(pick(rows, 0, lo, bit4), pick(rows, 2, lo, bit4), bit5);
  const __m128i upper = _mm_blendv_epi8(pick(rows, 4, lo, bit4), pick(rows, 6, lo, bit4), bit5);
  return _mm_blendv_epi8(v, _mm_blendv_epi8(lower, upper, bit6), v);
}

struct TopSsse3 {
  __m128i top[4], high, below_top, bit4only, yo, change0, change1;
};

__attribute__((target("ssse3,sse4.1"))) TopSsse3 top_ssse3(const TopQuarter& tq) {
  TopSsse3 c;
  for (int k = 0; k < 4; ++k) c.top[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(tq.rows + 16 * k));
  c.high = _mm_set1_epi8(static_cast<char>(0x80));
  c.below_top = _mm_set1_epi8(-64);
  c.bit4only = _mm_set1_epi8(0x10);
  c.yo = _mm_set1_epi8(static_cast<char>(tq.yo));
  c.change0 = _mm_set1_epi8(static_cast<char>(tq.change[0]));
  c.change1 = _mm_set1_epi8(static_cast<char>(tq.change[1]));
  return c;
}

template <bool Folded>
__attribute__((target("ssse3,sse4.1"))) inline __m128i map_vector_ssse3(const ByteMap& map, const TopSsse3& c,
                                                                        __m128i v) {
  const __m128i second = _mm_cmpgt_epi8(c.below_top, v);
  const __m128i is_yo = _mm_cmpeq_epi8(_mm_or_si128(v, c.bit4only), c.yo);
  if (_mm_movemask_epi8(_mm_andnot_si128(is_yo, second)) != 0) [[unlikely]]
    return map_any_ssse3(map, v);
  const __m128i idx = _mm_xor_si128(v, c.high);
  const __m128i bit4 = _mm_slli_epi16(v, 3);
  const __m128i lo = _mm_blendv_epi8(_mm_shuffle_epi8(c.top[0], idx), _mm_shuffle_epi8(c.top[1], idx), bit4);
  // The maps that fold change Ё and ё alike.
  if (Folded) return _mm_xor_si128(_mm_blendv_epi8(lo, c.change0, is_yo), v);
  const __m128i hi = _mm_blendv_epi8(_mm_shuffle_epi8(c.top[2], idx), _mm_shuffle_epi8(c.top[3], idx), bit4);
  const __m128i d = _mm_blendv_epi8(_mm_blendv_epi8(lo, hi, _mm_slli_epi16(v, 2)),
                                    _mm_blendv_epi8(c.change0, c.change1, bit4), is_yo);
  return _mm_xor_si128(d, v);
}

template <bool Folded>
__attribute__((target("ssse3,sse4.1"))) void map_ssse3(const ByteMap& map, const TopQuarter& tq, const std::uint8_t* in,
                                                       std::uint8_t* out, std::size_t n) {
  const TopSsse3 c = top_ssse3(tq);
  const auto at = [](const std::uint8_t* p, std::size_t k) { return reinterpret_cast<const __m128i*>(p + 16 * k); };
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    __m128i v[4];
    for (std::size_t k = 0; k < 4; ++k) v[k] = _mm_loadu_si128(at(in + i, k));
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(v[0], v[1]), _mm_or_si128(v[2], v[3]))) == 0) {
      if (out != in)
        for (std::size_t k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 16 * k), v[k]);
      continue;
    }
    for (std::size_t k = 0; k < 4; ++k)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 16 * k), map_vector_ssse3<Folded>(map, c, v[k]));
  }
  for (; i + 16 <= n; i += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     map_vector_ssse3<Folded>(map, c, _mm_loadu_si128(at(in + i, 0))));
  map_scalar(map, in + i, out + i, n - i);
}
#endif

void map_block(const ByteMap& map, bool folded, const TopQuarter& tq, const std::uint8_t* in, std::uint8_t* out,
               std::size_t n) {
#ifdef MURTAV_HAVE_AVX2
  const Isa best = isa();
  if (best >= Isa::avx2) return folded ? map_avx2<true>(map, tq, in, out, n) : map_avx2<false>(map, tq, in, out, n);
  if (best >= Isa::ssse3) return folded ? map_ssse3<true>(map, tq, in, out, n) : map_ssse3<false>(map, tq, in, out, n);
#else
  (void)folded;
  (void)tq;
#endif
  map_scalar(map, in, out, n);
}

class Recoder final : public Engine {
 public:
  Recoder(const Settings& s, OutStream& out)
      : map_(*recode_maps[s.encinp][s.encout]),
        top_(top_quarter(map_, s.encinp)),
        // The folded loop changes Ё and ё by one constant.
        folded_(folds(map_) && top_.change[0] == top_.change[1]),
        out_(out) {}
  void block(const std::uint8_t* p, std::size_t n) override {
    while (n > 0) {
      const std::size_t k = n < STREAM_BLOCK ? n : STREAM_BLOCK;
      map_block(map_, folded_, top_, p, out_.reserve(k), k);
      out_.commit(k);
      p += k;
      n -= k;
    }
  }
  // In place the map reads and writes the same lines, and the buffer is not touched.
  void block_overwriting(std::uint8_t* p, std::size_t n) override {
    map_block(map_, folded_, top_, p, p, n);
    out_.pass(p, n);
  }
  void end() override {}

 private:
  const ByteMap& map_;
  const TopQuarter top_;
  const bool folded_;
  OutStream& out_;
};

}  // namespace

std::unique_ptr<Engine> make_recoder(const Settings& s, OutStream& out) { return std::make_unique<Recoder>(s, out); }

}  // namespace murtav
