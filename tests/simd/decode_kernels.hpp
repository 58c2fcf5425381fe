#pragma once
// What the decoder's kernel tests share: the decoder's kernels (a vector one
// takes all but the last few bytes of a block, the scalar code the rest)
// against the reference, for one version each. Included by one file of each
// test executable, which the instance below then belongs to.
#include <gtest/gtest.h>

#include <string>

#include "tables/codetab.hpp"
#include "util/bytes.hpp"
#include "util/convert.hpp"
#include "util/tiers.hpp"

namespace murtav {

using test::convert;
using test::same_bytes;
using test::settings;

// A tier and a version.
using DecodeKernels = test::TierAndTest<int>;
INSTANTIATE_TEST_SUITE_P(FastPaths, DecodeKernels,
                         ::testing::Combine(test::all_tiers(), ::testing::Range(VERSION_MIN, VERSION_MAX + 1)),
                         test::TierVersionName());

}  // namespace murtav
