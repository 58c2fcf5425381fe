#pragma once
// One engine per job: recode between two code pages, encode to the
// transliteration, decode from it, or copy. Each is fed one block of input at
// a time and keeps what it cannot finish yet (a letter that waits for the next
// byte, a run of other bytes whose place is not settled) until the next block
// or the end.
#include <cstddef>
#include <cstdint>

#include "pipeline/output.hpp"

namespace murtav {

// The most other bytes a stretch holds back before it closes before them; also
// the room the encoder needs for them.
inline constexpr std::size_t CHUNK = 4096;

class Engine {
 public:
  virtual ~Engine() = default;
  virtual void block(const std::uint8_t* p, std::size_t n) = 0;
  // The same, free to overwrite the block: a recoding maps it where it is.
  virtual void block_overwriting(std::uint8_t* p, std::size_t n) { block(p, n); }
  virtual void end() = 0;
  // Toggle texts written since the last call.
  virtual std::uint64_t take_toggles_written() { return 0; }
  // What could not be written since the last call, into `into`, which is empty.
  virtual void take_losses(Losses& /*into*/) {}
};

}  // namespace murtav
