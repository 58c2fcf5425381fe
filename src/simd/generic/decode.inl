// The decoder's kernel, a window of bytes at a time; see tables/decode_tables.hpp.
// Each window is looked up twice, as it is and one byte on, so that every byte
// meets its successor: a byte is taken by the key before it exactly when that
// key has two bytes, and no parse runs across the window.

namespace decode {

// The tables are two rows of 16, for the bytes 0x60..0x6F and 0x70..0x7F that
// the letters are with bit 5 set. Outside its row an index gets its high bit,
// and the shuffle gives 0.
template <typename Vec>
struct Rows {
  Vec six, seven;
  static Rows table(const std::uint8_t* p) { return {Vec::table(p), Vec::table(p + 16)}; }
  static Rows of(Vec b) {
    const Vec c = b | Vec::splat(0x20), lift = Vec::splat(0x70);
    return {adds_u8(c ^ Vec::splat(0x60), lift), adds_u8(c ^ lift, lift)};
  }
};
template <typename Vec>
inline Vec look(Rows<Vec> table, Rows<Vec> r) {
  return shuffle(table.six, r.six) | shuffle(table.seven, r.seven);
}

// A window's lookups in the tables, by rows; a tier that does them another
// way gives windows its own of this form.
template <typename Vec>
struct ByRows {
  using R = Rows<Vec>;
  R first, second, small, capital;
  explicit ByRows(const DecodeTables& t)
      : first(R::table(t.first)),
        second(R::table(t.second)),
        small(R::table(t.single_small)),
        capital(R::table(t.single_capital)) {}
  // Each byte's entry as the first of a key.
  Vec firsts(Vec b0) const { return look(first, R::of(b0)); }
  // Each byte's entry as the second of a key, 0 at the toggle characters: no
  // key reaches over one.
  Vec seconds(Vec b1, typename Vec::Lanes toggles) const { return andnot(toggles, look(second, R::of(b1))); }
  // What each byte is XORed with as a key of its own; bit 5 is the small
  // letters'.
  Vec singles(Vec b0) const {
    const R r0 = R::of(b0);
    return blend_bit<5>(look(capital, r0), look(small, r0), b0);
  }
};

// Where a loop of windows of w bytes stops: before `stop`, and early enough
// that a window and the byte after it are before `end`.
inline const std::uint8_t* last_window(const std::uint8_t* q, const std::uint8_t* stop, const std::uint8_t* end,
                                       std::ptrdiff_t w) {
  return end - q > w ? std::min(stop, end - w) : q;
}

// Which bytes of a window of W are inside a stretch, from the toggle characters
// among them and whether the window begins inside one (in: all bits or none);
// in becomes the same for the next window. Bits from W up mean nothing.
template <unsigned W, typename Mask>
inline Mask inside_stretch(Mask toggles, Mask& in) {
  Mask parity = toggles;  // of the toggle characters up to each byte
  for (unsigned k = 1; k < W; k *= 2) parity ^= static_cast<Mask>(parity << k);
  const Mask inside = in ^ parity ^ toggles;
  in ^= static_cast<Mask>(0 - (parity >> (W - 1) & 1));
  return inside;
}

template <typename Vec, typename Look = ByRows<Vec>>
const std::uint8_t* windows(const DecodeTables& t, std::uint8_t toggle, const std::uint8_t* q, const std::uint8_t* stop,
                            const std::uint8_t* end, std::uint8_t*& out, DecodeState& state) {
  using Mask = typename Vec::Mask;
  constexpr unsigned W = Vec::width;
  const Look lookups(t);
  const Vec pair_small = Vec::table(t.pair_small), pair_capital = Vec::table(t.pair_capital);
  const Vec tog = Vec::splat(toggle);
  const std::uint8_t* const last = last_window(q, stop, end, W);
  std::uint8_t* o = out;
  Mask in = state.in_stretch ? static_cast<Mask>(~Mask{0}) : 0;
  Mask carry = static_cast<Mask>(state.taken);
  while (q < last) {
    const Vec b0 = Vec::load(q);
    const Mask toggles = mask(eq(b0, tog));
    if (!(toggles | in)) {  // Latin text
      b0.store(o);
      o += W;
      q += W;
      continue;
    }
    const Vec b1 = Vec::load(q + 1);
    const Vec f = lookups.firsts(b0), s = lookups.seconds(b1, eq(b1, tog));
    const auto key = gt(f & s, Vec::splat(0x0F));
    const Vec id = f ^ s;
    // Bit 5 is the small letters'.
    const Vec pair = blend_bit<5>(shuffle(pair_capital, id), shuffle(pair_small, id), b0 & b1);
    const Vec single = b0 ^ lookups.singles(b0);
    Vec r = blend(single, pair, key);
    Mask keys = mask(key);
    if (toggles) {
      const Mask inside = inside_stretch<W>(toggles, in);
      r = blend(b0, r, Vec::from_mask(inside));
      keys &= inside & ~toggles;
    }
    o = store_squeezed(r, keys << 1 | carry | toggles, o);
    q += W;
    carry = keys >> (W - 1);
  }
  out = o;
  state.in_stretch = in != 0;
  state.taken = carry;
  return q;
}

// What the widest windows leave, 16-byte ones take.
template <typename Look = ByRows<V>>
const std::uint8_t* run(const DecodeTables& t, std::uint8_t toggle, const std::uint8_t* q, const std::uint8_t* stop,
                        const std::uint8_t* end, std::uint8_t*& o, DecodeState& state) {
  if constexpr (!std::is_same_v<V, V16>) q = windows<V, Look>(t, toggle, q, stop, end, o, state);
  return windows<V16>(t, toggle, q, stop, end, o, state);
}

}  // namespace decode
