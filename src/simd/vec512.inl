// 64 bytes a vector, for the generic kernels; see vec128.inl. Shuffles work
// within each 16-byte lane, as the instruction does. A compare gives a mask
// register, not a vector of its bytes: blends and masked steps take it as it
// is, where a vector would be made of it and turned back (GCC 12 does not
// fold the two).
// (The broadcasts, extracts and permutes that keep no lane read an undefined
// register, which GCC 12 warns of: these name what the other lanes get.)

// The bytes where a compare holds.
struct K64 {
  __mmask64 k;
};

struct V64 {
  static constexpr std::size_t width = 64;
  using Mask = std::uint64_t;
  using Lanes = K64;
  __m512i r;

  static V64 load(const void* p) { return {_mm512_loadu_si512(p)}; }
  static V64 load_aligned(const void* p) { return {_mm512_load_si512(p)}; }
  static V64 table(const void* p) {
    return {_mm512_maskz_broadcast_i32x4(0xFFFF, _mm_loadu_si128(static_cast<const __m128i*>(p)))};
  }
  static V64 splat(int b) { return {_mm512_set1_epi8(static_cast<char>(b))}; }
  static V64 zero() { return {_mm512_setzero_si512()}; }
  static K64 from_mask(Mask m) { return {m}; }
  void store(void* p) const { _mm512_storeu_si512(p, r); }
  void store_aligned(void* p) const { _mm512_store_si512(p, r); }
};

inline V64 operator&(V64 a, V64 b) { return {_mm512_and_si512(a.r, b.r)}; }
inline V64 operator|(V64 a, V64 b) { return {_mm512_or_si512(a.r, b.r)}; }
inline V64 operator^(V64 a, V64 b) { return {_mm512_xor_si512(a.r, b.r)}; }
inline V64 operator+(V64 a, V64 b) { return {_mm512_add_epi8(a.r, b.r)}; }
inline V64 operator-(V64 a, V64 b) { return {_mm512_sub_epi8(a.r, b.r)}; }
inline V64 andnot(V64 a, V64 b) { return {_mm512_andnot_si512(a.r, b.r)}; }
inline V64 adds_u8(V64 a, V64 b) { return {_mm512_adds_epu8(a.r, b.r)}; }
inline V64 subs_i8(V64 a, V64 b) { return {_mm512_subs_epi8(a.r, b.r)}; }
inline K64 eq(V64 a, V64 b) { return {_mm512_cmpeq_epi8_mask(a.r, b.r)}; }
inline K64 gt(V64 a, V64 b) { return {_mm512_cmpgt_epi8_mask(a.r, b.r)}; }
inline V64 shuffle(V64 table, V64 idx) { return {_mm512_shuffle_epi8(table.r, idx.r)}; }
inline V64 blend(V64 a, V64 b, V64 m) { return {_mm512_mask_blend_epi8(_mm512_movepi8_mask(m.r), a.r, b.r)}; }
inline V64 blend(V64 a, V64 b, K64 m) { return {_mm512_mask_blend_epi8(m.k, a.r, b.r)}; }
template <int K>
inline V64 shl16(V64 a) {
  return {_mm512_slli_epi16(a.r, K)};
}
template <int K>
inline V64 shr16(V64 a) {
  return {_mm512_srli_epi16(a.r, K)};
}
// One test of the bit, not a shift for the blend.
template <int B>
inline V64 blend_bit(V64 a, V64 b, V64 x) {
  return {_mm512_mask_blend_epi8(_mm512_test_epi8_mask(x.r, _mm512_set1_epi8(1 << B)), a.r, b.r)};
}
inline V64::Mask mask(V64 a) { return _mm512_movepi8_mask(a.r); }
inline bool any(V64 a) { return _mm512_test_epi8_mask(a.r, a.r) != 0; }
inline V64::Mask common_bits(V64 a, V64 b) { return _mm512_test_epi8_mask(a.r, b.r); }
inline std::uint64_t sum_bytes(V64 a) {
  const __m512i s = _mm512_sad_epu8(a.r, _mm512_setzero_si512());
  const __m256i h =
      _mm256_add_epi64(_mm512_maskz_extracti64x4_epi64(0xF, s, 0), _mm512_maskz_extracti64x4_epi64(0xF, s, 1));
  const __m128i q = _mm_add_epi64(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1));
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(q) + _mm_extract_epi64(q, 1));
}

// What the generic kernels do with a compare's bytes, as vectors of the other
// widths do it. As integers, not by the mask instructions: the compiler then
// keeps them where they are used, and a loop that ORs them keeps them in a
// general register (the sieve's, ORed in mask registers, made the
// transliteration of groff source 1.5% slower).
inline K64 operator&(K64 a, K64 b) { return {a.k & b.k}; }
inline K64 operator|(K64 a, K64 b) { return {a.k | b.k}; }
inline K64 andnot(K64 a, K64 b) { return {~a.k & b.k}; }
inline V64 andnot(K64 a, V64 b) { return {_mm512_maskz_mov_epi8(~a.k, b.r)}; }
// The bytes of a compare count as -1, as a vector of them does.
inline V64 operator-(V64 a, K64 b) { return {_mm512_mask_sub_epi8(a.r, b.k, a.r, _mm512_set1_epi8(-1))}; }
inline V64::Mask mask(K64 a) { return a.k; }
inline bool any(K64 a) { return a.k != 0; }

// decode
// Compressed in the register and stored whole: the store past the bytes kept
// is within the room and written over next.
inline std::uint8_t* store_squeezed(V64 v, V64::Mask drop, std::uint8_t* o) {
  _mm512_storeu_si512(o, _mm512_maskz_compress_epi8(~drop, v.r));
  return o + 64 - _mm_popcnt_u64(drop);
}

// encode
// The bytes interleaved in two halves, each first byte and its second, by
// two-table permutes; each half keeps its first bytes and the seconds of two,
// compressed in the register and stored whole.
constexpr std::uint64_t FIRSTS = 0x5555555555555555ull, SECONDS = ~FIRSTS;
inline std::uint8_t* store_widened(V64 f, V64 s, V64::Mask two, std::uint8_t* o) {
  const __m512i lo = _mm512_permutex2var_epi8(f.r, _mm512_load_si512(interleave.order[0]), s.r);
  const __m512i hi = _mm512_permutex2var_epi8(f.r, _mm512_load_si512(interleave.order[1]), s.r);
  const std::uint64_t keep_lo = _pdep_u64(two, SECONDS) | FIRSTS, keep_hi = _pdep_u64(two >> 32, SECONDS) | FIRSTS;
  _mm512_storeu_si512(o, _mm512_maskz_compress_epi8(keep_lo, lo));
  o += _mm_popcnt_u64(keep_lo);
  _mm512_storeu_si512(o, _mm512_maskz_compress_epi8(keep_hi, hi));
  return o + _mm_popcnt_u64(keep_hi);
}

template <>
inline unsigned count_bits<V64>(V64::Mask m) {
  return static_cast<unsigned>(_mm_popcnt_u64(m));
}
