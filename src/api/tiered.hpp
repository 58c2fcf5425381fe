#pragma once
// A converter on a tier of one's choice, for the tests and benchmarks that run
// each tier the machine has; the library's callers get the best one.
#include "murtav/murtav.hpp"
#include "simd/tier.hpp"

namespace murtav::detail {

struct ConverterAccess {
  // Throws std::invalid_argument where this processor cannot run the tier.
  static Converter make(Encoding from, Encoding to, Options options, simd::Tier tier);
};

}  // namespace murtav::detail
