// The encoder's vector kernels for SSSE3 and AVX2.
#include "simd/config.hpp"
#include "simd/kernels.hpp"

#if MURTAV_SIMD_X86
#include <immintrin.h>

#include <array>
#include <cstring>

#include "tables/lanes.hpp"
#include "tables/pairs.hpp"

namespace murtav::simd {

namespace {
// For 8 bytes interleaved with their second bytes (b0 s0 b1 s1 ...), the
// shuffle that keeps each s where bit i of the index is set.
struct Widen {
  alignas(16) std::uint8_t shuffle[256][16];
  std::uint8_t extra[256];  // bits set
};

constexpr Widen make_widen() {
  Widen w{};
  for (int m = 0; m < 256; ++m) {
    int j = 0;
    for (int i = 0; i < 8; ++i) {
      w.shuffle[m][j++] = static_cast<std::uint8_t>(2 * i);
      if (m >> i & 1) w.shuffle[m][j++] = static_cast<std::uint8_t>(2 * i + 1);
    }
    w.extra[m] = static_cast<std::uint8_t>(j - 8);
    for (; j < 16; ++j) w.shuffle[m][j] = 0x80;
  }
  return w;
}

constexpr Widen widen = make_widen();

// Bit h - 8 for a high nibble h of 8 or more: the row of letters[] it reads.
alignas(32) constexpr std::uint8_t row_bit32[32] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, 128,
                                                    0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, 128};

// The first n (1..8) bytes of an interleaved group to o; two: their two-byte bits.
__attribute__((target("ssse3"))) inline std::uint8_t* widen_group(std::uint8_t* o, __m128i g, unsigned two,
                                                                  unsigned n) {
  const unsigned m = two & (n >= 8 ? 0xFFu : (1u << n) - 1);
  const __m128i s = _mm_load_si128(reinterpret_cast<const __m128i*>(widen.shuffle[m]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(g, s));
  return o + (n >= 8 ? 8 : n) + widen.extra[m];
}

// A whole group, where popcnt is at hand; at: its two-byte bits times 16,
// the place of its shuffle, whose bits are as many.
__attribute__((target("avx2,popcnt"))) inline std::uint8_t* widen_eight(std::uint8_t* o, __m128i g, std::uint64_t at) {
  const __m128i s = _mm_load_si128(reinterpret_cast<const __m128i*>(&widen.shuffle[0][0] + at));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(g, s));
  return o + 8 + static_cast<std::uint64_t>(__builtin_popcountll(at));
}

__attribute__((target("avx2"))) inline __m256i row32(const std::uint8_t* r) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(r));
}
__attribute__((target("ssse3"))) inline __m128i row16(const std::uint8_t* r) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(r));
}

// The run of other bytes just before byte n, given the mask of the bytes that
// are not other; -1 where it may go on before the vector.
inline int others_before(unsigned not_other, unsigned n) {
  const std::uint64_t below = not_other & ((1ull << n) - 1);
  return below ? static_cast<int>(n) - 64 + __builtin_clzll(below) : -1;
}

// The letters of the page in a vector, one bit each.
__attribute__((target("avx2"))) inline unsigned letters32(const EncodeLanes& t, __m256i v) {
  const __m256i rows = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.letters)));
  const __m256i bits = _mm256_load_si256(reinterpret_cast<const __m256i*>(row_bit32));
  const __m256i nib = _mm256_set1_epi8(0x0F);
  const __m256i l = _mm256_shuffle_epi8(rows, _mm256_and_si256(v, nib));
  const __m256i h = _mm256_shuffle_epi8(bits, _mm256_and_si256(_mm256_srli_epi16(v, 4), nib));
  return ~static_cast<unsigned>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(l, h), _mm256_setzero_si256())));
}
__attribute__((target("ssse3"))) inline unsigned letters16(const EncodeLanes& t, __m128i v) {
  const __m128i rows = _mm_load_si128(reinterpret_cast<const __m128i*>(t.letters));
  const __m128i bits = _mm_load_si128(reinterpret_cast<const __m128i*>(row_bit32));
  const __m128i nib = _mm_set1_epi8(0x0F);
  const __m128i l = _mm_shuffle_epi8(rows, _mm_and_si128(v, nib));
  const __m128i h = _mm_shuffle_epi8(bits, _mm_and_si128(_mm_srli_epi16(v, 4), nib));
  return 0xFFFFu & ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(l, h), _mm_setzero_si128())));
}

