#include "conv/engines.hpp"
#include "tables/codetab.hpp"
#include "tables/fastrules.hpp"

namespace murtav {

namespace {
enum : int { CHTY_EOF = -2, CHTY_OTHER = -1, CHTY_LAT = 0, CHTY_CYR = 1 };
}

void cyrtotra(Conv& cv) {
  Chunk& ch = cv.ch;
  const int v = select_version(cv.set.verout);
  ch.currules = encrules[v];
  ch.fast = cv.reference ? nullptr : fastenc[v];
  ch.curtab = codetab[cv.set.encinp];
  const ByteMap& letters = *letter_maps[cv.set.encinp];
  ch.lbufi = ch.lbufo = 0;
  ch.mode = 0;
  Io& io = cv.io;

  int chtyprev = CHTY_LAT;
  while (chtyprev != CHTY_EOF) {
    const int c = inpch(io);
    int chtycurr, n = 0;
    if (c == -1) {
      chtycurr = CHTY_EOF;
    } else if (is_ascii_letter(c)) {
      chtycurr = CHTY_LAT;
    } else {
      n = cv.reference ? findlett(c, ch.curtab) + 1 : letters[c];
      chtycurr = n > 0 ? CHTY_CYR : CHTY_OTHER;
    }

    int full = 0;
    switch (chtyprev) {
      case CHTY_LAT:
        if (ch.mode != 0) {
          io.out.print("Error: Incorrect mode for this chtyprev\n");
          diaginfo(cv);
          chtycurr = CHTY_EOF;
          break;
        }
        switch (chtycurr) {
          case CHTY_LAT: outch(io, c); break;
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
          case CHTY_EOF: break;
          default:
            io.out.print("Error: Incorrect chtycurr for this chtyprev\n");
            diaginfo(cv);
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
            case CHTY_EOF: flushbuf(cv, BUF_COPY); break;
            default:
              io.out.print("Error: Incorrect chtycurr\n");
              diaginfo(cv);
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
              io.out.print("Error: Incorrect chtycurr\n");
              diaginfo(cv);
          }
        } else {
          io.out.print("Error: Incorrect chtyprev\n");
          diaginfo(cv);
        }
        break;

      case CHTY_CYR:
        if (ch.mode != 1) {
          io.out.print("Error: Incorrect mode for this chtyprev\n");
          diaginfo(cv);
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
            io.out.print("Error: Incorrect chtycurr\n");
            diaginfo(cv);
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

}  // namespace murtav
