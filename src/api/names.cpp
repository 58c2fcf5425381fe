// The encodings' names, as the registry gives them, and the command line's
// reading of an encoding argument.
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "murtav/murtav.hpp"
#include "tables/registry.hpp"
#include "tables/rules.hpp"

namespace murtav {

namespace {

constexpr Named::Kind public_kind(Kind k) { return k == Kind::unicode ? Named::unicode : Named::known; }

// Every charset name, the registry's order, split once.
constexpr std::size_t NCHARSET_NAMES = [] {
  std::size_t n = 0;
  for (const EncodingEntry& e : registry) detail::each_word(e.charset_names, [&](std::string_view) { ++n; });
  return n;
}();
constexpr auto charset_names = [] {
  std::array<std::string_view, NCHARSET_NAMES> w{};
  std::size_t k = 0;
  for (const EncodingEntry& e : registry) detail::each_word(e.charset_names, [&](std::string_view c) { w[k++] = c; });
  return w;
}();

constexpr auto names_of_all = [] {
  std::array<EncodingNames, NROWS> n{};
  std::size_t first = 0;
  for (int r = 0; r < NROWS; ++r) {
    const EncodingEntry& e = registry[r];
    std::size_t count = 0;
    detail::each_word(e.charset_names, [&](std::string_view) { ++count; });
    n[r] = {public_kind(e.kind),
            static_cast<Encoding>(r),
            e.name,
            e.description,
            has_short_name(r) ? e.short_name : nullptr,
            std::span(charset_names).subspan(first, count)};
    first += count;
  }
  return n;
}();

// The transliteration's short name, whose version may follow it.
constexpr std::string_view TRA = entry(Encoding::tra).short_name;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_but_case(std::string_view typed, std::string_view name) {
  if (typed.size() != name.size()) return false;
  for (std::size_t k = 0; k < typed.size(); ++k)
    if (lower(typed[k]) != name[k]) return false;
  return true;
}

// Whether typed abbreviates the name: it begins with the name's first byte
// and is no longer than the name. The later bytes need not agree, so "wz"
// stands for "win" and "winx" for nothing.
bool abbreviates(std::string_view typed, std::string_view name) {
  std::size_t shared = 0;
  while (shared < typed.size() && shared < name.size() && typed[shared] == name[shared]) ++shared;
  return shared > 0 && typed.size() <= name.size();
}

}  // namespace

std::span<const EncodingNames> encodings() { return names_of_all; }

const char* name(Encoding e) {
  if (!is_encoding(e)) throw std::invalid_argument("murtav: no encoding " + std::to_string(row(e)));
  return entry(e).name;
}

Named parse(std::string_view arg) {
  // As a C string: a NUL ends it.
  arg = arg.substr(0, arg.find('\0'));
  // The name is what comes before a ':'.
  const std::string_view typed = arg.substr(0, arg.find(':'));
  Named r;
  // Charset names only whole: none is one that the short names take or
  // refuse, so no argument of theirs changes meaning ("u" to "utf" stay
  // Unicode, "koi8" stays unknown).
  for (const EncodingNames& e : names_of_all)
    for (const std::string_view c : e.charset_names)
      if (same_but_case(typed, c)) {
        r.kind = e.kind;
        r.encoding = e.encoding;
        return r;
      }
  // The longest of "tra", "tr" and "t" that the argument begins with; a
  // version after it must be all that follows, ':' and all, and then the
  // argument stands for the transliteration.
  std::string_view text = typed;
  for (std::size_t n = TRA.size(); n >= 1; --n) {
    if (arg.substr(0, n) != TRA.substr(0, n)) continue;
    const std::string_view rest = arg.substr(n);
    for (int v = VERSION_MIN; v <= VERSION_MAX; ++v) {
      // No heap: an argument error is reported when memory has run out too.
      const char digits[] = {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
      if (rest == std::string_view(digits, sizeof digits)) {
        r.version = v;
        text = TRA;
      }
    }
    break;
  }
  // The short names' first letters differ, so at most one matches.
  for (int k = 0; k < NROWS; ++k)
    if (has_short_name(k) && abbreviates(text, registry[k].short_name)) {
      r.kind = public_kind(registry[k].kind);
      r.encoding = static_cast<Encoding>(k);
      return r;
    }
  r.version = 0;
  return r;
}

}  // namespace murtav