// The run of other bytes that ends at lane n of the vector at b, which has
// nothing but such bytes before n: n and those that end the 16 bytes before b,
// or -1 where all of them are other bytes.
__attribute__((target("ssse3"))) inline int others_behind(const EncodeLanes& t, const std::uint8_t* b, unsigned n) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b - 16));
  const __m128i latin_at =
      _mm_cmpgt_epi8(_mm_set1_epi8(BEYOND_Z),
                     _mm_add_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8(static_cast<char>(0x80 - 'a'))));
  const unsigned significant = letters16(t, v) | static_cast<unsigned>(_mm_movemask_epi8(latin_at));
  return significant ? static_cast<int>(n) + __builtin_clz(significant) - 16 : -1;
}

// The toggle in front of the r other bytes that end at o. They are the r
// bytes before q as well (other bytes are written as they are), and are read
// from there, where no store is pending; q has 16 bytes after it.
inline std::uint8_t* close_before(const std::uint8_t* q, std::uint8_t* o, int r, int toggle) {
  std::uint8_t run[16];
  std::memcpy(run, q - r, sizeof run);
  o[-r] = static_cast<std::uint8_t>(toggle);
  std::memcpy(o - r + 1, run, sizeof run);
  return o + 1;
}

// The text of each joiner in the mask joined, in place of what it writes alone.
void put_joiners(const EncodeLanes& t, const std::uint8_t* q, unsigned joined, std::uint8_t* f, std::uint8_t* s) {
  for (; joined; joined &= joined - 1) {
    const auto i = static_cast<unsigned>(__builtin_ctz(joined));
    const int j = t.joiners > 1 && q[i] == t.joiner[1][0];
    f[i] = t.joiner_text[j][0];
    s[i] = t.joiner_text[j][1];
  }
}

// The bytes of the mask context, all below n, as the pair table has them, into
// f and s. A key of two bytes is split: its first two bytes at the first, the
// rest at the second. Returns the bytes that can be widened from the start: n,
// or the first one whose rewrite does not fit that form.
unsigned apply_pairs(const EncodePairs& pairs, const std::uint8_t* q, unsigned context, unsigned n, std::uint8_t* f,
                     std::uint8_t* s) {
  unsigned taken = n;
  while (context) {
    const auto i = static_cast<unsigned>(__builtin_ctz(context));
    context &= context - 1;
    if (i == taken) continue;
    const std::uint32_t e = pairs(q + i);
    const unsigned len = (e >> 24) & 3u;
    const auto b0 = static_cast<std::uint8_t>(e), b1 = static_cast<std::uint8_t>(e >> 8),
               b2 = static_cast<std::uint8_t>(e >> 16);
    const bool second_ok = b1 != 0 && b1 != 0xFF;
    if (!(e & ENC_TWO)) {
      if (len == 0 || len == 3 || (len == 2 && !second_ok)) return i;
      f[i] = b0;
      s[i] = len == 2 ? b1 : 0;
    } else {
      if (i + 1 >= n || len < 2 || (len == 3 && !second_ok)) return i;
      f[i] = b0;
      s[i] = len == 3 ? b1 : 0;
      f[i + 1] = len == 3 ? b2 : b1;
      s[i + 1] = 0;
      taken = i + 1;
    }
  }
  return n;
}

