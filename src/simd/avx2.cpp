// The tier of AVX2, BMI1, BMI2 and POPCNT: the generic kernels 32 bytes at a time.
#include "simd/config.hpp"
#include "simd/kernels.hpp"

#if MURTAV_SIMD_X86
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "simd/widen.hpp"
#include "tables/decode_tables.hpp"
#include "tables/lanes.hpp"
#include "tables/recode_rows.hpp"

namespace murtav::simd {

const std::uint8_t* decode_avx2(const DecodeTables& t, std::uint8_t toggle, const std::uint8_t* q,
                                 const std::uint8_t* stop, const std::uint8_t* end, std::uint8_t*& o,
                                 DecodeState& state);

MURTAV_TARGET_BEGIN("avx2,bmi,bmi2,popcnt")
namespace avx2 {
#include "simd/vec128.inl"
#include "simd/vec256.inl"
using V = V32;
#include "simd/tier_unit.inl"
}  // namespace avx2
MURTAV_TARGET_END

extern const Kernels avx2_kernels;
const Kernels avx2_kernels = {Tier::avx2,
                              32,
                              avx2::recode::run,
                              avx2::encode::run_for,
                              avx2::encode::latin_copy,
                              decode_avx2,
                              avx2::watch::count,
                              avx2::watch::sieve};

}  // namespace murtav::simd
#endif
