#pragma once
// The buffer an engine writes into, which hands what it holds to the caller's
// Writer when it is full and at the end of each call.
#include <cstddef>
#include <cstdint>

#include "murtav/murtav.hpp"

namespace murtav {

// As large as cat's reads, so that a transliteration makes no more calls than cat.
inline constexpr std::size_t STREAM_BLOCK = 128 * 1024;
// A recoding maps its input in place and hands it on from there, so it can
// read more at once without more bytes in the caches: a call costs about as
// much as recoding 40 KB, and halving the calls shows in its time. The
// transliterations, which write into a second buffer, were no faster so.
inline constexpr std::size_t RECODE_BLOCK = 2 * STREAM_BLOCK;

// The buffer starts a page, and callers keep their input half a page away
// (see input_alignment in the public header).
inline constexpr std::size_t STREAM_ALIGN = input_alignment;

class OutputBuffer {
 public:
  explicit OutputBuffer(Writer& writer) : writer_(writer) {}
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  void outch(int c) {
    if (len_ == STREAM_BLOCK) drain();
    buf_[len_++] = static_cast<std::uint8_t>(c);
  }
  void write(const std::uint8_t* p, std::size_t n);
  // Room for at least n bytes (n <= STREAM_BLOCK) at the returned pointer; commit() what was used.
  std::uint8_t* reserve(std::size_t n) {
    if (STREAM_BLOCK - len_ < n) drain();
    return buf_ + len_;
  }
  void commit(std::size_t n) { len_ += n; }
  // Hands what is buffered to the writer.
  void flush() { drain(); }
  // Hands what is buffered, then the n bytes at p, to the writer, without a copy.
  void pass(const std::uint8_t* p, std::size_t n) {
    drain();
    if (n > 0) writer_.write(reinterpret_cast<const char*>(p), n);
  }

 private:
  void drain();
  Writer& writer_;
  std::size_t len_ = 0;
  alignas(STREAM_ALIGN) std::uint8_t buf_[STREAM_BLOCK];
};

}  // namespace murtav