// All 32 lanes of f and s, each lane one byte or two; returns the end.
__attribute__((target("avx2,popcnt"))) inline std::uint8_t* widen_vector(std::uint8_t* o, __m256i f, __m256i s,
                                                                         unsigned two) {
  const __m256i lo = _mm256_unpacklo_epi8(f, s), hi = _mm256_unpackhi_epi8(f, s);
  // Each group's bits moved to where they index a shuffle, in one shift each.
  const std::uint64_t b = two;
  o = widen_eight(o, _mm256_castsi256_si128(lo), b << 4 & 0xFF0u);
  o = widen_eight(o, _mm256_castsi256_si128(hi), b >> 4 & 0xFF0u);
  o = widen_eight(o, _mm256_extracti128_si256(lo, 1), b >> 12 & 0xFF0u);
  return widen_eight(o, _mm256_extracti128_si256(hi, 1), b >> 20 & 0xFF0u);
}

// Rounds with the index of each byte lowered by the round's offset: a byte
// whose index goes below zero saturates there and selects nothing.
template <int R, int J, bool C, bool F = false>
__attribute__((target("avx2,popcnt"))) LaneStop run_avx2(const EncodeLanes& t, const std::uint8_t* q,
                                                         const std::uint8_t* last, std::uint8_t* o, int toggle) {
  const std::uint8_t* const first = q;
  unsigned opened = 0;
  const __m256i high = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i fold = _mm256_set1_epi8(0x20);
  const __m256i shift = _mm256_set1_epi8(static_cast<char>(0x80 - 'a'));
  // Folded, the loop has no register left for these, and built from an
  // immediate they would cost three instructions a step; unfolded, the rows
  // take the registers and the loads would cost more than that.
  const __m256i beyond_z = F ? row32(t.beyond_z) : _mm256_set1_epi8(BEYOND_Z);
  const __m256i none = _mm256_set1_epi8(static_cast<char>(0xFF));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i low7 = F ? row32(t.low7) : _mm256_set1_epi8(LOW7);
  const __m256i step = _mm256_set1_epi8(16);
  // As an address, so that no pointer is formed before the block; compared
  // with q, it costs the loop one instruction.
  const std::uintptr_t full = reinterpret_cast<std::uintptr_t>(last) - 32;
  while (reinterpret_cast<std::uintptr_t>(q) <= full) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i i0 = F ? _mm256_andnot_si256(fold, _mm256_xor_si256(v, high)) : _mm256_xor_si256(v, high);
    __m256i f = v, s = zero;
    __m256i i = i0;
    for (int r = 0; r < R; ++r) {
      // Rows one after the other, as most pages have them: one step of 16 each,
      // which needs no load.
      i = C && r > 0 ? _mm256_subs_epi8(i, step) : _mm256_subs_epi8(i0, row32(t.offset[r]));
      f = _mm256_xor_si256(f, _mm256_shuffle_epi8(row32(t.first[r]), i));
      s = _mm256_xor_si256(s, _mm256_shuffle_epi8(row32(t.second[r]), i));
    }
    if constexpr (F) {
      for (int x = 0; x < EncodeLanes::EXCEPTIONS; ++x) {
        const __m256i at = _mm256_cmpeq_epi8(v, row32(t.except[x]));
        f = _mm256_blendv_epi8(f, row32(t.except_first[x]), at);
        s = _mm256_blendv_epi8(s, row32(t.except_second[x]), at);
      }
    }
    // (v | 0x20) in 'a'..'z', moved to the bottom of the signed range.
    const __m256i latin_at = _mm256_cmpgt_epi8(beyond_z, _mm256_add_epi8(_mm256_or_si256(v, fold), shift));
    const __m256i context_at = F ? zero : _mm256_cmpeq_epi8(s, none);
    __m256i at = zero;
    const auto stops = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(latin_at, context_at)));
    // Joiners before a letter of their set, which is marked in the high bit
    // of the second byte, a byte further on. As masks, the byte after is one
    // shift away across the whole vector; in a vector it took a lane permute
    // on the way to the branch, or a stop where a joiner ended a half. One at
    // the end of the vector stops it for the exact test.
    unsigned joins = 0;
    if constexpr (J > 0) {
      if constexpr (F && J > 1) {
        at = _mm256_cmpeq_epi8(i0, row32(t.folded_joiner));
      } else {
        at = _mm256_cmpeq_epi8(v, row32(t.joiner[0]));
        if constexpr (J > 1) at = _mm256_or_si256(at, _mm256_cmpeq_epi8(v, row32(t.joiner[1])));
      }
      joins = static_cast<unsigned>(_mm256_movemask_epi8(at)) &
              (static_cast<unsigned>(_mm256_movemask_epi8(s)) >> 1 | 1u << 31);
    }
    // The straight way first and apart, so that it sets up nothing that only
    // a stop needs, and the next load does not wait for this vector's stops.
    // Latin text is told apart first, by itself: in groff source that branch
    // goes either way, and its test does not wait for the lookups, as that
    // of the joiners (which seldom stop a vector) does.
    if (stops == 0) [[likely]] {
      // Kept a branch of its own: the compiler would test both masks at once.
      asm volatile("");
      if (joins == 0) [[likely]] {
        s = _mm256_and_si256(s, low7);
        const __m256i one = _mm256_cmpeq_epi8(s, zero);
        if constexpr (F) s = _mm256_xor_si256(s, _mm256_andnot_si256(one, _mm256_and_si256(v, fold)));
        o = widen_vector(o, f, s, ~static_cast<unsigned>(_mm256_movemask_epi8(one)));
        q += 32;
        continue;
      }
    }
    const unsigned latin = static_cast<unsigned>(_mm256_movemask_epi8(latin_at));
    unsigned context = F ? 0u : static_cast<unsigned>(_mm256_movemask_epi8(context_at)), joined = 0;
    if constexpr (J > 0) {
      const auto marked = static_cast<unsigned>(_mm256_movemask_epi8(s)) & ~context;
      joined =
          static_cast<unsigned>(_mm256_movemask_epi8(at)) & (marked >> 1 | static_cast<unsigned>(t.joins[q[32]]) << 31);
    }
    s = _mm256_and_si256(s, low7);
    // The lanes that write one byte; the case of a second does not change that.
    __m256i one = _mm256_cmpeq_epi8(s, zero);
    if constexpr (F) s = _mm256_xor_si256(s, _mm256_andnot_si256(one, _mm256_and_si256(v, fold)));
    unsigned n = 32;
    const unsigned needs_pairs = context;
    if (latin) {
      n = static_cast<unsigned>(__builtin_ctz(latin));
      context &= (1u << n) - 1;
      joined &= (1u << n) - 1;
    }
    // A letter writes an ASCII byte first, another high byte itself.
    const unsigned letter =
        (static_cast<unsigned>(_mm256_movemask_epi8(v)) & ~static_cast<unsigned>(_mm256_movemask_epi8(f))) | context;
    int others = others_before(letter | latin, n);
    // A run that began in an earlier vector of this call: its bytes are
    // written as they are, so the toggle can still go in front of them.
    if (others < 0 && latin != 0 && q - first >= 16) others = others_behind(t, q, n);
    if (context | joined) {
      alignas(32) std::uint8_t fb[32], sb[32];
      _mm256_store_si256(reinterpret_cast<__m256i*>(fb), f);
      _mm256_store_si256(reinterpret_cast<__m256i*>(sb), s);
      put_joiners(t, q, joined, fb, sb);
      n = apply_pairs(*t.pairs, q, context, n, fb, sb);
      f = _mm256_load_si256(reinterpret_cast<const __m256i*>(fb));
      s = _mm256_load_si256(reinterpret_cast<const __m256i*>(sb));
      one = _mm256_cmpeq_epi8(s, zero);
    }
    // All of the vector is widened even where it stops early: what lies past
    // the stop is within the room and written over later.
    const auto two = ~static_cast<unsigned>(_mm256_movemask_epi8(one));
    widen_vector(o, f, s, two);
    o += n + static_cast<unsigned>(__builtin_popcountll(two & ((1ull << n) - 1)));
    q += n;
    if (n < 32) {
      if (toggle < 0 || !(latin >> n & 1) || others < 0 || others > 16 || last - q < 16)
        return {q, o, others, false, opened};
      o = close_before(q, o, others, toggle);
      // Short Latin text ends in this vector, where its mask tells the next
      // letter: no wait for a load and a test of the bytes after the stop.
      if (const unsigned ahead = (letter | needs_pairs) >> n; ahead != 0 && last - q >= 32) {
        const auto k = static_cast<unsigned>(__builtin_ctz(ahead));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q)));
        q += k;
        o += k;
        *o++ = static_cast<std::uint8_t>(toggle);
        ++opened;
        continue;
      }
      // Two vectors a step where there is room, tested at once: Latin text in
      // groff source is some vectors long, and each step is a branch.
      for (;;) {
        if (last - q < 32) return {q, o, -1, true, opened};
        const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), l);
        std::uint64_t found = letters32(t, l);
        const std::ptrdiff_t step = last - q >= 64 ? 64 : 32;
        if (step == 64) {
          const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 32));
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 32), m);
          found |= static_cast<std::uint64_t>(letters32(t, m)) << 32;
        }
        if (found) {
          const auto k = static_cast<unsigned>(__builtin_ctzll(found));
          q += k;
          o += k;
          break;
        }
        q += step;
        o += step;
      }
      *o++ = static_cast<std::uint8_t>(toggle);
      ++opened;
    }
  }
  return {q, o, -1, false, opened};
}

