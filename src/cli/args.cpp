#include "args.hpp"

#include <cstdlib>
#include <cstring>

namespace murtav {

namespace {
constexpr const char* TRA = "tra";
constexpr std::array<const char*, 6> versions = {"10", "11", "12", "13", "14", "15"};
// A known name's place is its encoding's value.
constexpr int UNICODE_NAME = static_cast<int>(Encoding::mac) + 1;
static_assert(UNICODE_NAME + 1 == static_cast<int>(encoding_names.size()) && static_cast<int>(Encoding::tra) == 0);
}  // namespace

std::size_t length_before(const char* s, char delim) {
  std::size_t n = 0;
  while (s[n] != '\0' && s[n] != delim) ++n;
  return n;
}

bool abbreviates(const char* arg, const char* name, char delim) {
  const std::size_t la = length_before(arg, delim);
  const std::size_t ln = length_before(name, delim);
  std::size_t shared = 0;
  while (shared < la && shared < ln && arg[shared] == name[shared]) ++shared;
  return shared > 0 && la <= ln;
}

bool names_utf8(const char* arg, char delim) {
  const std::size_t n = length_before(arg, delim);
  for (const char* name : {"utf8", "utf-8"}) {
    if (std::strlen(name) != n) continue;
    std::size_t k = 0;
    while (k < n && (arg[k] == name[k] || (arg[k] >= 'A' && arg[k] <= 'Z' && arg[k] - 'A' + 'a' == name[k]))) ++k;
    if (k == n) return true;
  }
  return false;
}

EncodingArgument parse_encoding(const char* arg) {
  EncodingArgument r;
  const char delim = std::strchr(arg, ':') ? ':' : '\0';
  // UTF-8 only by its whole name: "u" to "utf" abbreviate "uni", and
  // four bytes or more abbreviate nothing, so no other argument changes meaning.
  if (names_utf8(arg, delim)) {
    r.kind = EncodingArgument::known;
    r.encoding = Encoding::utf8;
    return r;
  }
  // The longest of "tra", "tr" and "t" that the argument begins with; a
  // version after it must be all that follows, and then stands for "tra".
  std::size_t prefix = 0;
  for (std::size_t k = 3; k >= 1 && prefix == 0; --k)
    if (std::strncmp(arg, TRA, k) == 0) prefix = k;
  const char* text = arg;
  if (prefix > 0)
    for (const char* v : versions)
      if (std::strcmp(arg + prefix, v) == 0) {
        r.version_suffix = std::atoi(v);
        text = TRA;
        break;
      }
  // The names' first letters differ, so at most one matches.
  for (int j = 0; j < static_cast<int>(encoding_names.size()); ++j)
    if (abbreviates(text, encoding_names[j], delim)) {
      r.kind = j == UNICODE_NAME ? EncodingArgument::unicode : EncodingArgument::known;
      if (r.kind == EncodingArgument::known) r.encoding = static_cast<Encoding>(j);
      break;
    }
  return r;
}

}  // namespace murtav
