#include "tables/lanes.hpp"

#include <array>
#include <cstring>
#include <mutex>
#include <string>

#include "tables/codetab.hpp"
#include "tables/rules.hpp"

namespace murtav {

namespace {

// Folds the rows of 0xC0 to 0xFF on bit 5 where the page allows it (see
// EncodeLanes::folded); first and second are as build_lanes has them, indexed
// by b - 0x80. Leaves t as it is where the page does not allow it.
void fold(EncodeLanes& t, const std::array<std::uint8_t, 128>& first, const std::array<std::uint8_t, 128>& second,
          const std::array<bool, 256>& joiner) {
  // The second byte's case follows bit 5; the marks go with the row.
  const auto same_but_case = [](std::uint8_t clear, std::uint8_t set) {
    if (clear == 0xFF || set == 0xFF) return clear == set;
    const auto a = static_cast<std::uint8_t>(clear & 0x7F), b = static_cast<std::uint8_t>(set & 0x7F);
    return (clear & 0x80) == (set & 0x80) && (a == 0 ? b == 0 : b == (a ^ 0x20));
  };
  for (int i = 0x40; i < 0x60; ++i)
    if (first[i] != first[i + 0x20] || !same_but_case(second[i], second[i + 0x20])) return;
  for (int i = 0; i < 0x80; ++i)
    if (second[i] == 0xFF) return;
  if (t.joiners == 2 && (t.joiner[0][0] ^ t.joiner[1][0]) != 0x20) return;
  // Below 0xC0 at most two bytes may do anything, each alone: not marked, not a joiner.
  int excepted[EncodeLanes::EXCEPTIONS] = {};
  int n = 0;
  for (int i = 0; i < 0x40; ++i) {
    if (first[i] == 0 && second[i] == 0) continue;
    if (n == EncodeLanes::EXCEPTIONS || (second[i] & 0x80) || joiner[0x80 + i]) return;
    excepted[n++] = i;
  }
  // Unused places repeat one, or hold a byte that writes itself, as the rows give it.
  for (int k = n; k < EncodeLanes::EXCEPTIONS; ++k) excepted[k] = n ? excepted[0] : 0;
  for (int k = 0; k < EncodeLanes::EXCEPTIONS; ++k) {
    const int i = excepted[k];
    const auto b = static_cast<std::uint8_t>(0x80 + i);
    const auto s = second[i];
    std::memset(t.except[k], b, 32);
    std::memset(t.except_first[k], first[i] ^ b, 32);
    std::memset(t.except_second[k], s != 0 && (b & 0x20) ? s ^ 0x20 : s, 32);
  }
  for (int r = 0; r < 2; ++r)
    for (int j = 0; j < 32; ++j) {
      const int i = 0x40 + 16 * r + (j & 15);
      t.offset[r][j] = static_cast<std::uint8_t>(0x40 + 16 * r);
      t.first[r][j] = static_cast<std::uint8_t>(first[i] ^ (r ? first[i - 16] : 0));
      t.second[r][j] = static_cast<std::uint8_t>(second[i] ^ (r ? second[i - 16] : 0));
    }
  for (int r = 2; r < 8; ++r) {
    std::memset(t.first[r], 0, 32);
    std::memset(t.second[r], 0, 32);
  }
  std::memset(t.folded_joiner, (t.joiner[0][0] ^ 0x80) & ~0x20, 32);
  t.rounds = 2;
  t.consecutive = true;
  t.folded = true;
}

EncodeLanes build_lanes(int v, Encoding enc) {
  const EncodePairs& table = encode_pairs(v, enc);
  const ByteMap& letters = *letter_maps[row(enc)];
  // What a byte writes before NUL, which ends no key. It varies where a row,
  // and so some byte after it, changes that.
  const auto alone = [&](int b) { return table.at(static_cast<unsigned>(b), 0); };
  std::array<std::uint32_t, 256> differs{};
  for (int r = 0; r < table.nrows; ++r)
    for (int b = 0; b < 256; ++b) differs[b] |= table.rows[256 * r + b] ^ alone(b);
  std::array<bool, 256> varies{};
  for (int b = 0; b < 256; ++b) varies[b] = differs[b] != 0;
  EncodeLanes t;
  t.pairs = &table;
  bool ok = true;
  // The kernels tell ASCII letters by their range and copy other ASCII bytes.
  for (int b = 0; b < 0x80; ++b) {
    const std::uint32_t want = is_ascii_letter(b) ? ENC_LATIN : static_cast<std::uint32_t>(b) | 1u << 24;
    ok = ok && letters[b] == 0 && !varies[b] && alone(b) == want;
  }
  // What a byte writes alone fits the lanes: one byte, or two with the second
  // below 0x7F and not 0, so that 0, 0xFF and the high bit can mark things.
  const auto fits = [](std::uint32_t e) {
    const unsigned len = (e >> 24) & 3u;
    const auto b1 = static_cast<std::uint8_t>(e >> 8);
    return !(e & (ENC_TWO | ENC_LATIN)) && (len == 1 || (len == 2 && b1 != 0 && b1 < 0x7F));
  };
  const auto text = [](std::uint32_t e) {
    std::string t;
    for (unsigned i = 0; i < ((e >> 24) & 3u); ++i) t += static_cast<char>(e >> (8 * i));
    return t;
  };
  std::array<bool, 256> joiner{};
  for (int b = 0x80; b < 256; ++b) {
    if (!varies[b] || !fits(alone(b)) || t.joiners == EncodeLanes::MAX_JOINERS) continue;
    std::string head;
    std::array<bool, 256> after{};
    bool ok_here = true;
    for (int n = 0; n < 256 && ok_here; ++n) {
      const std::uint32_t e = table.at(static_cast<unsigned>(b), static_cast<unsigned>(n));
      if (e == alone(b)) continue;
      const std::string all = text(e), tail = text(alone(n));
      const std::size_t h = all.size() - tail.size();
      ok_here = (e & ENC_TWO) && n >= 0x80 && !varies[n] && fits(alone(n)) && all.size() > tail.size() && h <= 2 &&
                all.compare(h, std::string::npos, tail) == 0 && (head.empty() || all.substr(0, h) == head) &&
                (h == 1 || (all[1] != 0 && static_cast<unsigned char>(all[1]) < 0x7F));
      head = all.substr(0, h);
      after[n] = true;
    }
    // All of them share one set of letters after them, marked in the lookup.
    if (!ok_here || head.empty() || (t.joiners > 0 && after != t.joins)) continue;
    joiner[b] = true;
    t.joins = after;
    const int j = t.joiners++;
    std::memset(t.joiner[j], b, sizeof t.joiner[j]);
    t.joiner_text[j][0] = static_cast<std::uint8_t>(head[0]);
    t.joiner_text[j][1] = head.size() == 2 ? static_cast<std::uint8_t>(head[1]) : 0;
  }
  std::array<std::uint8_t, 128> first{}, second{};
  for (int b = 0x80; b < 256; ++b) {
    const std::uint32_t e = alone(b);
    const unsigned len = (e >> 24) & 3u;
    const auto b0 = static_cast<std::uint8_t>(e), b1 = static_cast<std::uint8_t>(e >> 8);
    const bool simple = (!varies[b] || joiner[b]) && fits(e);
    first[b - 0x80] = simple ? static_cast<std::uint8_t>(b0 ^ b) : 0;
    second[b - 0x80] = simple ? static_cast<std::uint8_t>((len == 2 ? b1 : 0) | (t.joins[b] ? 0x80 : 0)) : 0xFF;
    t.high_first[b - 0x80] = first[b - 0x80];
    t.high_second[b - 0x80] = second[b - 0x80];
    if (letters[b]) t.letters[b & 15] |= static_cast<std::uint8_t>(1u << ((b - 0x80) >> 4));
  }
  for (int k = 0; k < 8; ++k) {
    bool adds = false;
    std::uint8_t f[16], s[16];
    for (int lo = 0; lo < 16; ++lo) {
      const int i = 16 * k + lo;
      f[lo] = static_cast<std::uint8_t>(first[i] ^ (k ? first[i - 16] : 0));
      s[lo] = static_cast<std::uint8_t>(second[i] ^ (k ? second[i - 16] : 0));
      adds = adds || f[lo] || s[lo];
    }
    if (!adds) continue;
    const int r = t.rounds++;
    for (int j = 0; j < 32; ++j) {
      t.offset[r][j] = static_cast<std::uint8_t>(16 * k);
      t.first[r][j] = f[j & 15];
      t.second[r][j] = s[j & 15];
    }
  }
  std::memset(t.low7, LOW7, sizeof t.low7);
  std::memset(t.beyond_z, BEYOND_Z, sizeof t.beyond_z);
  t.consecutive = true;
  for (int r = 1; r < t.rounds; ++r) t.consecutive = t.consecutive && t.offset[r][0] == t.offset[r - 1][0] + 16;
  // Folding costs about as much as one and a half rounds.
  if (t.rounds >= 4) fold(t, first, second, joiner);
  t.usable = ok;
  return t;
}

}  // namespace

const EncodeLanes& encode_lanes(int version, Encoding from) {
  constexpr int NSLOTS = NVERSIONS * NROWS;
  static std::array<std::once_flag, NSLOTS> once;
  static std::array<EncodeLanes, NSLOTS> lanes;
  const int v = select_version(version);
  const int slot = (v - VERSION_MIN) * NROWS + row(from);
  std::call_once(once[slot], [&] { lanes[slot] = build_lanes(v, from); });
  return lanes[slot];
}

}  // namespace murtav
