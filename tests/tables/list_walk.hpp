/*
 * Runs one chunk through the reference's convbuf or through the pair tables, so that a test can
 * compare the two results. The rig keeps its settings between calls, so the caller sets the
 * character table and the rule list in cv.ch before rewrite.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "reference/chunk.hpp"
#include "tables/pairs.hpp"
#include "util/rig.hpp"

namespace murtav::test {

// The list walk of convbuf, on one chunk.
struct Rewriter : test::ChunkRig {
  std::string rewrite(const std::string& chunk, int kind) {
    std::copy(chunk.begin(), chunk.end(), bi.begin());
    cv.ch.lbufi = static_cast<std::uint32_t>(chunk.size());
    reference::convbuf(cv, kind);
    return std::string(bo.begin(), bo.begin() + cv.ch.lbufo);
  }
};

// The same chunk through the pair tables, parsed left to right.
inline std::string decode_by_pairs(const std::uint16_t* G, const std::string& chunk) {
  std::string out;
  for (std::size_t p = 0; p < chunk.size();) {
    const unsigned b0 = static_cast<unsigned char>(chunk[p]);
    const unsigned b1 = p + 1 < chunk.size() ? static_cast<unsigned char>(chunk[p + 1]) : 0;
    // The first byte is the low half of the index. A last byte with nothing after it is looked up
    // as if a zero followed.
    const unsigned e = G[b0 | b1 << 8];
    out += static_cast<char>(e & 0xFF);
    p += e & DEC_TWO ? 2 : 1;
  }
  return out;
}

inline std::string encode_by_pairs(const EncodePairs& E, const std::string& bytes) {
  std::string out;
  for (std::size_t p = 0; p < bytes.size();) {
    const unsigned b0 = static_cast<unsigned char>(bytes[p]);
    const unsigned b1 = p + 1 < bytes.size() ? static_cast<unsigned char>(bytes[p + 1]) : 0;
    const std::uint32_t e = E.at(b0, b1);
    // Bits 24 and 25 hold the number of bytes to write, and the bytes come out lowest first.
    for (unsigned i = 0; i < ((e >> 24) & 3u); ++i) out += static_cast<char>(e >> (8 * i));
    p += e & ENC_TWO ? 2 : 1;
  }
  return out;
}

}  // namespace murtav::test
