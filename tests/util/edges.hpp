#pragma once
// The sizes where the product cuts its work, taken from its own constants so
// that a test's cases move with the cuts when one of them changes. Each cut
// comes with its neighbours: a key of two letters, or a letter and the toggle
// character after it, ends on every side of the cut within two bytes.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "engines/engines.hpp"
#include "pipeline/engine.hpp"
#include "pipeline/output.hpp"

namespace murtav::test {

// How far to either side of a cut the sizes reach.
inline constexpr std::size_t EDGE_REACH = 2;

// n - EDGE_REACH .. n + EDGE_REACH for each n, ascending and each size once
// (two cuts may be the same size); sizes that would be negative are left out.
inline std::vector<std::size_t> around(std::initializer_list<std::size_t> cuts) {
  std::vector<std::size_t> sizes;
  for (const std::size_t n : cuts)
    for (std::size_t s = n < EDGE_REACH ? 0 : n - EDGE_REACH; s <= n + EDGE_REACH; ++s) sizes.push_back(s);
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

// The same, with sizes of the test's own beside them (sorted in, once each).
inline std::vector<std::size_t> around(std::initializer_list<std::size_t> cuts,
                                       std::initializer_list<std::size_t> also) {
  std::vector<std::size_t> sizes = around(cuts);
  sizes.insert(sizes.end(), also.begin(), also.end());
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

// Every cut: the encoder's and the decoder's slices, the decoder's run, the
// chunk, the stream's block and a recoding's read block.
inline std::vector<std::size_t> every_cut() {
  return around({ENCODE_SLICE, DECODE_SLICE, DECODE_RUN, CHUNK, STREAM_BLOCK, RECODE_BLOCK});
}

}  // namespace murtav::test
