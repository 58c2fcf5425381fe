#pragma once
// The four conversions. Each reads cv.io to the end of input and writes cv.io;
// the transliteration engines need cv.ch.bufi and cv.ch.bufo in place.
#include <memory>

#include "conv/chunk.hpp"

namespace murtav {

// A conversion fed one block of input at a time: what it cannot finish yet (a
// letter that waits for the next byte, a run of other bytes whose place is not
// settled) it keeps until the next block or the end.
class Engine {
 public:
  virtual ~Engine() = default;
  virtual void block(const std::uint8_t* p, std::size_t n) = 0;
  virtual void end() = 0;
  // Toggle texts written since the last call.
  virtual std::uint64_t take_toggles_written() { return 0; }
};

// The engine for s (encodings 0..5), writing to out. The encoder holds up to
// LBUFI_MAX bytes in `held`, which must outlive it.
std::unique_ptr<Engine> make_engine(const Settings& s, OutStream& out, std::uint8_t* held);
std::unique_ptr<Engine> make_decoder(const Settings& s, OutStream& out);
std::unique_ptr<Engine> make_encoder(const Settings& s, OutStream& out, std::uint8_t* held);

// Feeds the engine from the stream to its end.
void run_engine(Engine& e, InStream& in);

void cyrtocyr(Conv& cv);  // code page to code page
void tratotra(Conv& cv);  // transliteration to itself, same version
void tratocyr(Conv& cv);  // transliteration to code page
void cyrtotra(Conv& cv);  // code page to transliteration

// The one engine for the pair of encodings in cv.set; both must be 0..5.
void dispatch(Conv& cv);

}  // namespace murtav
