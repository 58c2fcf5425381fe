// The tier of AVX-512 (F, BW, VL, VBMI, VBMI2) with BMI2 and POPCNT: the steps
// that only it has. A byte map's upper half fits two registers, so one
// two-table permute recodes 64 bytes; the decoder's tables of the 64 bytes
// 0x40..0x7F are one permute each, and one compress drops the bytes that keys
// took. The encoder holds its 128-entry tables in registers and widens 64
// bytes by two interleaves and two compresses, up to the first ASCII letter;
// the vectors that need the pair table go to the AVX2 tier's kernel.
#include "simd/config.hpp"
#include "simd/kernels.hpp"

#if MURTAV_SIMD_X86
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "simd/interleave.hpp"
#include "tables/decode_tables.hpp"
#include "tables/lanes.hpp"
#include "tables/recode_rows.hpp"

namespace murtav::simd {

MURTAV_TARGET_BEGIN("avx2,avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")
namespace avx512 {

// Bytes below 0x80 stay; for the others bit 6 picks the register and the low
// six bits the byte, as the map's upper half has them.
void recode(const RecodeTable& t, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
  const __m512i low = _mm512_loadu_si512(t.map->data() + 128), high = _mm512_loadu_si512(t.map->data() + 192);
  std::size_t i = 0;
  // Two vectors a step, both stored: even on English text that beats one a
  // step that spares the store of a vector of ASCII in place.
  for (; i + 128 <= n; i += 128) {
    const __m512i v = _mm512_loadu_si512(in + i), w = _mm512_loadu_si512(in + i + 64);
    const __mmask64 upper = _mm512_movepi8_mask(v), upper_w = _mm512_movepi8_mask(w);
    _mm512_storeu_si512(out + i, _mm512_mask2_permutex2var_epi8(low, v, upper, high));
    _mm512_storeu_si512(out + i + 64, _mm512_mask2_permutex2var_epi8(low, w, upper_w, high));
  }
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
    _mm512_mask_storeu_epi8(out + i, tail, _mm512_mask2_permutex2var_epi8(low, v, _mm512_movepi8_mask(v), high));
  }
}

// Which bytes of v are candidates (lo[b & 15] & hi[b >> 4]) of each pair k, or-ed into seen[k].
template <int PAIRS>
inline void candidates(__m512i v, const __m512i (&los)[2], const __m512i (&his)[2], __m512i (&seen)[2]) {
  const __m512i nib = _mm512_set1_epi8(0x0F);
  const __m512i lv = _mm512_and_si512(v, nib), hv = _mm512_and_si512(_mm512_srli_epi16(v, 4), nib);
  for (int k = 0; k < PAIRS; ++k) {
    const __m512i l = _mm512_shuffle_epi8(los[k], lv), h = _mm512_shuffle_epi8(his[k], hv);
    seen[k] = _mm512_or_si512(seen[k], _mm512_and_si512(l, h));
  }
}

template <int PAIRS>
Tally count_with(const std::uint8_t* p, std::size_t n, std::uint8_t t, const std::uint8_t* const (&lo)[2],
                 const std::uint8_t* const (&hi)[2]) {
  __m512i los[2], his[2], seen[2];
  for (int k = 0; k < 2; ++k) {
    // The second pair of one is never read, but named.
    const auto* l = reinterpret_cast<const __m128i*>(lo[k < PAIRS ? k : 0]);
    const auto* h = reinterpret_cast<const __m128i*>(hi[k < PAIRS ? k : 0]);
    los[k] = _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_loadu_si128(l));
    his[k] = _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_loadu_si128(h));
    seen[k] = _mm512_setzero_si512();
  }
  const __m512i tog = _mm512_set1_epi8(static_cast<char>(t));
  std::uint64_t count = 0;
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i v = _mm512_loadu_si512(p + i);
    count += static_cast<std::uint64_t>(_mm_popcnt_u64(_mm512_cmpeq_epi8_mask(v, tog)));
    candidates<PAIRS>(v, los, his, seen);
  }
  if (i < n) {
    const __mmask64 tail = _bzhi_u64(~0ull, static_cast<unsigned>(n - i));
    // Past the end the bytes are 0: never a candidate, and not counted as a toggle.
    const __m512i v = _mm512_maskz_loadu_epi8(tail, p + i);
    count += static_cast<std::uint64_t>(_mm_popcnt_u64(_mm512_mask_cmpeq_epi8_mask(tail, v, tog)));
    candidates<PAIRS>(v, los, his, seen);
  }
  unsigned found = 0;
  for (int k = 0; k < PAIRS; ++k) {
    alignas(64) std::uint8_t bytes[64];
    _mm512_store_si512(bytes, seen[k]);
    for (const std::uint8_t b : bytes) found |= static_cast<unsigned>(b) << 8 * k;
  }
  return {count, found};
}

