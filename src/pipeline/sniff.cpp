/*
 * Scans input piece by piece, carrying a sequence cut by the end of one call into the next; the
 * first ill-formed unit ends scanning until reset().
 */
#include "pipeline/sniff.hpp"

#include "pipeline/ascii.hpp"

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
    // Held bytes were counted in an earlier piece: with D0 held and 9F first here, the unit is two
    // bytes long but p moves by one.
    p += c.taken;
  }
  while (p < end) {
    // It runs beside every recoding, and ASCII text is scanned to its end.
    p = ascii_end(p, end);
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
