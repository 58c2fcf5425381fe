#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "reference/chunk.hpp"
#include "tables/codetab.hpp"
#include "tables/list_walk.hpp"
#include "tables/pairs.hpp"
#include "util/bytes.hpp"
#include "util/convert.hpp"

namespace murtav {
namespace {

using reference::BUF_DECODE;
using reference::BUF_ENCODE;

using test::decode_by_pairs;
using test::encode_by_pairs;
using test::Rewriter;

// The tables the engines rewrite with give what the list walk gives, on every
// chunk of one and two bytes and on many longer ones, for every version and page.
TEST(FastPaths, PairTablesAgreeWithTheListWalk) {
  Rewriter r;
  std::mt19937 rng(7);
  const std::string key_letters = "AaBbCcEeHhJjKkOoQqSsTtUuWwXxYyZz0 ,\x80";
  for (int v = VERSION_MIN; v <= VERSION_MAX; ++v)
    for (const int e : test::PAGES) {
      const std::uint16_t* G = decode_pairs(v, Encoding(e));
      const EncodePairs& E = encode_pairs(v, Encoding(e));
      r.cv.ch.curtab = codetab[e];
      // Letter numbers for the list walk, and the same letters as bytes of the page.
      auto bytes_of = [&](const std::string& nums) {
        std::string b;
        for (unsigned char n : nums) b += static_cast<char>(codetab[e][n - 1]);
        return b;
      };
      std::vector<std::string> dec_chunks, enc_chunks;
      for (int a = 0; a < 256; ++a) {
        dec_chunks.emplace_back(1, static_cast<char>(a));
        for (int b = 0; b < 256; ++b) dec_chunks.push_back({static_cast<char>(a), static_cast<char>(b)});
      }
      for (int a = 1; a <= NLETTERS; ++a) {
        enc_chunks.emplace_back(1, static_cast<char>(a));
        for (int b = 1; b <= NLETTERS; ++b) enc_chunks.push_back({static_cast<char>(a), static_cast<char>(b)});
      }
      for (int round = 0; round < 300; ++round) {
        std::string d(rng() % 64, '\0'), n(rng() % 64, '\0');
        for (char& c : d) c = key_letters[rng() % key_letters.size()];
        for (char& c : n) c = static_cast<char>(1 + rng() % NLETTERS);
        dec_chunks.push_back(d);
        enc_chunks.push_back(n);
      }
      r.cv.ch.currules = decrules[v];
      for (const auto& c : dec_chunks) ASSERT_EQ(decode_by_pairs(G, c), r.rewrite(c, BUF_DECODE)) << v << " " << e;
      r.cv.ch.currules = encrules[v];
      for (const auto& c : enc_chunks)
        ASSERT_EQ(encode_by_pairs(E, bytes_of(c)), r.rewrite(c, BUF_ENCODE)) << v << " " << e;
    }
}

}  // namespace
}  // namespace murtav
