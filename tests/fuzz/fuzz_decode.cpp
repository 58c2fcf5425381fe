// Any text through the decoder: every byte from 0x80 up in the output was in the
// input or is a letter of the output code page; the fast path agrees with the
// reference, with each kernel that the processor has. (Crashes and reads past a
// buffer are the sanitizers' part.)
#include <cstdint>

#include "fuzz_common.hpp"
#include "tables/codetab.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace murtav;
  if (size < 2) return 0;
  const int e = test::PAGES[data[0] % std::size(test::PAGES)];
  const int v = 10 + (data[0] / std::size(test::PAGES)) % 6;
  // data[0] / 30 runs from 0 to 8: every tier meets every page and version.
  const simd::Tier tier = test::tier_of(data[0] / 30u);
  const std::string toggle = data[1] % 4 == 0 ? std::string() : std::string(1, static_cast<char>(data[1]));
  const std::string in(reinterpret_cast<const char*>(data + 2), size - 2);
  const Settings s = test::settings(ENC_TRA, e, v, toggle);
  const std::string out = test::convert(s, in, tier, 1 + data[1] % 5 * 2000);
  FUZZ_CHECK(out == test::convert(s, in, true));
  FUZZ_CHECK(out.size() <= in.size());
  bool seen[256] = {};
  for (unsigned char c : in) seen[c] = true;
  for (unsigned char c : out) FUZZ_CHECK(c < 0x80 || seen[c] || letter_position(c, codetab[e]) >= 0);
  return 0;
}