Tally watch_tally(const std::uint8_t* p, std::size_t n, std::uint8_t t, const CandidateTables& c) {
  return count_with<2>(p, n, t, {c.lo[0], c.lo[1]}, {c.hi[0], c.hi[1]});
}

// The N bytes from `from` up, in order, for a vector load.
template <int N, int from>
constexpr auto in_order = [] {
  struct {
    alignas(64) std::uint8_t b[N];
  } x{};
  for (int i = 0; i < N; ++i) x.b[i] = static_cast<std::uint8_t>(from + i);
  return x;
}();

std::size_t watch_sieve(const std::uint8_t* p, std::size_t n, std::size_t step, const std::uint8_t* t1,
                        const std::uint8_t* t2, int tables) {
  const __m512i a = _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(t1)));
  const __m512i b = _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(t2)));
  std::size_t i = 0;
  // The bytes looked for by their low six bits, where no two share them: one
  // permute and one compare a vector in place of two of each. Lane j of a and
  // b holds the entry of j's low four bits; it goes to lane j where its low
  // six bits are j. A free lane holds a byte whose low six bits are not its
  // lane, which no byte equals there.
  const __m512i lanes = _mm512_load_si512(in_order<64, 0>.b), low6 = _mm512_set1_epi8(0x3F);
  const __mmask64 in_a = _mm512_mask_cmpeq_epi8_mask(~_mm512_movepi8_mask(a), _mm512_and_si512(a, low6), lanes);
  const __mmask64 in_b = _mm512_mask_cmpeq_epi8_mask(~_mm512_movepi8_mask(b), _mm512_and_si512(b, low6), lanes);
  if (_kortestz_mask64_u8(_kand_mask64(in_a, in_b), 0)) {
    const __m512i free = _mm512_xor_si512(lanes, _mm512_set1_epi8(static_cast<char>(0xA0)));
    const __m512i sought = _mm512_mask_blend_epi8(in_a, _mm512_mask_blend_epi8(in_b, free, b), a);
    for (; i + step <= n; i += step) {
      __mmask64 found = 0;
      for (std::size_t k = 0; k < step; k += 64) {
        const __m512i v = _mm512_loadu_si512(p + i + k);
        found |= _mm512_cmpeq_epi8_mask(v, _mm512_maskz_permutexvar_epi8(~0ull, v, sought));
      }
      if (found) break;
    }
    return i;
  }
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

