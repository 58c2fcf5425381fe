#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables/codetab.hpp"
#include "util/convert.hpp"
#include "util/process.hpp"
#include "util/tiers.hpp"

namespace murtav::test {

// One conversion with its exact expected output: checked in-process on a tier
// and by the reference, with reads of one byte and of whole blocks, and, in
// the test of the tier that the program runs here, as the program run as a
// process with the same arguments.
struct Case {
  std::vector<std::string> args;  // InpEncoding OutEncoding [LanguageToggle]
  std::string input;
  std::string want;
  std::string warning = "";  // what the program says on standard error
};

inline void check_case(const Case& k, Tier tier) {
  std::string line;
  for (const auto& a : k.args) line += "«" + a + "» ";
  SCOPED_TRACE(line + std::to_string(k.input.size()) + " bytes: " + hex(k.input.substr(0, 48)) + " ... " +
               hex(k.input.substr(k.input.size() > 48 ? k.input.size() - 48 : 0)));
  const Settings s = settings_of(k.args);
  for (bool ref : {false, true}) {
    const std::string who = ref ? "reference" : std::string("product, ") + name(tier);
    for (std::size_t readsize : {SIZE_MAX, std::size_t{1}, std::size_t{4095}}) {
      if (readsize == 1 && k.input.size() > 30000) continue;
      const std::string got = ref ? convert(s, k.input, true, readsize) : convert(s, k.input, tier, readsize);
      ASSERT_EQ(hex(got.substr(0, 200)), hex(k.want.substr(0, 200))) << who << ", reads of " << readsize;
      ASSERT_EQ(got, k.want) << who << ", reads of " << readsize;
    }
  }
  // The program takes the best tier, as MURTAV_TIER leaves it for this process too.
  if (tier != simd::best_tier()) return;
  const test::Outcome r = run_murtav(k.args, k.input);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, k.warning);
  EXPECT_EQ(hex(r.out.substr(0, 200)), hex(k.want.substr(0, 200)));
  EXPECT_EQ(r.out, k.want);
}

}  // namespace murtav::test
