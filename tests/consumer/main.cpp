// Uses murtav as an installed library: CP1251 in, transliteration out, and back.
#include <cstdio>
#include <murtav/murtav.hpp>
#include <string>

int main() {
  const std::string cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2, world";  // Привет, world
  const std::string tra = murtav::convert(murtav::Encoding::win, murtav::Encoding::tra, cp1251);
  murtav::Converter back(murtav::Encoding::tra, murtav::Encoding::win);
  std::string again;
  back.convert(tra, again);
  back.finish(again);
  std::printf("%s %s\n", tra.c_str(), again == cp1251 ? "same" : "differs");
  return again == cp1251 ? 0 : 1;
}
