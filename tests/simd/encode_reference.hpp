#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "util/bytes.hpp"
#include "util/convert.hpp"
#include "util/tiers.hpp"

namespace murtav::test {

// The product with each kernel against the reference.
inline void same_as_reference(const Settings& s, const std::string& in, test::Tier k, std::size_t readsize = SIZE_MAX) {
  const std::string want = test::convert(s, in, true);
  ASSERT_TRUE(test::same_bytes(test::convert(s, in, false, readsize), want))
      << test::name(k) << " page " << s.encinp << " v" << s.verout << ", reads of " << readsize << ", input "
      << (in.size() <= 200 ? test::hex(in) : std::to_string(in.size()) + " bytes");
}

}  // namespace murtav::test
