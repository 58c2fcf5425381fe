#include "simd/kernels.hpp"

#include "simd/config.hpp"

namespace murtav::simd {

extern const Kernels scalar_kernels;
#if MURTAV_SIMD_X86
extern const Kernels sse41_kernels;
extern const Kernels avx2_kernels;
Recode avx512_recode();
WatchTally avx512_watch_tally();
WatchSieve avx512_watch_sieve();
const std::uint8_t* avx512_decode(const DecodeTables& t, std::uint8_t toggle, const std::uint8_t* q,
                                  const std::uint8_t* stop, const std::uint8_t* end, std::uint8_t*& o,
                                  DecodeState& state);
EncodeRun avx512_encode_run_for(const EncodeLanes& t);
ToCp1251 avx512_to_cp1251(bool counting);
FromCp1251 avx512_from_cp1251();
LatinCopy avx512_latin_copy();

namespace {
// The AVX2 tier's, with what AVX-512 does better in their place.
Kernels make_avx512() {
  Kernels k = avx2_kernels;
  k.recode = avx512_recode();
  k.watch_tally = avx512_watch_tally();
  k.watch_sieve = avx512_watch_sieve();
  k.decode = avx512_decode;
  k.encode_run = avx512_encode_run_for;
  k.to_cp1251 = avx512_to_cp1251(false);
  k.to_cp1251_counting = avx512_to_cp1251(true);
  k.from_cp1251 = avx512_from_cp1251();
  k.latin_copy = avx512_latin_copy();
  return k;
}
}  // namespace
#endif

const Kernels& kernels(Tier t) {
#if MURTAV_SIMD_X86
  if (t == Tier::avx512) {
    static const Kernels avx512 = make_avx512();
    return avx512;
  }
  if (t == Tier::avx2) return avx2_kernels;
  if (t == Tier::sse41) return sse41_kernels;
#else
  (void)t;
#endif
  return scalar_kernels;
}

}  // namespace murtav::simd
