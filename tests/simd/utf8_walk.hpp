#pragma once
// What the UTF-8 kernel tests compare the kernels with: a plain walk each way
// over the Russian letters, from the letters' code points, not from the
// kernels' tables.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tables/codetab.hpp"
#include "tables/letters.hpp"

namespace murtav::test {

// Each Russian letter's UTF-8 to its CP1251 byte, ASCII as it is; the length
// of input it took up to the first other byte from 0x80 up.
inline std::string plain_to_cp1251(const std::string& in, std::size_t& took) {
  std::string out;
  const std::uint8_t* letters = codetab[row(Encoding::win)];
  std::size_t i = 0;
  while (i < in.size()) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    int p = -1;
    if (i + 1 < in.size())
      for (int l = 0; l < NLETTERS; ++l) {
        const char32_t u = letter_codepoints[l];
        if (b == (0xC0 | u >> 6) && static_cast<unsigned char>(in[i + 1]) == (0x80 | (u & 0x3F))) p = l;
      }
    if (p < 0) break;
    out += static_cast<char>(letters[p]);
    i += 2;
  }
  took = i;
  return out;
}

// Each CP1251 letter to its UTF-8, ASCII as it is; the length of input it took
// up to the first other byte from 0x80 up.
inline std::string plain_from_cp1251(const std::string& in, std::size_t& took) {
  std::string out;
  const std::uint8_t* letters = codetab[row(Encoding::win)];
  std::size_t i = 0;
  for (; i < in.size(); ++i) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      continue;
    }
    int p = -1;
    for (int l = 0; l < NLETTERS; ++l)
      if (letters[l] == b) p = l;
    if (p < 0) break;
    const char32_t u = letter_codepoints[p];
    out += static_cast<char>(0xC0 | u >> 6);
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
  took = i;
  return out;
}

}  // namespace murtav::test
