// The toggle watch's two loops, a vector at a time; see pipeline/watch.hpp.

namespace watch {

// One vector: its candidates into seen (pair k into seen[k]), its toggles
// added to the byte counts in hits.
inline void one(const std::uint8_t* at, const V (&los)[2], const V (&his)[2], V tog, V (&seen)[2], V& hits) {
  const V nib = V::splat(0x0F);
  const V v = V::load(at);
  const V lv = v & nib, hv = shr16<4>(v) & nib;
  for (int k = 0; k < 2; ++k) seen[k] = seen[k] | (shuffle(los[k], lv) & shuffle(his[k], hv));
  hits = hits - eq(v, tog);
}

// The toggles and the candidates.
inline Tally tally(const std::uint8_t* p, std::size_t n, std::uint8_t t, const CandidateTables& c) {
  constexpr std::size_t W = V::width;
  V los[2], his[2], acc[2];
  for (int k = 0; k < 2; ++k) {
    los[k] = V::table(c.lo[k]);
    his[k] = V::table(c.hi[k]);
    acc[k] = V::zero();
  }
  const V tog = V::splat(t);
  std::uint64_t count = 0;
  std::size_t i = 0;
  // Counted in bytes, each of which takes at most 255 before it is summed.
  while (i + W <= n) {
    const std::size_t stop = i + std::min<std::size_t>((n - i) & ~(W - 1), 255 * W);
    V hits = V::zero();
    for (; i + 2 * W <= stop; i += 2 * W) {
      one(p + i, los, his, tog, acc, hits);
      one(p + i + W, los, his, tog, acc, hits);
    }
    if (i < stop) {
      one(p + i, los, his, tog, acc, hits);
      i += W;
    }
    count += sum_bytes(hits);
  }
  unsigned seen = 0;
  for (int k = 0; k < 2; ++k) {
    alignas(W) std::uint8_t bytes[W];
    acc[k].store_aligned(bytes);
    for (std::uint8_t b : bytes) seen |= static_cast<unsigned>(b) << 8 * k;
  }
  for (; i < n; ++i) {
    const unsigned l = p[i] & 15, h = p[i] >> 4;
    count += p[i] == t;
    seen |= (c.lo[0][l] & c.hi[0][h]) | (c.lo[1][l] & c.hi[1][h]) << 8;
  }
  return {count, seen};
}

// The bytes of a vector that are one of the table's: an ASCII byte selects
// the entry of its low four bits, a high one selects 0.
inline typename V::Lanes listed(V v, V table) { return eq(v, shuffle(table, v)); }

// The bytes looked for in a vector, by one table or two of the kind above. A
// tier that finds them another way gives sieve_by its own of this form.
template <int TABLES>
struct ByTables {
  V a, b;
  ByTables(const std::uint8_t* t1, const std::uint8_t* t2) : a(V::table(t1)), b(V::table(t2)) {}
  typename V::Lanes operator()(V v) const {
    if constexpr (TABLES > 1)
      return listed(v, a) | listed(v, b);
    else
      return listed(v, a);
  }
};

template <class Look>
std::size_t sieve_by(const std::uint8_t* p, std::size_t n, std::size_t step, const Look& sought) {
  std::size_t i = 0;
  for (; i + step <= n; i += step) {
    typename V::Lanes found{};
    for (std::size_t k = 0; k < step; k += V::width) found = found | sought(V::load(p + i + k));
    if (any(found)) break;
  }
  return i;
}

inline std::size_t sieve(const std::uint8_t* p, std::size_t n, std::size_t step, const std::uint8_t* t1,
                         const std::uint8_t* t2, int tables) {
  return tables == 1 ? sieve_by(p, n, step, ByTables<1>(t1, t2)) : sieve_by(p, n, step, ByTables<2>(t1, t2));
}

}  // namespace watch
