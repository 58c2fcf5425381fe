// Stress test, built only with -DMURTAV_STRESS=ON: the product on every tier against the reference engines,
// on structured inputs whose runs end at and around the places where the fast
// engines cut their work (the encoder's and the decoder's slices, the decoder's
// run, the chunk, read blocks), with every kind of toggle.
// A failure is shrunk and printed as a C++ string expression.
//
// Knobs (environment): STRESS_ROUNDS (random inputs per test, default 300),
// STRESS_SEED (default 1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "murtav/murtav.hpp"
#include "tables/codetab.hpp"
#include "tables/rules.hpp"
#include "util/convert.hpp"
#include "util/corpus.hpp"
#include "util/edges.hpp"
#include "util/tiers.hpp"

namespace murtav {
namespace {

using test::convert;
using test::settings;

long env(const char* name, long dflt) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : dflt;
}

// The cuts, and sizes of their own: a read of half a chunk, the second slice
// and chunk, and half a stream block, the block's size before it grew to cat's
// reads (a whole one is past the length of the inputs here).
const std::vector<std::size_t> EDGES = test::around(
    {CHUNK / 2, ENCODE_SLICE, DECODE_SLICE, CHUNK, 2 * ENCODE_SLICE, 2 * CHUNK, DECODE_RUN, STREAM_BLOCK / 2});
// The same without those far from a large input's start.
const std::vector<std::size_t> NEAR_EDGES = test::around({CHUNK / 2, ENCODE_SLICE, DECODE_SLICE, CHUNK, 2 * CHUNK});

// ---------------------------------------------------------------- comparison

struct Failure {
  Settings s;
  std::string in;
  std::size_t readsize;
  test::Tier tier;
};

const std::vector<std::size_t> BASE_READS = {SIZE_MAX, 1, 2, 3, 7, 2047, 2048, 2049, 4095, 4096, 4097, 65535};

// Readsizes worth trying for this input: fixed ones, and ones that put a block
// edge right at the interesting positions.
std::vector<std::size_t> reads_for(const std::vector<std::size_t>& marks, std::mt19937& rng) {
  std::vector<std::size_t> r = BASE_READS;
  for (int i = 0; i < 4 && !marks.empty(); ++i) {
    const std::size_t m = marks[rng() % marks.size()];
    for (long d = -1; d <= 1; ++d)
      if (static_cast<long>(m) + d >= 1) r.push_back(static_cast<std::size_t>(static_cast<long>(m) + d));
  }
  r.push_back(1 + rng() % 70000);
  return r;
}

bool fails(const Settings& s, const std::string& in, std::size_t readsize, test::Tier tier) {
  return convert(s, in, tier, readsize) != convert(s, in, true);
}

// ---------------------------------------------------------------- shrinking

std::string cxx(const std::string& in) {
  std::string out;
  std::string lit;
  std::size_t litlen = 0;  // bytes in lit: it may hold NUL, so the length is given
  auto flush_lit = [&] {
    if (lit.empty()) return;
    if (!out.empty()) out += " + ";
    out += "std::string(\"" + lit + "\", " + std::to_string(litlen) + ")";
    lit.clear();
    litlen = 0;
  };
  auto esc = [](unsigned char c) {
    char b[8];
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && !std::isxdigit(c))
      std::snprintf(b, sizeof b, "%c", c);
    else if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\')
      std::snprintf(b, sizeof b, "\" \"%c", c);  // a hex digit after \x.. must not extend it
    else
      std::snprintf(b, sizeof b, "\\x%02X", c);
    return std::string(b);
  };
  for (std::size_t i = 0; i < in.size();) {
    std::size_t j = i;
    while (j < in.size() && in[j] == in[i]) ++j;
    if (j - i >= 6) {
      flush_lit();
      if (!out.empty()) out += " + ";
      char b[64];
      const unsigned char c = static_cast<unsigned char>(in[i]);
      if (c >= 0x20 && c < 0x7F && c != '\'' && c != '\\')
        std::snprintf(b, sizeof b, "std::string(%zu, '%c')", j - i, c);
      else
        std::snprintf(b, sizeof b, "std::string(%zu, '\\x%02X')", j - i, c);
      out += b;
    } else {
      for (std::size_t k = i; k < j; ++k) {
        std::string e = esc(static_cast<unsigned char>(in[k]));
        // "\x41" followed by a literal hex digit is fixed by esc; a \x after a \x is fine.
        if (lit.empty() && e.rfind("\" \"", 0) == 0) e = e.substr(3);
        lit += e;
        ++litlen;
      }
    }
    i = j;
  }
  flush_lit();
  return out.empty() ? "std::string()" : out;
}

