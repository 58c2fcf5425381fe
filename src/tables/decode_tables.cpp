/*
 * Turns one version's letter-numbered decoding rules into bytes of one code page.
 */
#include "tables/decode_tables.hpp"

#include "tables/codetab.hpp"
#include "tables/fastrules.hpp"

namespace murtav {

DecodeTables make_decode_tables(int version, Encoding to) {
  const VecRules& r = *vecdec[select_version(version)];
  const std::uint8_t* tab = codetab[row(to)];
  // Letter numbers start at 1; 0 stays 0, so the lookup's XOR leaves that byte unchanged.
  auto page = [&](std::uint8_t letter, int b) { return letter ? static_cast<std::uint8_t>(tab[letter - 1] ^ b) : 0; };
  DecodeTables t{};
  for (int i = 0; i < 32; ++i) {
    t.first[i] = r.first[i];
    t.second[i] = r.second[i];
    // single starts at byte 0x40, so 0x21 holds the rule for 0x61.
    t.single_small[i] = page(r.single[0x20 + i], 0x60 + i);
    t.single_capital[i] = page(r.single[i], 0x40 + i);
  }
  for (int i = 0; i < 16; ++i) {
    // Pair results replace the bytes outright, hence XOR with 0.
    t.pair_small[i] = page(r.pair_small[i], 0);
    t.pair_capital[i] = page(r.pair_capital[i], 0);
  }
  return t;
}

}  // namespace murtav
