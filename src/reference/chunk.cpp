#include "reference/chunk.hpp"

#include <cstring>

namespace murtav::reference {

int addbufi(Conv& cv, int c) {
  if (cv.ch.lbufi >= LBUFI_MAX) {
    cv.io.out.print("ERROR: bufi overflow\n");
    return 1;
  }
  cv.ch.bufi[cv.ch.lbufi++] = static_cast<std::uint8_t>(c);
  return 0;
}

int addbufo(Conv& cv, int c) {
  if (cv.ch.lbufo >= LBUFO_MAX) {
    cv.io.out.print("ERROR: bufo overflow\n");
    return 1;
  }
  cv.ch.bufo[cv.ch.lbufo++] = static_cast<std::uint8_t>(c);
  return 0;
}

int chklbufi(Conv& cv, int flag) {
  if ((cv.ch.lbufi != 0) == (flag != 0)) return 0;
  cv.io.out.print("Error: lbufi must be %c= 0\n", flag ? '!' : '=');
  diaginfo(cv);
  return 1;
}

void diaginfo(Conv& cv) { cv.io.out.print("DiagInfo: mode=%d, lbufi=%d\n", cv.ch.mode, static_cast<int>(cv.ch.lbufi)); }

void setmode(Conv& cv, int newmode) {
  if (newmode == cv.ch.mode) cv.io.out.print("Warning: setmode(), newmode(%d) == mode(%d)\n", newmode, cv.ch.mode);
  cv.ch.mode = newmode;
}

void flipmode(Conv& cv) { cv.ch.mode = 1 - cv.ch.mode; }

void puttoggle(Conv& cv) {
  cv.io.out.write(reinterpret_cast<const std::uint8_t*>(cv.set.toggle.data()), cv.set.toggle.size());
}

void putbufo(Conv& cv) {
  cv.io.out.write(cv.ch.bufo, cv.ch.lbufo);
  cv.ch.lbufo = 0;
}

namespace {

// Rewrites bufi from position 0 while at least `keep` bytes are left, then moves
// what is left to the start of bufi. keep 0 rewrites the whole chunk.
std::uint32_t rewrite(Conv& cv, int kind, std::uint32_t keep) {
  Chunk& ch = cv.ch;
  std::uint32_t p = 0;
  while (p < ch.lbufi && (keep == 0 || ch.lbufi - p >= keep)) {
    const std::uint32_t left = ch.lbufi - p;
    std::uint32_t k = 0;
    const char* value = nullptr;
    // Byte loops rather than strlen and memcmp: keys are one or two bytes, and the
    // calls dominate the tests, which run this walk over millions of chunks.
    for (RuleList r = ch.currules; *r; ++r) {
      const char* key = *r;
      std::uint32_t klen = 0;
      while (key[klen]) ++klen;
      if (klen > left) continue;
      std::uint32_t i = 0;
      while (i < klen && static_cast<std::uint8_t>(key[i]) == ch.bufi[p + i]) ++i;
      if (i == klen) {
        k = klen;
        value = *r + klen + 1;
        break;
      }
    }
    if (value) {
      for (const char* v = value; *v; ++v) {
        const std::uint8_t b = static_cast<std::uint8_t>(*v);
        addbufo(cv, kind == BUF_DECODE ? ch.curtab[b - 1] : b);
      }
      p += k;
    } else {
      addbufo(cv, ch.bufi[p]);
      p += 1;
    }
  }
  return p;
}

// Moves what is left of the chunk from position p to its start.
void compact(Conv& cv, std::uint32_t p) {
  Chunk& ch = cv.ch;
  const std::uint32_t rest = ch.lbufi - p;
  if (rest) std::memmove(ch.bufi, ch.bufi + p, rest);
  ch.lbufi = rest;
}

}  // namespace

void convbuf(Conv& cv, int kind) {
  Chunk& ch = cv.ch;
  ch.lbufo = 0;
  if (kind == BUF_COPY) {
    std::memcpy(ch.bufo, ch.bufi, ch.lbufi);
    ch.lbufo = ch.lbufi;
  } else {
    rewrite(cv, kind, 0);
  }
  ch.lbufi = 0;
}

void flushbuf(Conv& cv, int kind) {
  chklbufi(cv, 1);
  if (cv.ch.lbufi == 0) return;
  convbuf(cv, kind);
  putbufo(cv);
}

std::uint32_t maxkey(RuleList list) {
  std::uint32_t m = 0;
  for (RuleList r = list; *r; ++r)
    if (std::strlen(*r) > m) m = static_cast<std::uint32_t>(std::strlen(*r));
  return m;
}

void flushpart(Conv& cv, int kind) {
  Chunk& ch = cv.ch;
  ch.lbufo = 0;
  compact(cv, rewrite(cv, kind, maxkey(ch.currules)));
  putbufo(cv);
}

}  // namespace murtav::reference
