#pragma once
// Whether input read as a code page was UTF-8 all along: well-formed
// throughout and with Russian letters in it. Code-page text with Russian
// letters fails within a few of them (two letters in a row are a lead byte
// and no continuation byte, in every page), and then scanning stops.
#include <cstddef>
#include <cstdint>

#include "pipeline/utf8_units.hpp"

namespace murtav {

class Utf8Sniffer {
 public:
  void scan(const std::uint8_t* p, std::size_t n);
  // After the whole input: a sequence still open was cut short.
  bool looks_like_utf8() const { return !failed_ && cut_.empty() && letters_; }
  void reset() { *this = Utf8Sniffer{}; }

 private:
  bool failed_ = false;
  bool letters_ = false;
  utf8::CutSequence cut_;
};

}  // namespace murtav
