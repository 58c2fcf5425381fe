#pragma once
// Lookup tables that give, for the byte at a position and the byte after it, the
// rule that a walk of the list would take there. Keys are at most two bytes long,
// so the pair decides everything.
#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

#include "tables/letters.hpp"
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
  std::array<bool, 256> writes{};  // bytes of some value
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
    for (std::size_t j = 0; j < v.size(); ++j) {
      h.val[j] = static_cast<std::uint8_t>(v[j]);
      f.writes[h.val[j]] = true;
    }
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

// The decoding rules as a vector kernel reads them, 16 bytes to a table so
// that a byte shuffle looks them up. All key bytes are ASCII letters and keys
// ignore case, so the tables are indexed by the letter with bit 5 set, less
// 0x60. A pair is a two-byte key when a pattern bit of its first byte (the
// pattern is the set of second bytes that letter takes) is set in its second
// byte; the key's id is the first byte's base XOR the second byte's offset.
// The key gives a capital unless both its bytes are small.
struct VecRules {
  std::array<std::uint8_t, 32> first{};   // pattern bit << 4 | base; bit 7 stays clear for the shuffles
  std::array<std::uint8_t, 32> second{};  // bits of the patterns that take it << 4 | offset
  std::array<std::uint8_t, 16> pair_small{}, pair_capital{};  // letter numbers by key id
  std::array<std::uint8_t, 64> single{};  // of each byte 0x40..0x7F, its one-byte key's letter number, or 0
};

// Fails to compile (the throws) for rules that do not have that shape.
constexpr VecRules make_vec(const FastRules& f) {
  VecRules r;
  auto cell = [&](int a, int b) -> const Hit& { return f.two[f.idx[a]][f.idx[b]]; };
  for (int b = 0; b < 256; ++b)
    if (f.idx[b] && !is_ascii_letter(b)) throw "a key byte that is no ASCII letter";
  std::array<std::uint32_t, 32> takes{};  // by first letter, the second letters it takes
  for (int x = 'a'; x <= 'z'; ++x)
    for (int y = 'a'; y <= 'z'; ++y) {
      const int X = x - 0x20, Y = y - 0x20;
      const bool two = cell(x, y).klen == 2;
      if ((cell(X, y).klen == 2) != two || (cell(x, Y).klen == 2) != two || (cell(X, Y).klen == 2) != two)
        throw "a two-byte key that depends on case";
      if (two) takes[x - 0x60] |= 1u << (y - 0x60);
    }
  std::array<std::uint32_t, 3> patterns{};
  int npatterns = 0;
  std::array<int, 32> uses{};  // by second letter, how many first letters take it
  for (int x = 0; x < 32; ++x) {
    if (!takes[x]) continue;
    int p = 0;
    while (p < npatterns && patterns[p] != takes[x]) ++p;
    if (p == npatterns) {
      if (npatterns == 3) throw "more than three patterns of second letters";
      patterns[npatterns++] = takes[x];
    }
    r.first[x] = static_cast<std::uint8_t>(1u << (4 + p));
    for (int y = 0; y < 32; ++y) uses[y] += takes[x] >> y & 1;
  }
  for (int y = 0; y < 32; ++y)
    for (int p = 0; p < npatterns; ++p)
      if (patterns[p] >> y & 1) r.second[y] |= static_cast<std::uint8_t>(1u << (4 + p));
  // Offsets by use, the most used second letter first; then each first letter,
  // the widest first, gets the lowest base whose ids are all free.
  std::array<int, 32> off{};
  for (int y = 0; y < 32; ++y) {
    if (!uses[y]) continue;
    for (int z = 0; z < 32; ++z) off[y] += uses[z] > uses[y] || (uses[z] == uses[y] && z < y);
    if (off[y] >= 16) throw "more than sixteen second letters";
  }
  std::uint32_t used = 0;
  for (int width = 26; width > 0; --width)
    for (int x = 0; x < 32; ++x) {
      if (std::popcount(takes[x]) != width) continue;
      int base = 0;
      for (;; ++base) {
        if (base == 16) throw "more than sixteen key ids";
        std::uint32_t ids = 0;
        for (int y = 0; y < 32; ++y)
          if (takes[x] >> y & 1) ids |= 1u << (base ^ off[y]);
        if (!(ids & used)) {
          used |= ids;
          break;
        }
      }
      r.first[x] = static_cast<std::uint8_t>(r.first[x] | base);
      for (int y = 0; y < 32; ++y) {
        if (!(takes[x] >> y & 1)) continue;
        const int id = base ^ off[y], c = 0x60 + x, d = 0x60 + y;
        const Hit &small = cell(c, d), &cap = cell(c - 0x20, d);
        if (small.vlen != 1 || cap.vlen != 1 || cell(c, d - 0x20).val[0] != cap.val[0] ||
            cell(c - 0x20, d - 0x20).val[0] != cap.val[0])
          throw "a two-byte key whose capital is not as the kernels read it";
        r.pair_small[id] = small.val[0];
        r.pair_capital[id] = cap.val[0];
      }
    }
  for (int y = 0; y < 32; ++y)
    if (uses[y]) r.second[y] = static_cast<std::uint8_t>(r.second[y] | off[y]);
  // Where no key of two bytes is found, a byte's rewrite does not depend on the next.
  for (int a = 0x40; a < 0x80; ++a) {
    const Hit& alone = f.two[f.idx[a]][0];
    if (alone.klen == 1 && alone.vlen != 1) throw "a one-byte key of more than one letter";
    for (const Hit& h : f.two[f.idx[a]])
      if (h.klen != 2 && (h.klen != alone.klen || h.val[0] != alone.val[0]))
        throw "a rewrite that depends on the next byte";
    if (alone.klen == 1) r.single[a - 0x40] = alone.val[0];
  }
  return r;
}

extern const std::array<const FastRules*, VERSION_MAX + 1> fastdec;
extern const std::array<const FastRules*, VERSION_MAX + 1> fastenc;
extern const std::array<const VecRules*, VERSION_MAX + 1> vecdec;

}  // namespace murtav
