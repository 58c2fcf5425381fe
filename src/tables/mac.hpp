#pragma once
#include "tables/table_builder.hpp"

namespace murtav {
// Apple MacCyrillic (CYRILLIC.TXT of the Apple mapping tables); я stands apart at DF.
inline constexpr CodeTable mactab =
    from_runs({{0xE0, 6}, {0xDE, 1}, {0xE6, 25}, {0xDF, 1}, {0x80, 6}, {0xDD, 1}, {0x86, 26}});
static_assert(all_distinct(mactab) && all_high(mactab));
}  // namespace murtav