std::string short_hex(const std::string& a, const std::string& b, std::size_t& at) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  at = i;
  const std::size_t from = i < 6 ? 0 : i - 6;
  return test::hex(a.substr(from, 16));
}

Failure shrink(Failure f) {
  auto still = [&](const std::string& in, std::size_t rs) { return fails(f.s, in, rs, f.tier); };
  // Simplest read size first.
  for (std::size_t rs : {SIZE_MAX, std::size_t{1}})
    if (rs != f.readsize && still(f.in, rs)) {
      f.readsize = rs;
      break;
    }
  long budget = 6000;
  // Coarse first: drop aligned pieces of the input, halving their size.
  for (std::size_t k = f.in.size() / 2; k >= 64 && budget > 0; k /= 2)
    for (std::size_t i = 0; i + k <= f.in.size() && budget > 0;) {
      std::string t = f.in;
      t.erase(i, k);
      --budget;
      if (still(t, f.readsize))
        f.in = t;
      else
        i += k;
    }
  bool progress = true;
  while (progress && budget > 0) {
    progress = false;
    // Runs of equal bytes.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < f.in.size();) {
      std::size_t j = i;
      while (j < f.in.size() && f.in[j] == f.in[i]) ++j;
      runs.push_back({i, j - i});
      i = j;
    }
    // Remove or shorten each run (from the back, so indices stay valid).
    for (std::size_t r = runs.size(); r-- > 0 && budget > 0;) {
      const auto [at, len] = runs[r];
      std::vector<std::size_t> cuts = {len, len - 1, len - 2, 65536, 8192, 4096, 2048};
      for (std::size_t d = len / 2; d >= 1; d /= 2) cuts.push_back(d);
      for (std::size_t cut : cuts) {
        if (cut == 0 || cut > len) continue;
        std::string t = f.in;
        t.erase(at, cut);
        --budget;
        if (still(t, f.readsize)) {
          f.in = t;
          progress = true;
          break;
        }
      }
    }
    if (progress) continue;
    // Make blocks uniform: every byte of a block becomes its neighbour's byte.
    for (std::size_t k = f.in.size() / 2; k >= 1 && budget > 0; k /= 2) {
      for (std::size_t i = 0; i + k <= f.in.size() && budget > 0; i += k) {
        for (int side = 0; side < 2; ++side) {
          const std::size_t src = side == 0 ? (i ? i - 1 : i + k) : (i + k < f.in.size() ? i + k : i);
          if (src >= f.in.size()) continue;
          std::string t = f.in;
          bool same = true;
          for (std::size_t p = i; p < i + k; ++p) {
            if (t[p] != f.in[src]) same = false;
            t[p] = f.in[src];
          }
          if (same) continue;
          --budget;
          if (still(t, f.readsize)) {
            f.in = t;
            progress = true;
            break;
          }
        }
      }
    }
    if (progress) continue;
    // Move bytes from one run to another, keeping the later offsets: shortens
    // runs whose length only mattered for where the next run ends.
    for (std::size_t i = 0; runs.size() < 48 && i < runs.size() && budget > 0 && !progress; ++i)
      for (std::size_t j = i + 1; j < runs.size() && budget > 0 && !progress; ++j) {
        if (runs[j].second < 2) continue;
        const std::size_t li = runs[i].second;
        for (std::size_t d : {li, li - 1, li / 2, std::size_t{4096}, std::size_t{2048}, std::size_t{1}}) {
          if (d == 0 || d > li) continue;
          std::string t = f.in;
          // Erase from run i, insert into run j (adjusting j's start when it is after i).
          t.erase(runs[i].first, d);
          const std::size_t jat = runs[j].first - d;
          t.insert(jat, d, f.in[runs[j].first]);
          --budget;
          if (t != f.in && still(t, f.readsize)) {  // bytes only move right: this ends
            f.in = t;
            progress = true;
            break;
          }
        }
      }
    if (progress) continue;
    // Single bytes out, on short inputs (by runs count).
    if (runs.size() < 64)
      for (std::size_t i = f.in.size(); i-- > 0 && budget > 0;) {
        std::string t = f.in;
        t.erase(i, 1);
        --budget;
        if (still(t, f.readsize)) {
          f.in = t;
          progress = true;
        }
      }
  }
  // A read size that is a round number if one still fails.
  if (f.readsize != SIZE_MAX)
    for (std::size_t rs : BASE_READS)
      if (still(f.in, rs)) {
        f.readsize = rs;
        break;
      }
  return f;
}

