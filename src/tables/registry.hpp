#pragma once
// Every encoding the program knows, one entry each, at the place of its value
// in the public Encoding: its names, and the tables of a code page. The rows
// of every table, the names the command line takes, its usage text and the
// lists of names in the documents are derived from here. Adding a code page
// is its table and one entry here, before UTF-8's place moves past it; see
// CONTRIBUTING.md.
#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "murtav/murtav.hpp"
#include "tables/dos.hpp"
#include "tables/iso.hpp"
#include "tables/koi.hpp"
#include "tables/koi8u.hpp"
#include "tables/mac.hpp"
#include "tables/uni.hpp"
#include "tables/win.hpp"

namespace murtav {

enum class Kind { transliteration, page, utf8, unicode };

struct EncodingEntry {
  Kind kind;
  const char* name;         // in messages
  const char* description;  // in the usage text
  // The three letters that may be shortened to their first, or none; the
  // first letters of all of them differ, so that one letter names one encoding.
  const char* short_name;
  const char* charset_names;  // taken whole, in any case, separated by blanks
  // Read by kind, never tested for null: a build may keep null pointer
  // checks (-fno-delete-null-pointer-checks, as the sanitizers do), and then
  // no address of an object compares with null at compile time.
  const CodeTable* letters;  // the 66 letters, for a page and for Unicode
  const CharTable* chars;    // the character of each upper byte, for a page
};

// The entries of the usage text come in its order, Unicode last.
inline constexpr EncodingEntry registry[] = {
    {Kind::transliteration, "the transliteration", "Transliteration (KORDAV)", "tra", "", nullptr, nullptr},
    {Kind::page, "CP1251", "MS-Windows CP1251", "win", "cp1251 windows-1251", &wintab, &winchars},
    {Kind::page, "CP866", "MS-DOS CP866 (Alternative/MS-DOS/PC-DOS)", "dos", "cp866 ibm866 866", &dostab, &doschars},
    {Kind::page, "KOI8-R", "KOI8-R", "koi", "koi8-r", &koitab, &koichars},
    {Kind::page, "ISO-8859-5", "ISO-8859-5", "iso", "iso-8859-5 iso8859-5", &isotab, &isochars},
    {Kind::page, "MacCyrillic", "Macintosh (MacCyrillic)", "mac", "maccyrillic x-mac-cyrillic mac-cyrillic", &mactab,
     &macchars},
    {Kind::page, "KOI8-U", "KOI8-U", "", "koi8-u", &koi8utab, &koi8uchars},
    {Kind::utf8, "UTF-8", "UTF-8", "", "utf8 utf-8", nullptr, nullptr},
    {Kind::unicode, "Unicode", "Unicode / ISO-10646 U+0400 Cyrillic (Not yet supported)", "uni", "", &unitab, nullptr},
};

inline constexpr int NROWS = static_cast<int>(std::size(registry));
// Unicode has a row, and no value: it is named only to be refused.
inline constexpr int UNICODE_ROW = NROWS - 1;
inline constexpr int NENCODINGS = UNICODE_ROW;

constexpr int row(Encoding e) { return static_cast<int>(e); }
constexpr const EncodingEntry& entry(Encoding e) { return registry[row(e)]; }
constexpr bool is_page(int r) { return r >= 0 && r < NROWS && registry[r].kind == Kind::page; }
constexpr bool has_letters(int r) { return is_page(r) || (r == UNICODE_ROW); }
constexpr bool has_short_name(int r) { return registry[r].short_name[0] != '\0'; }
constexpr bool is_page(Encoding e) { return is_page(row(e)); }
// Whether e is one of the enumerators.
constexpr bool is_encoding(Encoding e) { return row(e) >= 0 && row(e) < NENCODINGS; }

// The rows of the code pages, in order.
inline constexpr auto PAGE_ROWS = [] {
  constexpr int n = [] {
    int k = 0;
    for (int r = 0; r < NROWS; ++r) k += is_page(r);
    return k;
  }();
  std::array<int, n> rows{};
  for (int r = 0, k = 0; r < NROWS; ++r)
    if (is_page(r)) rows[k++] = r;
  return rows;
}();

// A table of every row: what make.template operator()<Row>() gives for a page,
// T{} for the rest. A template, so that what is made for pages alone, the
// maps between them and their checks, is made for no other row.
template <typename T, typename Make, int... Row>
constexpr std::array<T, NROWS> by_page(Make make, std::integer_sequence<int, Row...>) {
  return {[&]() -> T {
    if constexpr (is_page(Row))
      return make.template operator()<Row>();
    else
      return T{};
  }()...};
}
template <typename T, typename Make>
constexpr std::array<T, NROWS> by_page(Make make) {
  return by_page<T>(make, std::make_integer_sequence<int, NROWS>());
}

namespace detail {
constexpr bool same(const char* a, std::string_view b) { return std::string_view(a) == b; }

// The public values are where their entries are.
static_assert(entry(Encoding::tra).kind == Kind::transliteration && same(entry(Encoding::tra).short_name, "tra"));
static_assert(same(entry(Encoding::win).short_name, "win") && same(entry(Encoding::dos).short_name, "dos") &&
              same(entry(Encoding::koi).short_name, "koi") && same(entry(Encoding::iso).short_name, "iso") &&
              same(entry(Encoding::mac).short_name, "mac") && same(entry(Encoding::koi8u).name, "KOI8-U"));
static_assert(entry(Encoding::utf8).kind == Kind::utf8 && row(Encoding::utf8) == NENCODINGS - 1);
static_assert(registry[UNICODE_ROW].kind == Kind::unicode);

// A page has its two tables, Unicode its letters; reading them is the check.
constexpr bool tables_fit_kinds() {
  for (int r = 0; r < NROWS; ++r) {
    if (has_letters(r) && (*registry[r].letters)[NLETTERS] != 0) return false;
    if (is_page(r) && (*registry[r].chars)[0] == 0) return false;
  }
  return true;
}
static_assert(tables_fit_kinds());

// The words of a list separated by blanks, each passed to f.
template <typename F>
constexpr void each_word(std::string_view list, F f) {
  while (!list.empty()) {
    const std::size_t end = list.find(' ');
    f(list.substr(0, end));
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
  }
}

// One letter names one encoding, and a charset name, taken whole, is never
// one that the short names take or refuse: it is longer than three bytes or
// begins with a byte that begins no short name. Charset names are lower case
// and each names one encoding.
constexpr bool names_apart() {
  for (int a = 0; a < NROWS; ++a) {
    if (!has_short_name(a)) continue;
    const char* s = registry[a].short_name;
    if (std::string_view(s).size() != 3) return false;
    for (int b = a + 1; b < NROWS; ++b)
      if (has_short_name(b) && registry[b].short_name[0] == s[0]) return false;
  }
  bool ok = true;
  for (int a = 0; a < NROWS; ++a)
    each_word(registry[a].charset_names, [&](std::string_view c) {
      for (const char ch : c) ok = ok && !(ch >= 'A' && ch <= 'Z');
      if (c.size() <= 3)
        for (int b = 0; b < NROWS; ++b) ok = ok && !(has_short_name(b) && registry[b].short_name[0] == c[0]);
      for (int b = 0; b < NROWS; ++b)
        each_word(registry[b].charset_names, [&](std::string_view d) { ok = ok && (d != c || b == a); });
    });
  return ok;
}
static_assert(names_apart());
}  // namespace detail

}  // namespace murtav
