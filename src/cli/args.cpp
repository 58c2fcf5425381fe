#include "args.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace murtav {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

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

// The transliteration's short name, after which a version may follow.
std::string_view tra() { return encodings()[static_cast<int>(Encoding::tra)].short_name; }

// The longest beginning of it that arg begins with: its length, or 0.
std::size_t tra_prefix(const char* arg) {
  const std::string_view t = tra();
  for (std::size_t k = t.size(); k >= 1; --k)
    if (std::strncmp(arg, t.data(), k) == 0) return k;
  return 0;
}

// Every name the program takes as a user types it, on the stack: the charset
// names, the short names, and "t" with each version.
class Names {
 public:
  Names() {
    for (const EncodingNames& e : encodings())
      if (e.kind == Named::known)
        for (const std::string_view n : e.charset_names) add(n);
    for (const EncodingNames& e : encodings())
      if (e.kind == Named::known && e.short_name) add(e.short_name);
    for (int v = first_version; v <= last_version && v - first_version < NVERSIONS; ++v) {
      char* t = versioned_[v - first_version];
      t[0] = tra()[0];
      t[1] = static_cast<char>('0' + v / 10);
      t[2] = static_cast<char>('0' + v % 10);
      add(std::string_view(t, 3));
    }
  }
  const std::string_view* begin() const { return names_; }
  const std::string_view* end() const { return names_ + count_; }

 private:
  static constexpr int NVERSIONS = 8;
  void add(std::string_view n) {
    if (count_ < std::size(names_)) names_[count_++] = n;
  }
  std::string_view names_[64];
  char versioned_[NVERSIONS][3] = {};
  std::size_t count_ = 0;
};

}  // namespace

bool asks_missing_version(const char* arg) {
  const std::size_t prefix = tra_prefix(arg);
  const char* rest = arg + prefix;
  if (prefix == 0 || *rest == '\0' || parse(arg).version != 0) return false;
  for (; *rest; ++rest)
    if (*rest < '0' || *rest > '9') return false;
  return true;
}

Guess likely_name(const char* arg) {
  Guess g;
  // The argument before any ':', without blanks around it, in lower case.
  std::string_view typed(arg, std::strcspn(arg, ":"));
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
  if (parse(l).kind == Named::known) {
    take(l);
    return g;
  }
  const Names names;
  // A name cut short ("koi8", "windows"), from two bytes on.
  if (l.size() >= 2)
    for (const std::string_view n : names)
      if (n.substr(0, l.size()) == l) {
        take(n);
        return g;
      }
  // A slip of a byte or two; of one only in a short argument, which would
  // otherwise be a slip away from every short name.
  const std::size_t most = l.size() <= 3 ? 1 : 2;
  std::size_t best = most + 1;
  for (const std::string_view n : names) {
    const std::size_t d = edit_distance(l, n);
    if (d < best) {
      best = d;
      take(n);
    }
  }
  return g;
}

}  // namespace murtav
