#pragma once
// The transliteration in its six versions, 10 to 15: for each a decoding rule list
// (Latin letter groups to letter numbers) and an encoding rule list (letter numbers
// to Latin letter groups), built at compile time from the form table.
#include <array>
#include <cstdint>

#include "murtav/murtav.hpp"

namespace murtav {

inline constexpr int VERSION_MIN = first_version;
inline constexpr int VERSION_MAX = last_version;
inline constexpr int NVERSIONS = VERSION_MAX - VERSION_MIN + 1;

// A rule is one byte text: key, NUL, value, NUL. A list is an array of rules ended by null.
using Rule = const char*;
using RuleList = const Rule*;

// Indexed by version 10..15; entries below 10 are null.
extern const std::array<RuleList, VERSION_MAX + 1> decrules;
extern const std::array<RuleList, VERSION_MAX + 1> encrules;

// 10..14 select their own lists; anything else selects version 15.
constexpr int select_version(int v) { return v >= VERSION_MIN && v < VERSION_MAX ? v : VERSION_MAX; }

}  // namespace murtav
