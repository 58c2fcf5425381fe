#include <gtest/gtest.h>

#include <string>

#include "murtav/murtav.hpp"
#include "util/bytes.hpp"
#include "util/convert.hpp"
#include "util/process.hpp"

namespace murtav {
namespace {

using test::run_murtav;

// The names of UTF-8, in any case, on either side; the rest are refused as before.
TEST(Utf8Cli, TheNamesOfUtf8) {
  for (const char* name : {"utf8", "utf-8", "UTF-8", "UTF8", "Utf-8", "utf8:x"}) {
    const auto there = run_murtav({"k", name}, "\xC1");
    EXPECT_EQ(there.out, "\xD0\xB0") << name;
    EXPECT_EQ(there.status, 0) << name;
    const auto back = run_murtav({name, "k"}, "\xD0\xB0");
    EXPECT_EQ(back.out, "\xC1") << name;
  }
  for (const char* name : {"utf-", "utf88", "utf_8", "utf-8x", "utf8x", "8"}) {
    const auto r = run_murtav({name, "w"}, "x");
    EXPECT_EQ(r.out, "Error: Unknown input encoding\n") << name;
    // The guess of a name near UTF-8's, and none for "8"; the line itself is the command line's test.
    const std::string n = name;
    const std::string guess = n == "8" ? "" : n.find('-') != std::string::npos ? "utf-8" : "utf8";
    EXPECT_EQ(r.err.find("did you mean"),
              guess.empty() ? std::string::npos : r.err.find("did you mean " + guess + "?\n"))
        << name;
    EXPECT_EQ(r.status, 1) << name;
  }
}

// Unicode is refused as it always was, and standard error names UTF-8's way in.
TEST(Utf8Cli, UnicodeIsStillRefused) {
  for (auto args :
       {std::vector<std::string>{"u", "w"}, {"un", "w"}, {"uni", "t"}, {"utf", "w"}, {"w", "u"}, {"u:8", "k"}}) {
    const auto r = run_murtav(args, "x");
    EXPECT_EQ(r.out, "Error: Unicode is not supported yet\n") << args[0] << " " << args[1];
    const std::string& unicode = args[0] == "w" ? args[1] : args[0];
    EXPECT_EQ(r.err, "Error: Unicode is not supported yet\nNote: '" + unicode +
                         "' names Unicode; UTF-8 is read and written under the name utf8\n");
    EXPECT_EQ(r.status, 1);
  }
  const auto r = run_murtav({"u", "x"}, "x");
  EXPECT_EQ(r.out, "Error: Unknown output encoding\n");
  EXPECT_EQ(r.err.substr(0, 40), "Error: Unknown output encoding\nNote: 'x'");
}

// What a page lacks and what is ill-formed: written as '?', one line on
// standard error after the output, and status 1; nothing lost says nothing.
TEST(Utf8Cli, WhatWasLostIsToldAndFails) {
  struct Case {
    const char* page;
    std::string in, out, err;
    int status;
  };
  const Case cases[] = {
      {"w", "Привет\n", "\xCF\xF0\xE8\xE2\xE5\xF2\n", "", 0},
      {"w", "smile \xF0\x9F\x98\x80\n", "smile ?\n",
       "Error: 1 character that CP1251 lacks was written as '?': U+1F600 on line 1\n", 1},
      {"k", "\xCE\xB1\n\xCE\xB2\xC0", "?\n??",
       "Error: 2 characters that KOI8-R lack and 1 ill-formed UTF-8 sequence were written as '?': the first U+03B1 on "
       "line 1, bytes C0 on line 2\n",
       1},
      {"i", "a\n\nb\xE2\x82", "a\n\nb?",
       "Error: 1 ill-formed UTF-8 sequence was written as '?': bytes E2 82 on line 3\n", 1},
      {"d", "\xED\xA0\x80", "???",
       "Error: 3 ill-formed UTF-8 sequences were written as '?': the first bytes ED on line 1\n", 1},
  };
  for (const Case& c : cases) {
    const auto r = run_murtav({"utf8", c.page}, c.in);
    EXPECT_EQ(test::hex(r.out), test::hex(c.out)) << test::hex(c.in);
    EXPECT_EQ(r.err, c.err) << test::hex(c.in);
    EXPECT_EQ(r.status, c.status) << test::hex(c.in);
  }
}

TEST(Utf8Cli, AllBytesThroughUtf8AndBack) {
  std::string bytes;
  for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
  for (const int e : test::PAGES) {
    const std::string p = test::name_of(e);
    const auto there = run_murtav({p, "utf8"}, bytes);
    const auto back = run_murtav({"utf8", p}, there.out);
    EXPECT_TRUE(test::same_bytes(back.out, bytes)) << p;
    EXPECT_EQ(back.err, "");
    EXPECT_EQ(back.status, 0);
  }
}

// UTF-8 named as a code page: the output and status as they were, and a
// warning with the command that reads it.
TEST(Utf8Cli, Utf8GivenAsACodePage) {
  const std::string hello = "Привет, мир!\n";
  const auto r = run_murtav({"w", "t"}, hello);
  EXPECT_EQ(r.out, convert(Encoding::win, Encoding::tra, hello));
  EXPECT_EQ(r.err, "Warning: the input looks like UTF-8, not CP1251: try murtav utf8 t\n");
  EXPECT_EQ(r.status, 0);
  const auto toggled = run_murtav({"koi", "tra12", "^"}, hello);
  EXPECT_EQ(toggled.err, "Warning: the input looks like UTF-8, not KOI8-R: try murtav utf8 tra12 '^'\n");
  EXPECT_EQ(run_murtav({"w", "w"}, hello).err, "");
  EXPECT_EQ(run_murtav({"w", "t"}, convert(Encoding::utf8, Encoding::win, hello)).err, "");
}

}  // namespace
}  // namespace murtav
