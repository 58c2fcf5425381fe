#include <gtest/gtest.h>

#include "simd/decode_kernels.hpp"

namespace murtav {
namespace {

// Every byte followed by every byte inside a stretch, the first of the two at
// every place of a vector window (the two shifts), with the toggle character
// opened again right after it closes the stretch.
TEST_P(DecodeKernels, EveryPairAtEveryPlaceOfTheWindow) {
  const int v = std::get<1>(GetParam());
  for (const std::string toggle : {"`", "h", "o"})
    for (const int e : test::PAGES)
      for (int a = 0; a < 256; ++a)
        for (int shift : {0, 1}) {
          std::string in = toggle + std::string(shift, 'd');
          for (int b = 0; b < 256; ++b) {
            in += static_cast<char>(a);
            in += static_cast<char>(b);
            if (b == static_cast<unsigned char>(toggle[0])) in += toggle;
          }
          in += std::string(40, 'd');  // so that the last pair is not in the part left to the scalar code
          const Settings s = settings(ENC_TRA, e, v, toggle);
          ASSERT_TRUE(same_bytes(convert(s, in, tier()), convert(s, in, true)))
              << "toggle " << toggle << " page " << e << " byte " << a;
        }
}

}  // namespace
}  // namespace murtav
