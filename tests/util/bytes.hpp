#pragma once
#include <gtest/gtest.h>

#include <string>

#include "util/convert.hpp"

namespace murtav::test {

// Equal bytes, or where they first differ: long outputs stay out of the message.
inline testing::AssertionResult same_bytes(const std::string& got, const std::string& want) {
  if (got == want) return testing::AssertionSuccess();
  std::size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  const std::size_t from = i < 8 ? 0 : i - 8;
  return testing::AssertionFailure() << got.size() << " bytes, want " << want.size() << "; first difference at " << i
                                     << ": got " << hex(got.substr(from, 24)) << ", want "
                                     << hex(want.substr(from, 24));
}

}  // namespace murtav::test