int failures_reported = 0;

// On every tier the machine has: each cuts its work in other places. A failure
// is shrunk on the tier that shows it.
testing::AssertionResult check(const Settings& s, const std::string& in, const std::vector<std::size_t>& reads) {
  const std::string want = convert(s, in, true);
  for (test::Tier k : simd::TIERS) {
    if (!simd::can_run(k)) continue;
    for (std::size_t rs : reads) {
      const std::string got = convert(s, in, k, rs);
      if (got == want) continue;
      if (++failures_reported > 6) return testing::AssertionFailure() << "(further failure, not shrunk)";
      Failure f = shrink({s, in, rs, k});
      const std::string g = convert(f.s, f.in, k, f.readsize), w = convert(f.s, f.in, true);
      std::size_t at = 0;
      const std::string gh = short_hex(g, w, at);
      std::size_t at2 = 0;
      const std::string wh = short_hex(w, g, at2);
      return testing::AssertionFailure() << "\n  tier " << test::name(k) << "\n  settings(" << s.encinp << ", "
                                         << s.encout << ", " << s.verinp << ", toggle " << test::hex(s.toggle)
                                         << (s.toggle.empty() ? "(empty)" : "") << ")"
                                         << "\n  readsize "
                                         << (f.readsize == SIZE_MAX ? std::string("SIZE_MAX")
                                                                    : std::to_string(f.readsize))
                                         << "\n  input (" << f.in.size() << " bytes): " << cxx(f.in)
                                         << "\n  outputs differ at byte " << at << " (fast " << g.size()
                                         << " bytes, reference " << w.size() << ")"
                                         << "\n  fast: " << gh << "\n  ref:  " << wh;
    }
  }
  return testing::AssertionSuccess();
}

// ---------------------------------------------------------------- byte classes

struct Classes {
  std::string cyr;    // letters of the page
  std::string jy;     // й ы Й Ы
  std::string vow;    // о у а О У А
  std::string lat;    // ASCII letters
  std::string other;  // blanks, punctuation, digits, high bytes that are no letters
};

std::string page_bytes(const std::string& utf8, int e) { return test::from_utf8(utf8, e); }

Classes classes(int e, const std::string& toggle) {
  Classes c;
  const ByteMap& L = *letter_maps[e];
  const unsigned char T = toggle.empty() ? 0 : static_cast<unsigned char>(toggle[0]);
  for (int b = 0; b < 256; ++b) {
    if (b == T) continue;
    if (L[b])
      c.cyr += static_cast<char>(b);
    else if (is_ascii_letter(b))
      c.lat += static_cast<char>(b);
    else if (b == ' ' || b == ',' || b == '\n' || b == '0' || b == '.' || b >= 0x80 || b == 0)
      c.other += static_cast<char>(b);
  }
  for (char ch : page_bytes("йыЙЫ", e))
    if (static_cast<unsigned char>(ch) != T) c.jy += ch;
  for (char ch : page_bytes("оуаОУА", e))
    if (static_cast<unsigned char>(ch) != T) c.vow += ch;
  if (c.jy.empty()) c.jy = c.cyr.substr(0, 1);
  if (c.vow.empty()) c.vow = c.cyr.substr(0, 1);
  return c;
}