// The decoder's window of 64 bytes; see the generic decoder for the steps.
// A table of the letters 0x40..0x7F: a permute by the byte's low six bits,
// zero for every other byte.
// (The broadcasts and inserts that keep no lane read an undefined register,
// which GCC 12 warns of: these name what the other lanes get.)
inline __m256i load32(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline __m512i twice(const std::uint8_t* p) { return _mm512_maskz_broadcast_i64x4(0xFF, load32(p)); }
inline __m512i four_times(const std::uint8_t* p) {
  return _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

struct DecodeRows {
  __m512i first, second, single, pair_small, pair_capital;
  explicit DecodeRows(const DecodeTables& t)
      : first(twice(t.first)),
        second(twice(t.second)),
        // Capitals below small letters, as the bytes are.
        single(_mm512_mask_broadcast_i64x4(_mm512_maskz_broadcast_i64x4(0x0F, load32(t.single_capital)), 0xF0,
                                           load32(t.single_small))),
        pair_small(four_times(t.pair_small)),
        pair_capital(four_times(t.pair_capital)) {}
};

inline __mmask64 letters_of(__m512i b) {
  return _mm512_cmpeq_epi8_mask(_mm512_and_si512(b, _mm512_set1_epi8(static_cast<char>(0xC0))), _mm512_set1_epi8(0x40));
}

// Which bytes of a window are inside a stretch, by the parity of the toggle
// characters up to each; in (all bits or none) carries it to the next window.
inline std::uint64_t inside_stretch(std::uint64_t toggles, std::uint64_t& in) {
  std::uint64_t parity = toggles;
  for (unsigned k = 1; k < 64; k *= 2) parity ^= parity << k;
  const std::uint64_t inside = in ^ parity ^ toggles;
  in ^= 0 - (parity >> 63);
  return inside;
}

const std::uint8_t* decode_windows(const DecodeTables& t, std::uint8_t toggle, const std::uint8_t* q,
                                   const std::uint8_t* stop, const std::uint8_t* end, std::uint8_t*& out,
                                   DecodeState& state) {
  if (end - q <= 64) return q;
  const DecodeRows rows(t);
  const __m512i tog = _mm512_set1_epi8(static_cast<char>(toggle));
  const __m512i small_bit = _mm512_set1_epi8(0x20), above_offset = _mm512_set1_epi8(static_cast<char>(0xF0));
  // A window and the byte after it before end.
  const std::uint8_t* const last = stop < end - 64 ? stop : end - 64;
  std::uint8_t* o = out;
  std::uint64_t in = state.in_stretch ? ~0ull : 0;
  std::uint64_t carry = state.taken;
  for (; q < last; q += 64) {
    const __m512i b0 = _mm512_loadu_si512(q);
    const std::uint64_t toggles = _mm512_cmpeq_epi8_mask(b0, tog);
    if (!(toggles | in)) {  // Latin text
      _mm512_storeu_si512(o, b0);
      o += 64;
      continue;
    }
    const __m512i b1 = _mm512_loadu_si512(q + 1);
    // No key reaches over a toggle character.
    const __m512i f = _mm512_maskz_permutexvar_epi8(letters_of(b0), b0, rows.first);
    const __m512i s = _mm512_maskz_permutexvar_epi8(letters_of(b1) & ~_mm512_cmpeq_epi8_mask(b1, tog), b1, rows.second);
    const __mmask64 key = _mm512_test_epi8_mask(_mm512_and_si512(f, s), above_offset);
    const __m512i id = _mm512_xor_si512(f, s);
    const __m512i pair =
        _mm512_mask_blend_epi8(_mm512_test_epi8_mask(_mm512_and_si512(b0, b1), small_bit),
                               _mm512_shuffle_epi8(rows.pair_capital, id), _mm512_shuffle_epi8(rows.pair_small, id));
    const __m512i single = _mm512_xor_si512(b0, _mm512_maskz_permutexvar_epi8(letters_of(b0), b0, rows.single));
    __m512i r = _mm512_mask_blend_epi8(key, single, pair);
    std::uint64_t keys = key;
    if (toggles) {
      const std::uint64_t inside = inside_stretch(toggles, in);
      r = _mm512_mask_blend_epi8(inside, b0, r);
      keys &= inside & ~toggles;
    }
    const std::uint64_t drop = keys << 1 | carry | toggles;
    // Compressed in the register and stored whole: the store past the bytes
    // kept is within the slack and written over next.
    _mm512_storeu_si512(o, _mm512_maskz_compress_epi8(~drop, r));
    o += 64 - _mm_popcnt_u64(drop);
    carry = keys >> 63;
  }
  out = o;
  state.in_stretch = in != 0;
  state.taken = carry;
  return q;
}

// The encoder's run kernel, 64 bytes a step. A vector whose bytes each write
// one or two bytes whatever follows them goes straight: its 128-entry tables
// in registers, widened by two interleaves and two compresses. A vector whose
// first ASCII letter comes before any byte that needs more is widened up to
// that letter, and with a toggle character the stretch is closed there and
// the Latin text copied up to the next letter of the page, as the AVX2 kernel
// does: groff source has a stretch every 80 bytes or so, and most of its
// vectors hold a Latin letter. A vector with a byte that needs the pair table,
// or a joiner that is joined, goes to the AVX2 kernel over a short reach.

// Bit h - 8 for a high nibble h of 8 or more: the row of letters[] it reads.
alignas(16) constexpr std::uint8_t row_bit[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, 128};

struct PageLetters {
  __m512i rows, bits;
  explicit PageLetters(const EncodeLanes& t) : rows(four_times(t.letters)), bits(four_times(row_bit)) {}
  std::uint64_t operator()(__m512i v) const {
    const __m512i nib = _mm512_set1_epi8(0x0F);
    return _mm512_test_epi8_mask(_mm512_shuffle_epi8(rows, _mm512_and_si512(v, nib)),
                                 _mm512_shuffle_epi8(bits, _mm512_and_si512(_mm512_srli_epi16(v, 4), nib)));
  }
};

// The run of other bytes that ends at lane n of the vector at b, which has
// nothing but such bytes before n: n and those that end the 16 bytes before b,
// or -1 where all of them are other bytes (the toggle goes in front of at most
// 16).
inline int others_behind(const EncodeLanes& t, const std::uint8_t* b, unsigned n) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b - 16));
  const __m128i nib = _mm_set1_epi8(0x0F);
  const __m128i l =
      _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.letters)), _mm_and_si128(v, nib));
  const __m128i h = _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(row_bit)),
                                     _mm_and_si128(_mm_srli_epi16(v, 4), nib));
  const __m128i moved =
      _mm_add_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8(static_cast<char>(0x80 - 'a')));
  const unsigned significant = _mm_test_epi8_mask(l, h) | _mm_cmplt_epi8_mask(moved, _mm_set1_epi8(BEYOND_Z));
  return significant ? static_cast<int>(n) + __builtin_clz(significant) - 16 : -1;
}

