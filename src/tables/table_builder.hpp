#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>

#include "tables/letters.hpp"

namespace murtav {

// 66 letter bytes plus the terminating zero, so each table is also a C string.
using CodeTable = std::array<std::uint8_t, NLETTERS + 1>;

// The character of each byte 0x80..0xFF of a code page as a Unicode code point,
// NOCHAR for a byte that has none. Bytes below 0x80 are ASCII in every page.
using CharTable = std::array<char32_t, 128>;
inline constexpr char32_t NOCHAR = 0;

struct Run {
  std::uint8_t first;
  int count;
};

// Most code pages place the letters in a few ascending runs; writing the runs
// rather than 66 bytes keeps each table checkable against its published chart.
constexpr CodeTable from_runs(std::initializer_list<Run> runs) {
  CodeTable t{};
  int p = 0;
  for (const Run& r : runs)
    for (int i = 0; i < r.count; ++i) t[p++] = static_cast<std::uint8_t>(r.first + i);
  if (p != NLETTERS) throw "a code table needs exactly 66 letters";
  return t;
}

constexpr bool all_distinct(const CodeTable& t) {
  for (int i = 0; i < NLETTERS; ++i)
    for (int j = i + 1; j < NLETTERS; ++j)
      if (t[i] == t[j]) return false;
  return true;
}

constexpr bool all_high(const CodeTable& t) {
  for (int i = 0; i < NLETTERS; ++i)
    if (t[i] < 0x80) return false;
  return t[NLETTERS] == 0;
}

}  // namespace murtav
