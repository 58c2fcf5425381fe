#pragma once
// The chunk that the two reference transliteration engines collect input in and
// have rewritten by a rule list, and the operations on it.
#include <cstdint>

#include "conv/engine.hpp"
#include "conv/settings.hpp"
#include "reference/streams.hpp"
#include "tables/rules.hpp"

namespace murtav::reference {

enum BufKind : int { BUF_COPY = 0, BUF_DECODE = 1, BUF_ENCODE = 2 };

inline constexpr std::uint32_t LBUFI_MAX = CHUNK;
// An encoding rule writes at most two bytes per letter, so a full chunk never outgrows this.
inline constexpr std::uint32_t LBUFO_MAX = 2 * LBUFI_MAX;

struct Chunk {
  std::uint8_t* bufi = nullptr;  // LBUFI_MAX bytes
  std::uint32_t lbufi = 0;
  std::uint8_t* bufo = nullptr;  // LBUFO_MAX bytes
  std::uint32_t lbufo = 0;
  int mode = 0;  // 0 Latin, 1 Cyrillic
  const std::uint8_t* curtab = nullptr;
  RuleList currules = nullptr;
};

// One conversion in progress: its settings, its chunk and its streams.
struct Conv {
  const Settings& set;
  Chunk ch;
  Io& io;
};

int addbufi(Conv& cv, int c);
int addbufo(Conv& cv, int c);
int chklbufi(Conv& cv, int flag);
void diaginfo(Conv& cv);
void setmode(Conv& cv, int newmode);
void flipmode(Conv& cv);
void puttoggle(Conv& cv);
void putbufo(Conv& cv);
void flushbuf(Conv& cv, int kind);

// The rewrite as the rule lists define it: at each position the first rule of
// currules whose key fits and matches. The reference for every faster rewrite.
void convbuf(Conv& cv, int kind);

// Length of the longest key of a list.
std::uint32_t maxkey(RuleList list);

// For a word longer than the chunk (kind BUF_DECODE or BUF_ENCODE): rewrites and
// writes out every position whose rule no later byte can change, and keeps the
// rest at the start of the chunk.
void flushpart(Conv& cv, int kind);

}  // namespace murtav::reference
