// The body of a vector tier's translation unit: the generic kernels compiled
// for V, under the target that the including unit has set. Included once per
// tier, inside that tier's namespace.

#include "simd/generic/decode.inl"
#include "simd/generic/encode.inl"
#include "simd/generic/recode.inl"
#include "simd/generic/utf8.inl"
#include "simd/generic/watch.inl"

// The tier's kernels, for the unit to name.
constexpr Kernels tier_kernels(Tier t) {
  return {t,
          V::width,
          recode::run,
          encode::run_for,
          encode::latin_copy,
          decode::run,
          watch::count,
          watch::tally,
          watch::sieve,
          utf8::to_cp1251<false>,
          utf8::to_cp1251<true>,
          utf8::from_cp1251};
}
