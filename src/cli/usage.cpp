#include "usage.hpp"

#include "printer.hpp"
#include "version.hpp"

namespace murtav {

namespace {
// From the project() line of the build.
constexpr const char* VERSION = MURTAV_VERSION;
}  // namespace

void usage(Output& out, const char* toggle) {
  Printer fout(out);
  fout.print("%s\n", RIGHTS);
  fout.print("%s\n", MAKER);
  fout.print("%s -- %s\n", PROGNAME, TITLE);
  fout.print("  v%s  %s  (%dbit)\n", VERSION, DATE, 32);
  fout.print("with support of Lindmer Transliteration\n");
  fout.print("for the Russian language (KORDAV-1.5). Alphabet:\n");
  fout.print("  A B V G D E JO ZH Z I J=JH K L M N O P R S T U F\n");
  fout.print("   X C CH SH TH QH Y Q EH JU JA\n");
  fout.print("Usage (to convert from InpEncoding to OutEncoding):\n");
  fout.print("%s InpEncoding OutEncoding [LanguageToggle] <From >To\n", PROGNAME);
  fout.print("  InpEncoding, OutEncoding (may be abbreviated):\n");
  fout.print("    t  tra  Transliteration (KORDAV)\n");
  fout.print("    w  win  MS-Windows CP1251\n");
  fout.print("    d  dos  MS-DOS CP866 (Alternative/MS-DOS/PC-DOS)\n");
  fout.print("    k  koi  KOI8-R\n");
  fout.print("    i  iso  ISO-8859-5\n");
  fout.print("    m  mac  Macintosh (MacCyrillic)\n");
  fout.print("    u  uni  Unicode / ISO-10646 U+0400 Cyrillic (Not yet supported)\n");
  fout.print("    tra-to-tra conversion is not fully supported yet\n");
  fout.print("  Default LanguageToggle=\"%s\" (\" \" = no toggle)\n", toggle);
}

}  // namespace murtav
