/*
 * Builds tables of 65,536 entries that give the rewrite of two adjacent bytes in a single load. A
 * request resolves its version, picks the slot for that version and code page, and runs the
 * matching builder if the slot is still empty. Tables are never replaced, so callers may keep the
 * pointer.
 */
#include "conv/pairs.hpp"

#include <array>
#include <cstring>
#include <memory>
#include <mutex>

#include "tables/codetab.hpp"
#include "tables/fastrules.hpp"

namespace murtav {

namespace {

constexpr int NPAIRS = 1 << 16;
constexpr int NSLOTS = NVERSIONS * NENCODINGS;

template <typename T>
struct Cache {
  std::array<std::once_flag, NSLOTS> once;
  std::array<std::unique_ptr<T[]>, NSLOTS> table;
};

std::unique_ptr<std::uint16_t[]> build_decode(int v, int enc) {
  const FastRules& f = *fastdec[v];
  const std::uint8_t* tab = codetab[enc];
  auto t = std::make_unique<std::uint16_t[]>(NPAIRS);
  for (int b1 = 0; b1 < 256; ++b1)
    for (int b0 = 0; b0 < 256; ++b0) {
      const Hit& h = f.two[f.idx[b0]][f.idx[b1]];
      // Rule values number letters from 1, hence the - 1.
      t[b0 | b1 << 8] = h.klen ? static_cast<std::uint16_t>(tab[h.val[0] - 1] | (h.klen == 2 ? DEC_TWO : 0))
                               : static_cast<std::uint16_t>(b0);
    }
  return t;
}

std::unique_ptr<std::uint32_t[]> build_encode(int v, int enc) {
  const FastRules& f = *fastenc[v];
  const ByteMap& letters = *letter_maps[enc];
  auto t = std::make_unique<std::uint32_t[]>(NPAIRS);
  for (int b1 = 0; b1 < 256; ++b1)
    for (int b0 = 0; b0 < 256; ++b0) {
      std::uint32_t e;
      if (is_ascii_letter(b0)) {
        e = ENC_LATIN;
      } else if (letters[b0] == 0) {
        e = static_cast<std::uint32_t>(b0) | 1u << 24;
      } else {
        // Second bytes that are not letters share index 0, so the entry is the same whichever of
        // them follows.
        const Hit& h = f.two[f.idx[letters[b0]]][letters[b1] ? f.idx[letters[b1]] : 0];
        // A one-letter key with the value bytes 0x41, 0x42, 0 and vlen 2 packs to 0x02004241.
        e = static_cast<std::uint32_t>(h.val[0] | h.val[1] << 8 | h.val[2] << 16) |
            static_cast<std::uint32_t>(h.vlen) << 24 | (h.klen == 2 ? ENC_TWO : 0);
      }
      t[b0 | b1 << 8] = e;
    }
  return t;
}

template <typename T, typename Build>
const T* cached(Cache<T>& c, int version, int enc, Build build) {
  const int v = select_version(version);
  const int slot = (v - VERSION_MIN) * NENCODINGS + enc;
  // Threads that race for a slot wait for one build; if it throws, the next caller tries again.
  std::call_once(c.once[slot], [&] { c.table[slot] = build(v, enc); });
  return c.table[slot].get();
}

}  // namespace

const std::uint16_t* decode_pairs(int version, int encout) {
  static Cache<std::uint16_t> cache;
  return cached(cache, version, encout, build_decode);
}

const std::uint32_t* encode_pairs(int version, int encinp) {
  static Cache<std::uint32_t> cache;
  return cached(cache, version, encinp, build_encode);
}

}  // namespace murtav