// All 16 lanes of f and s; returns the end.
__attribute__((target("ssse3"))) inline std::uint8_t* widen_vector(std::uint8_t* o, __m128i f, __m128i s,
                                                                   unsigned two) {
  o = widen_group(o, _mm_unpacklo_epi8(f, s), two, 8);
  return widen_group(o, _mm_unpackhi_epi8(f, s), two >> 8, 8);
}

template <int R, int J, bool C, bool F = false>
__attribute__((target("ssse3,sse4.1"))) LaneStop run_ssse3(const EncodeLanes& t, const std::uint8_t* q,
                                                           const std::uint8_t* last, std::uint8_t* o, int toggle) {
  const std::uint8_t* const first = q;
  unsigned opened = 0;
  const __m128i high = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i fold = _mm_set1_epi8(0x20);
  const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'a'));
  const __m128i beyond_z = _mm_set1_epi8(BEYOND_Z);
  const __m128i none = _mm_set1_epi8(static_cast<char>(0xFF));
  const __m128i zero = _mm_setzero_si128();
  const __m128i low7 = _mm_set1_epi8(LOW7);
  const __m128i step = _mm_set1_epi8(16);
  const std::uintptr_t full = reinterpret_cast<std::uintptr_t>(last) - 16;
  while (reinterpret_cast<std::uintptr_t>(q) <= full) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i i0 = F ? _mm_andnot_si128(fold, _mm_xor_si128(v, high)) : _mm_xor_si128(v, high);
    __m128i f = v, s = zero;
    __m128i i = i0;
    for (int r = 0; r < R; ++r) {
      i = C && r > 0 ? _mm_subs_epi8(i, step) : _mm_subs_epi8(i0, row16(t.offset[r]));
      f = _mm_xor_si128(f, _mm_shuffle_epi8(row16(t.first[r]), i));
      s = _mm_xor_si128(s, _mm_shuffle_epi8(row16(t.second[r]), i));
    }
    if constexpr (F) {
      for (int x = 0; x < EncodeLanes::EXCEPTIONS; ++x) {
        const __m128i at = _mm_cmpeq_epi8(v, row16(t.except[x]));
        f = _mm_blendv_epi8(f, row16(t.except_first[x]), at);
        s = _mm_blendv_epi8(s, row16(t.except_second[x]), at);
      }
    }
    const __m128i latin_at = _mm_cmpgt_epi8(beyond_z, _mm_add_epi8(_mm_or_si128(v, fold), shift));
    const __m128i context_at = F ? zero : _mm_cmpeq_epi8(s, none);
    __m128i at = zero;
    const auto stops = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(latin_at, context_at)));
    unsigned joins = 0;
    if constexpr (J > 0) {
      if constexpr (F && J > 1) {
        at = _mm_cmpeq_epi8(i0, row16(t.folded_joiner));
      } else {
        at = _mm_cmpeq_epi8(v, row16(t.joiner[0]));
        if constexpr (J > 1) at = _mm_or_si128(at, _mm_cmpeq_epi8(v, row16(t.joiner[1])));
      }
      joins =
          static_cast<unsigned>(_mm_movemask_epi8(at)) & (static_cast<unsigned>(_mm_movemask_epi8(s)) >> 1 | 1u << 15);
    }
    if (stops == 0) [[likely]] {
      asm volatile("");
      if (joins == 0) [[likely]] {
        s = _mm_and_si128(s, low7);
        const __m128i one = _mm_cmpeq_epi8(s, zero);
        if constexpr (F) s = _mm_xor_si128(s, _mm_andnot_si128(one, _mm_and_si128(v, fold)));
        o = widen_vector(o, f, s, ~static_cast<unsigned>(_mm_movemask_epi8(one)));
        q += 16;
        continue;
      }
    }
    const unsigned latin = static_cast<unsigned>(_mm_movemask_epi8(latin_at));
    unsigned context = F ? 0u : static_cast<unsigned>(_mm_movemask_epi8(context_at)), joined = 0;
    if constexpr (J > 0) {
      const auto marked = static_cast<unsigned>(_mm_movemask_epi8(s)) & ~context;
      joined =
          static_cast<unsigned>(_mm_movemask_epi8(at)) & (marked >> 1 | static_cast<unsigned>(t.joins[q[16]]) << 15);
    }
    s = _mm_and_si128(s, low7);
    if constexpr (F) s = _mm_xor_si128(s, _mm_andnot_si128(_mm_cmpeq_epi8(s, zero), _mm_and_si128(v, fold)));
    unsigned n = 16;
    const unsigned needs_pairs = context;
    if (latin) {
      n = static_cast<unsigned>(__builtin_ctz(latin));
      context &= (1u << n) - 1;
      joined &= (1u << n) - 1;
    }
    const unsigned letter =
        (static_cast<unsigned>(_mm_movemask_epi8(v)) & ~static_cast<unsigned>(_mm_movemask_epi8(f))) | context;
    int others = others_before(letter | latin, n);
    // A run that began in an earlier vector of this call: its bytes are
    // written as they are, so the toggle can still go in front of them.
    if (others < 0 && latin != 0 && q - first >= 16) others = others_behind(t, q, n);
    if (context | joined) {
      alignas(16) std::uint8_t fb[16], sb[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(fb), f);
      _mm_store_si128(reinterpret_cast<__m128i*>(sb), s);
      put_joiners(t, q, joined, fb, sb);
      n = apply_pairs(*t.pairs, q, context, n, fb, sb);
      f = _mm_load_si128(reinterpret_cast<const __m128i*>(fb));
      s = _mm_load_si128(reinterpret_cast<const __m128i*>(sb));
    }
    const auto two = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(s, zero)));
    widen_vector(o, f, s, two);
    const unsigned m = two & ((1u << n) - 1);
    o += n + widen.extra[m & 0xFF] + widen.extra[m >> 8];
    q += n;
    if (n < 16) {
      if (toggle < 0 || !(latin >> n & 1) || others < 0 || others > 16 || last - q < 16)
        return {q, o, others, false, opened};
      o = close_before(q, o, others, toggle);
      if (const unsigned ahead = (letter | needs_pairs) >> n; ahead != 0 && last - q >= 16) {
        const auto k = static_cast<unsigned>(__builtin_ctz(ahead));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)));
        q += k;
        o += k;
        *o++ = static_cast<std::uint8_t>(toggle);
        ++opened;
        continue;
      }
      for (;;) {
        if (last - q < 16) return {q, o, -1, true, opened};
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), l);
        unsigned found = letters16(t, l);
        const std::ptrdiff_t step = last - q >= 32 ? 32 : 16;
        if (step == 32) {
          const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), m);
          found |= letters16(t, m) << 16;
        }
        if (found) {
          const auto k = static_cast<unsigned>(__builtin_ctz(found));
          q += k;
          o += k;
          break;
        }
        q += step;
        o += step;
      }
      *o++ = static_cast<std::uint8_t>(toggle);
      ++opened;
    }
  }
  return {q, o, -1, false, opened};
}

