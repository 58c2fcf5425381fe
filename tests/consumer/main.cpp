// Uses murtav as an installed library, through a shared library of its own:
// CP1251 in, transliteration out, and back.
#include <cstdio>
#include <string>

#include "roundtrip.hpp"

int main() {
  const std::string cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2, world";  // Привет, world
  bool same = false;
  const std::string tra = transliterate(cp1251, same);
  std::printf("%s %s\n", tra.c_str(), same ? "same" : "differs");
  return same ? 0 : 1;
}
