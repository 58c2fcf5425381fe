#include "conv/watch.hpp"

#include <algorithm>
#include <iterator>

#include "conv/kernels.hpp"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define MURTAV_WATCH_AVX2 1
#endif

namespace murtav {

namespace {

struct Tally {
  std::uint64_t count;
  unsigned seen;
};

Tally scan_scalar(const std::uint8_t* p, std::size_t n, std::uint8_t t, const std::uint8_t* lo,
                  const std::uint8_t* hi) {
  std::uint64_t count = 0;
  unsigned seen = 0;
  for (std::size_t i = 0; i < n; ++i) {
    count += p[i] == t;
    seen |= lo[p[i] & 15] & hi[p[i] >> 4];
  }
  return {count, seen};
}

#ifdef MURTAV_WATCH_AVX2
// One vector: its candidates into seen, its toggles added to the byte counts in hits.
__attribute__((target("avx2"))) inline void watch32(const std::uint8_t* at, __m256i los, __m256i his, __m256i tog,
                                                    __m256i& seen, __m256i& hits) {
  const __m256i nib = _mm256_set1_epi8(0x0F);
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i l = _mm256_shuffle_epi8(los, _mm256_and_si256(v, nib));
  const __m256i h = _mm256_shuffle_epi8(his, _mm256_and_si256(_mm256_srli_epi16(v, 4), nib));
  seen = _mm256_or_si256(seen, _mm256_and_si256(l, h));
  hits = _mm256_sub_epi8(hits, _mm256_cmpeq_epi8(v, tog));
}

__attribute__((target("avx2"))) Tally scan_avx2(const std::uint8_t* p, std::size_t n, std::uint8_t t,
                                                const std::uint8_t* lo, const std::uint8_t* hi) {
  const __m256i los = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(lo)));
  const __m256i his = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(hi)));
  const __m256i tog = _mm256_set1_epi8(static_cast<char>(t));
  __m256i acc = _mm256_setzero_si256();
  std::uint64_t count = 0;
  std::size_t i = 0;
  // Counted in bytes, each of which takes at most 255 before it is summed.
  while (i + 32 <= n) {
    const std::size_t stop = i + std::min<std::size_t>((n - i) & ~std::size_t{31}, 255 * 32);
    __m256i hits = _mm256_setzero_si256();
    for (; i + 64 <= stop; i += 64) {
      watch32(p + i, los, his, tog, acc, hits);
      watch32(p + i + 32, los, his, tog, acc, hits);
    }
    if (i < stop) {
      watch32(p + i, los, his, tog, acc, hits);
      i += 32;
    }
    const __m256i sums = _mm256_sad_epu8(hits, _mm256_setzero_si256());
    count += static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
                                        _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3));
  }
  alignas(32) std::uint8_t bytes[32];
  _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), acc);
  unsigned seen = 0;
  for (std::uint8_t b : bytes) seen |= b;
  const Tally rest = scan_scalar(p + i, n - i, t, lo, hi);
  return {count + rest.count, seen | rest.seen};
}

// The bytes of a vector that are one of the table's: an ASCII byte selects
// the entry of its low four bits, a high one selects 0.
__attribute__((target("avx2"))) inline __m256i listed(__m256i v, __m256i table) {
  return _mm256_cmpeq_epi8(v, _mm256_shuffle_epi8(table, v));
}

// The first place from p on, in steps of SIEVE bytes, whose step holds a byte
// of the tables, or the last step's end before n.
template <int TABLES>
__attribute__((target("avx2"))) std::size_t sieve_avx2(const std::uint8_t* p, std::size_t n, const std::uint8_t* t1,
                                                       const std::uint8_t* t2) {
  const __m256i a = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t1)));
  const __m256i b = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t2)));
  std::size_t i = 0;
  for (; i + ToggleWatch::SIEVE <= n; i += ToggleWatch::SIEVE) {
    __m256i any = _mm256_setzero_si256();
    for (std::size_t k = 0; k < ToggleWatch::SIEVE; k += 32) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + k));
      any = _mm256_or_si256(any, listed(v, a));
      if constexpr (TABLES > 1) any = _mm256_or_si256(any, listed(v, b));
    }
    if (!_mm256_testz_si256(any, any)) break;
  }
  return i;
}
#endif

}  // namespace

