#include "args.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

namespace murtav {

namespace {
constexpr const char* TRA = "tra";

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The first n bytes of arg against a name in lower case.
bool same_but_case(const char* arg, const char* name, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k)
    if (lower(arg[k]) != name[k]) return false;
  return true;
}

// The bytes inserted, deleted or replaced to make a into b, of which neither
// is longer than LONGEST.
constexpr std::size_t LONGEST = 32;
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::size_t row[LONGEST + 1];
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The longest of "tra", "tr" and "t" that arg begins with, or 0.
std::size_t tra_prefix(const char* arg) {
  for (std::size_t k = 3; k >= 1; --k)
    if (std::strncmp(arg, TRA, k) == 0) return k;
  return 0;
}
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
  const CharsetName* c = charset_named(arg, delim);
  return c && c->encoding == Encoding::utf8;
}

const CharsetName* charset_named(const char* arg, char delim) {
  const std::size_t n = length_before(arg, delim);
  for (const CharsetName& c : charset_names)
    if (std::strlen(c.name) == n && same_but_case(arg, c.name, n)) return &c;
  return nullptr;
}

EncodingArgument parse_encoding(const char* arg) {
  EncodingArgument r;
  const char delim = std::strchr(arg, ':') ? ':' : '\0';
  // The charset names only whole: each is longer than three bytes or begins
  // with a letter or digit that no short name has, so none of the arguments
  // that the short names took, or refused, changes meaning ("u" to "utf" stay
  // Unicode, "koi8" stays unknown).
  if (const CharsetName* c = charset_named(arg, delim)) {
    r.kind = EncodingArgument::known;
    r.encoding = c->encoding;
    return r;
  }
  // The longest of "tra", "tr" and "t" that the argument begins with; a
  // version after it must be all that follows, and then stands for "tra".
  const std::size_t prefix = tra_prefix(arg);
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

bool asks_missing_version(const char* arg) {
  const std::size_t prefix = tra_prefix(arg);
  const char* rest = arg + prefix;
  if (prefix == 0 || *rest == '\0' || parse_encoding(arg).version_suffix) return false;
  for (; *rest; ++rest)
    if (*rest < '0' || *rest > '9') return false;
  return true;
}

Guess likely_name(const char* arg) {
  Guess g;
  // The argument before any ':', without blanks around it, in lower case.
  std::string_view typed(arg, length_before(arg, ':'));
  while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
  while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.remove_suffix(1);
  if (typed.empty() || typed.size() > LONGEST) return g;
  char low[LONGEST + 1];
  for (std::size_t k = 0; k < typed.size(); ++k) low[k] = lower(typed[k]);
  low[typed.size()] = '\0';
  const std::string_view l(low, typed.size());
  const auto take = [&](std::string_view name) {
    const std::size_t n = std::min(name.size(), sizeof g.text - 1);
    std::memcpy(g.text, name.data(), n);
    g.text[n] = '\0';
  };
  // The short names are taken in lower case only, and without blanks.
  if (parse_encoding(low).kind == EncodingArgument::known) {
    take(l);
    return g;
  }
  char versioned[versions.size()][4];
  const char* names[std::size(charset_names) + 6 + versions.size()];
  std::size_t count = 0;
  for (const CharsetName& c : charset_names) names[count++] = c.name;
  for (int j = 0; j <= static_cast<int>(Encoding::mac); ++j) names[count++] = encoding_names[j];
  for (std::size_t v = 0; v < versions.size(); ++v) {
    versioned[v][0] = 't';
    std::memcpy(versioned[v] + 1, versions[v], 3);
    names[count++] = versioned[v];
  }
  // A name cut short ("koi8", "windows"), from two bytes on.
  if (l.size() >= 2)
    for (std::size_t k = 0; k < count; ++k)
      if (std::string_view(names[k]).substr(0, l.size()) == l) {
        take(names[k]);
        return g;
      }
  // A slip of a byte or two; of one only in a short argument, which would
  // otherwise be a slip away from every short name.
  const std::size_t most = l.size() <= 3 ? 1 : 2;
  std::size_t best = most + 1;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t d = edit_distance(l, names[k]);
    if (d < best) {
      best = d;
      take(names[k]);
    }
  }
  return g;
}

}  // namespace murtav
