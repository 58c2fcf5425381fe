// 32 bytes a vector, for the generic kernels; see vec128.inl. Shuffles work
// within each 16-byte half, as the instructions do.

struct V32 {
  static constexpr std::size_t width = 32;
  using Mask = std::uint32_t;
  using Lanes = V32;
  __m256i r;

  static V32 load(const void* p) { return {_mm256_loadu_si256(static_cast<const __m256i*>(p))}; }
  static V32 load_aligned(const void* p) { return {_mm256_load_si256(static_cast<const __m256i*>(p))}; }
  static V32 table(const void* p) {
    return {_mm256_broadcastsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(p)))};
  }
  static V32 splat(int b) { return {_mm256_set1_epi8(static_cast<char>(b))}; }
  static V32 zero() { return {_mm256_setzero_si256()}; }
  static V32 from_mask(Mask m) {
    const __m256i bytes =
        _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(m)),
                            _mm256_setr_epi64x(0, 0x0101010101010101, 0x0202020202020202, 0x0303030303030303));
    const __m256i bits = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201));
    return {_mm256_cmpeq_epi8(_mm256_and_si256(bytes, bits), bits)};
  }
  void store(void* p) const { _mm256_storeu_si256(static_cast<__m256i*>(p), r); }
  void store_aligned(void* p) const { _mm256_store_si256(static_cast<__m256i*>(p), r); }
  __m128i lane(int k) const { return k ? _mm256_extracti128_si256(r, 1) : _mm256_castsi256_si128(r); }
};

inline V32 operator&(V32 a, V32 b) { return {_mm256_and_si256(a.r, b.r)}; }
inline V32 operator|(V32 a, V32 b) { return {_mm256_or_si256(a.r, b.r)}; }
inline V32 operator^(V32 a, V32 b) { return {_mm256_xor_si256(a.r, b.r)}; }
inline V32 operator+(V32 a, V32 b) { return {_mm256_add_epi8(a.r, b.r)}; }
inline V32 operator-(V32 a, V32 b) { return {_mm256_sub_epi8(a.r, b.r)}; }
inline V32 andnot(V32 a, V32 b) { return {_mm256_andnot_si256(a.r, b.r)}; }
inline V32 adds_u8(V32 a, V32 b) { return {_mm256_adds_epu8(a.r, b.r)}; }
inline V32 subs_i8(V32 a, V32 b) { return {_mm256_subs_epi8(a.r, b.r)}; }
inline V32 eq(V32 a, V32 b) { return {_mm256_cmpeq_epi8(a.r, b.r)}; }
inline V32 gt(V32 a, V32 b) { return {_mm256_cmpgt_epi8(a.r, b.r)}; }
inline V32 shuffle(V32 table, V32 idx) { return {_mm256_shuffle_epi8(table.r, idx.r)}; }
inline V32 blend(V32 a, V32 b, V32 m) { return {_mm256_blendv_epi8(a.r, b.r, m.r)}; }
template <int K>
inline V32 shl16(V32 a) {
  return {_mm256_slli_epi16(a.r, K)};
}
template <int K>
inline V32 shr16(V32 a) {
  return {_mm256_srli_epi16(a.r, K)};
}
template <int B>
inline V32 blend_bit(V32 a, V32 b, V32 x) {
  return blend(a, b, shl16<7 - B>(x));
}
inline V32::Mask mask(V32 a) { return static_cast<V32::Mask>(_mm256_movemask_epi8(a.r)); }
inline bool any(V32 a) { return !_mm256_testz_si256(a.r, a.r); }
inline V32::Mask common_bits(V32 a, V32 b) { return mask(eq(a & b, V32::zero())) ^ 0xFFFFFFFFu; }
inline std::uint64_t sum_bytes(V32 a) {
  const __m256i s = _mm256_sad_epu8(a.r, _mm256_setzero_si256());
  return static_cast<std::uint64_t>(_mm256_extract_epi64(s, 0) + _mm256_extract_epi64(s, 1) +
                                    _mm256_extract_epi64(s, 2) + _mm256_extract_epi64(s, 3));
}

// decode
// See vec128.inl. The end is counted with POPCNT rather than by the two lanes'
// table lookups one after the other.
inline std::uint8_t* store_squeezed(V32 v, V32::Mask drop, std::uint8_t* o) {
  squeeze_lane(v.lane(1), drop >> 16, squeeze_lane(v.lane(0), drop, o));
  return o + 32 - static_cast<unsigned>(_mm_popcnt_u32(drop));
}

// encode
// A whole interleaved group, see widen_group; at: its bits times 16, the place
// of its shuffle, whose bits are as many.
inline std::uint8_t* widen_eight(std::uint8_t* o, __m128i g, std::uint64_t at) {
  const __m128i s = _mm_load_si128(reinterpret_cast<const __m128i*>(&widen.shuffle[0][0] + at));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(g, s));
  return o + 8 + static_cast<std::uint64_t>(__builtin_popcountll(at));
}
inline std::uint8_t* store_widened(V32 f, V32 s, V32::Mask two, std::uint8_t* o) {
  const __m256i lo = _mm256_unpacklo_epi8(f.r, s.r), hi = _mm256_unpackhi_epi8(f.r, s.r);
  // Each group's bits moved to where they index a shuffle, in one shift each.
  const std::uint64_t b = two;
  o = widen_eight(o, _mm256_castsi256_si128(lo), b << 4 & 0xFF0u);
  o = widen_eight(o, _mm256_castsi256_si128(hi), b >> 4 & 0xFF0u);
  o = widen_eight(o, _mm256_extracti128_si256(lo, 1), b >> 12 & 0xFF0u);
  return widen_eight(o, _mm256_extracti128_si256(hi, 1), b >> 20 & 0xFF0u);
}
template <>
inline unsigned count_bits<V32>(V32::Mask m) {
  return static_cast<unsigned>(__builtin_popcount(m));
}
