#pragma once
// The chunk that the two reference transliteration engines collect input in and
// have rewritten by a rule list, and the operations on it.
#include <cstdint>
#include <string>

#include "reference/streams.hpp"
#include "tables/codetab.hpp"
#include "tables/rules.hpp"

namespace murtav::reference {

// Encoding numbers, which index the tables: the rows of the encodings, with
// Unicode, which is refused, past them.
enum : int {
  ENC_TRA = row(Encoding::tra),
  ENC_WIN = row(Encoding::win),
  ENC_DOS = row(Encoding::dos),
  ENC_KOI = row(Encoding::koi),
  ENC_ISO = row(Encoding::iso),
  ENC_MAC = row(Encoding::mac),
  ENC_KOIU = row(Encoding::koi8u),
  ENC_UTF8 = row(Encoding::utf8),
  ENC_UNI = UNICODE_ROW,
};

// The settings of one conversion: encoding numbers, scheme versions and the
// LanguageToggle text, whose first byte (NUL for the empty text) is the toggle character.
struct Settings {
  int encinp = -1;
  int encout = -1;
  int verinp = 15;
  int verout = 15;
  std::string toggle = "`";

  unsigned char togglech() const { return toggle.empty() ? 0 : static_cast<unsigned char>(toggle[0]); }
};

// Position 0..65 of the byte, the low 8 bits of c, in a code table, or -1:
// the plain scan that defines which bytes are letters.
inline int findlett(int c, const std::uint8_t* tab) {
  for (int p = 0; p < NLETTERS; ++p)
    if (tab[p] == (c & 0xFF)) return p;
  return -1;
}

enum BufKind : int { BUF_COPY = 0, BUF_DECODE = 1, BUF_ENCODE = 2 };

inline constexpr std::uint32_t LBUFI_MAX = 4096;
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
