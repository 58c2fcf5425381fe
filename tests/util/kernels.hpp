#pragma once
// Running a test with each kernel the machine has.
#include "conv/kernels.hpp"

namespace murtav::test {

inline constexpr Isa KERNELS[] = {Isa::scalar, Isa::ssse3, Isa::avx2};

// Lowers the limit to k; false where the machine has less, which would run a
// lower kernel again.
inline bool use(Isa k) {
  limit_isa(k);
  return isa() == k;
}

inline const char* name(Isa k) { return k == Isa::avx2 ? "avx2" : k == Isa::ssse3 ? "ssse3" : "scalar"; }

// The best kernel again when the test ends, also when an assertion ends it early.
struct RestoreKernels {
  ~RestoreKernels() { limit_isa(Isa::avx2); }
};

}  // namespace murtav::test
