// The tier of SSSE3 and SSE4.1: the generic kernels 16 bytes at a time.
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

MURTAV_TARGET_BEGIN("ssse3,sse4.1")
namespace sse41 {
#include "simd/vec128.inl"
using V = V16;
#include "simd/tier_unit.inl"
}  // namespace sse41
MURTAV_TARGET_END

extern const Kernels sse41_kernels;
const Kernels sse41_kernels = {Tier::sse41,
                               16,
                               sse41::recode::run,
                               sse41::encode::run_for,
                               sse41::encode::latin_copy,
                               sse41::decode::run,
                               sse41::watch::count,
                               sse41::watch::sieve,
                               sse41::utf8::to_cp1251,
                               sse41::utf8::from_cp1251};

}  // namespace murtav::simd
#endif
