#include "pipeline/sniff.hpp"

namespace murtav {

void Utf8Sniffer::scan(const std::uint8_t* p, std::size_t n) {
  if (failed_ || n == 0) return;
  const std::uint8_t* const end = p + n;
  if (!cut_.empty()) {
    const utf8::CutSequence::Completed c = cut_.complete(p, end);
    if (c.unit.kind == utf8::Unit::cut) return;
    if (c.unit.kind == utf8::Unit::ill_formed) {
      failed_ = true;
      return;
    }
    letters_ |= utf8::russian_letter(c.unit.cp);
    p += c.taken;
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
      cut_.hold(p, end);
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
