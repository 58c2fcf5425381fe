#include <algorithm>
#include <cstring>

#include "conv/engines.hpp"
#include "tables/codetab.hpp"
#include "tables/fastrules.hpp"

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
// toggle character. In a Cyrillic stretch every byte is looked up with the byte
// after it; as no byte that ends a key begins one, a byte is taken by the key
// before it exactly when that key has two bytes, so there is no parse to follow.
// A letter at the end of a block waits for the first byte of the next one.
void tratocyr_fast(Conv& cv) {
  const FastRules& f = *cv.ch.fast;
  const std::uint8_t* tab = cv.ch.curtab;
  const std::uint8_t T = cv.set.togglech();
  OutStream& out = cv.io.out;
  InStream& in = cv.io.in;
  std::array<std::uint8_t, 256> X = f.idx;
  X[T] = 0;  // a key never reaches over a toggle character
  // What a byte pair gives, with the output code page applied: the byte written
  // (or COPY: the first byte itself) and whether the key took both bytes.
  constexpr std::uint16_t TWO = 0x100, COPY = 0x200;
  static thread_local std::uint16_t G[FAST_ALPHABET][128];
  for (int a = 0; a < FAST_ALPHABET; ++a)
    for (int b = 0; b < FAST_ALPHABET; ++b) {
      const Hit& h = f.two[a][b];
      G[a][b] = h.klen ? static_cast<std::uint16_t>(tab[h.val[0] - 1] | (h.klen == 2 ? TWO : 0)) : COPY;
    }
  int mode = 0;
  std::size_t skip = 0;  // 1: the next byte was taken by a two-byte key
  int pend = -1;

  std::size_t n;
  while (const std::uint8_t* p = in.peek(n)) {
    const std::uint8_t* q = p;
    const std::uint8_t* const end = p + n;
    if (pend >= 0) {
      const Hit& h = f.two[X[pend]][X[*q]];
      out.outch(h.klen ? tab[h.val[0] - 1] : pend);
      skip = h.klen == 2;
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
      // A slice at a time, so that asking for room in the output rarely flushes it;
      // the slice ends at the next toggle character, so the loop need not look for it.
      std::size_t slice = std::min<std::size_t>(static_cast<std::size_t>(end - q), 4096);
      const void* t = std::memchr(q, T, slice);
      if (t) slice = static_cast<std::size_t>(static_cast<const std::uint8_t*>(t) - q);
      std::uint8_t* o = out.reserve(slice);
      std::uint8_t* const o0 = o;
      const std::uint8_t* const lim = q + slice;
      const std::uint8_t* const safe = lim < end ? lim : end - 1;
#pragma GCC unroll 4
      for (; q < safe; ++q) {
        const std::uint8_t b = *q;
        const unsigned e = G[X[b]][X[q[1]]];
        const unsigned copy = 0u - ((e >> 9) & 1u);
        *o = static_cast<std::uint8_t>((e & 0xFFu) | (b & copy));
        o += 1 - skip;
        skip = (e >> 8) & 1u;
      }
      if (q == end - 1 && !t) {
        if (*q == T)
          mode = 0;
        else if (skip)
          skip = 0;
        else if (is_ascii_letter(*q))
          pend = *q;
        else
          *o++ = *q;
        ++q;
      }
      out.commit(static_cast<std::size_t>(o - o0));
      if (t) {
        ++q;
        mode = 0;
      }
    }
    in.skip(static_cast<std::size_t>(q - p));
  }
  if (pend >= 0) {
    const Hit& h = f.one[X[pend]];
    out.outch(h.klen ? tab[h.val[0] - 1] : pend);
  }
}

}  // namespace

void tratocyr(Conv& cv) {
  Chunk& ch = cv.ch;
  const int v = select_version(cv.set.verinp);
  ch.currules = decrules[v];
  ch.fast = cv.reference ? nullptr : fastdec[v];
  ch.curtab = codetab[cv.set.encout];
  ch.lbufi = ch.lbufo = 0;
  ch.mode = 0;
  if (cv.reference)
    tratocyr_described(cv);
  else
    tratocyr_fast(cv);
}

}  // namespace murtav
