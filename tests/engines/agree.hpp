#pragma once
// What the engines' tests share: the product against the reference engines,
// and the names they use for it.
#include <gtest/gtest.h>

#include <string>

#include "tables/codetab.hpp"
#include "util/bytes.hpp"
#include "util/convert.hpp"
#include "util/tiers.hpp"

namespace murtav::test {

// The product on a tier against the reference engines.
inline void same_both_ways(const Settings& s, const std::string& in, Tier tier) {
  const std::string product = convert(s, in, tier), reference = convert(s, in, true);
  if (product == reference) return;  // the hex text only for a failure: this runs millions of times
  ASSERT_EQ(test::hex(product), test::hex(reference))
      << s.encinp << " to " << s.encout << " v" << s.verinp << " on " << test::name(tier) << ": " << test::hex(in);
}

}  // namespace murtav::test

namespace murtav {

using test::convert;
using test::same_both_ways;
using test::same_bytes;
using test::settings;

}  // namespace murtav
