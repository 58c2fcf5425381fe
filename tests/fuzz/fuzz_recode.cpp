// Any bytes through any pair of code pages: one byte out per byte in, the
// letters where the reference's findlett puts them, the product agrees with
// the reference, and recoding back gives the input again.
#include <cstdint>

#include "fuzz_common.hpp"
#include "tables/codetab.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace murtav;
  if (size < 1) return 0;
  constexpr std::size_t n = std::size(test::PAGES);
  const int a = test::PAGES[data[0] % n], b = test::PAGES[(data[0] / n) % n];
  const std::string in(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string out = test::convert(test::settings(a, b), in, false, 1 + data[0] % 7 * 1000);
  FUZZ_CHECK(out.size() == in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const int p = reference::findlett(static_cast<unsigned char>(in[i]), codetab[a]);
    FUZZ_CHECK(p < 0 || static_cast<unsigned char>(out[i]) == codetab[b][p]);
    FUZZ_CHECK(static_cast<unsigned char>(in[i]) >= 0x80 || out[i] == in[i]);
  }
  FUZZ_CHECK(out == test::convert(test::settings(a, b), in, true));
  FUZZ_CHECK(test::convert(test::settings(b, a), out) == in);
  return 0;
}
