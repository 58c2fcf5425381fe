// The scalar tier: no vector code, the loops that every build has.
#include "simd/kernels.hpp"
#include "tables/recode_rows.hpp"

namespace murtav::simd {

namespace {

void recode(const RecodeTable& t, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
  const ByteMap& map = *t.map;
  for (std::size_t i = 0; i < n; ++i) out[i] = map[in[i]];
}

Tally watch_tally(const std::uint8_t* p, std::size_t n, std::uint8_t t, const CandidateTables& c) {
  std::uint64_t count = 0;
  unsigned seen = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned l = p[i] & 15, h = p[i] >> 4;
    count += p[i] == t;
    // The second pair's byte moves up eight places, so its bit 2 marks candidate 10.
    seen |= (c.lo[0][l] & c.hi[0][h]) | (c.lo[1][l] & c.hi[1][h]) << 8;
  }
  return {count, seen};
}

}  // namespace

// A namespace-scope const has internal linkage unless first declared extern; kernels() links to
// this one.
extern const Kernels scalar_kernels;
// Members not named keep their defaults, width 0 and null pointers, so test one before calling it.
constinit const Kernels scalar_kernels = {.recode = recode, .watch_tally = watch_tally};

}  // namespace murtav::simd