// The Latin text up to the next letter of the page, copied two vectors a step
// where there is room (English text runs long between letters), the last
// bytes by one masked load and store: it always finds the first letter.
const std::uint8_t* latin_copy(const EncodeLanes& t, const std::uint8_t* p, const std::uint8_t* end, std::uint8_t* o) {
  const PageLetters page_letters(t);
  for (; end - p >= 128; p += 128, o += 128) {
    const __m512i a = _mm512_loadu_si512(p), b = _mm512_loadu_si512(p + 64);
    _mm512_storeu_si512(o, a);
    _mm512_storeu_si512(o + 64, b);
    const std::uint64_t in_a = page_letters(a), in_b = page_letters(b);
    if (in_a | in_b) return in_a ? p + _tzcnt_u64(in_a) : p + 64 + _tzcnt_u64(in_b);
  }
  for (; p < end; p += 64, o += 64) {
    const __mmask64 room = end - p >= 64 ? ~0ull : _bzhi_u64(~0ull, static_cast<unsigned>(end - p));
    // Past the end the bytes are 0, which is no letter.
    const __m512i v = _mm512_maskz_loadu_epi8(room, p);
    _mm512_mask_storeu_epi8(o, room, v);
    if (const std::uint64_t found = page_letters(v)) return p + _tzcnt_u64(found);
  }
  return end;
}