// ---------------------------------------------------------------- generators

// A piece of input built left to right; `marks` are positions worth a read edge.
struct Builder {
  std::string s;
  std::vector<std::size_t> marks;
  std::size_t anchor = 0;  // start of the current stretch, as far as the builder knows
  void add(const std::string& t) { s += t; }
  void mark() { marks.push_back(s.size()); }
};

std::string pick(const std::string& pool, std::mt19937& rng) { return std::string(1, pool[rng() % pool.size()]); }

std::string fill(const std::string& pool, std::size_t n, std::mt19937& rng, bool uniform) {
  std::string r(n, pool[rng() % pool.size()]);
  if (!uniform)
    for (char& c : r) c = pool[rng() % pool.size()];
  return r;
}

// A filler length so that its end falls at an edge from some anchor (the input's
// start, the builder's stretch anchor, or a mark), off by a small amount; or short.
std::size_t length_to_edge(const Builder& b, std::mt19937& rng) {
  if (rng() % 4 == 0) return rng() % 6;
  std::size_t anchor = 0;
  switch (rng() % 3) {
    case 0:
      anchor = 0;
      break;
    case 1:
      anchor = b.anchor;
      break;
    case 2:
      anchor = b.marks.empty() ? 0 : b.marks[rng() % b.marks.size()];
      break;
  }
  // Inputs stay near 70 KB at most.
  const std::vector<std::size_t>& edges = b.s.size() > 40000 ? NEAR_EDGES : EDGES;
  const long target = static_cast<long>(anchor + edges[rng() % edges.size()]) + static_cast<long>(rng() % 7) - 3;
  const long n = target - static_cast<long>(b.s.size());
  return n > 0 && n < 70000 ? static_cast<std::size_t>(n) : rng() % 8;
}

// Transliterated input for the decoder.
std::string gen_tra(int v, const std::string& toggle, std::mt19937& rng, std::vector<std::size_t>& marks) {
  const unsigned char T = toggle.empty() ? 0 : static_cast<unsigned char>(toggle[0]);
  // Letters that begin and end two-letter keys of this version, and all letters.
  std::string starts, ends, lat, other = " ,.\n0-\x80\xFF\xC0\xE9";
  other += '\0';
  std::vector<std::string> pairs;
  for (RuleList r = decrules[v]; *r; ++r)
    if (std::strlen(*r) == 2) {
      pairs.emplace_back(*r, 2);
      starts += (*r)[0];
      ends += (*r)[1];
    }
  for (int c = 0; c < 128; ++c)
    if (is_ascii_letter(c)) lat += static_cast<char>(c);
  auto strip = [&](std::string p) {
    std::string q;
    for (char c : p)
      if (static_cast<unsigned char>(c) != T) q += c;
    return q.empty() ? std::string("d") : q;
  };
  starts = strip(starts);
  ends = strip(ends);
  lat = strip(lat);
  other = strip(other);
  Builder b;
  const int npieces = 2 + static_cast<int>(rng() % 8);
  if (rng() % 3) {
    b.add(std::string(1, static_cast<char>(T)));
    b.anchor = b.s.size();
  }
  for (int i = 0; i < npieces && b.s.size() < 70000; ++i) {
    const int kind = static_cast<int>(rng() % 10);
    b.mark();
    switch (kind) {
      case 0:
      case 1:
      case 2: {  // a filler run ending at an edge
        const std::size_t n = length_to_edge(b, rng);
        const int pool = static_cast<int>(rng() % 5);
        const std::string& p = pool == 0 ? starts : pool == 1 ? ends : pool == 2 ? other : lat;
        b.add(fill(p, n, rng, rng() % 2));
        break;
      }
      case 3:  // the toggle
        b.add(std::string(1, static_cast<char>(T)));
        b.anchor = b.s.size();
        break;
      case 4:  // a key
        b.add(pairs[rng() % pairs.size()]);
        break;
      case 5:  // a key's first letter, then the toggle
        b.add(pick(starts, rng) + std::string(1, static_cast<char>(T)));
        b.anchor = b.s.size();
        break;
      case 6:  // the toggle text itself
        b.add(toggle);
        break;
      case 7:
        b.add(pick(starts, rng));
        break;
      case 8:
        b.add(pick(other, rng));
        break;
      case 9:
        b.add(pick(ends, rng));
        break;
    }
  }
  if (rng() % 2) b.add(pick(starts, rng));  // the input ends on a key's first letter
  marks = b.marks;
  marks.push_back(b.s.size());
  if (b.s.size() > 75000) b.s.resize(75000);
  return b.s;
}

