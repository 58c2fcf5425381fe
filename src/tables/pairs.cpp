#include "tables/pairs.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "tables/codetab.hpp"
#include "tables/fastrules.hpp"

namespace murtav {

namespace {

constexpr int NPAIRS = 1 << 16;
constexpr int NSLOTS = NVERSIONS * NROWS;

template <typename T>
struct Cache {
  std::array<std::once_flag, NSLOTS> once;
  std::array<std::unique_ptr<T>, NSLOTS> table;
};

// Both builds work by classes of bytes first (the key bytes of the list and
// one class for all others), since every run of a transliteration pays for its
// table before the first byte: the decoder's fills its 65536 entries from
// those, the encoder's keeps a row for each class of the byte after.
std::unique_ptr<std::uint16_t[]> build_decode(int v, Encoding enc) {
  const FastRules& f = *fastdec[v];
  const std::uint8_t* tab = codetab[row(enc)];
  std::array<std::array<std::uint16_t, FAST_ALPHABET>, FAST_ALPHABET> by_class{};
  for (int a = 1; a < FAST_ALPHABET; ++a)
    for (int b = 0; b < FAST_ALPHABET; ++b) {
      const Hit& h = f.two[a][b];
      // 0 stands for "no rule": the byte itself, filled in below.
      by_class[a][b] = h.klen ? static_cast<std::uint16_t>(tab[h.val[0] - 1] | (h.klen == 2 ? DEC_TWO : 0)) : 0;
    }
  auto t = std::make_unique_for_overwrite<std::uint16_t[]>(NPAIRS);
  for (int b1 = 0; b1 < 256; ++b1) {
    const int c1 = f.idx[b1];
    std::uint16_t* const row = t.get() + (b1 << 8);
    for (int b0 = 0; b0 < 256; ++b0) {
      const std::uint16_t e = by_class[f.idx[b0]][c1];
      row[b0] = e ? e : static_cast<std::uint16_t>(b0);
    }
  }
  return t;
}

struct EncodeTable {
  EncodePairs pairs;
  std::vector<std::array<std::uint32_t, 256>> rows;
};

std::unique_ptr<EncodeTable> build_encode(int v, Encoding enc) {
  const FastRules& f = *fastenc[v];
  const ByteMap& letters = *letter_maps[row(enc)];
  // The class of a byte of the page: the alphabet index of its letter, or 0.
  std::array<std::uint8_t, 256> cls{};
  for (int b = 0; b < 256; ++b) cls[b] = letters[b] ? f.idx[letters[b]] : 0;
  std::array<std::array<std::uint32_t, FAST_ALPHABET>, FAST_ALPHABET> by_class{};
  for (int a = 1; a < FAST_ALPHABET; ++a)
    for (int b = 0; b < FAST_ALPHABET; ++b) {
      const Hit& h = f.two[a][b];
      by_class[a][b] = static_cast<std::uint32_t>(h.val[0] | h.val[1] << 8 | h.val[2] << 16) |
                       static_cast<std::uint32_t>(h.vlen) << 24 | (h.klen == 2 ? ENC_TWO : 0);
    }
  // What a byte that is no letter of the page gives, whatever follows it.
  std::array<std::uint32_t, 256> alone{};
  for (int b = 0; b < 256; ++b) alone[b] = is_ascii_letter(b) ? ENC_LATIN : static_cast<std::uint32_t>(b) | 1u << 24;
  // The row of each class that a byte after has; classes whose rows are alike share one.
  auto t = std::make_unique<EncodeTable>();
  std::array<bool, FAST_ALPHABET> after{};
  for (int b = 0; b < 256; ++b) after[cls[b]] = true;
  std::array<std::size_t, FAST_ALPHABET> at{};
  std::array<std::uint32_t, 256> row;
  for (int c1 = 0; c1 < FAST_ALPHABET; ++c1) {
    if (!after[c1]) continue;
    for (int b0 = 0; b0 < 256; ++b0) row[b0] = cls[b0] ? by_class[cls[b0]][c1] : alone[b0];
    at[c1] = static_cast<std::size_t>(std::find(t->rows.begin(), t->rows.end(), row) - t->rows.begin());
    if (at[c1] == t->rows.size()) t->rows.push_back(row);
  }
  t->pairs.rows = t->rows.data()->data();
  t->pairs.nrows = static_cast<int>(t->rows.size());
  for (int b1 = 0; b1 < 256; ++b1) t->pairs.row[b1] = static_cast<std::uint16_t>(at[cls[b1]] << 8);
  return t;
}

template <typename T, typename Build>
const std::remove_extent_t<T>* cached(Cache<T>& c, int version, Encoding enc, Build build) {
  const int v = select_version(version);
  const int slot = (v - VERSION_MIN) * NROWS + row(enc);
  std::call_once(c.once[slot], [&] { c.table[slot] = build(v, enc); });
  return c.table[slot].get();
}

}  // namespace

const std::uint16_t* decode_pairs(int version, Encoding to) {
  static Cache<std::uint16_t[]> cache;
  return cached(cache, version, to, build_decode);
}

const EncodePairs& encode_pairs(int version, Encoding from) {
  static Cache<EncodeTable> cache;
  return cached(cache, version, from, build_encode)->pairs;
}

}  // namespace murtav
