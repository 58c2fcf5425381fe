// The body of a vector tier's translation unit: the generic kernels compiled
// for V, under the target that the including unit has set. Included once per
// tier, inside that tier's namespace.

#include "simd/generic/decode.inl"
#include "simd/generic/encode.inl"
#include "simd/generic/recode.inl"
#include "simd/generic/utf8.inl"
#include "simd/generic/watch.inl"
