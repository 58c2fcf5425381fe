#include "usage.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "version.hpp"

namespace murtav {

namespace {
// From the project() line of the build.
constexpr const char* VERSION = MURTAV_VERSION;

// One write a line, as a reader of the output sees the text arrive; put
// together on the stack, since the usage text takes nothing from the heap.
void line(Output& out, std::initializer_list<std::string_view> pieces) {
  char text[512];
  std::size_t n = 0;
  for (const std::string_view p : pieces) {
    const std::size_t k = std::min(p.size(), sizeof text - 1 - n);
    std::memcpy(text + n, p.data(), k);
    n += k;
  }
  text[n++] = '\n';
  out.write(text, n);
}
}  // namespace

void usage(Output& out, const char* toggle) {
  line(out, {RIGHTS});
  line(out, {MAKER});
  line(out, {PROGNAME, " -- ", TITLE});
  line(out, {"  v", VERSION, "  ", DATE, "  (32bit)"});
  line(out, {"with support of Lindmer Transliteration"});
  line(out, {"for the Russian language (KORDAV-1.5). Alphabet:"});
  line(out, {"  A B V G D E JO ZH Z I J=JH K L M N O P R S T U F"});
  line(out, {"   X C CH SH TH QH Y Q EH JU JA"});
  line(out, {"Usage (to convert from InpEncoding to OutEncoding):"});
  line(out, {PROGNAME, " InpEncoding OutEncoding [LanguageToggle] <From >To"});
  line(out, {"  InpEncoding, OutEncoding (may be abbreviated):"});
  // The names that may be abbreviated: the charset names are for those who
  // know them, and the manual page lists them.
  for (const EncodingNames& e : encodings())
    if (e.short_name) line(out, {"    ", std::string_view(e.short_name, 1), "  ", e.short_name, "  ", e.description});
  line(out, {"    tra-to-tra conversion is not fully supported yet"});
  line(out, {"  Default LanguageToggle=\"", toggle, "\" (\" \" = no toggle)"});
}

}  // namespace murtav
