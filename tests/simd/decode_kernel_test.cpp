#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "simd/decode_kernels.hpp"
#include "util/edges.hpp"

namespace murtav {
namespace {

// Random text of key letters, toggle characters (letters among them, which end
// a stretch rather than complete a key) and other bytes, in stretches and
// blocks that end at and around the places where the decoder cuts its work.
TEST_P(DecodeKernels, RandomInputAtEveryEdge) {
  const int v = std::get<1>(GetParam());
  std::mt19937 rng(static_cast<unsigned>(v));
  const std::string letters = "JjOoUuAaHhEeZzCcSsTtQqXxYyKkWwd";
  const std::string toggles[] = {"`", "h", "j", "o", "H", "", "\xC6", "a"};
  // Beside the cuts, the vectors' widths, and half a block: the block's size
  // before it grew to cat's reads.
  const std::vector<std::size_t> edges =
      test::around({DECODE_SLICE, CHUNK, DECODE_RUN, STREAM_BLOCK / 2, STREAM_BLOCK}, {16, 17, 31, 32, 33});
  const std::size_t reads[] = {SIZE_MAX, 17, 33, DECODE_SLICE, DECODE_SLICE + 1, DECODE_RUN};
  for (int round = 0; round < 400; ++round) {
    const std::string& toggle = toggles[round % 8];
    const char t = toggle.empty() ? '\0' : toggle[0];
    const bool edgy = round % 5 == 0;
    std::string in(edgy ? edges[rng() % edges.size()] + rng() % 3 : rng() % 400, '\0');
    const unsigned toggle_odds = 4 + rng() % 60;
    for (char& c : in) {
      const unsigned r = rng();
      c = r % toggle_odds == 0 ? t : r % 16 == 1 ? static_cast<char>(r >> 8) : letters[(r >> 8) % letters.size()];
    }
    if (edgy) {  // one stretch from the start to an edge, a key there and the toggle character right after it
      std::replace(in.begin(), in.end(), t, 'd');
      const std::size_t n = in.size();
      in[0] = in[n - 2] = t;
      in[n - 4] = 'z';
      in[n - 3] = 'h';
    }
    std::size_t readsize = reads[rng() % std::size(reads)];
    if (rng() % 4 == 0) readsize = 1 + rng() % 5000;
    const Settings s = settings(ENC_TRA, test::page(round), v, toggle);
    ASSERT_TRUE(same_bytes(convert(s, in, tier(), readsize), convert(s, in, true)))
        << "round " << round << " toggle " << test::hex(toggle) << ", " << in.size() << " bytes in reads of "
        << readsize;
  }
}

}  // namespace
}  // namespace murtav
