#include <algorithm>
#include <cstring>

#include "conv/engines.hpp"
#include "tables/codetab.hpp"
#include "tables/fastrules.hpp"

namespace murtav {

namespace {
enum : int { CHTY_EOF = -2, CHTY_OTHER = -1, CHTY_LAT = 0, CHTY_CYR = 1 };

// The described engine: one byte at a time through the state table and the chunk.
void cyrtotra_described(Conv& cv) {
  Chunk& ch = cv.ch;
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
      n = findlett(c, ch.curtab) + 1;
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


// The same output, a block at a time. In Latin mode the bytes up to the next
// Cyrillic letter are copied at once. In a stretch every byte is looked up with
// the byte after it (no byte that ends a key begins one, so a byte belongs to
// the key before it exactly when that key has two bytes). Other bytes are
// written where they would go if the stretch went on; when a Latin letter or the
// end shows that it closes before them, the toggle text is put in front of them.
// Between slices such a run waits in bufi, and a letter at the end of a block
// waits for the first byte of the next one.
void cyrtotra_fast(Conv& cv) {
  const FastRules& f = *cv.ch.fast;
  const ByteMap& letters = *letter_maps[cv.set.encinp];
  std::array<std::uint8_t, 256> X{};
  for (int c = 0; c < 256; ++c) X[c] = letters[c] ? f.idx[letters[c]] : 0;
  const auto* tog = reinterpret_cast<const std::uint8_t*>(cv.set.toggle.data());
  const std::size_t tlen = cv.set.toggle.size();
  OutStream& out = cv.io.out;
  InStream& in = cv.io.in;
  std::uint8_t* const held = cv.ch.bufi;
  std::size_t nheld = 0;  // other bytes of the open stretch carried over in bufi
  std::size_t run = 0;    // other bytes since the stretch's last letter
  int mode = 0;
  unsigned skip = 0;  // 1: the next byte was taken by a two-byte key
  int pend = -1;

  std::size_t n;
  while (const std::uint8_t* p = in.peek(n)) {
    const std::uint8_t* q = p;
    const std::uint8_t* const end = p + n;
    if (pend >= 0) {
      const Hit& h = f.two[X[pend]][X[*q]];
      out.write(h.val, h.vlen);
      skip = h.klen == 2;
      pend = -1;
    }
    while (q < end) {
      if (mode == 0) {
        const std::uint8_t* r = q;
        while (r < end && X[*r] == 0) ++r;
        out.write(q, static_cast<std::size_t>(r - q));
        q = r;
        if (q < end) {
          out.write(tog, tlen);
          mode = 1;
          run = 0;
          skip = 0;
        }
        continue;
      }
      const std::size_t slice = std::min<std::size_t>(static_cast<std::size_t>(end - q), 2048);
      std::uint8_t* o = out.reserve(2 * slice + LBUFI_MAX + 8);
      std::uint8_t* const o0 = o;
      std::uint8_t* run_start = o;
      std::memcpy(o, held, nheld);
      o += nheld;
      nheld = 0;
      const std::uint8_t* const lim = q + slice;
      bool closes = false;
      for (; q < lim; ++q) {
        const std::uint8_t b = *q;
        const unsigned x0 = X[b];
        const unsigned other = x0 == 0;
        if (is_ascii_letter(b) || (run == LBUFI_MAX && other)) {
          closes = true;
          break;
        }
        if (q + 1 == end && !other && !skip) {
          pend = b;
          run = 0;
          ++q;
          break;
        }
        const Hit& h = f.two[x0][q + 1 < end ? X[q[1]] : 0];
        std::uint32_t v;
        std::memcpy(&v, h.val, 4);
        v |= b & (0u - other);
        std::uint8_t* const at = o;
        std::memcpy(o, &v, 4);
        o += (h.vlen + other) & (0u - (1u - skip));
        skip = h.klen == 2;
        run_start = other && run == 0 ? at : run_start;
        run = (run + 1) & (0u - other);
      }
      if (closes) {
        // The stretch ends before the run of other bytes, or here if there is none.
        const std::size_t r = run ? static_cast<std::size_t>(o - run_start) : 0;
        std::memcpy(held, o - r, r);
        out.commit(static_cast<std::size_t>(o - o0) - r);
        out.write(tog, tlen);
        out.write(held, r);
        mode = 0;
        run = 0;
        continue;
      }
      nheld = run ? static_cast<std::size_t>(o - run_start) : 0;
      std::memcpy(held, o - nheld, nheld);
      out.commit(static_cast<std::size_t>(o - o0) - nheld);
    }
    in.skip(static_cast<std::size_t>(q - p));
  }
  if (pend >= 0) {
    const Hit& h = f.one[X[pend]];
    out.write(h.val, h.vlen);
  }
  if (mode == 1) {
    out.write(tog, tlen);
    out.write(held, nheld);
  }
}

}  // namespace

void cyrtotra(Conv& cv) {
  Chunk& ch = cv.ch;
  const int v = select_version(cv.set.verout);
  ch.currules = encrules[v];
  ch.fast = cv.reference ? nullptr : fastenc[v];
  ch.curtab = codetab[cv.set.encinp];
  ch.lbufi = ch.lbufo = 0;
  ch.mode = 0;
  if (cv.reference)
    cyrtotra_described(cv);
  else
    cyrtotra_fast(cv);
}

}  // namespace murtav