// Code page input for the encoder.
std::string gen_cyr(int e, const std::string& toggle, std::mt19937& rng, std::vector<std::size_t>& marks) {
  const Classes c = classes(e, toggle);
  Builder b;
  const int npieces = 2 + static_cast<int>(rng() % 8);
  if (rng() % 2) {
    b.add(pick(c.cyr, rng));
    b.anchor = 0;
  }
  for (int i = 0; i < npieces && b.s.size() < 70000; ++i) {
    const int kind = static_cast<int>(rng() % 12);
    b.mark();
    switch (kind) {
      case 0:
      case 1:
      case 2:
      case 3: {
        const std::size_t n = length_to_edge(b, rng);
        const int pool = static_cast<int>(rng() % 6);
        const std::string& p = pool == 0 ? c.cyr : pool == 1 ? c.jy : pool == 2 ? c.vow : pool == 3 ? c.lat : c.other;
        if (pool != 3 && pool != 4 && rng() % 2) b.anchor = b.s.size();
        b.add(fill(p, n, rng, rng() % 2));
        break;
      }
      case 4:  // й/ы then о/у/а
        b.add(pick(c.jy, rng) + pick(c.vow, rng));
        break;
      case 5:
        b.add(pick(c.jy, rng));
        break;
      case 6:
        b.add(pick(c.lat, rng));
        break;
      case 7:
        b.add(pick(c.other, rng));
        break;
      case 8:  // the toggle text, as bytes of the input
        b.add(toggle);
        break;
      case 9:  // a letter after Latin: a new stretch
        b.add(pick(c.lat, rng) + pick(c.cyr, rng));
        b.anchor = b.s.size() - 1;
        break;
      case 10:
        b.add(pick(c.vow, rng));
        break;
      case 11:
        b.add(pick(c.cyr, rng));
        break;
    }
  }
  if (rng() % 2) b.add(pick(c.jy, rng));
  marks = b.marks;
  marks.push_back(b.s.size());
  if (b.s.size() > 75000) b.s.resize(75000);
  return b.s;
}

std::vector<std::string> toggles_for(int e, std::mt19937& rng) {
  std::vector<std::string> t = {"`", "", "h", "o", "j", "z", "Q", "x", "ab", "hh", " ", ",", "\x80", "\xFF"};
  t.push_back(std::string(1, static_cast<char>(codetab[e][rng() % NLETTERS])));  // a letter of the page
  t.push_back(std::string(1, static_cast<char>(codetab[e][10])) + "`");          // й then more
  t.push_back(std::string(1, static_cast<char>('A' + rng() % 26)));
  t.push_back(std::string(1, static_cast<char>('a' + rng() % 26)));
  return t;
}

// ---------------------------------------------------------------- tests

TEST(Stress, DecoderRandomStructured) {
  std::mt19937 rng(static_cast<unsigned>(env("STRESS_SEED", 1)));
  const long rounds = env("STRESS_ROUNDS", 300);
  for (long round = 0; round < rounds; ++round) {
    const int v = VERSION_MIN + static_cast<int>(rng() % NVERSIONS);
    const int e = test::PAGES[rng() % std::size(test::PAGES)];
    const auto ts = toggles_for(e, rng);
    const std::string toggle = ts[rng() % ts.size()];
    std::vector<std::size_t> marks;
    const std::string in = gen_tra(v, toggle, rng, marks);
    ASSERT_TRUE(check(settings(ENC_TRA, e, v, toggle), in, reads_for(marks, rng))) << "round " << round;
  }
}

