#include <algorithm>

#include "reference/reference.hpp"
#include "tables/codetab.hpp"

namespace murtav::reference {

namespace {

bool has_char(const char32_t* chars, char32_t u) {
  if (u == NOCHAR) return false;
  for (int i = 0; i < 128; ++i)
    if (chars[i] == u) return true;
  return false;
}

// Where a byte that is no letter goes, worked out for that byte alone by
// searching the character tables, apart from the maps the product uses. The
// same character if the other page has it; else the same byte if the other
// page's character there is missing from this page too; else the k-th free
// byte of the other page, for the k-th left-over byte of this one.
int recode_other_byte(int c, const char32_t* from, const char32_t* to) {
  if (c < 0x80) return c;
  for (int d = 0; d < 128; ++d)
    if (from[c - 0x80] != NOCHAR && to[d] == from[c - 0x80]) return 0x80 + d;
  const auto left_over = [&](int x) { return !has_char(to, from[x - 0x80]); };
  const auto free_there = [&](int y) { return !has_char(from, to[y - 0x80]); };
  if (free_there(c)) return c;
  int k = 0;
  for (int x = 0x80; x < c; ++x)
    if (left_over(x) && !free_there(x)) ++k;
  for (int y = 0x80; y < 256; ++y)
    if (free_there(y) && !left_over(y) && k-- == 0) return y;
  return -1;  // only with tables that break the static checks of codetab.hpp
}

// One byte at a time through the chunk.
void tratocyr_loop(Conv& cv) {
  Chunk& ch = cv.ch;
  const int toggle = cv.set.togglech();
  bool stop = false;
  while (!stop) {
    const int c = inpch(cv.io);
    const int before = ch.mode;
    bool flush = true;
    if (c == -1) {
      stop = true;
    } else if (c == toggle) {
      flipmode(cv);
    } else {
      // Only a word of a Cyrillic stretch can fill the chunk; it goes on as one word.
      if (ch.lbufi == LBUFI_MAX) flushpart(cv, BUF_DECODE);
      if (addbufi(cv, c))
        stop = true;
      else if (ch.mode == 1 && is_ascii_letter(c))
        flush = false;
    }
    if (ch.lbufi != 0 && flush) flushbuf(cv, before == 0 ? BUF_COPY : BUF_DECODE);
  }
}

enum : int { CHTY_EOF = -2, CHTY_OTHER = -1, CHTY_LAT = 0, CHTY_CYR = 1 };

// One byte at a time through the state table and the chunk.
void cyrtotra_loop(Conv& cv) {
  Chunk& ch = cv.ch;
  Io& io = cv.io;

  // A self-check failed: its line, then the state.
  auto complain = [&](const char* line) {
    io.out.write(line);
    diaginfo(cv);
  };
  int chtyprev = CHTY_LAT;
  while (chtyprev != CHTY_EOF) {
    const int c = inpch(io);
    int chtycurr, n = 0;
    if (c == -1) {
      chtycurr = CHTY_EOF;
    } else if (is_ascii_letter(c)) {
      chtycurr = CHTY_LAT;
    } else {
      n = findlett(c, ch.curtab) + 1;
      chtycurr = n > 0 ? CHTY_CYR : CHTY_OTHER;
    }

    int full = 0;
    switch (chtyprev) {
      case CHTY_LAT:
        if (ch.mode != 0) {
          complain("Error: Incorrect mode for this chtyprev\n");
          chtycurr = CHTY_EOF;
          break;
        }
        switch (chtycurr) {
          case CHTY_LAT:
            outch(io, c);
            break;
          case CHTY_CYR:
            chklbufi(cv, 0);
            full = addbufi(cv, n);
            puttoggle(cv);
            setmode(cv, 1);
            break;
          case CHTY_OTHER:
            chklbufi(cv, 0);
            full = addbufi(cv, c);
            break;
          case CHTY_EOF:
            break;
          default:
            complain("Error: Incorrect chtycurr for this chtyprev\n");
        }
        break;

      case CHTY_OTHER:
        if (ch.mode == 0) {
          switch (chtycurr) {
            case CHTY_LAT:
              flushbuf(cv, BUF_COPY);
              outch(io, c);
              break;
            case CHTY_CYR:
              flushbuf(cv, BUF_COPY);
              puttoggle(cv);
              full = addbufi(cv, n);
              setmode(cv, 1);
              break;
            case CHTY_OTHER:
              // A run of other bytes longer than the chunk is written out as it comes.
              if (ch.lbufi == LBUFI_MAX) flushbuf(cv, BUF_COPY);
              full = addbufi(cv, c);
              break;
            case CHTY_EOF:
              flushbuf(cv, BUF_COPY);
              break;
            default:
              complain("Error: Incorrect chtycurr\n");
          }
        } else if (ch.mode == 1) {
          switch (chtycurr) {
            case CHTY_LAT:
              puttoggle(cv);
              flushbuf(cv, BUF_COPY);
              outch(io, c);
              setmode(cv, 0);
              break;
            case CHTY_CYR:
              flushbuf(cv, BUF_COPY);
              full = addbufi(cv, n);
              break;
            case CHTY_OTHER:
              chklbufi(cv, 1);
              // Too many other bytes to hold back: the stretch closes before them,
              // and they become the start of a Latin run.
              if (ch.lbufi == LBUFI_MAX) {
                puttoggle(cv);
                flushbuf(cv, BUF_COPY);
                setmode(cv, 0);
              }
              full = addbufi(cv, c);
              break;
            case CHTY_EOF:
              puttoggle(cv);
              flushbuf(cv, BUF_COPY);
              setmode(cv, 0);
              break;
            default:
              complain("Error: Incorrect chtycurr\n");
          }
        } else {
          complain("Error: Incorrect chtyprev\n");
        }
        break;

      case CHTY_CYR:
        if (ch.mode != 1) {
          complain("Error: Incorrect mode for this chtyprev\n");
          chtycurr = CHTY_EOF;
          break;
        }
        switch (chtycurr) {
          case CHTY_LAT:
            flushbuf(cv, BUF_ENCODE);
            puttoggle(cv);
            outch(io, c);
            setmode(cv, 0);
            break;
          case CHTY_CYR:
            chklbufi(cv, 1);
            // A word longer than the chunk: what no later letter can change goes out now.
            if (ch.lbufi == LBUFI_MAX) flushpart(cv, BUF_ENCODE);
            full = addbufi(cv, n);
            break;
          case CHTY_OTHER:
            flushbuf(cv, BUF_ENCODE);
            full = addbufi(cv, c);
            break;
          case CHTY_EOF:
            flushbuf(cv, BUF_ENCODE);
            puttoggle(cv);
            setmode(cv, 0);
            break;
          default:
            complain("Error: Incorrect chtycurr\n");
        }
        break;

      case CHTY_EOF:
        io.out.print("Error: chtyprev was EOF\n");
        chtycurr = CHTY_EOF;
        break;

      default:
        io.out.print("Error: Incorrect chtyprev=%d\n", chtyprev);
    }
    chtyprev = full ? CHTY_EOF : chtycurr;
  }
}

}  // namespace

void cyrtocyr(Conv& cv) {
  const int from = cv.set.encinp, to = cv.set.encout;
  const std::uint8_t* tabi = codetab[from];
  const std::uint8_t* tabo = codetab[to];
  int other[256];  // recode_other_byte is slow: each byte value once, -1 until then
  std::fill(other, other + 256, -1);
  for (int c; (c = inpch(cv.io)) != -1;) {
    if (from == to) {
      outch(cv.io, c);
      continue;
    }
    const int p = findlett(c, tabi);
    if (p >= 0) {
      outch(cv.io, tabo[p]);
      continue;
    }
    if (other[c] < 0) other[c] = recode_other_byte(c, chartab[from], chartab[to]);
    outch(cv.io, other[c]);
  }
}

void tratotra(Conv& cv) {
  for (int c; (c = inpch(cv.io)) != -1;) outch(cv.io, c);
}

void tratocyr(Conv& cv) {
  Chunk& ch = cv.ch;
  ch.currules = decrules[select_version(cv.set.verinp)];
  ch.curtab = codetab[cv.set.encout];
  ch.lbufi = ch.lbufo = 0;
  ch.mode = 0;
  tratocyr_loop(cv);
}

void cyrtotra(Conv& cv) {
  Chunk& ch = cv.ch;
  ch.currules = encrules[select_version(cv.set.verout)];
  ch.curtab = codetab[cv.set.encinp];
  ch.lbufi = ch.lbufo = 0;
  ch.mode = 0;
  cyrtotra_loop(cv);
}

void dispatch(Conv& cv, Losses& lost) {
  const Settings& s = cv.set;
  lost = Losses{};
  if (s.encinp == ENC_UTF8 && s.encout == ENC_UTF8)
    tratotra(cv);  // a copy, as between two equal pages
  else if (s.encinp == ENC_UTF8 && s.encout == ENC_TRA)
    utf8totra(cv);
  else if (s.encinp == ENC_UTF8)
    utf8topage(cv, lost);
  else if (s.encout == ENC_UTF8 && s.encinp == ENC_TRA)
    tratoutf8(cv);
  else if (s.encout == ENC_UTF8)
    pagetoutf8(cv);
  else if (s.encinp != 0 && s.encout != 0)
    cyrtocyr(cv);
  else if (s.encinp != 0)
    cyrtotra(cv);
  else if (s.encout != 0)
    tratocyr(cv);
  else
    tratotra(cv);
}

void dispatch(Conv& cv) {
  Losses lost;
  dispatch(cv, lost);
}

}  // namespace murtav::reference
