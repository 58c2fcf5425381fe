#pragma once
// What the encoder's kernel tests share: each kernel against the reference,
// and the names they use for it.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "simd/kernels.hpp"
#include "tables/codetab.hpp"
#include "tables/lanes.hpp"
#include "tables/pairs.hpp"
#include "tables/rules.hpp"
#include "util/bytes.hpp"
#include "util/convert.hpp"
#include "util/corpus.hpp"
#include "util/tiers.hpp"

namespace murtav::test {

// The product on a tier against the reference.
inline void same_as_reference(const Settings& s, const std::string& in, Tier tier, std::size_t readsize = SIZE_MAX) {
  const std::string want = test::convert(s, in, true);
  ASSERT_TRUE(test::same_bytes(test::convert(s, in, tier, readsize), want))
      << test::name(tier) << " page " << s.encinp << " v" << s.verout << ", reads of " << readsize << ", input "
      << (in.size() <= 200 ? test::hex(in) : std::to_string(in.size()) + " bytes");
}

}  // namespace murtav::test

namespace murtav {

using test::convert;
using test::name;
using test::same_as_reference;
using test::same_bytes;
using test::settings;

}  // namespace murtav
