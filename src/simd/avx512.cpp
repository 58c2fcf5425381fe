// The tier of AVX-512 (F, BW, VL, VBMI, VBMI2) with BMI2 and POPCNT: the
// generic kernels 64 bytes at a time, with lookups of their own where a
// permute of a whole table beats the shuffles of 16 bytes, and the steps that
// only it has. A byte map's upper half fits two registers, so one two-table
// permute recodes 64 bytes; the decoder's tables of the 64 bytes 0x40..0x7F
// are one permute each, and so are the UTF-8 letters' tables of 128. The
// encoder holds its 128-entry tables in registers and widens 64 bytes by two
// interleaves and two compresses, up to the first ASCII letter; the vectors
// that need the pair table go to the AVX2 tier's kernel.
#include "simd/config.hpp"
#include "simd/kernels.hpp"

#if MURTAV_SIMD_X86
#include "simd/interleave.hpp"
#include "simd/tier_unit.hpp"
#include "tables/utf8.hpp"

namespace murtav::simd {

extern const Kernels avx2_kernels;

MURTAV_TARGET_BEGIN("avx2,avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")
namespace avx512 {
#include "simd/masks.inl"
#include "simd/vec128.inl"
#include "simd/vec512.inl"
using V = V64;
static_assert(V::width <= MAX_WIDTH);
// Not the recoding: one permute does it, below.
#include "simd/generic/decode.inl"
#include "simd/generic/encode.inl"
#include "simd/generic/utf8.inl"
#include "simd/generic/watch.inl"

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

// The N bytes from `from` up, in order, for a vector load.
template <int N, int from>
constexpr auto in_order = [] {
  struct {
    alignas(64) std::uint8_t b[N];
  } x{};
  for (int i = 0; i < N; ++i) x.b[i] = static_cast<std::uint8_t>(from + i);
  return x;
}();

// The sieve's bytes looked for by their low six bits, where no two share
// them: one permute and one compare a vector in place of two of each.
struct ByLowSix {
  __m512i sought;
  K64 operator()(V64 v) const {
    return {_mm512_cmpeq_epi8_mask(v.r, _mm512_maskz_permutexvar_epi8(~0ull, v.r, sought))};
  }
};

std::size_t sieve(const std::uint8_t* p, std::size_t n, std::size_t step, const std::uint8_t* t1,
                  const std::uint8_t* t2, int tables) {
  const __m512i a = V64::table(t1).r, b = V64::table(t2).r;
  // Lane j of a and b holds the entry of j's low four bits; it goes to lane j
  // where its low six bits are j. A free lane holds a byte whose low six bits
  // are not its lane, which no byte equals there.
  const __m512i lanes = _mm512_load_si512(in_order<64, 0>.b), low6 = _mm512_set1_epi8(0x3F);
  const __mmask64 in_a = _mm512_mask_cmpeq_epi8_mask(~_mm512_movepi8_mask(a), _mm512_and_si512(a, low6), lanes);
  const __mmask64 in_b = _mm512_mask_cmpeq_epi8_mask(~_mm512_movepi8_mask(b), _mm512_and_si512(b, low6), lanes);
  if (in_a & in_b) return watch::sieve(p, n, step, t1, t2, tables);
  const __m512i free = _mm512_xor_si512(lanes, _mm512_set1_epi8(static_cast<char>(0xA0)));
  return watch::sieve_by(p, n, step, ByLowSix{_mm512_mask_blend_epi8(in_a, _mm512_mask_blend_epi8(in_b, free, b), a)});
}

// The decoder's tables of the letters 0x40..0x7F, each looked up by one
// permute of the byte's low six bits, zero for every other byte.
// (The broadcasts that keep no lane read an undefined register, which GCC 12
// warns of: these name what the other lanes get.)
inline __m256i load32(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline __m512i twice(const std::uint8_t* p) { return _mm512_maskz_broadcast_i64x4(0xFF, load32(p)); }

struct ByPermutes {
  __m512i first, second, single;
  explicit ByPermutes(const DecodeTables& t)
      : first(twice(t.first)),
        second(twice(t.second)),
        // Capitals below small letters, as the bytes are.
        single(_mm512_mask_broadcast_i64x4(_mm512_maskz_broadcast_i64x4(0x0F, load32(t.single_capital)), 0xF0,
                                           load32(t.single_small))) {}
  static __mmask64 letters(V64 b) {
    return _mm512_cmpeq_epi8_mask(_mm512_and_si512(b.r, _mm512_set1_epi8(static_cast<char>(0xC0))),
                                  _mm512_set1_epi8(0x40));
  }
  V64 firsts(V64 b0) const { return {_mm512_maskz_permutexvar_epi8(letters(b0), b0.r, first)}; }
  V64 seconds(V64 b1, K64 toggles) const {
    return {_mm512_maskz_permutexvar_epi8(~toggles.k & letters(b1), b1.r, second)};
  }
  V64 singles(V64 b0) const { return {_mm512_maskz_permutexvar_epi8(letters(b0), b0.r, single)}; }
};

// The letters' UTF-8 by the 128-byte tables of tables/utf8.hpp. A lead D0 or
// D1 and a continuation after it index that of their CP1251 bytes by the
// continuation's low six bits and the lead's last bit.
struct LeadsByTable {
  struct Found {
    __m512i v, byte;
    std::uint64_t leads;
    V64 bytes() const { return {_mm512_mask_mov_epi8(v, leads, byte)}; }
  };
  __m512i lo, hi;
  // Not implicit: GCC would compile that without the target.
  LeadsByTable() : lo(_mm512_load_si512(letters_in_utf8.cp1251[0])), hi(_mm512_load_si512(letters_in_utf8.cp1251[1])) {}
  Found operator()(V64 v, V64 n) const {
    const __mmask64 d = _mm512_cmpeq_epi8_mask(_mm512_and_si512(v.r, _mm512_set1_epi8(static_cast<char>(0xFE))),
                                               _mm512_set1_epi8(static_cast<char>(0xD0)));
    const __mmask64 pair = _mm512_mask_cmplt_epi8_mask(d, n.r, _mm512_set1_epi8(static_cast<char>(0xC0)));
    // n ^ (v << 6 & 0x40)
    const __m512i index = _mm512_ternarylogic_epi32(n.r, _mm512_slli_epi16(v.r, 6), _mm512_set1_epi8(0x40), 0x78);
    const __m512i byte = _mm512_permutex2var_epi8(lo, index, hi);
    const __mmask64 lead = _mm512_mask_test_epi8_mask(pair, byte, byte);
    return {v.r, byte, lead};
  }
};
// The other way, the letters' two bytes by their low seven bits; ASCII stays,
// with no second.
struct Utf8ByTable {
  struct Found {
    const Utf8ByTable& t;
    __m512i v, s;
    __mmask64 high;
    std::uint64_t letters;
    V64 first() const { return {_mm512_mask2_permutex2var_epi8(t.lead0, v, high, t.lead1)}; }
    V64 second() const { return {s}; }
  };
  __m512i lead0, lead1, second0, second1;
  Utf8ByTable()
      : lead0(_mm512_load_si512(letters_in_utf8.lead)),
        lead1(_mm512_load_si512(letters_in_utf8.lead + 64)),
        second0(_mm512_load_si512(letters_in_utf8.second)),
        second1(_mm512_load_si512(letters_in_utf8.second + 64)) {}
  Found operator()(V64 v) const {
    const __mmask64 high = _mm512_movepi8_mask(v.r);
    const __m512i second = _mm512_maskz_permutex2var_epi8(high, second0, v.r, second1);
    return {*this, v.r, second, high, _mm512_test_epi8_mask(second, second)};
  }
};

// The encoder's run kernel, 64 bytes a step. A vector whose bytes each write
// one or two bytes whatever follows them goes straight: its 128-entry tables
// in registers, widened by two interleaves and two compresses. A vector whose
// first ASCII letter comes before any byte that needs more is widened up to
// that letter, and with a toggle character the stretch is closed there and
// the Latin text copied up to the next letter of the page, as the AVX2 kernel
// does: groff source has a stretch every 80 bytes or so, and most of its
// vectors hold a Latin letter. A vector with a byte that needs the pair table,
// or a joiner that is joined, goes to the AVX2 kernel over a short reach.

// The Latin text up to the next letter of the page, copied two vectors a step
// where there is room (English text runs long between letters), the last
// bytes by one masked load and store: it always finds the first letter.
const std::uint8_t* latin_copy(const EncodeLanes& t, const std::uint8_t* p, const std::uint8_t* end, std::uint8_t* o) {
  const encode::PageLetters<V64> page_letters(t);
  for (; end - p >= 128; p += 128, o += 128) {
    const V64 a = V64::load(p), b = V64::load(p + 64);
    a.store(o);
    b.store(o + 64);
    const std::uint64_t in_a = page_letters(a), in_b = page_letters(b);
    if (in_a | in_b) return p + encode::first_of_two(in_a, in_b);
  }
  for (; p < end; p += 64, o += 64) {
    const __mmask64 room = end - p >= 64 ? ~0ull : _bzhi_u64(~0ull, static_cast<unsigned>(end - p));
    // Past the end the bytes are 0, which is no letter.
    const V64 v{_mm512_maskz_loadu_epi8(room, p)};
    _mm512_mask_storeu_epi8(o, room, v.r);
    if (const std::uint64_t found = page_letters(v)) return p + lowest(found);
  }
  return end;
}

// The vector loop makes no call: GCC builds the constants of a loop that calls
// out anew in every step. first is where the run began; in_latin, that it goes
// on in Latin text after the stretch closed. The toggle is read through a
// reference, from memory where a stop needs it: passed by value, GCC held it
// in a register the straight vectors' loop then lacked, and the
// transliteration of groff source took 8% longer. Where it stopped goes to
// r, field by field, as the caller reads it: a copy of the whole would wait
// for the stores. True where the AVX2 kernel is to take the vector at r.in.
[[gnu::noinline]] bool encode_vectors(LaneStop& r, const EncodeLanes& t, const std::uint8_t* first,
                                      const std::uint8_t* q, const std::uint8_t* last, std::uint8_t* o,
                                      const int& toggle, bool in_latin) {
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
  const encode::PageLetters<V64> page_letters(t);
  const __m512i lo_order = _mm512_load_si512(interleave.order[0]), hi_order = _mm512_load_si512(interleave.order[1]);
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
  // half itself, in place of spreading the lanes that write two as
  // store_widened does.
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
      const unsigned n = lowest(l.latin);
      o += n + _mm_popcnt_u64(w.two & before);
      // A letter writes an ASCII byte first, another high byte itself.
      const std::uint64_t letter = l.high & ~_mm512_movepi8_mask(l.f);
      int others = encode::others_before((letter | l.latin) & before, n);
      // A run that began in an earlier vector of this call: its bytes are
      // written as they are, so the toggle can still go in front of them.
      if (others < 0 && q - first >= 16) others = encode::others_behind(t, q, n);
      q += n;
      if (toggle < 0 || others < 0 || others > 16 || last - q < 16) {
        stop(q, o, others, false);
        return false;
      }
      o = encode::close_before(q, o, others, toggle);
      // Short Latin text ends in this vector, where its mask tells the next
      // letter: no wait for a load and a test of the bytes after the stop.
      if (const std::uint64_t ahead = (letter | l.context) >> n; ahead != 0 && last - q >= 64) {
        const unsigned k = lowest(ahead);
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
      const V64 c = V64::load(q);
      c.store(o);
      if (const std::uint64_t found = page_letters(c)) {
        const unsigned k = lowest(found);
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

namespace {

LaneStop avx512_encode_run(const EncodeLanes& t, const std::uint8_t* q, const std::uint8_t* last, std::uint8_t* o,
                           int toggle) {
  return avx512::encode_run(t, q, last, o, toggle, avx2_kernels.encode_run(t));
}

EncodeRun avx512_encode_run_for(const EncodeLanes& t) {
  return avx2_kernels.encode_run(t) ? avx512_encode_run : nullptr;
}

}  // namespace

extern const Kernels avx512_kernels;
constinit const Kernels avx512_kernels = {
    .width = avx512::V::width,
    .recode = avx512::recode,
    .encode_run = avx512_encode_run_for,
    .latin_copy = avx512::latin_copy,
    .decode = avx512::decode::run<avx512::ByPermutes>,
    .watch_tally = avx512::watch::tally,
    .watch_sieve = avx512::sieve,
    .to_cp1251 = avx512::utf8::to_cp1251<false, avx512::LeadsByTable>,
    .to_cp1251_counting = avx512::utf8::to_cp1251<true, avx512::LeadsByTable>,
    .from_cp1251 = avx512::utf8::from_cp1251<avx512::Utf8ByTable>,
};

}  // namespace murtav::simd
#endif
