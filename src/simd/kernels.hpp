#pragma once
// The kernels of one tier: what each job's vector code does, and where it
// stops. Each kernel reads and writes only what its contract says, and
// returns where it stopped; the engine goes on from there with scalar code.
// A Converter takes the kernel set of its tier once, when it is made.
#include <cstddef>
#include <cstdint>

#include "simd/tier.hpp"

namespace murtav {

struct RecodeTable;
struct EncodeLanes;
struct DecodeTables;

namespace simd {

// The widest vector of any tier, in bytes: the engines size the room past a
// kernel's output by it.
inline constexpr std::size_t MAX_WIDTH = 64;

// Where the encoder's run kernel stopped.
struct LaneStop {
  const std::uint8_t* in;
  std::uint8_t* out;
  // Where it stops early: the other bytes (neither letters nor ASCII letters)
  // just before in, when the vector shows where they begin; else -1.
  int others = -1;
  bool latin = false;   // it stops in Latin text, the stretch closed before
  unsigned opened = 0;  // stretches it opened
};

// Rewrites the bytes from q on while whole vectors fit before last (a kernel
// that can mask a vector may go on to last), up to the first ASCII letter or
// a byte that the scalar loop has to take. Reads up to *last; stores stay
// below o + 2 * (last - q).
//
// With a toggle character (toggle >= 0) it goes on where the stretch closes
// before a Latin letter and at most 16 other bytes: it puts the toggle in
// front of them, copies the Latin text up to the next letter of the page,
// puts the toggle there and goes on with the next stretch; or stops in the
// Latin text, less than a vector before last. Stores then stay below
// o + 3 * (last - q) + 16.
using EncodeRun = LaneStop (*)(const EncodeLanes&, const std::uint8_t* q, const std::uint8_t* last, std::uint8_t* o,
                               int toggle);

// The first letter of the page in [p, end), or a place less than a vector
// before end with none before it; the bytes before it are copied to o. Stores
// stay below o + (end - p).
using LatinCopy = const std::uint8_t* (*)(const EncodeLanes&, const std::uint8_t* p, const std::uint8_t* end,
                                          std::uint8_t* o);

// Where a decoder is: in Latin text or in a stretch, and then whether the next
// byte was taken by the key before it.
struct DecodeState {
  bool in_stretch = false;
  std::size_t taken = 0;
};

// Decodes from q on, at o: Latin text copied, stretches rewritten, toggle
// characters dropped, for as long as the kernel's loads (a byte and its
// successor) stay before `end` and it has not reached `stop`. Its stores reach
// no further than o + (stop - q) + DECODE_SLACK. Returns where it stopped,
// after q whenever end - q > 16: every tier ends with 16-byte windows.
using Decode = const std::uint8_t* (*)(const DecodeTables& t, std::uint8_t toggle, const std::uint8_t* q,
                                       const std::uint8_t* stop, const std::uint8_t* end, std::uint8_t*& o,
                                       DecodeState& state);
inline constexpr std::size_t DECODE_SLACK = MAX_WIDTH;

// Recodes n bytes from in to out, which may be in itself.
using Recode = void (*)(const RecodeTable& t, const std::uint8_t* in, std::uint8_t* out, std::size_t n);

// The toggle watch: the toggles among n bytes, and the candidates seen.
struct Tally {
  std::uint64_t count;
  unsigned seen;
};
// Candidates of 16 bits, as two pairs of tables: pair k holds bits 8k to
// 8k + 7, so bit i is set in the 16 bits of lo[.][b & 15] & hi[.][b >> 4]
// exactly when b is candidate i. A shuffle gives bytes, so each byte of the
// bit set has its own pair.
struct CandidateTables {
  alignas(16) std::uint8_t lo[2][16];
  alignas(16) std::uint8_t hi[2][16];
};
using WatchTally = Tally (*)(const std::uint8_t* p, std::size_t n, std::uint8_t toggle, const CandidateTables& c);
// The first place from p on, in steps of `step` bytes, whose step holds an
// ASCII byte of table1 or table2 (one per low four bits; 0xFF for none), or
// the last step's end before n.
using WatchSieve = std::size_t (*)(const std::uint8_t* p, std::size_t n, std::size_t step, const std::uint8_t* table1,
                                   const std::uint8_t* table2, int tables);

// UTF-8 of the Russian letters to CP1251, and back: see generic/utf8.inl.
using ToCp1251 = const std::uint8_t* (*)(const std::uint8_t* q, const std::uint8_t* end, std::uint8_t*& o,
                                         unsigned& carry, std::uint64_t& line_ends);
using FromCp1251 = const std::uint8_t* (*)(const std::uint8_t* q, const std::uint8_t* end, std::uint8_t*& o);

struct Kernels {
  // Bytes of a vector, 0 for none: the kernels stop less than one before the
  // end they are given, where the engines go on with scalar code.
  std::size_t width = 0;
  Recode recode = nullptr;
  // The run kernel made for these lanes, or null where they do not suit it.
  EncodeRun (*encode_run)(const EncodeLanes&) = nullptr;
  LatinCopy latin_copy = nullptr;
  Decode decode = nullptr;
  WatchTally watch_tally = nullptr;
  WatchSieve watch_sieve = nullptr;
  ToCp1251 to_cp1251 = nullptr;           // line_ends left as they are
  ToCp1251 to_cp1251_counting = nullptr;  // the same, counting line ends
  FromCp1251 from_cp1251 = nullptr;
};

// The kernels of tier t; t must be one that can_run() allows.
const Kernels& kernels(Tier t);

}  // namespace simd
}  // namespace murtav
