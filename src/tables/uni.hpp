#pragma once
#include "tables/table_builder.hpp"

namespace murtav {
// Low byte of each letter's code point in the Unicode Cyrillic block (U+0401..U+0451).
inline constexpr CodeTable unitab = [] {
  CodeTable t{};
  for (int p = 0; p < NLETTERS; ++p) t[p] = static_cast<std::uint8_t>(letter_codepoints[p] - 0x400);
  return t;
}();
static_assert(all_distinct(unitab));
}  // namespace murtav
