#pragma once
#include "tables/table_builder.hpp"

namespace murtav {
// IBM/Microsoft code page 866 (cp866.txt of the Unicode mapping tables).
inline constexpr CodeTable dostab =
    from_runs({{0xA0, 6}, {0xF1, 1}, {0xA6, 10}, {0xE0, 16}, {0x80, 6}, {0xF0, 1}, {0x86, 26}});
static_assert(all_distinct(dostab) && all_high(dostab));
}  // namespace murtav
