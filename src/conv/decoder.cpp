#include <algorithm>
#include <cstring>

#include "conv/engines.hpp"
#include "conv/pairs.hpp"
#include "tables/codetab.hpp"

namespace murtav {

namespace {

// The described engine: one byte at a time through the chunk.
void tratocyr_described(Conv& cv) {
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

// The same output, a block at a time. Latin stretches are copied up to the next
// toggle character. In a Cyrillic stretch every byte is looked up together with
// the byte after it; as no byte that ends a key begins one, a byte is taken by
// the key before it exactly when that key has two bytes, so there is no parse to
// follow. A key never reaches over a toggle character, and a letter at the end
// of a block waits for the first byte of the next one.
class Decoder final : public Engine {
 public:
  Decoder(const Settings& s, OutStream& out) : G(decode_pairs(s.verinp, s.encout)), T(s.togglech()), out(out) {}

  void block(const std::uint8_t* p, std::size_t n) override {
    const std::uint8_t* q = p;
    const std::uint8_t* const end = p + n;
    if (n == 0) return;
    if (pend >= 0) {
      const std::uint8_t b = static_cast<std::uint8_t>(pend);
      const unsigned e = *q == T ? alone(b) : G[b | *q << 8];
      out.outch(static_cast<std::uint8_t>(e));
      skip = (e & DEC_TWO) != 0;
      pend = -1;
    }
    while (q < end) {
      if (mode == 0) {
        const void* t = std::memchr(q, T, static_cast<std::size_t>(end - q));
        const std::uint8_t* stop = t ? static_cast<const std::uint8_t*>(t) : end;
        out.write(q, static_cast<std::size_t>(stop - q));
        q = stop;
        if (t) {
          ++q;
          mode = 1;
        }
        continue;
      }
      // A slice at a time, so that asking for room in the output rarely flushes
      // it; the slice ends at the next toggle character.
      // The search looks one byte past the slice: the last byte is looked up with
      // its successor, and a toggle character there must end the stretch, not
      // complete a key (a toggle may be a letter).
      const std::size_t left = static_cast<std::size_t>(end - q);
      std::size_t slice = std::min<std::size_t>(left, 4096);
      const void* t = std::memchr(q, T, std::min(left, slice + 1));
      if (t) slice = static_cast<std::size_t>(static_cast<const std::uint8_t*>(t) - q);
      std::uint8_t* o = out.reserve(slice);
      std::uint8_t* const o0 = o;
      const std::uint8_t* const lim = q + slice;
      // Every byte whose successor is in the block and is no toggle character.
      const std::uint8_t* const paired = t || lim == end ? lim - (slice ? 1 : 0) : lim;
      // Locals, so that the stores through o cannot make the compiler reload them.
      std::size_t skip1 = skip;
      const std::uint16_t* const pairs = G;
#pragma GCC unroll 4
      for (; q < paired; ++q) {
        const unsigned e = pairs[pair_at(q)];
        *o = static_cast<std::uint8_t>(e);
        o += 1 - skip1;
        skip1 = (e >> 8) & 1u;
      }
      skip = skip1;
      if (q < lim) {  // the last byte before a toggle character or the end of the block
        const std::uint8_t b = *q++;
        if (skip)
          skip = false;
        else if (!t && is_ascii_letter(b))
          pend = b;
        else
          *o++ = alone(b);
      }
      out.commit(static_cast<std::size_t>(o - o0));
      if (t) {
        ++q;
        mode = 0;
      }
    }
  }

  void end() override {
    if (pend >= 0) out.outch(alone(static_cast<std::uint8_t>(pend)));
    pend = -1;
    mode = 0;
    skip = false;
  }

 private:
  // The rewrite of a byte with nothing after it that a key could take.
  std::uint8_t alone(std::uint8_t b) const { return static_cast<std::uint8_t>(G[b]); }

  const std::uint16_t* const G;
  const std::uint8_t T;
  OutStream& out;
  int mode = 0;
  bool skip = false;  // the next byte was taken by a two-byte key
  int pend = -1;      // a letter that waits for the byte after it
};

}  // namespace

std::unique_ptr<Engine> make_decoder(const Settings& s, OutStream& out) { return std::make_unique<Decoder>(s, out); }

void tratocyr(Conv& cv) {
  if (!cv.reference) {
    run_engine(*make_decoder(cv.set, cv.io.out), cv.io.in);
    return;
  }
  Chunk& ch = cv.ch;
  ch.currules = decrules[select_version(cv.set.verinp)];
  ch.curtab = codetab[cv.set.encout];
  ch.lbufi = ch.lbufo = 0;
  ch.mode = 0;
  tratocyr_described(cv);
}

}  // namespace murtav