TEST(Stress, EncoderRandomStructured) {
  std::mt19937 rng(static_cast<unsigned>(env("STRESS_SEED", 1)) + 1000);
  const long rounds = env("STRESS_ROUNDS", 300);
  for (long round = 0; round < rounds; ++round) {
    const int v = VERSION_MIN + static_cast<int>(rng() % NVERSIONS);
    const int e = test::PAGES[rng() % std::size(test::PAGES)];
    const auto ts = toggles_for(e, rng);
    const std::string toggle = ts[rng() % ts.size()];
    std::vector<std::size_t> marks;
    const std::string in = gen_cyr(e, toggle, rng, marks);
    ASSERT_TRUE(check(settings(e, ENC_TRA, v, toggle), in, reads_for(marks, rng))) << "round " << round;
  }
}

// Unstructured: bytes from a pool of every class, with long runs (each byte
// repeats the one before it with high probability), both directions.
TEST(Stress, SoupOfRuns) {
  std::mt19937 rng(static_cast<unsigned>(env("STRESS_SEED", 1)) + 2000);
  const long rounds = env("STRESS_ROUNDS", 300);
  for (long round = 0; round < rounds; ++round) {
    const int v = VERSION_MIN + static_cast<int>(rng() % NVERSIONS);
    const int e = test::PAGES[rng() % std::size(test::PAGES)];
    const auto ts = toggles_for(e, rng);
    const std::string toggle = ts[rng() % ts.size()];
    const Classes c = classes(e, toggle);
    const bool dec = rng() % 2;
    std::string pool = dec ? std::string("jJzZhHoOaAuUqQxXeEyYkKcCsStTbd ,\n\x80\xFF") + toggle.substr(0, 1)
                           : c.jy + c.vow + c.cyr.substr(0, 8) + "xX ,\n" + c.other.substr(0, 4) + toggle.substr(0, 1);
    const unsigned stay = 900 + rng() % 100;  // per mille
    std::string in(rng() % 70000, '\0');
    char prev = pool[0];
    for (char& ch : in) {
      if (rng() % 1000 >= stay) prev = pool[rng() % pool.size()];
      ch = prev;
    }
    std::vector<std::size_t> marks;
    for (std::size_t i = 1; i < in.size(); ++i)
      if (in[i] != in[i - 1] && rng() % 8 == 0) marks.push_back(i);
    const Settings s = dec ? settings(ENC_TRA, e, v, toggle) : settings(e, ENC_TRA, v, toggle);
    ASSERT_TRUE(check(s, in, reads_for(marks, rng))) << "round " << round;
  }
}

// Every byte value as the toggle character, on structured inputs.
TEST(Stress, EveryToggleByte) {
  std::mt19937 rng(static_cast<unsigned>(env("STRESS_SEED", 1)) + 3000);
  const long per = std::max(1L, env("STRESS_ROUNDS", 300) / 150);
  for (int tb = 0; tb < 256; ++tb)
    for (long k = 0; k < per; ++k) {
      const int v = VERSION_MIN + static_cast<int>(rng() % NVERSIONS);
      const int e = test::PAGES[rng() % std::size(test::PAGES)];
      std::string toggle(1, static_cast<char>(tb));
      if (rng() % 3 == 0) toggle += "x`";
      std::vector<std::size_t> marks;
      const std::string din = gen_tra(v, toggle, rng, marks);
      ASSERT_TRUE(check(settings(ENC_TRA, e, v, toggle), din, reads_for(marks, rng))) << tb;
      const std::string ein = gen_cyr(e, toggle, rng, marks);
      ASSERT_TRUE(check(settings(e, ENC_TRA, v, toggle), ein, reads_for(marks, rng))) << tb;
    }
}

