// UTF-8 beside the code pages, one byte at a time: the well-formed sequences
// as Unicode's Table 3-7 lists them, the code pages by a search of their
// character tables, and the transliteration by the code-page engines.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "reference/reference.hpp"
#include "tables/codetab.hpp"

namespace murtav::reference {

namespace {

// A thing this file takes as given did not hold: no answer is better than a wrong one.
void premise(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "reference UTF-8: %s\n", what);
  std::abort();
}

// Table 3-7, well-formed UTF-8 byte sequences: a row for each range of first
// bytes, with the range that each byte after it must be in. A byte that no
// row's first range holds begins nothing.
struct Range {
  int lo, hi;
  bool holds(int c) const { return c >= lo && c <= hi; }
};
struct WellFormed {
  Range first;
  int len;
  Range next[3];
};
constexpr WellFormed TABLE_3_7[] = {
    {{0x00, 0x7F}, 1, {}},
    {{0xC2, 0xDF}, 2, {{0x80, 0xBF}}},
    {{0xE0, 0xE0}, 3, {{0xA0, 0xBF}, {0x80, 0xBF}}},
    {{0xE1, 0xEC}, 3, {{0x80, 0xBF}, {0x80, 0xBF}}},
    {{0xED, 0xED}, 3, {{0x80, 0x9F}, {0x80, 0xBF}}},
    {{0xEE, 0xEF}, 3, {{0x80, 0xBF}, {0x80, 0xBF}}},
    {{0xF0, 0xF0}, 4, {{0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}},
    {{0xF1, 0xF3}, 4, {{0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}},
    {{0xF4, 0xF4}, 4, {{0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}}},
};

// One unit of the input: a character, or a maximal subpart of an ill-formed
// sequence (Unicode 3.9, "U+FFFD substitution of maximal subparts": the
// longest run of bytes that begins some row of the table, or else the one
// byte that begins none).
struct Unit {
  bool well_formed = false;
  char32_t cp = 0;
  std::string bytes;
  std::uint64_t offset = 0;  // of its first byte
  std::uint64_t line = 1;    // LF bytes before it, plus one
};

class Reader {
 public:
  explicit Reader(Io& io) : io_(io) {}

  // The next unit, or false at the end of the input.
  bool next(Unit& u) {
    const int c = get();
    if (c < 0) return false;
    u = Unit{};
    u.offset = taken_;
    u.line = lfs_ + 1;
    take(u, c);
    const WellFormed* row = nullptr;
    for (const WellFormed& r : TABLE_3_7)
      if (r.first.holds(c)) row = &r;
    if (!row) return true;
    // The bits that the first byte gives: all of an ASCII byte, else those below its length marker.
    char32_t cp = row->len == 1 ? static_cast<char32_t>(c) : static_cast<char32_t>(c & (0x7F >> row->len));
    for (int i = 1; i < row->len; ++i) {
      const int d = get();
      if (d < 0 || !row->next[i - 1].holds(d)) {
        // What came before is the maximal subpart; d begins the next unit.
        back_ = d;
        return true;
      }
      take(u, d);
      cp = cp << 6 | static_cast<char32_t>(d & 0x3F);
    }
    u.well_formed = true;
    u.cp = cp;
    return true;
  }

 private:
  static constexpr int NONE = -2;

  int get() {
    if (back_ == NONE) return inpch(io_);
    const int c = back_;
    back_ = NONE;
    return c;
  }
  void take(Unit& u, int c) {
    u.bytes += static_cast<char>(c);
    ++taken_;
    if (c == '\n') ++lfs_;
  }

  Io& io_;
  int back_ = NONE;  // a byte read and given back, or the end (-1)
  std::uint64_t taken_ = 0;
  std::uint64_t lfs_ = 0;
};

// A scalar value in UTF-8, by the bit patterns of Table 3-6.
std::string utf8_of(char32_t u) {
  std::string s;
  const auto put = [&](char32_t b) { s += static_cast<char>(b); };
  if (u < 0x80) {
    put(u);
  } else if (u < 0x800) {
    put(0xC0 | u >> 6);
    put(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    put(0xE0 | u >> 12);
    put(0x80 | (u >> 6 & 0x3F));
    put(0x80 | (u & 0x3F));
  } else {
    put(0xF0 | u >> 18);
    put(0x80 | (u >> 12 & 0x3F));
    put(0x80 | (u >> 6 & 0x3F));
    put(0x80 | (u & 0x3F));
  }
  return s;
}

// The character of a byte of a page. A byte with none (CP1251 98) takes the
// C1 control at its own position, so that every byte has one.
char32_t char_of(int page, int b) {
  if (b < 0x80) return static_cast<char32_t>(b);
  const char32_t u = chartab[page][b - 0x80];
  return u == NOCHAR ? static_cast<char32_t>(b) : u;
}

// The byte of a page whose character is u, or -1.
int byte_of(int page, char32_t u) {
  for (int b = 0; b < 256; ++b)
    if (char_of(page, b) == u) return b;
  return -1;
}

void write(Io& io, const std::string& s) {
  for (const char c : s) outch(io, static_cast<unsigned char>(c));
}

std::string read_all(Io& io) {
  std::string s;
  for (int c; (c = inpch(io)) != -1;) s += static_cast<char>(c);
  return s;
}

// A code-page engine of this directory on a text in memory.
std::string run(const Settings& s, const std::string& in) {
  MemSource src(in);
  StringWriter sink;
  Io io(src, sink);
  std::vector<std::uint8_t> bufi(LBUFI_MAX), bufo(LBUFO_MAX);
  Conv cv{s, {}, io};
  cv.ch.bufi = bufi.data();
  cv.ch.bufo = bufo.data();
  dispatch(cv);
  io.out.flush();
  return sink.data;
}

// The transliteration's engines work in CP1251, where a Russian letter is one
// byte. Every byte from 0x80 up that is no letter (of the UTF-8 text, or of
// the transliterated text, but the toggle character) is other text to them,
// and which such byte it is changes nothing that they do. So such bytes are
// each given to the engine as one byte that is other text, and then as
// another: the two outputs differ exactly where they wrote those bytes, in
// their order, and there each is given back.
struct Stand {
  std::string a, b;                 // the text for the engine with each such byte as sa, then sb
  std::vector<unsigned char> kept;  // the bytes stood for, in order
};

void stand_in(Stand& st, unsigned char c, unsigned char sa, unsigned char sb) {
  st.kept.push_back(c);
  st.a += static_cast<char>(sa);
  st.b += static_cast<char>(sb);
}

// Two bytes from 0x80 up that the CP1251 engines take for other text, whatever the toggle.
void stand_ins(const Settings& s, unsigned char& sa, unsigned char& sb) {
  int found = 0;
  for (int c = 0x80; c < 256 && found < 2; ++c)
    if (findlett(c, codetab[ENC_WIN]) < 0 && c != s.togglech())
      (found++ == 0 ? sa : sb) = static_cast<unsigned char>(c);
  premise(found == 2, "no two bytes stand in");
}

// Where the two outputs differ, the kept bytes in order; elsewhere what
// same(byte) makes of the byte both wrote.
template <class Same>
std::string given_back(const Stand& st, const std::string& out_a, const std::string& out_b, Same same) {
  premise(out_a.size() == out_b.size(), "the engine wrote a stand-in other than as it is");
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < out_a.size(); ++i) {
    if (out_a[i] == out_b[i]) {
      out += same(static_cast<unsigned char>(out_a[i]));
      continue;
    }
    premise(next < st.kept.size(), "more stand-ins written than read");
    out += static_cast<char>(st.kept[next++]);
  }
  premise(next == st.kept.size(), "a stand-in not written");
  return out;
}

}  // namespace

void pagetoutf8(Conv& cv) {
  for (int c; (c = inpch(cv.io)) != -1;) write(cv.io, utf8_of(char_of(cv.set.encinp, c)));
}

void utf8topage(Conv& cv, Losses& lost) {
  lost = Losses{};
  Reader r(cv.io);
  for (Unit u; r.next(u);) {
    if (!u.well_formed) {
      if (lost.ill_formed++ == 0) {
        lost.first_ill_formed = u.bytes;
        lost.first_ill_formed_offset = u.offset;
        lost.first_ill_formed_line = u.line;
      }
      outch(cv.io, '?');
      continue;
    }
    // A byte-order mark opens the text; a code page has none to write.
    if (u.cp == 0xFEFF && u.offset == 0) continue;
    const int b = byte_of(cv.set.encout, u.cp);
    if (b >= 0) {
      outch(cv.io, b);
      continue;
    }
    if (lost.lacked++ == 0) {
      lost.first_lacked = u.cp;
      lost.first_lacked_offset = u.offset;
      lost.first_lacked_line = u.line;
    }
    outch(cv.io, '?');
  }
}

void utf8totra(Conv& cv) {
  Settings s = cv.set;
  s.encinp = ENC_WIN;
  unsigned char sa = 0, sb = 0;
  stand_ins(s, sa, sb);
  std::string letters[NLETTERS];
  for (int p = 0; p < NLETTERS; ++p) letters[p] = utf8_of(letter_codepoints[p]);
  const std::string in = read_all(cv.io);
  Stand st;
  for (std::size_t i = 0; i < in.size();) {
    int letter = -1;
    for (int p = 0; p < NLETTERS; ++p)
      if (in.compare(i, 2, letters[p]) == 0) letter = p;
    const auto c = static_cast<unsigned char>(in[i]);
    if (letter >= 0) {
      st.a += static_cast<char>(codetab[ENC_WIN][letter]);
      st.b += static_cast<char>(codetab[ENC_WIN][letter]);
      i += 2;
      continue;
    }
    if (c < 0x80) {
      st.a += static_cast<char>(c);
      st.b += static_cast<char>(c);
    } else {
      stand_in(st, c, sa, sb);
    }
    ++i;
  }
  // Besides the stand-ins, the engine writes ASCII and the toggle text, which is the same in both.
  write(cv.io, given_back(st, run(s, st.a), run(s, st.b),
                          [](unsigned char c) { return std::string(1, static_cast<char>(c)); }));
}

void tratoutf8(Conv& cv) {
  Settings s = cv.set;
  s.encout = ENC_WIN;
  unsigned char sa = 0, sb = 0;
  stand_ins(s, sa, sb);
  const std::string in = read_all(cv.io);
  Stand st;
  for (const char ch : in) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80 && c != s.togglech()) {
      stand_in(st, c, sa, sb);
    } else {
      st.a += ch;
      st.b += ch;
    }
  }
  // The engine writes ASCII, and from 0x80 up only letters and the stand-ins.
  const auto letter_in_utf8 = [](unsigned char c) {
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    const int p = findlett(c, codetab[ENC_WIN]);
    premise(p >= 0, "the decoder wrote a byte that is no letter and was not read");
    return utf8_of(letter_codepoints[p]);
  };
  write(cv.io, given_back(st, run(s, st.a), run(s, st.b), letter_in_utf8));
}

}  // namespace murtav::reference
