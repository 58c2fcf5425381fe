#pragma once
#include "tables/table_builder.hpp"

namespace murtav {
// Microsoft code page 1251 (cp1251.txt of the Unicode mapping tables).
inline constexpr CodeTable wintab = from_runs({{0xE0, 6}, {0xB8, 1}, {0xE6, 26}, {0xC0, 6}, {0xA8, 1}, {0xC6, 26}});
static_assert(all_distinct(wintab) && all_high(wintab));
}  // namespace murtav
