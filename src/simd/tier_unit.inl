// The body of a vector tier's translation unit: the generic kernels compiled
// for V, under the target that the including unit has set. Included once per
// tier, inside that tier's namespace.

#include "simd/generic/decode.inl"
#include "simd/generic/encode.inl"
#include "simd/generic/recode.inl"
#include "simd/generic/utf8.inl"
#include "simd/generic/watch.inl"

// The tier's kernels, for the unit to name.
constexpr Kernels tier_kernels() {
  return {.width = V::width,
          .recode = recode::run,
          .encode_run = encode::run_for,
          .latin_copy = encode::latin_copy,
          .decode = decode::run<>,
          .watch_tally = watch::tally,
          .watch_sieve = watch::sieve,
          .to_cp1251 = utf8::to_cp1251<false>,
          .to_cp1251_counting = utf8::to_cp1251<true>,
          .from_cp1251 = utf8::from_cp1251<>};
}