ToggleWatch::ToggleWatch(std::uint8_t toggle) : toggle_(toggle) {
  for (int i = 0; i < NCANDIDATES; ++i) {
    const auto c = static_cast<std::uint8_t>(toggle_candidates[i]);
    lo_[c & 15] |= static_cast<std::uint8_t>(1u << i);
    hi_[c >> 4] |= static_cast<std::uint8_t>(1u << i);
  }
  fill_tables();
}

void ToggleWatch::reset() {
  count_ = 0;
  seen_ = 0;
  fill_tables();
}

void ToggleWatch::exact(const std::uint8_t* p, std::size_t n) {
#ifdef MURTAV_WATCH_AVX2
  const Tally t = isa() >= Isa::avx2 ? scan_avx2(p, n, toggle_, lo_, hi_) : scan_scalar(p, n, toggle_, lo_, hi_);
#else
  const Tally t = scan_scalar(p, n, toggle_, lo_, hi_);
#endif
  count_ += t.count;
  if (t.seen & ~seen_) {
    seen_ |= t.seen;
    fill_tables();
  }
}

// The bytes still to look for: the toggle character, and the candidates not
// yet seen, each in the table entry of its low four bits, the first table
// where that entry is free. Entries left free hold a high byte, which no
// ASCII byte equals. Where they do not fit, or the toggle is not ASCII, every
// byte is looked at.
void ToggleWatch::fill_tables() {
  std::fill(std::begin(t1_), std::end(t1_), 0xFF);
  std::fill(std::begin(t2_), std::end(t2_), 0xFF);
  tables_ = toggle_ < 0x80 ? 1 : 0;
  const auto put = [&](std::uint8_t b) {
    std::uint8_t& x = t1_[b & 15];
    std::uint8_t& y = t2_[b & 15];
    if (x == b || y == b) return;
    if (x == 0xFF) {
      x = b;
    } else if (y == 0xFF) {
      y = b;
      tables_ = std::max(tables_, 2);
    } else {
      tables_ = 0;
    }
  };
  if (tables_ == 0) return;
  put(toggle_);
  for (int i = 0; i < NCANDIDATES && tables_ > 0; ++i)
    if (!(seen_ >> i & 1u)) put(static_cast<std::uint8_t>(toggle_candidates[i]));
}

// Text has few of the bytes looked for, and fewer once each candidate has been
// seen: the bytes are sieved for those, a few operations a vector, and only a
// step that holds one is counted exactly. Where too many steps hold one, the
// rest of the bytes are counted at once.
void ToggleWatch::scan(const std::uint8_t* p, std::size_t n) {
#ifdef MURTAV_WATCH_AVX2
  const std::size_t most = n / (8 * SIEVE) + 4;
  for (std::size_t dirty = 0; tables_ > 0 && n >= SIEVE && isa() >= Isa::avx2 && dirty < most; ++dirty) {
    const std::size_t clean = tables_ == 1 ? sieve_avx2<1>(p, n, t1_, t2_) : sieve_avx2<2>(p, n, t1_, t2_);
    p += clean;
    n -= clean;
    if (n < SIEVE) break;
    exact(p, SIEVE);
    p += SIEVE;
    n -= SIEVE;
  }
#endif
  exact(p, n);
}

char ToggleWatch::free_candidate() const {
  for (int i = 0; i < NCANDIDATES; ++i)
    if (!(seen_ >> i & 1u) && static_cast<std::uint8_t>(toggle_candidates[i]) != toggle_) return toggle_candidates[i];
  return 0;
}

}  // namespace murtav
