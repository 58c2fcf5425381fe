// The tier of AVX2, BMI1, BMI2 and POPCNT: the generic kernels 32 bytes at a time.
#include "simd/config.hpp"
#include "simd/kernels.hpp"

#if MURTAV_SIMD_X86
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "simd/squeeze.hpp"
#include "simd/widen.hpp"
#include "tables/decode_tables.hpp"
#include "tables/lanes.hpp"
#include "tables/recode_rows.hpp"

namespace murtav::simd {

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
                              avx2::decode::run,
                              avx2::watch::count,
                              avx2::watch::sieve,
                              avx2::utf8::to_cp1251,
                              avx2::utf8::from_cp1251};

}  // namespace murtav::simd
#endif
