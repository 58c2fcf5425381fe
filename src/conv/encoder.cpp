#include <algorithm>
#include <cstring>

#include "conv/engines.hpp"
#include "conv/pairs.hpp"
#include "tables/codetab.hpp"

namespace murtav {

namespace {
enum : int { CHTY_EOF = -2, CHTY_OTHER = -1, CHTY_LAT = 0, CHTY_CYR = 1 };

// The described engine: one byte at a time through the state table and the chunk.
void cyrtotra_described(Conv& cv) {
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

// The same output, a block at a time. In Latin mode the bytes up to the next
// Cyrillic letter are copied at once. In a stretch every byte is looked up with
// the byte after it (no byte that ends a key begins one, so a byte belongs to
// the key before it exactly when that key has two bytes). Other bytes are
// written where they would go if the stretch went on; when a Latin letter or the
// end shows that it closes before them, the toggle text is put in front of them.
// Between slices such a run waits in bufi, and a letter at the end of a block
// waits for the first byte of the next one.
class Encoder final : public Engine {
 public:
  Encoder(const Settings& s, OutStream& out, std::uint8_t* held)
      : E(encode_pairs(s.verout, s.encinp)),
        letters(*letter_maps[s.encinp]),
        tog(reinterpret_cast<const std::uint8_t*>(s.toggle.data())),
        tlen(s.toggle.size()),
        out(out),
        held(held) {}

  void block(const std::uint8_t* p, std::size_t n) override {
    if (n == 0) return;
    const std::uint8_t* q = p;
    const std::uint8_t* const end = p + n;
    if (pend >= 0) {
      const std::uint32_t e = E[static_cast<std::uint8_t>(pend) | *q << 8];
      put(e);
      skip = (e & ENC_TWO) != 0;
      pend = -1;
    }
    while (q < end) {
      if (mode == 0) {
        const std::uint8_t* r = q;
        while (r < end && letters[*r] == 0) ++r;
        out.write(q, static_cast<std::size_t>(r - q));
        q = r;
        if (q < end) {
          out.write(tog, tlen);
          ++opened;
          mode = 1;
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

      // One byte that is not a Latin letter: a letter or an other byte, which
      // stands for itself. Keys of two letters are rare (й or ы before о, у, а):
      // they write their value and take the next byte with them.
      auto step = [&](std::uint32_t e) {
        std::memcpy(o, &e, 4);
        o += (e >> 24) & 3u;
      };
      if (skip) {  // the first byte of this block was taken by the key before it
        skip = 0;
        ++q;
      }
      // A local, so that the stores through o cannot make the compiler reload it.
      const std::uint32_t* const pairs = E;
      if (nheld + slice <= LBUFI_MAX) {
        // The run of other bytes cannot outgrow the chunk within this slice.
#pragma GCC unroll 4
        for (; q < safe; ++q) {
          const std::uint32_t e = pairs[pair_at(q)];
          // A branch, not a select: the next load must not wait for this one.
          if (e & (ENC_LATIN | ENC_TWO)) [[unlikely]] {
            if (e & ENC_LATIN) {
              closes = true;
              break;
            }
            step(e);
            ++q;
            continue;
          }
          step(e);
        }
      } else {
        std::size_t run = nheld;
        for (; q < safe; ++q) {
          const std::uint32_t e = pairs[pair_at(q)];
          if ((e & ENC_LATIN) || (run == LBUFI_MAX && is_other(*q))) {
            closes = true;
            break;
          }
          run = is_other(*q) ? run + 1 : 0;
          if (e & ENC_TWO) ++q;
          step(e);
        }
      }
      if (!closes && q == end - 1) {
        const std::uint8_t b = *q;
        if (is_ascii_letter(b) || (is_other(b) && run_length(start, q, held_before) == LBUFI_MAX)) {
          closes = true;
        } else if (letters[b] != 0) {
          pend = b;
          ++q;
        } else {
          step(E[b]);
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
  }

  // Every stretch is closed, in a block or at the end: two toggle texts each.
  std::uint64_t take_toggles_written() override {
    const std::uint64_t n = 2 * opened;
    opened = 0;
    return n;
  }

  void end() override {
    if (pend >= 0) put(E[static_cast<std::uint8_t>(pend)]);
    if (mode == 1) {
      out.write(tog, tlen);
      out.write(held, nheld);
    }
    pend = -1;
    mode = 0;
    nheld = 0;
    skip = false;
  }

 private:
  bool is_other(std::uint8_t b) const { return letters[b] == 0 && !is_ascii_letter(b); }
  // Other bytes just before q, back to the stretch's last letter: those in
  // [start, q), and the held ones before them when the whole slice was other bytes.
  std::size_t run_length(const std::uint8_t* start, const std::uint8_t* q, std::size_t held_before) const {
    const std::uint8_t* r = q;
    while (r > start && is_other(r[-1])) --r;
    return static_cast<std::size_t>(q - r) + (r == start ? held_before : 0);
  }
  void put(std::uint32_t e) {
    const std::uint8_t v[3] = {static_cast<std::uint8_t>(e), static_cast<std::uint8_t>(e >> 8),
                               static_cast<std::uint8_t>(e >> 16)};
    out.write(v, (e >> 24) & 3u);
  }

  const std::uint32_t* const E;
  const ByteMap& letters;
  const std::uint8_t* const tog;
  const std::size_t tlen;
  OutStream& out;
  std::uint8_t* const held;  // LBUFI_MAX bytes: other bytes of the open stretch between slices
  std::size_t nheld = 0;
  std::uint64_t opened = 0;  // stretches
  int mode = 0;
  bool skip = false;  // the first byte of the next block was taken by a two-letter key
  int pend = -1;      // a letter that waits for the byte after it
};

}  // namespace

std::unique_ptr<Engine> make_encoder(const Settings& s, OutStream& out, std::uint8_t* held) {
  return std::make_unique<Encoder>(s, out, held);
}

void cyrtotra(Conv& cv) {
  if (!cv.reference) {
    run_engine(*make_encoder(cv.set, cv.io.out, cv.ch.bufi), cv.io.in);
    return;
  }
  Chunk& ch = cv.ch;
  ch.currules = encrules[select_version(cv.set.verout)];
  ch.curtab = codetab[cv.set.encinp];
  ch.lbufi = ch.lbufo = 0;
  ch.mode = 0;
  cyrtotra_described(cv);
}

}  // namespace murtav
