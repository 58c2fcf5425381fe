// The encoder's run kernel and its Latin copy, a vector at a time; one source
// for every tier, included where V is the tier's vector. See tables/lanes.hpp.

namespace encode {

constexpr std::size_t W = V::width;
using Mask = typename V::Mask;
using Lanes = typename V::Lanes;

// A row of the lanes: 32 bytes, the same 16 twice. Loaded as it is by a
// vector it fills, spread to a wider one.
inline V row(const std::uint8_t (&r)[32]) {
  if constexpr (W <= 32)
    return V::load_aligned(r);
  else
    return V::table(r);
}

// Bit h - 8 for a high nibble h of 8 or more: the row of letters[] it reads.
alignas(64) constexpr std::uint8_t row_bit[64] = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, 128, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, 128,
    0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, 128, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, 128};

// The letters of the page in a vector, one bit each. Made once before a loop
// that stores between its tests, the tables stay in registers: the compiler
// cannot tell that the stores leave them as they are.
template <class X>
struct PageLetters {
  X rows, bits;
  explicit PageLetters(const EncodeLanes& t) : rows(X::table(t.letters)), bits(X::load_aligned(row_bit)) {}
  typename X::Mask operator()(X v) const {
    const X nib = X::splat(0x0F);
    return common_bits(shuffle(rows, v & nib), shuffle(bits, shr16<4>(v) & nib));
  }
};
template <class X>
inline typename X::Mask letters(const EncodeLanes& t, X v) {
  return PageLetters<X>(t)(v);
}

// The run of other bytes just before byte n, given the bytes below n that are
// not other; -1 where it may go on before the vector.
inline int others_before(Mask not_other, unsigned n) {
  return not_other ? static_cast<int>(n - 1 - highest(not_other)) : -1;
}

// The first lane of a and then b, two vectors one after the other; a | b is
// not 0. One mask of both where it fits a word, which spares a branch.
inline unsigned first_of_two(Mask a, Mask b) {
  if constexpr (2 * W <= 64)
    return lowest(std::uint64_t{a} | std::uint64_t{b} << W);
  else
    return a ? lowest(a) : W + lowest(b);
}

