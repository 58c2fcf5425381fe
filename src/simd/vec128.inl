// 16 bytes a vector, for the generic kernels. Included inside a tier's
// namespace and target, so each tier compiles its own copy. No include
// guard: every tier includes it once.

struct V16 {
  static constexpr std::size_t width = 16;
  using Mask = std::uint32_t;  // one bit a byte, in the low `width` bits
  // What a compare gives: all ones in the bytes where it holds. Blends and
  // masks take it as any other vector.
  using Lanes = V16;
  __m128i r;

  static V16 load(const void* p) { return {_mm_loadu_si128(static_cast<const __m128i*>(p))}; }
  static V16 load_aligned(const void* p) { return {_mm_load_si128(static_cast<const __m128i*>(p))}; }
  // A table of 16 bytes that a shuffle looks up, in each 16-byte lane.
  static V16 table(const void* p) { return load(p); }
  static V16 splat(int b) { return {_mm_set1_epi8(static_cast<char>(b))}; }
  static V16 zero() { return {_mm_setzero_si128()}; }
  // Byte i all ones where bit i of m is set.
  static V16 from_mask(Mask m) {
    const __m128i bytes =
        _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(m)), _mm_set_epi64x(0x0101010101010101, 0));
    const __m128i bits = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201));
    return {_mm_cmpeq_epi8(_mm_and_si128(bytes, bits), bits)};
  }
  void store(void* p) const { _mm_storeu_si128(static_cast<__m128i*>(p), r); }
  void store_aligned(void* p) const { _mm_store_si128(static_cast<__m128i*>(p), r); }
  // The 16-byte lane k (0 here).
  __m128i lane(int) const { return r; }
};

inline V16 operator&(V16 a, V16 b) { return {_mm_and_si128(a.r, b.r)}; }
inline V16 operator|(V16 a, V16 b) { return {_mm_or_si128(a.r, b.r)}; }
inline V16 operator^(V16 a, V16 b) { return {_mm_xor_si128(a.r, b.r)}; }
inline V16 operator+(V16 a, V16 b) { return {_mm_add_epi8(a.r, b.r)}; }
inline V16 operator-(V16 a, V16 b) { return {_mm_sub_epi8(a.r, b.r)}; }
inline V16 andnot(V16 a, V16 b) { return {_mm_andnot_si128(a.r, b.r)}; }  // ~a & b
inline V16 adds_u8(V16 a, V16 b) { return {_mm_adds_epu8(a.r, b.r)}; }
inline V16 subs_i8(V16 a, V16 b) { return {_mm_subs_epi8(a.r, b.r)}; }
inline V16 eq(V16 a, V16 b) { return {_mm_cmpeq_epi8(a.r, b.r)}; }
inline V16 gt(V16 a, V16 b) { return {_mm_cmpgt_epi8(a.r, b.r)}; }  // signed
// Within each 16-byte lane: the table's byte at the low four bits of each
// index, 0 where the index has its high bit.
inline V16 shuffle(V16 table, V16 idx) { return {_mm_shuffle_epi8(table.r, idx.r)}; }
// b where the high bit of m is set, else a.
inline V16 blend(V16 a, V16 b, V16 m) { return {_mm_blendv_epi8(a.r, b.r, m.r)}; }
template <int K>
inline V16 shl16(V16 a) {
  return {_mm_slli_epi16(a.r, K)};
}
// b where bit B of x is set, else a: the bit moved to the top, where the
// blend looks.
template <int B>
inline V16 blend_bit(V16 a, V16 b, V16 x) {
  return blend(a, b, shl16<7 - B>(x));
}
template <int K>
inline V16 shr16(V16 a) {
  return {_mm_srli_epi16(a.r, K)};
}
// The high bits.
inline V16::Mask mask(V16 a) { return static_cast<V16::Mask>(_mm_movemask_epi8(a.r)); }
inline bool any(V16 a) { return !_mm_testz_si128(a.r, a.r); }
// The bytes where a and b have a bit in common.
inline V16::Mask common_bits(V16 a, V16 b) { return mask(eq(a & b, V16::zero())) ^ 0xFFFFu; }
// The sum of all bytes, each taken as unsigned.
inline std::uint64_t sum_bytes(V16 a) {
  const __m128i s = _mm_sad_epu8(a.r, _mm_setzero_si128());
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(s)) + static_cast<std::uint64_t>(_mm_extract_epi64(s, 1));
}

// decode
// The 16 bytes of a lane, those in drop (its low 16 bits) left out, stored at o;
// returns their end. Stores reach o + 16.
inline std::uint8_t* squeeze_lane(__m128i v, unsigned drop, std::uint8_t* o) {
  const unsigned g0 = drop & 0xFF, g1 = drop >> 8 & 0xFF;
  const __m128i r = _mm_shuffle_epi8(
      v, _mm_set_epi64x(static_cast<long long>(squeeze.high[g1]), static_cast<long long>(squeeze.low[g0])));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o), r);
  o += squeeze.kept[g0];
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_unpackhi_epi64(r, r));
  return o + squeeze.kept[g1];
}
// The bytes of v whose bit in drop is clear, stored at o in their order; returns
// their end. The kept bytes are counted by table: SSE4.1 has no POPCNT.
inline std::uint8_t* store_squeezed(V16 v, V16::Mask drop, std::uint8_t* o) { return squeeze_lane(v.r, drop, o); }
// encode
// The first 8 bytes of an interleaved group (each byte, then its second) to o,
// the second where its bit in m (8 bits) is set; returns their end.
inline std::uint8_t* widen_group(std::uint8_t* o, __m128i g, unsigned m) {
  const __m128i s = _mm_load_si128(reinterpret_cast<const __m128i*>(widen.shuffle[m]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(g, s));
  return o + 8 + widen.extra[m];
}
// Each byte of f, followed by its byte of s where its bit in two is set, stored
// at o in their order; returns their end. Stores reach o + 2 * width.
inline std::uint8_t* store_widened(V16 f, V16 s, V16::Mask two, std::uint8_t* o) {
  o = widen_group(o, _mm_unpacklo_epi8(f.r, s.r), two & 0xFF);
  return widen_group(o, _mm_unpackhi_epi8(f.r, s.r), two >> 8 & 0xFF);
}
// The bits set in a mask of the vector's lanes. One primary for every width,
// here, as every tier includes this file first.
template <class W>
unsigned count_bits(typename W::Mask m);
// By table: SSE4.1 has no POPCNT.
template <>
inline unsigned count_bits<V16>(V16::Mask m) {
  return widen.extra[m & 0xFF] + widen.extra[m >> 8 & 0xFF];
}
