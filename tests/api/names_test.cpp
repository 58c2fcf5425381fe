#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "murtav/murtav.hpp"

namespace murtav {
namespace {

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Every name that encodings() lists is one that parse takes for that
// encoding: each charset name in any case and before a ':', and each short
// name shortened to every length; no name is listed for two encodings.
TEST(Names, EveryListedNameParsesToItsEncoding) {
  std::set<std::string> seen;
  int encodings_seen = 0;
  for (const EncodingNames& e : encodings()) {
    const auto expect = [&](const std::string& typed) {
      const Named n = parse(typed);
      EXPECT_EQ(n.kind, e.kind) << typed;
      if (e.kind == Named::known) {
        EXPECT_EQ(n.encoding, e.encoding) << typed;
      }
      EXPECT_EQ(n.version, 0) << typed;
    };
    if (e.kind == Named::known) {
      EXPECT_EQ(static_cast<int>(e.encoding), encodings_seen++);
    }
    if (e.short_name) {
      const std::string s = e.short_name;
      ASSERT_EQ(s.size(), 3u);
      for (std::size_t n = 1; n <= s.size(); ++n) expect(s.substr(0, n));
      EXPECT_TRUE(seen.insert(s).second) << s;
    }
    for (const std::string_view c : e.charset_names) {
      const std::string w(c);
      expect(w);
      expect(upper(w));
      expect(w + ":anything");
      EXPECT_TRUE(seen.insert(w).second) << w;
    }
    EXPECT_STRNE(e.name, "");
    EXPECT_STRNE(e.description, "");
  }
  // The encodings in the order of their values, and Unicode last.
  EXPECT_EQ(encodings_seen, static_cast<int>(Encoding::utf8) + 1);
  EXPECT_EQ(encodings().back().kind, Named::unicode);
}

TEST(Names, NamesInMessages) {
  const struct {
    Encoding e;
    const char* name;
  } cases[] = {{Encoding::win, "CP1251"},      {Encoding::dos, "CP866"},
               {Encoding::koi, "KOI8-R"},      {Encoding::iso, "ISO-8859-5"},
               {Encoding::mac, "MacCyrillic"}, {Encoding::koi8u, "KOI8-U"},
               {Encoding::utf8, "UTF-8"},      {Encoding::tra, "the transliteration"}};
  for (const auto& k : cases) EXPECT_STREQ(name(k.e), k.name);
  for (const int bad : {-1, 8, 9, 1000}) EXPECT_THROW(name(static_cast<Encoding>(bad)), std::invalid_argument) << bad;
}

// What the charset names add beside the short names, and what they leave as
// the short names had it.
TEST(Names, ParseTakesCharsetNamesWholeOnly) {
  const struct {
    const char* typed;
    Named::Kind kind;
    Encoding encoding;
    int version;
  } cases[] = {
      {"koi8-u", Named::known, Encoding::koi8u, 0}, {"Koi8-U", Named::known, Encoding::koi8u, 0},
      {"koi8-", Named::unknown, Encoding::tra, 0},  {"koi8-uu", Named::unknown, Encoding::tra, 0},
      {"koi8", Named::unknown, Encoding::tra, 0},   {"utf", Named::unicode, Encoding::tra, 0},
      {"UTF8", Named::known, Encoding::utf8, 0},    {"t12", Named::known, Encoding::tra, 12},
      {"tr15", Named::known, Encoding::tra, 15},    {"t16", Named::known, Encoding::tra, 0},
      {"t12:", Named::known, Encoding::tra, 0},     {"", Named::unknown, Encoding::tra, 0},
  };
  for (const auto& k : cases) {
    const Named n = parse(k.typed);
    EXPECT_EQ(n.kind, k.kind) << k.typed;
    if (k.kind == Named::known) {
      EXPECT_EQ(n.encoding, k.encoding) << k.typed;
    }
    EXPECT_EQ(n.version, k.version) << k.typed;
  }
}

}  // namespace
}  // namespace murtav
