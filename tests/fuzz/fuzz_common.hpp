#pragma once
// Shared by the fuzz targets: each checks properties of one engine and aborts
// with a message when one fails, so libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "simd/tier.hpp"
#include "util/convert.hpp"

#define FUZZ_CHECK(cond)                                                               \
  do {                                                                                 \
    if (!(cond)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                    \
    }                                                                                  \
  } while (0)

namespace murtav::test {

// One of the tiers this machine runs, chosen by pick: the same input takes the
// same tier in every run, whatever the inputs before it took.
inline simd::Tier tier_of(unsigned pick) {
  simd::Tier runs[std::size(simd::TIERS)];
  std::size_t n = 0;
  for (const simd::Tier t : simd::TIERS)
    if (simd::can_run(t)) runs[n++] = t;
  return runs[pick % n];
}

}  // namespace murtav::test