// The vector loop makes no call: GCC builds the constants of a loop that calls
// out anew in every step. first is where the run began; in_latin, that it goes
// on in Latin text after the stretch closed. Where it stopped goes to r, field
// by field, as the caller reads it: a copy of the whole would wait for the
// stores. True where the AVX2 kernel is to take the vector at r.in.
bool encode_vectors(LaneStop& r, const EncodeLanes& t, const std::uint8_t* first, const std::uint8_t* q,
                    const std::uint8_t* last, std::uint8_t* o, int toggle, bool in_latin) {
  unsigned opened = 0;
  const auto stop = [&](const std::uint8_t* in, std::uint8_t* out, int others, bool latin) {
    r.in = in;
    r.out = out;
    r.others = others;
    r.latin = latin;
    r.opened = opened;
  };
  // Each high byte's first byte, so that one permute merged into the vector
  // gives every lane's: the table holds it XOR the byte.
  const std::uint8_t* const high_bytes = in_order<128, 0x80>.b;
  const __m512i first0 = _mm512_xor_si512(_mm512_load_si512(t.high_first), _mm512_load_si512(high_bytes));
  const __m512i first1 = _mm512_xor_si512(_mm512_load_si512(t.high_first + 64), _mm512_load_si512(high_bytes + 64));
  const __m512i second0 = _mm512_load_si512(t.high_second), second1 = _mm512_load_si512(t.high_second + 64);
  const __m512i fold = _mm512_set1_epi8(0x20), shift = _mm512_set1_epi8(static_cast<char>(0x80 - 'a'));
  const __m512i beyond_z = _mm512_set1_epi8(BEYOND_Z), none = _mm512_set1_epi8(static_cast<char>(0xFF));
  const __m512i low7 = _mm512_set1_epi8(LOW7);
  const __m512i joiner0 = _mm512_set1_epi8(static_cast<char>(t.joiner[0][0]));
  const __m512i joiner1 = _mm512_set1_epi8(static_cast<char>(t.joiner[1][0]));
  const PageLetters page_letters(t);
  const __m512i lo_order = _mm512_load_si512(interleave.order[0]), hi_order = _mm512_load_si512(interleave.order[1]);
  constexpr std::uint64_t FIRSTS = 0x5555555555555555ull;
  const int joiners = t.joiners;  // read once: the stores through o may alias it

  // A vector's lookups, and the bytes that keep it from going straight.
  struct Looked {
    __m512i f, s;
    std::uint64_t high, latin, context, joins;
  };
  // next is the byte after the vector: a joiner in its last lane is joined
  // by it, not by the next vector's first lane as the lanes see it.
  const auto look = [&](__m512i v, std::uint8_t next) {
    Looked l;
    const __mmask64 high = _mm512_movepi8_mask(v);
    l.high = high;
    l.f = _mm512_mask2_permutex2var_epi8(first0, v, high, first1);
    l.s = _mm512_maskz_permutex2var_epi8(high, second0, v, second1);
    l.latin = _mm512_cmplt_epi8_mask(_mm512_add_epi8(_mm512_or_si512(v, fold), shift), beyond_z);
    l.context = _mm512_cmpeq_epi8_mask(l.s, none);
    l.joins = 0;
    if (joiners > 0) {
      const std::uint64_t at = _mm512_cmpeq_epi8_mask(v, joiner0) | _mm512_cmpeq_epi8_mask(v, joiner1);
      l.joins = at & (_mm512_movepi8_mask(l.s) >> 1 | static_cast<std::uint64_t>(t.joins[next]) << 63);
    }
    return l;
  };
  // What the lanes in valid write, in order: two halves compressed in the
  // register, and the lanes that write two bytes. A half keeps every first
  // byte (which may be 0) and the second bytes that are not 0: a test of the
  // half itself, in place of spreading the lanes that write two.
  struct Widened {
    __m512i lo, hi;
    unsigned n_lo, n_hi;
    std::uint64_t two;
  };
  const __mmask64 firsts = _cvtu64_mask64(FIRSTS);
  const auto widen = [&](const Looked& l, std::uint64_t valid) {
    const __m512i second = _mm512_and_si512(l.s, low7);
    const __m512i lo = _mm512_permutex2var_epi8(l.f, lo_order, second);
    const __m512i hi = _mm512_permutex2var_epi8(l.f, hi_order, second);
    __mmask64 keep_lo = _kor_mask64(_mm512_test_epi8_mask(lo, lo), firsts);
    __mmask64 keep_hi = _kor_mask64(_mm512_test_epi8_mask(hi, hi), firsts);
    if (valid != ~0ull) {
      // Both lanes of each valid byte.
      const std::uint64_t lo_lanes = _pdep_u64(valid, FIRSTS), hi_lanes = _pdep_u64(valid >> 32, FIRSTS);
      keep_lo = _kand_mask64(keep_lo, _cvtu64_mask64(lo_lanes | lo_lanes << 1));
      keep_hi = _kand_mask64(keep_hi, _cvtu64_mask64(hi_lanes | hi_lanes << 1));
    }
    return Widened{_mm512_maskz_compress_epi8(keep_lo, lo), _mm512_maskz_compress_epi8(keep_hi, hi),
                   static_cast<unsigned>(_mm_popcnt_u64(_cvtmask64_u64(keep_lo))),
                   static_cast<unsigned>(_mm_popcnt_u64(_cvtmask64_u64(keep_hi))),
                   _mm512_test_epi8_mask(second, second) & valid};
  };
  // Stored whole: what lies past the bytes kept is within the room and
  // written over next.
  const auto put = [](const Widened& w, std::uint8_t* at) {
    _mm512_storeu_si512(at, w.lo);
    _mm512_storeu_si512(at + w.n_lo, w.hi);
    return at + w.n_lo + w.n_hi;
  };
  for (;;) {
    if (!in_latin) {
      // Most vectors go straight whole: two a step, the second looked at
      // before the first is widened, while two fit; then one. The ends as
      // addresses, so that no pointer is formed before the block.
      const auto stops = [](const Looked& x) { return (x.latin | x.context | x.joins) != 0; };
      const std::uintptr_t full = reinterpret_cast<std::uintptr_t>(last) - 64, two_full = full - 64;
      bool stopped = false;
      for (; reinterpret_cast<std::uintptr_t>(q) <= two_full; q += 128) {
        const Looked a = look(_mm512_loadu_si512(q), q[64]);
        if ((stopped = stops(a))) break;
        const Looked b = look(_mm512_loadu_si512(q + 64), q[128]);
        o = put(widen(a, ~0ull), o);
        if ((stopped = stops(b))) {
          q += 64;
          break;
        }
        o = put(widen(b, ~0ull), o);
      }
      for (; !stopped && reinterpret_cast<std::uintptr_t>(q) <= full; q += 64) {
        const Looked l = look(_mm512_loadu_si512(q), q[64]);
        if ((stopped = stops(l))) break;
        o = put(widen(l, ~0ull), o);
      }
      if (last - q < 64) {
        // The bytes left, where they go straight, as one vector: every slice
        // of the encoder ends so. The byte at last is read for a joiner
        // before it, and the stores keep to the room.
        const auto n = static_cast<unsigned>(last - q);
        const std::uint64_t valid = _bzhi_u64(~0ull, n);
        const Looked l = look(_mm512_maskz_loadu_epi8(_bzhi_u64(~0ull, n + 1), q), 0);
        stop(q, o, -1, false);
        if (n == 0) return false;
        if ((l.latin | l.context | l.joins) & valid) return true;
        const Widened w = widen(l, valid);
        _mm512_mask_storeu_epi8(o, _bzhi_u64(~0ull, w.n_lo), w.lo);
        _mm512_mask_storeu_epi8(o + w.n_lo, _bzhi_u64(~0ull, w.n_hi), w.hi);
        stop(last, o + w.n_lo + w.n_hi, -1, false);
        return false;
      }
      const Looked l = look(_mm512_loadu_si512(q), q[64]);
      // The bytes before the first ASCII letter, or all 64.
      const std::uint64_t before = l.latin ? _blsmsk_u64(l.latin) >> 1 : ~0ull;
      if ((l.context | l.joins) & before) {
        stop(q, o, -1, false);
        return true;
      }
      // The vector up to its first ASCII letter.
      const Widened w = widen(l, ~0ull);
      put(w, o);
      const auto n = static_cast<unsigned>(_tzcnt_u64(l.latin));
      o += n + _mm_popcnt_u64(w.two & before);
      // A letter writes an ASCII byte first, another high byte itself.
      const std::uint64_t letter = l.high & ~_mm512_movepi8_mask(l.f);
      const std::uint64_t significant = (letter | l.latin) & before;
      int others = significant ? static_cast<int>(n) - 64 + __builtin_clzll(significant) : -1;
      // A run that began in an earlier vector of this call: its bytes are
      // written as they are, so the toggle can still go in front of them.
      if (others < 0 && q - first >= 16) others = others_behind(t, q, n);
      q += n;
      if (toggle < 0 || others < 0 || others > 16 || last - q < 16) {
        stop(q, o, others, false);
        return false;
      }
      // The toggle in front of the other bytes, which are the bytes before q
      // as well and are read from there, where no store is pending.
      std::uint8_t run[16];
      std::memcpy(run, q - others, sizeof run);
      o[-others] = static_cast<std::uint8_t>(toggle);
      std::memcpy(o - others + 1, run, sizeof run);
      ++o;
      // Short Latin text ends in this vector, where its mask tells the next
      // letter: no wait for a load and a test of the bytes after the stop.
      if (const std::uint64_t ahead = (letter | l.context) >> n; ahead != 0 && last - q >= 64) {
        const auto k = static_cast<unsigned>(_tzcnt_u64(ahead));
        _mm512_storeu_si512(o, _mm512_loadu_si512(q));
        q += k;
        o += k;
        *o++ = static_cast<std::uint8_t>(toggle);
        ++opened;
        continue;
      }
    }
    in_latin = false;
    // In Latin text, the stretch closed: copied up to the next letter of the page.
    for (;;) {
      if (last - q < 64) {
        stop(q, o, -1, true);
        return false;
      }
      const __m512i c = _mm512_loadu_si512(q);
      _mm512_storeu_si512(o, c);
      if (const std::uint64_t found = page_letters(c)) {
        const auto k = static_cast<unsigned>(_tzcnt_u64(found));
        q += k;
        o += k;
        break;
      }
      q += 64;
      o += 64;
    }
    *o++ = static_cast<std::uint8_t>(toggle);
    ++opened;
  }
}

