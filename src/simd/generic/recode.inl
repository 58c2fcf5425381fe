// Recoding by the byte map, a vector at a time; one source for every tier,
// included where V is the tier's vector. See tables/recode_rows.hpp.
//
// Bytes below 0x80 are never letters and stay. For the others the low nibble
// indexes all eight 16-byte rows of the map's upper half at once, and bits 4, 5
// and 6, each shifted up to the sign bit that the blend reads, pick the row in
// a tree of three levels: no compare per row.
//
// Vectors of ASCII, Ё, ё and the top quarter alone take a shorter way. Its rows
// hold each image XOR its byte: a shuffle by the byte with bit 7 flipped gives
// 0 for ASCII, so one XOR with the input finishes both kinds, and a folded
// small letter finds its own value in its capital's row. Testing for ASCII
// first would cost Russian text more than it saves English.

namespace recode {

// Row k or k + 1, by bit 4.
inline V pick(const V* rows, int k, V lo, V bit4) {
  return blend(shuffle(rows[k], lo), shuffle(rows[k + 1], lo), bit4);
}

// Any vector with a byte from 0x80 up. Folded: the top quarter from two rows,
// the small letters' images as the capitals' with bit 5 flipped. Kept out of
// line so that its eight rows do not take the registers of the loop.
template <bool Folded>
[[gnu::noinline]] V map_any(const ByteMap& map, V v) {
  V rows[8];
  for (int k = 0; k < 8; ++k) rows[k] = V::table(map.data() + 128 + 16 * k);
  const V lo = v & V::splat(0x0F);
  const V bit4 = shl16<3>(v), bit5 = shl16<2>(v), bit6 = v + v;
  const V lower = blend(pick(rows, 0, lo, bit4), pick(rows, 2, lo, bit4), bit5);
  const V upper = Folded ? pick(rows, 4, lo, bit4) ^ (v & V::splat(0x20))
                         : blend(pick(rows, 4, lo, bit4), pick(rows, 6, lo, bit4), bit5);
  return blend(v, blend(lower, upper, bit6), v);
}

// What the short way needs, made once per call.
struct Top {
  V top[4], high, below_top, bit4only, yo, change0, change1;
  explicit Top(const RecodeTable& t) {
    for (int k = 0; k < 4; ++k) top[k] = V::table(t.rows + 16 * k);
    high = V::splat(0x80);
    below_top = V::splat(-64);
    bit4only = V::splat(0x10);
    yo = V::splat(t.yo);
    change0 = V::splat(t.change[0]);
    change1 = V::splat(t.change[1]);
  }
};

template <bool Folded>
inline V map_vector(const ByteMap& map, const Top& c, V v) {
  // 0x80 to 0xBF, as signed bytes below -64.
  const V second = gt(c.below_top, v);
  const V is_yo = eq(v | c.bit4only, c.yo);
  if (mask(andnot(is_yo, second)) != 0) [[unlikely]]
    return map_any<Folded>(map, v);
  const V idx = v ^ c.high;
  const V bit4 = shl16<3>(v);
  V d = blend(shuffle(c.top[0], idx), shuffle(c.top[1], idx), bit4);
  if (!Folded) d = blend(d, blend(shuffle(c.top[2], idx), shuffle(c.top[3], idx), bit4), shl16<2>(v));
  // The maps that fold change Ё and ё alike.
  const V yo_change = Folded ? c.change0 : blend(c.change0, c.change1, bit4);
  return blend(d, yo_change, is_yo) ^ v;
}

template <bool Folded>
void map(const RecodeTable& t, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
  const ByteMap& map = *t.map;
  const Top c(t);
  constexpr std::size_t W = V::width, STEP = 64, K = STEP / W;
  std::size_t i = 0;
  // ASCII is told 64 bytes at a time: Russian text has fewer such stretches
  // than of 32, so the test costs it fewer mispredictions.
  for (; i + STEP <= n; i += STEP) {
    V v[K];
    V all = V::zero();
    for (std::size_t k = 0; k < K; ++k) {
      v[k] = V::load(in + i + W * k);
      all = all | v[k];
    }
    if (mask(all) == 0) {
      // In place, ASCII is where it belongs.
      if (out != in)
        for (std::size_t k = 0; k < K; ++k) v[k].store(out + i + W * k);
      continue;
    }
    for (std::size_t k = 0; k < K; ++k) map_vector<Folded>(map, c, v[k]).store(out + i + W * k);
  }
  for (; i + W <= n; i += W) map_vector<Folded>(map, c, V::load(in + i)).store(out + i);
  for (; i < n; ++i) out[i] = map[in[i]];
}

inline void run(const RecodeTable& t, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
  if (t.folded)
    map<true>(t, in, out, n);
  else
    map<false>(t, in, out, n);
}

}  // namespace recode
