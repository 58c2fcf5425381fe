#pragma once
// Whether this build has vector code, and how a translation unit puts its
// functions under one target. MURTAV_NO_SIMD builds the scalar tier alone.

#if !defined(MURTAV_NO_SIMD) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define MURTAV_SIMD_X86 1
#else
#define MURTAV_SIMD_X86 0
#endif

// Every function defined between the two takes the target; the standard
// headers and the intrinsics are included before, so none of their inline
// functions is compiled for it and picked by the linker for other callers.
#if defined(__clang__)
#define MURTAV_TARGET_BEGIN(features) \
  _Pragma(MURTAV_STRINGIFY(clang attribute push(__attribute__((target(features))), apply_to = function)))
#define MURTAV_TARGET_END _Pragma("clang attribute pop")
#else
#define MURTAV_TARGET_BEGIN(features) _Pragma("GCC push_options") _Pragma(MURTAV_STRINGIFY(GCC target(features)))
#define MURTAV_TARGET_END _Pragma("GCC pop_options")
#endif
#define MURTAV_STRINGIFY(x) #x
