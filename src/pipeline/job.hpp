#pragma once
// What one conversion is asked to do.
#include <cstddef>
#include <string>

#include "murtav/murtav.hpp"
#include "pipeline/output.hpp"

namespace murtav {

struct Job {
  Encoding from = Encoding::win;
  Encoding to = Encoding::win;
  int version = 15;  // of the transliteration, on whichever side it is
  // Written around each stretch; empty for none. Its first byte, NUL for the
  // empty text, is the character the reader switches on.
  std::string toggle = "`";

  unsigned char toggle_char() const { return toggle.empty() ? 0 : static_cast<unsigned char>(toggle[0]); }
  bool recodes() const { return from != Encoding::tra && to != Encoding::tra; }
  bool encodes() const { return from != Encoding::tra && to == Encoding::tra; }
  bool decodes() const { return from == Encoding::tra && to != Encoding::tra; }
};

// The piece_size of a converter for the job.
// Only between two code pages is the input mapped where it lies.
inline std::size_t read_block(const Job& j) {
  return j.recodes() && j.from != Encoding::utf8 && j.to != Encoding::utf8 ? RECODE_BLOCK : STREAM_BLOCK;
}

}  // namespace murtav