// The kernels are made for 6 rounds, which each code page needs, and for all 8;
// fewer rounds are padded with rows that add nothing.
using Runs = std::array<std::array<std::array<EncodeRun, 2>, 2>, EncodeLanes::MAX_JOINERS + 1>;
template <int J>
constexpr std::array<std::array<EncodeRun, 2>, 2> avx2_runs = {
    {{run_avx2<6, J, false>, run_avx2<6, J, true>}, {run_avx2<8, J, false>, run_avx2<8, J, true>}}};
template <int J>
constexpr std::array<std::array<EncodeRun, 2>, 2> ssse3_runs = {
    {{run_ssse3<6, J, false>, run_ssse3<6, J, true>}, {run_ssse3<8, J, false>, run_ssse3<8, J, true>}}};
constexpr Runs avx2_run = {avx2_runs<0>, avx2_runs<1>, avx2_runs<2>};
constexpr Runs ssse3_run = {ssse3_runs<0>, ssse3_runs<1>, ssse3_runs<2>};
// Folded pages, by joiners: always two rounds, one after the other.
using FoldedRuns = std::array<EncodeRun, EncodeLanes::MAX_JOINERS + 1>;
constexpr FoldedRuns avx2_folded = {run_avx2<2, 0, true, true>, run_avx2<2, 1, true, true>, run_avx2<2, 2, true, true>};
constexpr FoldedRuns ssse3_folded = {run_ssse3<2, 0, true, true>, run_ssse3<2, 1, true, true>,
                                     run_ssse3<2, 2, true, true>};