// The vectors that the AVX-512 loop hands over go to the AVX2 kernel over a
// short reach, so that the loop takes over again as soon as the text lets it.
LaneStop encode_run(const EncodeLanes& t, const std::uint8_t* q, const std::uint8_t* last, std::uint8_t* o, int toggle,
                    EncodeRun other) {
  const std::uint8_t* const first = q;
  unsigned opened = 0;
  bool in_latin = false;
  LaneStop r;
  for (;;) {
    const bool hand_over = encode_vectors(r, t, first, q, last, o, toggle, in_latin);
    opened += r.opened;
    r.opened = opened;
    if (!hand_over) return r;
    q = r.in;
    o = r.out;
    const std::uint8_t* const reach = last - q > 128 ? q + 128 : last;
    r = other(t, q, reach, o, toggle);
    opened += r.opened;
    r.opened = opened;
    // At the end, or stopped where the AVX2 kernel stops, not for want of reach.
    if (reach == last || (!r.latin && (r.in == q || reach - r.in >= 32))) return r;
    in_latin = r.latin;
    q = r.in;
    o = r.out;
  }
}

}  // namespace avx512
MURTAV_TARGET_END

LaneStop avx512_encode_run(const EncodeLanes& t, const std::uint8_t* q, const std::uint8_t* last, std::uint8_t* o,
                           int toggle) {
  return avx512::encode_run(t, q, last, o, toggle, kernels(Tier::avx2).encode_run(t));
}

EncodeRun avx512_encode_run_for(const EncodeLanes& t) {
  return kernels(Tier::avx2).encode_run(t) ? avx512_encode_run : nullptr;
}

// What the 64-byte windows leave, the AVX2 tier's take.
const std::uint8_t* avx512_decode(const DecodeTables& t, std::uint8_t toggle, const std::uint8_t* q,
                                  const std::uint8_t* stop, const std::uint8_t* end, std::uint8_t*& o,
                                  DecodeState& state) {
  q = avx512::decode_windows(t, toggle, q, stop, end, o, state);
  return kernels(Tier::avx2).decode(t, toggle, q, stop, end, o, state);
}

Recode avx512_recode() { return avx512::recode; }
LatinCopy avx512_latin_copy() { return avx512::latin_copy; }
WatchTally avx512_watch_tally() { return avx512::watch_tally; }
WatchSieve avx512_watch_sieve() { return avx512::watch_sieve; }

}  // namespace murtav::simd
#endif