// The library's Converter feeds the engines whatever pieces its caller has:
// empty ones, single bytes, pieces far over 64 KiB. Its output must still be
// the reference's.
TEST(Stress, ConverterPiecesAgreeWithTheReference) {
  std::mt19937 rng(static_cast<unsigned>(env("STRESS_SEED", 1)) + 4000);
  const long rounds = env("STRESS_ROUNDS", 300);
  for (long round = 0; round < rounds; ++round) {
    const int v = VERSION_MIN + static_cast<int>(rng() % NVERSIONS);
    const int e = test::PAGES[rng() % std::size(test::PAGES)];
    const auto ts = toggles_for(e, rng);
    std::string toggle = ts[rng() % ts.size()];
    if (toggle.find_first_not_of(' ') == std::string::npos) toggle.clear();  // as the library does
    const bool dec = rng() % 2;
    std::vector<std::size_t> marks;
    std::string in = dec ? gen_tra(v, toggle, rng, marks) : gen_cyr(e, toggle, rng, marks);
    // Sometimes twice as long, for pieces over 64 KiB.
    if (rng() % 4 == 0) in += in;
    const Settings s = dec ? settings(ENC_TRA, e, v, toggle) : settings(e, ENC_TRA, v, toggle);
    const std::string want = convert(s, in, true);
    Converter c(static_cast<Encoding>(s.encinp), static_cast<Encoding>(s.encout), Options{v, toggle});
    std::string got;
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; at < in.size();) {
      std::size_t k;
      switch (rng() % 5) {
        case 0:
          k = 0;
          break;
        case 1:
          k = 1 + rng() % 3;
          break;
        case 2:
          k = in.size() - at;
          break;
        case 3:
          k = marks.empty() ? 1 : (marks[rng() % marks.size()] > at ? marks[rng() % marks.size()] - at : 1);
          break;
        default:
          k = 1 + rng() % 100000;
          break;
      }
      k = std::min(k, in.size() - at);
      cuts.push_back(k);
      const std::size_t before = got.size();
      c.convert(std::string_view(in).substr(at, k), got);
      ASSERT_LE(got.size() - before, c.max_output(k)) << "piece " << k << " at " << at << ", round " << round;
      at += k;
    }
    const std::size_t before = got.size();
    c.finish(got);
    ASSERT_LE(got.size() - before, c.max_output(0)) << "finish, round " << round;
    if (got != want) {
      std::size_t at = 0;
      ASSERT_EQ(short_hex(got, want, at), short_hex(want, got, at))
          << "round " << round << " settings " << s.encinp << "->" << s.encout << " v" << v << " toggle "
          << test::hex(toggle) << " input " << in.size() << " bytes, " << cuts.size() << " pieces";
    }
  }
}

// Inputs that end right at an edge, on each kind of last byte or two.
TEST(Stress, InputEndsAtAnEdge) {
  for (const int e : test::PAGES) {
    const int v = 10 + e;  // 11..15
    const std::string toggle = e % 2 ? "`" : "o";
    const std::string y = page_bytes("ы", e), o = page_bytes("у", e), a = page_bytes("б", e);
    const std::vector<std::string> enc_tails = {y, y + o, " ", a, "x", y + " ", a + y, "\x80"};
    const std::vector<std::string> dec_tails = {"z", "zh", "j", "`", "o", " ", "Y", "yo", "q", "x"};
    for (std::size_t n : {2047, 2048, 2049, 3071, 3072, 3073, 4095, 4096, 4097, 8191, 8192, 65535, 65536, 65537}) {
      for (const std::string& fillc : {a, std::string(" ")})
        for (const std::string& tail : enc_tails) {
          if (tail.size() + 1 > n) continue;
          const std::string in = a + std::string(n - 1 - tail.size(), fillc[0]) + tail;
          ASSERT_TRUE(check(settings(e, ENC_TRA, v, toggle), in, {SIZE_MAX, 1, 3072, 4096, n - 1, n}));
        }
      for (const std::string& tail : dec_tails) {
        const std::string in = "`" + std::string(n - 1 - tail.size(), 'b') + tail;
        ASSERT_TRUE(check(settings(ENC_TRA, e, v, "`"), in, {SIZE_MAX, 1, 4096, n - 1, n}));
      }
    }
  }
}

