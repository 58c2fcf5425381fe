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
  // X: the alphabet index of a Cyrillic letter, 0 for an other byte, LATIN for a Latin letter.
  // V: an other byte itself, 0 for a letter. E: the rule for a pair of indices as one word:
  // the value in the low 32 bits, its length above, and whether the key took both letters.
  constexpr std::uint8_t LATIN = 0x80;
  std::array<std::uint8_t, 256> X{}, V{};
  for (int c = 0; c < 256; ++c) {
    X[c] = is_ascii_letter(c) ? LATIN : letters[c] ? f.idx[letters[c]] : 0;
    V[c] = X[c] == 0 ? static_cast<std::uint8_t>(c) : 0;
  }
  static thread_local std::uint64_t E[FAST_ALPHABET][FAST_ALPHABET];
  for (int a = 0; a < FAST_ALPHABET; ++a)
    for (int b = 0; b < FAST_ALPHABET; ++b) {
      const Hit& h = f.two[a][b];
      std::uint32_t val;
      std::memcpy(&val, h.val, 4);
      E[a][b] = val | std::uint64_t{a == 0 ? 1u : h.vlen} << 32 | std::uint64_t{h.klen == 2} << 40;
    }
  const auto* tog = reinterpret_cast<const std::uint8_t*>(cv.set.toggle.data());
  const std::size_t tlen = cv.set.toggle.size();
  OutStream& out = cv.io.out;
  InStream& in = cv.io.in;
  std::uint8_t* const held = cv.ch.bufi;
  std::size_t nheld = 0;  // other bytes of the open stretch carried over in bufi
  // Other bytes just before q, back to the stretch's last letter: those in
  // [start, q), and the held ones before them when the whole slice was other bytes.
  auto run_length = [&X](const std::uint8_t* start, const std::uint8_t* q, std::size_t held_before) {
    // Only other bytes (index 0) are counted; a Latin letter never stands in a stretch.
    const std::uint8_t* r = q;
    while (r > start && X[r[-1]] == 0) --r;
    return static_cast<std::size_t>(q - r) + (r == start ? held_before : 0);
  };
  int mode = 0;
  unsigned skip = 0;  // 1: the next byte was taken by a two-byte key
  int pend = -1;

  std::size_t n;
  while (const std::uint8_t* p = in.peek(n)) {
    const std::uint8_t* q = p;
    const std::uint8_t* const end = p + n;
    if (pend >= 0) {
      const Hit& h = f.two[X[pend]][X[*q] & 0x7F];
      out.write(h.val, h.vlen);
      skip = h.klen == 2;
      pend = -1;
    }
    while (q < end) {
      if (mode == 0) {
        const std::uint8_t* r = q;
        while (r < end && (X[*r] == 0 || X[*r] == LATIN)) ++r;
        out.write(q, static_cast<std::size_t>(r - q));
        q = r;
        if (q < end) {
          out.write(tog, tlen);
          mode = 1;
          skip = 0;
        }
        continue;
      }
      const std::size_t slice = std::min<std::size_t>(static_cast<std::size_t>(end - q), 2048);
      std::uint8_t* o = out.reserve(2 * slice + LBUFI_MAX + 8);
      std::uint8_t* const o0 = o;
      std::memcpy(o, held, nheld);
      o += nheld;
      const std::size_t held_before = nheld;
      const std::uint8_t* const start = q;
      const std::uint8_t* const lim = q + slice;
      const std::uint8_t* const safe = lim < end ? lim : end - 1;
      bool closes = false;

      // One step for a byte that is not a Latin letter: a letter (or the second
      // byte of a key, which writes nothing) or an other byte, written as it is.
      auto step = [&](std::uint8_t b, unsigned x1) {
        const std::uint64_t e = E[X[b]][x1 & 0x7F];
        const std::uint32_t v = static_cast<std::uint32_t>(e) | V[b];
        std::memcpy(o, &v, 4);
        const std::size_t len = (e >> 32) & 0xFF;
        o += skip ? 0 : len;
        skip = (e >> 40) & 1;
      };
      if (nheld + slice <= LBUFI_MAX) {
        // The run of other bytes cannot outgrow the chunk within this slice.
#pragma GCC unroll 4
        for (; q < safe; ++q) {
          const std::uint8_t b = *q;
          if (X[b] == LATIN) {
            closes = true;
            break;
          }
          step(b, X[q[1]]);
        }
      } else {
        std::size_t run = nheld;
        for (; q < safe; ++q) {
          const std::uint8_t b = *q;
          if (X[b] == LATIN || (run == LBUFI_MAX && X[b] == 0)) {
            closes = true;
            break;
          }
          step(b, X[q[1]]);
          run = X[b] == 0 ? run + 1 : 0;
        }
      }
      if (!closes && q == end - 1) {
        const std::uint8_t b = *q;
        if (X[b] == LATIN || (X[b] == 0 && run_length(start, q, held_before) == LBUFI_MAX)) {
          closes = true;
        } else if (X[b] != 0 && !skip) {
          pend = b;
          ++q;
        } else {
          step(b, 0);
          ++q;
        }
      }
      // Other bytes written since the stretch's last letter.
      const std::size_t r = pend >= 0 ? 0 : run_length(start, q, held_before);
      std::memcpy(held, o - r, r);
      out.commit(static_cast<std::size_t>(o - o0) - r);
      if (closes) {
        // The stretch ends before that run, or here if there is none.
        out.write(tog, tlen);
        out.write(held, r);
        nheld = 0;
        mode = 0;
      } else {
        nheld = r;
      }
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