// The run of other bytes that ends at lane n of the vector at b, which has
// nothing but such bytes before n: n and those that end the 16 bytes before b,
// or -1 where all of them are other bytes. Sixteen on every tier: the toggle
// goes in front of at most that many.
inline int others_behind(const EncodeLanes& t, const std::uint8_t* b, unsigned n) {
  const V16 v = V16::load(b - 16);
  const V16::Lanes latin_at = gt(V16::splat(BEYOND_Z), (v | V16::splat(0x20)) + V16::splat(0x80 - 'a'));
  const V16::Mask significant = letters(t, v) | mask(latin_at);
  return significant ? static_cast<int>(n + 15 - highest(significant)) : -1;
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
inline void put_joiners(const EncodeLanes& t, const std::uint8_t* q, Mask joined, std::uint8_t* f, std::uint8_t* s) {
  for (; joined; joined &= joined - 1) {
    const unsigned i = lowest(joined);
    const int j = t.joiners > 1 && q[i] == t.joiner[1][0];
    f[i] = t.joiner_text[j][0];
    s[i] = t.joiner_text[j][1];
  }
}

// The bytes of the mask context, all below n, as the pair table has them, into
// f and s. A key of two bytes is split: its first two bytes at the first, the
// rest at the second. Returns the bytes that can be widened from the start: n,
// or the first one whose rewrite does not fit that form. Out of line, as a
// walk the kernels seldom take.
[[gnu::noinline]] inline unsigned apply_pairs(const EncodePairs& pairs, const std::uint8_t* q, Mask context, unsigned n,
                                              std::uint8_t* f, std::uint8_t* s) {
  unsigned taken = n;
  while (context) {
    const unsigned i = lowest(context);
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

// Rounds with the index of each byte lowered by the round's offset: a byte
// whose index goes below zero saturates there and selects nothing. R rounds,
// J joiners, C: rows one after the other, F: folded on bit 5.
template <int R, int J, bool C, bool F = false>
LaneStop run(const EncodeLanes& t, const std::uint8_t* q, const std::uint8_t* last, std::uint8_t* o, int toggle) {
  const std::uint8_t* const first = q;
  unsigned opened = 0;
  const V high = V::splat(0x80);
  const V fold = V::splat(0x20);
  const V shift = V::splat(0x80 - 'a');
  // Folded, the loop has no register left for these, and built from an
  // immediate they would cost three instructions a step; unfolded, the rows
  // take the registers and the loads would cost more than that.
  const V beyond_z = F ? row(t.beyond_z) : V::splat(BEYOND_Z);
  const V none = V::splat(0xFF);
  const V zero = V::zero();
  const V low7 = F ? row(t.low7) : V::splat(LOW7);
  const V step = V::splat(16);
  // As an address, so that no pointer is formed before the block; compared
  // with q, it costs the loop one instruction.
  const std::uintptr_t full = reinterpret_cast<std::uintptr_t>(last) - W;
  while (reinterpret_cast<std::uintptr_t>(q) <= full) {
    const V v = V::load(q);
    const V i0 = F ? andnot(fold, v ^ high) : v ^ high;
    V f = v, s = zero;
    V i = i0;
    for (int r = 0; r < R; ++r) {
      // Rows one after the other, as most pages have them: one step of 16 each,
      // which needs no load.
      i = C && r > 0 ? subs_i8(i, step) : subs_i8(i0, row(t.offset[r]));
      f = f ^ shuffle(row(t.first[r]), i);
      s = s ^ shuffle(row(t.second[r]), i);
    }
    if constexpr (F) {
      for (int x = 0; x < EncodeLanes::EXCEPTIONS; ++x) {
        const Lanes at = eq(v, row(t.except[x]));
        f = blend(f, row(t.except_first[x]), at);
        s = blend(s, row(t.except_second[x]), at);
      }
    }
    // (v | 0x20) in 'a'..'z', moved to the bottom of the signed range.
    const Lanes latin_at = gt(beyond_z, (v | fold) + shift);
    const Lanes context_at = F ? Lanes{} : eq(s, none);
    Lanes at{};
    const Mask stops = mask(latin_at | context_at);
    // Joiners before a letter of their set, which is marked in the high bit
    // of the second byte, a byte further on. As masks, the byte after is one
    // shift away across the whole vector; in a vector it took a lane permute
    // on the way to the branch, or a stop where a joiner ended a half. One at
    // the end of the vector stops it for the exact test.
    Mask joins = 0;
    if constexpr (J > 0) {
      if constexpr (F && J > 1) {
        at = eq(i0, row(t.folded_joiner));
      } else {
        at = eq(v, row(t.joiner[0]));
        if constexpr (J > 1) at = at | eq(v, row(t.joiner[1]));
      }
      joins = mask(at) & (mask(s) >> 1 | Mask{1} << (W - 1));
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
        s = s & low7;
        const Lanes one = eq(s, zero);
        if constexpr (F) s = s ^ andnot(one, v & fold);
        o = store_widened(f, s, ~mask(one), o);
        q += W;
        continue;
      }
    }
    const Mask latin = mask(latin_at);
    Mask context = F ? 0 : mask(context_at), joined = 0;
    if constexpr (J > 0) {
      const Mask marked = mask(s) & ~context;
      joined = mask(at) & (marked >> 1 | static_cast<Mask>(t.joins[q[W]]) << (W - 1));
    }
    s = s & low7;
    // The lanes that write one byte; the case of a second does not change that.
    Lanes one = eq(s, zero);
    if constexpr (F) s = s ^ andnot(one, v & fold);
    unsigned n = W;
    const Mask needs_pairs = context;
    if (latin) {
      n = lowest(latin);
      context &= lanes_below<Mask>(n);
      joined &= lanes_below<Mask>(n);
    }
    // A letter writes an ASCII byte first, another high byte itself.
    const Mask letter = (mask(v) & ~mask(f)) | context;
    int others = others_before((letter | latin) & lanes_below<Mask>(n), n);
    // A run that began in an earlier vector of this call: its bytes are
    // written as they are, so the toggle can still go in front of them.
    if (others < 0 && latin != 0 && q - first >= 16) others = others_behind(t, q, n);
    if (context | joined) {
      alignas(W) std::uint8_t fb[W], sb[W];
      f.store_aligned(fb);
      s.store_aligned(sb);
      put_joiners(t, q, joined, fb, sb);
      n = apply_pairs(*t.pairs, q, context, n, fb, sb);
      f = V::load_aligned(fb);
      s = V::load_aligned(sb);
      one = eq(s, zero);
    }
    // All of the vector is widened even where it stops early: what lies past
    // the stop is within the room and written over later.
    const Mask two = ~mask(one);
    store_widened(f, s, two, o);
    o += n + count_bits<V>(two & lanes_below<Mask>(n));
    q += n;
    if (n < W) {
      if (toggle < 0 || !(latin >> n & 1) || others < 0 || others > 16 || last - q < 16)
        return {q, o, others, false, opened};
      o = close_before(q, o, others, toggle);
      // Short Latin text ends in this vector, where its mask tells the next
      // letter: no wait for a load and a test of the bytes after the stop.
      if (const Mask ahead = (letter | needs_pairs) >> n; ahead != 0 && last - q >= std::ptrdiff_t{W}) {
        const unsigned k = lowest(ahead);
        V::load(q).store(o);
        q += k;
        o += k;
        *o++ = static_cast<std::uint8_t>(toggle);
        ++opened;
        continue;
      }
      // Two vectors a step where there is room, tested at once: Latin text in
      // groff source is some vectors long, and each step is a branch.
      for (;;) {
        if (last - q < std::ptrdiff_t{W}) return {q, o, -1, true, opened};
        const V l = V::load(q);
        l.store(o);
        const Mask found = letters(t, l);
        Mask beyond = 0;
        const std::ptrdiff_t stride = last - q >= std::ptrdiff_t{2 * W} ? 2 * W : W;
        if (stride == 2 * W) {
          const V m = V::load(q + W);
          m.store(o + W);
          beyond = letters(t, m);
        }
        if (found | beyond) {
          const unsigned k = first_of_two(found, beyond);
          q += k;
          o += k;
          break;
        }
        q += stride;
        o += stride;
      }
      *o++ = static_cast<std::uint8_t>(toggle);
      ++opened;
    }
  }
  return {q, o, -1, false, opened};
}

// The kernels are made for 6 rounds, which each code page needs, and for all 8;
// fewer rounds are padded with rows that add nothing.
using Runs = std::array<std::array<EncodeRun, 2>, 2>;
template <int J>
constexpr Runs runs = {{{run<6, J, false>, run<6, J, true>}, {run<8, J, false>, run<8, J, true>}}};
constexpr std::array<Runs, EncodeLanes::MAX_JOINERS + 1> by_joiners = {runs<0>, runs<1>, runs<2>};
// Folded pages, by joiners: always two rounds, one after the other.
constexpr std::array<EncodeRun, EncodeLanes::MAX_JOINERS + 1> folded = {run<2, 0, true, true>, run<2, 1, true, true>,
                                                                        run<2, 2, true, true>};

inline EncodeRun run_for(const EncodeLanes& t) {
  if (!t.usable) return nullptr;
  return t.folded ? folded[t.joiners] : by_joiners[t.joiners][t.rounds > 6][t.consecutive];
}

inline const std::uint8_t* latin_copy(const EncodeLanes& t, const std::uint8_t* p, const std::uint8_t* end,
                                      std::uint8_t* o) {
  for (; end - p >= std::ptrdiff_t{W}; p += W, o += W) {
    const V v = V::load(p);
    v.store(o);
    if (const Mask found = letters(t, v)) return p + lowest(found);
  }
  return p;
}

}  // namespace encode
