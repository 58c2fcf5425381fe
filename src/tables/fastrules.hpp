#pragma once
// Lookup tables that give, for the byte at a position and the byte after it, the
// rule that a walk of the list would take there. Keys are at most two bytes long,
// so the pair decides everything.
#include <array>
#include <cstdint>
#include <string_view>

#include "tables/rules.hpp"

namespace murtav {

struct Hit {
  std::uint8_t val[3] = {};  // the value, zero-padded
  std::uint8_t vlen = 0;
  std::uint8_t klen = 0;  // 0: no rule matches, the byte passes unchanged
};

inline constexpr int FAST_ALPHABET = 67;  // bytes that occur in keys, plus 0 for all others

struct FastRules {
  std::array<std::uint8_t, 256> idx{};  // byte -> alphabet index
  // two[a][b]: the rule taken at byte a followed by byte b. Column 0 stands for
  // whatever no key goes on with, the end of the chunk included.
  std::array<std::array<Hit, FAST_ALPHABET>, FAST_ALPHABET> two{};
  // No byte that ends a two-byte key begins one. Then whether a position is taken
  // as the second byte of a key depends only on the position before it, and the
  // rewrite needs no left-to-right parse.
  bool chainfree = true;
};

// Walks the list backwards so that an earlier rule overwrites a later one:
// what stays in a cell is the first rule in list order that matches there.
template <typename Texts>
constexpr FastRules make_fast(const Texts& texts, int n) {
  FastRules f;
  int next = 1;
  auto index = [&](std::uint8_t b) {
    if (f.idx[b] == 0) {
      if (next == FAST_ALPHABET) throw "too many distinct key bytes";
      f.idx[b] = static_cast<std::uint8_t>(next++);
    }
    return f.idx[b];
  };
  for (int i = 0; i < n; ++i)
    for (char c : std::string_view(texts[i].data())) index(static_cast<std::uint8_t>(c));
  for (int i = n - 1; i >= 0; --i) {
    const std::string_view k(texts[i].data());
    const std::string_view v(texts[i].data() + k.size() + 1);
    Hit h;
    h.klen = static_cast<std::uint8_t>(k.size());
    h.vlen = static_cast<std::uint8_t>(v.size());
    for (std::size_t j = 0; j < v.size(); ++j) h.val[j] = static_cast<std::uint8_t>(v[j]);
    const std::uint8_t a = f.idx[static_cast<std::uint8_t>(k[0])];
    if (k.size() == 1) {
      for (auto& cell : f.two[a]) cell = h;
    } else if (k.size() == 2) {
      f.two[a][f.idx[static_cast<std::uint8_t>(k[1])]] = h;
    } else {
      throw "keys are at most two bytes";
    }
  }
  for (int i = 0; i < n; ++i) {
    const std::string_view k(texts[i].data());
    if (k.size() != 2) continue;
    for (int j = 0; j < n; ++j) {
      const std::string_view m(texts[j].data());
      if (m.size() == 2 && m[0] == k[1]) f.chainfree = false;
    }
  }
  return f;
}

extern const std::array<const FastRules*, VERSION_MAX + 1> fastdec;
extern const std::array<const FastRules*, VERSION_MAX + 1> fastenc;

}  // namespace murtav