__attribute__((target("avx2"))) const std::uint8_t* copy_avx2(const EncodeLanes& t, const std::uint8_t* p,
                                                              const std::uint8_t* end, std::uint8_t* o) {
  for (; end - p >= 32; p += 32, o += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), v);
    if (const unsigned found = letters32(t, v)) return p + __builtin_ctz(found);
  }
  return p;
}

__attribute__((target("ssse3"))) const std::uint8_t* copy_ssse3(const EncodeLanes& t, const std::uint8_t* p,
                                                                const std::uint8_t* end, std::uint8_t* o) {
  for (; end - p >= 16; p += 16, o += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
    if (const unsigned found = letters16(t, v)) return p + __builtin_ctz(found);
  }
  return p;
}

}  // namespace

EncodeRun avx2_encode_run(const EncodeLanes& t) {
  if (!t.usable) return nullptr;
  return t.folded ? avx2_folded[t.joiners] : avx2_run[t.joiners][t.rounds > 6][t.consecutive];
}
EncodeRun ssse3_encode_run(const EncodeLanes& t) {
  if (!t.usable) return nullptr;
  return t.folded ? ssse3_folded[t.joiners] : ssse3_run[t.joiners][t.rounds > 6][t.consecutive];
}
const std::uint8_t* latin_copy_avx2(const EncodeLanes& t, const std::uint8_t* p, const std::uint8_t* end,
                                    std::uint8_t* o) {
  return copy_avx2(t, p, end, o);
}
const std::uint8_t* latin_copy_ssse3(const EncodeLanes& t, const std::uint8_t* p, const std::uint8_t* end,
                                     std::uint8_t* o) {
  return copy_ssse3(t, p, end, o);
}

}  // namespace murtav::simd
#endif
