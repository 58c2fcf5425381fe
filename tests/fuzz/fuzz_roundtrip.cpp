// Any bytes without the toggle character, encoded and read back with the same
// version and code page, come back exactly; the product, with the kernel the
// input picks, agrees with the reference.
// A Latin letter as toggle character is left out: the transliteration itself
// writes letters, which the reader would take for toggles; so is the blank, which
// as a toggle means none.
#include <algorithm>
#include <cstdint>

#include "fuzz_common.hpp"
#include "tables/codetab.hpp"
#include "tables/letters.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace murtav;
  if (size < 2) return 0;
  const int e = test::PAGES[data[0] % std::size(test::PAGES)];
  const int v = 10 + (data[0] / std::size(test::PAGES)) % 6;
  // data[0] / 30 runs from 0 to 8: every tier meets every page and version.
  const simd::Tier tier = test::tier_of(data[0] / 30u);
  const std::string toggle(1, is_ascii_letter(data[1]) || data[1] == ' ' ? '`' : static_cast<char>(data[1]));
  std::string in(reinterpret_cast<const char*>(data + 2), size - 2);
  in.erase(std::remove(in.begin(), in.end(), toggle[0]), in.end());
  const std::size_t readsize = 1 + data[0] % 3 * 4096;
  const std::string tra = test::convert(test::settings(e, ENC_TRA, v, toggle), in, tier, readsize);
  FUZZ_CHECK(tra == test::convert(test::settings(e, ENC_TRA, v, toggle), in, true));
  const std::string back = test::convert(test::settings(ENC_TRA, e, v, toggle), tra, tier, readsize);
  FUZZ_CHECK(back == test::convert(test::settings(ENC_TRA, e, v, toggle), tra, true));
  FUZZ_CHECK(back == in);
  return 0;
}
