// Masks of a vector's lanes, one bit a byte in the low `width` bits of the
// wrapper's Mask: a std::uint32_t for 16 and 32 lanes, a std::uint64_t for
// 64. What the generic kernels ask of them, for every width. Included inside
// a tier's namespace and target before the wrappers; no include guard.

// The lowest lane of m, which is not 0.
template <class M>
inline unsigned lowest(M m) {
  static_assert(std::is_unsigned_v<M> && (sizeof(M) == 4 || sizeof(M) == 8));
  if constexpr (sizeof(M) == 4)
    return static_cast<unsigned>(__builtin_ctz(m));
  else
    return static_cast<unsigned>(__builtin_ctzll(m));
}

// The highest lane of m, which is not 0.
template <class M>
inline unsigned highest(M m) {
  static_assert(std::is_unsigned_v<M> && (sizeof(M) == 4 || sizeof(M) == 8));
  if constexpr (sizeof(M) == 4)
    return 31 - static_cast<unsigned>(__builtin_clz(m));
  else
    return 63 - static_cast<unsigned>(__builtin_clzll(m));
}

// The lanes below n, which may be all of them.
template <class M>
inline M lanes_below(unsigned n) {
  static_assert(std::is_unsigned_v<M> && (sizeof(M) == 4 || sizeof(M) == 8));
  if constexpr (sizeof(M) == 4)
    return static_cast<M>((1ull << n) - 1);
  else
    return n < 64 ? (M{1} << n) - 1 : ~M{0};
}
