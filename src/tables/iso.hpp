#pragma once
#include "tables/table_builder.hpp"

namespace murtav {
// ISO/IEC 8859-5 (8859-5.txt of the Unicode mapping tables).
inline constexpr CodeTable isotab = from_runs({{0xD0, 6}, {0xF1, 1}, {0xD6, 26}, {0xB0, 6}, {0xA1, 1}, {0xB6, 26}});
static_assert(all_distinct(isotab) && all_high(isotab));
}  // namespace murtav
