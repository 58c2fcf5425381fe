// UTF-8 of the Russian letters to and from their CP1251 bytes, a vector at a
// time, for the transliteration of UTF-8 text (engines/utf8_transliteration.cpp).
// Each stops at the first vector with a byte from 0x80 up that is no letter,
// which the engine takes byte by byte.

namespace utf8 {

// The bytes of x from lo to hi, as unsigned: all ones there.
inline V in_range(V x, int lo, int hi) {
  const V t = (x - V::splat(lo)) ^ V::splat(0x80);
  return andnot(gt(t, V::splat((hi - lo) ^ 0x80)), eq(x, x));
}

// From q on, while a vector and the byte after it are before end: ASCII as it
// is, each letter's two bytes as its CP1251 byte, at o. carry: the first byte
// at q is the second of a letter already written. Returns where it stopped,
// past such a second byte. Counting, it adds the LF bytes it took to
// line_ends: a page that lacks a character reports its line, and counting here
// spares the engine a second pass over the input.
template <bool Counting>
inline const std::uint8_t* to_cp1251(const std::uint8_t* q, const std::uint8_t* end, std::uint8_t*& out,
                                     unsigned& carry, std::uint64_t& line_ends) {
  constexpr std::size_t W = V::width;
  using Mask = typename V::Mask;
  std::uint8_t* o = out;
  Mask c = carry;
  std::uint64_t lf = 0;
  while (static_cast<std::size_t>(end - q) > W) {
    const V v = V::load(q);
    const Mask high = mask(v);
    const unsigned lines = Counting ? count_bits<V>(mask(eq(v, V::splat('\n')))) : 0;
    if ((high | c) == 0) {
      lf += lines;
      v.store(o);
      o += W;
      q += W;
      continue;
    }
    const V n = V::load(q + 1);
    const V d0 = eq(v, V::splat(0xD0)), d1 = eq(v, V::splat(0xD1));
    const V e81 = eq(n, V::splat(0x81)), e91 = eq(n, V::splat(0x91));
    const V lead = (d0 & (in_range(n, 0x90, 0xBF) | e81)) | (d1 & (in_range(n, 0x80, 0x8F) | e91));
    const Mask letters = mask(lead);
    const Mask seconds = (letters << 1 | c) & lanes_below<Mask>(W);
    if (high & ~(letters | seconds)) break;
    lf += lines;
    // А..п are D0 90..BF, р..я D1 80..8F; their CP1251 bytes C0..EF and F0..FF.
    V byte = n + blend(V::splat(0x70), V::splat(0x30), d0);
    byte = blend(byte, V::splat(0xA8), d0 & e81);
    byte = blend(byte, V::splat(0xB8), d1 & e91);
    o = store_squeezed(blend(v, byte, lead), seconds, o);
    c = letters >> (W - 1);
    q += W;
  }
  out = o;
  carry = 0;
  line_ends += lf;
  return q + c;
}

// The other way, from q while a vector is before end: ASCII as it is, each
// CP1251 letter as its UTF-8, at o.
inline const std::uint8_t* from_cp1251(const std::uint8_t* q, const std::uint8_t* end, std::uint8_t*& out) {
  constexpr std::size_t W = V::width;
  std::uint8_t* o = out;
  for (; static_cast<std::size_t>(end - q) >= W; q += W) {
    const V v = V::load(q);
    const typename V::Mask high = mask(v);
    if (high == 0) {
      v.store(o);
      o += W;
      continue;
    }
    // C0..FF: the high bit of v with v > 0xBF as a signed byte.
    const V top = gt(v, V::splat(0xBF)) & v, upper = gt(v, V::splat(0xEF)) & v;
    const V yo = eq(v, V::splat(0xA8)), small_yo = eq(v, V::splat(0xB8));
    const V letter = top | yo | small_yo;
    if (high & ~mask(letter)) break;
    const V first = blend(V::splat(0xD0), V::splat(0xD1), upper | small_yo);
    V second = v - blend(V::splat(0x30), V::splat(0x70), upper);
    second = blend(second, V::splat(0x81), yo);
    second = blend(second, V::splat(0x91), small_yo);
    o = store_widened(blend(v, first, letter), blend(V::zero(), second, letter), mask(letter), o);
  }
  out = o;
  return q;
}

}  // namespace utf8
