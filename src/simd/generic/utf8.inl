// UTF-8 of the Russian letters to and from their CP1251 bytes, a vector at a
// time, for UTF-8 to and from the pages (engines/utf8_pages.cpp, which recodes
// CP1251 to the page) and the transliteration (engines/utf8_transliteration.cpp).
// Each stops at the first vector with a byte from 0x80 up that is no letter,
// which the engine takes from there by its own step.

namespace utf8 {

// The bytes of x from lo to hi, as unsigned.
inline typename V::Lanes in_range(V x, int lo, int hi) {
  const V t = (x - V::splat(lo)) ^ V::splat(0x80);
  return andnot(gt(t, V::splat((hi - lo) ^ 0x80)), eq(x, x));
}

// The letters among the bytes of v (n: the bytes one on), by compares: where
// each letter's lead byte is, and then v with its CP1251 byte there. A tier
// that finds them another way gives to_cp1251 its own of this form. The bytes
// are made only once the vector is taken: made before the test that stops
// the loop, they held it up.
template <class X>
struct LeadsByCompares {
  struct Found {
    X v, n;
    typename X::Lanes d0, d1, e81, e91, lead;
    typename X::Mask leads;
    X bytes() const {
      // А..п are D0 90..BF, р..я D1 80..8F; their CP1251 bytes C0..EF and F0..FF.
      X byte = n + blend(X::splat(0x70), X::splat(0x30), d0);
      byte = blend(byte, X::splat(0xA8), d0 & e81);
      byte = blend(byte, X::splat(0xB8), d1 & e91);
      return blend(v, byte, lead);
    }
  };
  Found operator()(X v, X n) const {
    const auto d0 = eq(v, X::splat(0xD0)), d1 = eq(v, X::splat(0xD1));
    const auto e81 = eq(n, X::splat(0x81)), e91 = eq(n, X::splat(0x91));
    const auto lead = (d0 & (in_range(n, 0x90, 0xBF) | e81)) | (d1 & (in_range(n, 0x80, 0x8F) | e91));
    return {v, n, d0, d1, e81, e91, lead, mask(lead)};
  }
};

// From q on, while a vector and the byte after it are before end: ASCII as it
// is, each letter's two bytes as its CP1251 byte, at o. carry: the first byte
// at q is the second of a letter already written. Returns where it stopped,
// past such a second byte. Counting, it adds the LF bytes it took to
// line_ends: a page that lacks a character reports its line, and counting here
// spares the engine a second pass over the input.
template <bool Counting, class Leads = LeadsByCompares<V>>
inline const std::uint8_t* to_cp1251(const std::uint8_t* q, const std::uint8_t* end, std::uint8_t*& out,
                                     unsigned& carry, std::uint64_t& line_ends) {
  constexpr std::size_t W = V::width;
  using Mask = typename V::Mask;
  const Leads leads;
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
    const auto found = leads(v, V::load(q + 1));
    const Mask seconds = (found.leads << 1 | c) & lanes_below<Mask>(W);
    if (high & ~(found.leads | seconds)) break;
    lf += lines;
    o = store_squeezed(found.bytes(), seconds, o);
    c = found.leads >> (W - 1);
    q += W;
  }
  out = o;
  carry = 0;
  line_ends += lf;
  return q + c;
}

// The CP1251 letters among the bytes of v, by compares: which they are, and
// then their UTF-8, the first bytes in v's place (v's own elsewhere) and the
// second bytes (0 elsewhere), made once the vector is taken. A tier that finds
// them another way gives from_cp1251 its own of this form.
template <class X>
struct Utf8ByCompares {
  struct Found {
    X v, upper, yo, small_yo, letter;
    typename X::Mask letters;
    X first() const { return blend(v, blend(X::splat(0xD0), X::splat(0xD1), upper | small_yo), letter); }
    X second() const {
      X s = v - blend(X::splat(0x30), X::splat(0x70), upper);
      s = blend(s, X::splat(0x81), yo);
      s = blend(s, X::splat(0x91), small_yo);
      return blend(X::zero(), s, letter);
    }
  };
  Found operator()(X v) const {
    // C0..FF: the high bit of v with v > 0xBF as a signed byte.
    const X top = gt(v, X::splat(0xBF)) & v, upper = gt(v, X::splat(0xEF)) & v;
    const X yo = eq(v, X::splat(0xA8)), small_yo = eq(v, X::splat(0xB8));
    const X letter = top | yo | small_yo;
    return {v, upper, yo, small_yo, letter, mask(letter)};
  }
};

// The other way, from q while a vector is before end: ASCII as it is, each
// CP1251 letter as its UTF-8, at o.
template <class Utf8 = Utf8ByCompares<V>>
inline const std::uint8_t* from_cp1251(const std::uint8_t* q, const std::uint8_t* end, std::uint8_t*& out) {
  constexpr std::size_t W = V::width;
  const Utf8 utf8;
  std::uint8_t* o = out;
  for (; static_cast<std::size_t>(end - q) >= W; q += W) {
    const V v = V::load(q);
    const typename V::Mask high = mask(v);
    if (high == 0) {
      v.store(o);
      o += W;
      continue;
    }
    const auto found = utf8(v);
    if (high & ~found.letters) break;
    o = store_widened(found.first(), found.second(), found.letters, o);
  }
  out = o;
  return q;
}

}  // namespace utf8
