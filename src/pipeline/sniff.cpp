#include "pipeline/sniff.hpp"

#include <algorithm>
#include <cstring>

#include "pipeline/utf8_units.hpp"

namespace murtav {

void Utf8Sniffer::scan(const std::uint8_t* p, std::size_t n) {
  if (failed_ || n == 0) return;
  const std::uint8_t* const end = p + n;
  if (held_n_ > 0) {
    // The sequence that the last piece cut, with what this one adds.
    std::uint8_t unit[8];
    std::memcpy(unit, held_, held_n_);
    const std::size_t more = std::min<std::size_t>(n, 4 - held_n_);
    std::memcpy(unit + held_n_, p, more);
    const utf8::Unit u = utf8::unit(unit, unit + held_n_ + more);
    if (u.kind == utf8::Unit::cut) {
      std::memcpy(held_ + held_n_, p, more);
      held_n_ += more;
      return;
    }
    if (u.kind == utf8::Unit::ill_formed) {
      failed_ = true;
      return;
    }
    letters_ |= utf8::russian_letter(u.cp);
    p += u.len - held_n_;
    held_n_ = 0;
  }
  while (p < end) {
    // It runs beside every recoding, and ASCII text is scanned to its end: a
    // plain loop over a span that the compiler turns into vector code.
    while (end - p >= 256) {
      std::uint8_t any = 0;
      for (int i = 0; i < 256; ++i) any |= p[i];
      if (any & 0x80) break;
      p += 256;
    }
    while (p < end && *p < 0x80) ++p;
    if (p == end) break;
    const utf8::Unit u = utf8::unit(p, end);
    if (u.kind == utf8::Unit::cut) {
      held_n_ = u.len;
      std::memcpy(held_, p, held_n_);
      return;
    }
    if (u.kind == utf8::Unit::ill_formed) {
      failed_ = true;
      return;
    }
    letters_ |= utf8::russian_letter(u.cp);
    p += u.len;
  }
}

}  // namespace murtav
