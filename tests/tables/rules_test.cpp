/*
 * Checks the transliteration rule lists of versions 10 to 15, first as data and then through the
 * text they produce. The structural tests flatten a list into key and value pairs with walk, and
 * nums turns expected Cyrillic into the letter numbers the lists hold, so both sides compare as
 * byte strings. The last tests run whole conversions instead. Tables of six entries are indexed by
 * version minus VERSION_MIN, so a change to the version range must add or drop entries in step.
 */
#include "tables/rules.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tables/codetab.hpp"
#include "util/convert.hpp"
#include "util/corpus.hpp"

namespace murtav {
namespace {

struct R {
  std::string key, value;
};

// Each list entry points at two C strings laid end to end: the key, its NUL, then the value. For
// "QE" the value thus starts three bytes in. A null pointer ends the list.
std::vector<R> walk(RuleList list) {
  std::vector<R> out;
  for (; *list; ++list) out.push_back({*list, *list + std::strlen(*list) + 1});
  return out;
}

// Letter numbers as a byte string, from the letters in UTF-8.
std::string nums(const std::string& utf8) {
  std::string out;
  // Numbers count from one, because a zero byte would end the C strings of a rule early.
  for (unsigned char c : test::from_utf8(utf8, ENC_WIN))
    out += static_cast<char>(letter_position(c, codetab[ENC_WIN]) + 1);
  return out;
}

TEST(RuleLists, CountsFirstAndLastRules) {
  struct Case {
    int v;
    std::size_t ndec, nenc;
    R dec_first, dec_last, enc_first, enc_last;
  } cases[] = {
      {10, 82, 66, {"QE", nums("Е")}, {"e", nums("э")}, {nums("Е"), "QE"}, {nums("э"), "e"}},
      {11, 82, 66, {"QO", nums("Ё")}, {"h", nums("ь")}, {nums("Ё"), "QO"}, {nums("ь"), "h"}},
      {12, 82, 66, {"XO", nums("Ё")}, {"q", nums("я")}, {nums("Ё"), "XO"}, {nums("я"), "q"}},
      {13, 90, 78, {"YO", nums("Ё")}, {"x", nums("ь")}, {nums("ЫО"), "YHO"}, {nums("ь"), "x"}},
      {14, 90, 78, {"JO", nums("Ё")}, {"x", nums("ь")}, {nums("ЙО"), "JHO"}, {nums("ь"), "x"}},
      {15, 88, 78, {"JO", nums("Ё")}, {"q", nums("ь")}, {nums("ЙО"), "JHO"}, {nums("ь"), "q"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.v);
    const auto dec = walk(decrules[k.v]), enc = walk(encrules[k.v]);
    // The sizes are asserted before front() and back() are used, which need a list that isn't
    // empty.
    ASSERT_EQ(dec.size(), k.ndec);
    ASSERT_EQ(enc.size(), k.nenc);
    EXPECT_EQ(dec.front().key, k.dec_first.key);
    EXPECT_EQ(dec.front().value, k.dec_first.value);
    EXPECT_EQ(dec.back().key, k.dec_last.key);
    EXPECT_EQ(dec.back().value, k.dec_last.value);
    EXPECT_EQ(enc.front().key, k.enc_first.key);
    EXPECT_EQ(enc.front().value, k.enc_first.value);
    EXPECT_EQ(enc.back().key, k.enc_last.key);
    EXPECT_EQ(enc.back().value, k.enc_last.value);
  }
}

TEST(RuleLists, InvariantsOfEveryList) {
  for (int v = VERSION_MIN; v <= VERSION_MAX; ++v)
    for (RuleList list : {decrules[v], encrules[v]}) {
      SCOPED_TRACE(v);
      std::set<std::string> keys;
      bool short_seen = false;
      for (const R& r : walk(list)) {
        EXPECT_TRUE(keys.insert(r.key).second) << "key twice: " << r.key;
        ASSERT_GE(r.key.size(), 1u);
        ASSERT_LE(r.key.size(), 2u);
        if (r.key.size() == 1) short_seen = true;
        // Two-byte keys come first so that a walk taking the first match finds "zh" before it
        // settles for "z".
        EXPECT_FALSE(r.key.size() == 2 && short_seen) << "two-byte key after a one-byte key";
        for (unsigned char c : r.key + r.value) EXPECT_TRUE(c >= 1 && c <= 0x7A);
      }
    }
}

// The two-letter groups of each decoding list, in list order, as the order table gives them.
TEST(RuleLists, DecodingListsFollowTheOrderOfTwoLetterForms) {
  const std::vector<std::string> order[] = {
      {"QE", "QO", "QC", "QH", "QS", "QX", "QU", "QA"},
      {"QO", "QC", "QS", "QW", "QH", "QE", "QU", "QA"},
      {"XO", "XK", "XZ", "XS", "XT", "XH", "XE", "XU"},
      {"YO", "YU", "YA", "EH", "YH", "ZH", "KH", "CH", "SH", "TH", "XH"},
      {"JO", "JU", "JA", "EH", "JH", "ZH", "KH", "CH", "SH", "TH", "XH"},
      {"JO", "JU", "JA", "EH", "JH", "ZH", "CH", "SH", "TH", "QH"},
  };
  for (int v = VERSION_MIN; v <= VERSION_MAX; ++v) {
    const auto dec = walk(decrules[v]);
    const auto& o = order[v - VERSION_MIN];
    // A group takes four neighbouring rules, in the order ZH, Zh, zH, zh; adding 32 makes an ASCII
    // capital small.
    for (std::size_t i = 0; i < o.size(); ++i) {
      const std::string c1(1, o[i][0]), c2(1, o[i][1]);
      const std::string s1(1, static_cast<char>(o[i][0] + 32)), s2(1, static_cast<char>(o[i][1] + 32));
      EXPECT_EQ(dec[4 * i].key, c1 + c2) << v;
      EXPECT_EQ(dec[4 * i + 1].key, c1 + s2) << v;
      EXPECT_EQ(dec[4 * i + 2].key, s1 + c2) << v;
      EXPECT_EQ(dec[4 * i + 3].key, s1 + s2) << v;
      // The second Latin letter sets the case of the result: "QO" and "qO" both give the capital.
      EXPECT_EQ(dec[4 * i].value, dec[4 * i + 2].value);
      // Small letters are numbered before capitals, 33 apart. In version 11 "qo" gives ё, number
      // 7, and "QO" gives Ё, number 40.
      EXPECT_EQ(dec[4 * i + 3].value[0] + 33, dec[4 * i].value[0]);
    }
    EXPECT_EQ(dec[4 * o.size()].key.size(), 1u);
  }
}

TEST(RuleLists, VersionFifteenSpelledOut) {
  const auto dec = walk(decrules[15]);
  // ZH is the sixth group of this version, so its four rules are 20 to 23; the ten groups fill 0
  // to 39 and the one-letter rules start at 40.
  EXPECT_EQ(dec[20].key, "ZH");
  EXPECT_EQ(dec[20].value, nums("Ж"));
  EXPECT_EQ(dec[23].key, "zh");
  EXPECT_EQ(dec[23].value, nums("ж"));
  EXPECT_EQ(dec[40].key, "A");
  EXPECT_EQ(dec[41].key, "a");
  EXPECT_EQ(dec[86].key, "Q");
  EXPECT_EQ(dec[86].value, nums("Ь"));
  const auto enc = walk(encrules[15]);
  // Й before О, У or А gets an h, since a plain "jo" would read back as Ё. Both letters keep their
  // own case, hence four rules for each such pair.
  const std::vector<std::pair<std::string, std::string>> head = {
      {"ЙО", "JHO"}, {"Йо", "JHo"}, {"йО", "jhO"}, {"йо", "jho"}, {"ЙУ", "JHU"}, {"Йу", "JHu"},
      {"йУ", "jhU"}, {"йу", "jhu"}, {"ЙА", "JHA"}, {"Йа", "JHa"}, {"йА", "jhA"}, {"йа", "jha"},
      {"Ё", "JO"},   {"ё", "jo"},   {"Ю", "JU"},   {"ю", "ju"}};
  for (std::size_t i = 0; i < head.size(); ++i) {
    EXPECT_EQ(enc[i].key, nums(head[i].first)) << i;
    EXPECT_EQ(enc[i].value, head[i].second) << i;
  }
  // In version 13 Ё is "yo", so here it is Ы that needs the h.
  const auto enc13 = walk(encrules[13]);
  EXPECT_EQ(enc13[0].key, nums("ЫО"));
  EXPECT_EQ(enc13[3].value, "yho");
}

// Letters without a one-letter decoding rule.
TEST(RuleLists, LatinLettersWithoutARule) {
  // These agree with the rule counts: version 15 lacks four of the 52 Latin letters, and 40
  // two-letter rules plus 48 others make 88. A letter listed here may still be part of a
  // two-letter key, as H is in "ZH".
  const std::string none[] = {"Qq", "Qq", "Xx", "HhQqWw", "HhQqWw", "HhWw"};
  for (int v = VERSION_MIN; v <= VERSION_MAX; ++v) {
    std::string missing;
    std::set<std::string> keys;
    for (const R& r : walk(decrules[v])) keys.insert(r.key);
    for (char c = 'A'; c <= 'Z'; ++c)
      for (char x : {c, static_cast<char>(c + 32)})
        if (!keys.count(std::string(1, x))) missing += x;
    std::string want = none[v - VERSION_MIN];
    // Both sides are sorted because the loop collects letters as HhWw while byte order puts all
    // capitals first.
    std::sort(want.begin(), want.end());
    std::sort(missing.begin(), missing.end());
    EXPECT_EQ(missing, want) << v;
  }
}

TEST(RuleLists, VersionChoice) {
  for (int v = 10; v <= 14; ++v) EXPECT_EQ(select_version(v), v);
  // A number outside the range isn't moved to the nearest version: 9 gives 15, not 10.
  for (int v : {15, 9, 16, -1, 0, 100}) EXPECT_EQ(select_version(v), 15);
}

// Words as each version writes them, and read back. The empty toggle writes no
// markers, and a NUL byte opens the Cyrillic stretch for the reader.
TEST(RuleLists, WordTableBothWays) {
  // The forms run from version 10 to 15. "район" gains its h only from version 14 on, where "jo"
  // has come to mean ё.
  struct Case {
    const char* word;
    const char* forms[6];
  } cases[] = {
      {"Щи да каша", {"QSi da kaqha", "QWi da kaqsa", "XTi da kaxsa", "THi da kasha", "THi da kasha", "THi da kasha"}},
      {"ёж", {"qow", "qow", "xow", "yozh", "jozh", "jozh"}},
      {"эхо", {"eho", "qexo", "xexko", "ehkho", "ehkho", "ehxo"}},
      {"объём", {"obqxqom", "obqhqom", "obxhxom", "obxhyom", "obxhjom", "obqhjom"}},
      {"выудить", {"vyuditx", "vyudith", "vyudith", "vyhuditx", "vyuditx", "vyuditq"}},
      {"район", {"rajon", "rajon", "rajon", "rajon", "rajhon", "rajhon"}},
      {"Йод", {"Jod", "Jod", "Jod", "Jod", "JHod", "JHod"}},
      {"Мышь", {"Myqhx", "Myqsh", "Myxsh", "Myshx", "Myshx", "Myshq"}},
  };
  for (const Case& k : cases)
    for (int v = VERSION_MIN; v <= VERSION_MAX; ++v) {
      SCOPED_TRACE(std::string(k.word) + " in version " + std::to_string(v));
      const std::string cyr = test::from_utf8(k.word, ENC_WIN);
      // True runs the reference path and false the product, so each must match the written form by
      // itself, not merely agree with the other.
      for (bool ref : {true, false}) {
        EXPECT_EQ(test::convert(test::settings(ENC_WIN, ENC_TRA, v, ""), cyr, ref), k.forms[v - VERSION_MIN]);
        // The NUL is built as a string of length one, as a "\0" literal would convert to an empty
        // string.
        EXPECT_EQ(test::convert(test::settings(ENC_TRA, ENC_WIN, v, ""),
                                std::string(1, '\0') + k.forms[v - VERSION_MIN], ref),
                  cyr);
      }
    }
}

// A letter without a rule in some version comes out unchanged even inside a Cyrillic stretch, as w
// does from version 13 on. The backtick put before the letter opens that stretch.
TEST(RuleLists, ReadingOfSingleLettersDiffersByVersion) {
  struct Case {
    char latin;
    const char* reads[6];  // UTF-8 of what each version makes of it
  } cases[] = {
      {'e', {"э", "е", "е", "е", "е", "е"}}, {'h', {"х", "ь", "ь", "h", "h", "h"}},
      {'q', {"q", "q", "я", "q", "q", "ь"}}, {'x', {"ь", "х", "x", "ь", "ь", "х"}},
      {'w', {"ж", "ж", "ж", "w", "w", "w"}},
  };
  for (const Case& k : cases)
    for (int v = VERSION_MIN; v <= VERSION_MAX; ++v)
      EXPECT_EQ(test::to_utf8(test::convert(test::settings(ENC_TRA, ENC_WIN, v), std::string("`") + k.latin), ENC_WIN),
                k.reads[v - VERSION_MIN])
          << k.latin << " in " << v;
}

}  // namespace
}  // namespace murtav