// Systematic: one filler run of each class ending at each edge (±2), followed by
// each short event, for the encoder.
TEST(Stress, EncoderRunEndsAtEveryEdge) {
  std::mt19937 rng(3);
  for (const int e : test::PAGES) {
    const int v = 13 + (e % 3);
    const std::string toggle = e == ENC_KOI ? std::string("") : e == ENC_ISO ? std::string("zh") : "`";
    const Classes c = classes(e, toggle);
    const std::string y = page_bytes("й", e), o = page_bytes("о", e), a = page_bytes("а", e);
    const std::vector<std::string> fillers = {a, " ", "\x80", y};
    const std::vector<std::string> events = {"",      y + o,   y,         "x",     " ",     " x",       a + " x",
                                             y + " ", " " + a, o + y + o, "x" + a, y + "x", " " + y + o};
    const std::vector<std::string> leads = {"", a, "x" + a, a + std::string(3072, ' ') + a, a + std::string(4096, ' ')};
    for (const std::string& lead : leads)
      for (const std::string& f : fillers)
        for (std::size_t n : {2047, 2048, 2049, 3071, 3072, 3073, 4095, 4096, 4097, 8192})
          for (long d = -2; d <= 2; ++d)
            for (const std::string& ev : events) {
              std::string in = lead;
              // The run that ends at the edge counted from the stretch start (lead's first letter).
              const long len = static_cast<long>(n) + d - static_cast<long>(lead.size());
              if (len <= 0) continue;
              if (f == " " || f == "\x80") in += a;  // a stretch to hold the run in
              in += std::string(static_cast<std::size_t>(len), f[0]) + ev + (rng() % 2 ? a : "");
              const std::size_t m = lead.size() + static_cast<std::size_t>(len);
              ASSERT_TRUE(
                  check(settings(e, ENC_TRA, v, toggle), in, {SIZE_MAX, 1, m - 1, m, m + 1, 2048, 4096, 4097, 65536}));
            }
  }
}

// Systematic for the decoder: a stretch whose word or run ends at each edge.
// STRESS_FULL=1 widens it (toggles, leads, 8 KiB and 64 KiB edges; takes ~30 min).
TEST(Stress, DecoderRunEndsAtEveryEdge) {
  const bool full = env("STRESS_FULL", 0) != 0;
  std::vector<std::string> toggles = {"`", "h"};
  std::vector<std::size_t> sizes = {4095, 4096, 4097};
  if (full) {
    toggles = {"`", "", "h", "o", "j", "\xE9"};
    sizes = {4095, 4096, 4097, 8191, 8192, 65535, 65536};
  }
  for (int v = VERSION_MIN; v <= VERSION_MAX; ++v)
    for (const std::string& toggle : toggles) {
      const int e = test::page(v);
      const unsigned char T = toggle.empty() ? 0 : static_cast<unsigned char>(toggle[0]);
      const std::string t(1, static_cast<char>(T));
      const std::string fillc = T == 'a' ? "b" : "a";
      const std::vector<std::string> fillers = {fillc, " ", "\x80"};
      std::vector<std::string> events = {"", t, "z" + t, "j" + t, "jh", "zh", "jo", "q" + t, " " + t, t + t, "x"};
      for (RuleList r = decrules[v]; *r; ++r)
        if (std::strlen(*r) == 2) events.push_back(std::string(*r, 2) + t);
      std::vector<std::string> leads = {t};
      if (full) leads = {t, "x" + t, t + std::string(4096, 'a') + t + t};
      for (const std::string& lead : leads)
        for (const std::string& f : fillers)
          for (std::size_t n : sizes)
            for (long d = -2; d <= 1; ++d)
              for (const std::string& ev : events) {
                const long len = static_cast<long>(n) + d - static_cast<long>(lead.size());
                if (len <= 0) continue;
                const std::string in = lead + std::string(static_cast<std::size_t>(len), f[0]) + ev + "jx";
                const std::size_t m = lead.size() + static_cast<std::size_t>(len);
                ASSERT_TRUE(check(settings(ENC_TRA, e, v, toggle), in, {SIZE_MAX, 1, m - 1, m, m + 1, 4096, 4097}))
                    << "v" << v;
              }
    }
}

}  // namespace
}  // namespace murtav
