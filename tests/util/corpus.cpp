/*
 * Turns texts and single bytes from one encoding to another through the system iconv, as a source
 * of test data independent of the library under test. Texts pass through one lossy loop that drops
 * what the target lacks or what cannot be read. The corpus loader reads UTF-8 files whole,
 * optionally swaps a character, then sends them through that loop into code page 1.
 */
#include "util/corpus.hpp"

#include <iconv.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace murtav::test {

const char* iconv_name(int enc) {
  static const char* names[] = {nullptr, "CP1251", "CP866", "KOI8-R", "ISO-8859-5", "MAC-CYRILLIC", "KOI8-U"};
  // Slot 0 is a null placeholder so that numbers index directly; 0 and anything past 6 throw.
  if (enc < 1 || enc >= static_cast<int>(std::size(names))) throw std::invalid_argument("no code page");
  return names[enc];
}

namespace {

std::string recode(const std::string& text, const char* from, const char* to) {
  iconv_t cd = iconv_open((std::string(to) + "//IGNORE").c_str(), from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv_open ") + from + " " + to);
  std::string out(text.size() * 4 + 16, '\0');
  char* ip = const_cast<char*>(text.data());
  std::size_t il = text.size();
  char* op = out.data();
  std::size_t ol = out.size();
  // iconv advances both pointers and counts itself, so each turn resumes where the last one
  // stopped.
  while (il > 0) {
    if (iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1)) break;
    // With //IGNORE glibc reports a dropped character only at the end, with
    // nothing left to skip; otherwise skip what cannot be read at all.
    if ((errno == EILSEQ || errno == EINVAL) && il > 0) {
      ++ip;
      --il;
    } else {
      break;
    }
  }
  iconv_close(cd);
  out.resize(out.size() - ol);
  return out;
}

std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

std::string from_utf8(const std::string& utf8, int enc) { return recode(utf8, "UTF-8", iconv_name(enc)); }
std::string to_utf8(const std::string& bytes, int enc) { return recode(bytes, iconv_name(enc), "UTF-8"); }

std::optional<std::array<std::int32_t, 256>> system_chars(int enc) {
  iconv_t cd = iconv_open("UTF-32BE", iconv_name(enc));
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::array<std::int32_t, 256> chars{};
  for (int c = 0; c < 256; ++c) {
    // Returns the descriptor to its initial state, so a byte that failed cannot affect the next.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in = static_cast<char>(c);
    unsigned char out[8];
    char* ip = &in;
    char* op = reinterpret_cast<char*>(out);
    std::size_t il = 1, ol = sizeof out;
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || sizeof out - ol != 4) {
      chars[c] = -1;
      continue;
    }
    // Big-endian: CP1251 byte C0 gives 00 00 04 10, hence 0x410.
    chars[c] = out[0] << 24 | out[1] << 16 | out[2] << 8 | out[3];
  }
  iconv_close(cd);
  return chars;
}

std::vector<std::string> russian_texts(bool keep_grave_accents) {
  std::vector<std::string> utf8 = {slurp(std::filesystem::path(MURTAV_TESTDATA) / "sample-ru.txt")};
  const std::filesystem::path fortunes = "/usr/share/games/fortunes/ru";
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // With ec passed, a missing directory yields an empty range instead of throwing.
  for (const auto& e : std::filesystem::directory_iterator(fortunes, ec))
    if (e.path().extension() == ".u8") files.push_back(e.path());
  // Directory order is unspecified; sorting keeps the texts in the same order on every run.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) utf8.push_back(slurp(f));
  std::vector<std::string> out;
  for (auto& t : utf8) {
    // Safe on UTF-8, where an ASCII byte never occurs inside a longer sequence.
    if (!keep_grave_accents) std::replace(t.begin(), t.end(), '`', '\'');
    out.push_back(from_utf8(t, 1));
  }
  return out;
}

}  // namespace murtav::test
