/*
 * Transliterates with the one-shot call, then reads back through a Converter, whose finish must
 * run before the bytes are compared.
 */
#include "roundtrip.hpp"

#include <murtav/murtav.hpp>

std::string transliterate(const std::string& cp1251, bool& comes_back) {
  const std::string tra = murtav::convert(murtav::Encoding::win, murtav::Encoding::tra, cp1251);
  murtav::Converter back(murtav::Encoding::tra, murtav::Encoding::win);
  std::string again;
  back.convert(tra, again);
  back.finish(again);
  comes_back = again == cp1251;
  return tra;
}
