#include "tables/pairs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "reference/chunk.hpp"
#include "tables/codetab.hpp"
#include "tables/decode_tables.hpp"
#include "tables/list_walk.hpp"
#include "util/bytes.hpp"
#include "util/convert.hpp"

namespace murtav {
namespace {

using reference::BUF_ENCODE;
using test::convert;
using test::settings;

using test::Rewriter;

// The letter maps are the reference's findlett, and each recoding map gives,
// byte by byte, what the reference path works out from the character tables.
TEST(FastPaths, ByteMapsAgreeWithTheReferenceOnEveryByte) {
  for (const int a : test::PAGES)
    for (int c = 0; c < 256; ++c) {
      EXPECT_EQ((*letter_maps[a])[c], reference::findlett(c, codetab[a]) + 1);
      for (const int b : test::PAGES) {
        const std::string in(1, static_cast<char>(c));
        const std::string want = a == b ? in : convert(settings(a, b), in, true);
        EXPECT_EQ((*recode_maps[a][b])[c], static_cast<unsigned char>(want.at(0))) << a << " to " << b << ": " << c;
      }
    }
}

// Every entry of the encoder's pair table, whatever the two bytes are, the
// byte after a letter also no letter or Latin: a byte that is no letter of the
// page stands for itself, or is Latin, whatever follows; a letter writes what
// the list walk gives it before the byte after, and takes that byte along only
// where the two make a key.
TEST(FastPaths, EncodePairsHoldEveryPairOfBytes) {
  Rewriter r;
  for (int v = VERSION_MIN; v <= VERSION_MAX; ++v)
    for (const int e : test::PAGES) {
      const EncodePairs& E = encode_pairs(v, Encoding(e));
      const ByteMap& letters = *letter_maps[e];
      r.cv.ch.curtab = codetab[e];
      r.cv.ch.currules = encrules[v];
      std::vector<std::string> one(NLETTERS + 1), two((NLETTERS + 1) * (NLETTERS + 1));
      for (int a = 1; a <= NLETTERS; ++a) {
        one[a] = r.rewrite(std::string(1, static_cast<char>(a)), BUF_ENCODE);
        for (int b = 1; b <= NLETTERS; ++b)
          two[a * (NLETTERS + 1) + b] = r.rewrite({static_cast<char>(a), static_cast<char>(b)}, BUF_ENCODE);
      }
      for (unsigned b0 = 0; b0 < 256; ++b0)
        for (unsigned b1 = 0; b1 < 256; ++b1) {
          const std::uint32_t x = E.at(b0, b1);
          const int n0 = letters[b0], n1 = letters[b1];
          const auto where = [&] {
            return "v" + std::to_string(v) + " page " + std::to_string(e) + ": " + std::to_string(b0) + " " +
                   std::to_string(b1);
          };
          if (n0 == 0) {
            ASSERT_EQ(x, is_ascii_letter(static_cast<int>(b0)) ? ENC_LATIN : b0 | 1u << 24) << where();
            continue;
          }
          std::string text;
          for (unsigned i = 0; i < ((x >> 24) & 3u); ++i) text += static_cast<char>(x >> (8 * i));
          ASSERT_EQ(x & ENC_LATIN, 0u) << where();
          if (n1 == 0) {
            ASSERT_EQ(x & ENC_TWO, 0u) << where();
            ASSERT_EQ(text, one[n0]) << where();
          } else {
            ASSERT_EQ(x & ENC_TWO ? text : text + one[n1], two[n0 * (NLETTERS + 1) + n1]) << where();
          }
        }
    }
}

// The kernels' tables, read one pair at a time, give what the pair table gives
// on every pair of bytes.
TEST(FastPaths, KernelTablesAgreeWithThePairTable) {
  for (int v = VERSION_MIN; v <= VERSION_MAX; ++v)
    for (const int e : test::PAGES) {
      const DecodeTables t = make_decode_tables(v, Encoding(e));
      const std::uint16_t* G = decode_pairs(v, Encoding(e));
      for (unsigned b0 = 0; b0 < 256; ++b0)
        for (unsigned b1 = 0; b1 < 256; ++b1)
          ASSERT_EQ(decode_pair(t, b0, b1), G[b0 | b1 << 8]) << "v" << v << " page " << e << ": " << b0 << " " << b1;
    }
}

}  // namespace
}  // namespace murtav
