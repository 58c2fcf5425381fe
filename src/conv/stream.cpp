#include "conv/stream.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace murtav {

void OutStream::drain() {
  // Emptied before the call: a writer takes the bytes or, if it throws, has
  // taken none, and then keeps them itself (the converter's does).
  const std::size_t n = len_;
  len_ = 0;
  if (n > 0) writer_.write(reinterpret_cast<const char*>(buf_), n);
}

void OutStream::write(const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    if (len_ == STREAM_BLOCK) drain();
    std::size_t k = STREAM_BLOCK - len_;
    if (k > n) k = n;
    std::memcpy(buf_ + len_, p, k);
    len_ += k;
    p += k;
    n -= k;
  }
}

void OutStream::write(const char* s) { write(reinterpret_cast<const std::uint8_t*>(s), std::strlen(s)); }

void OutStream::print(const char* fmt, ...) {
  char line[512];
  va_list ap;
  va_start(ap, fmt);
  const int n = std::vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  if (n > 0)
    write(reinterpret_cast<const std::uint8_t*>(line),
          static_cast<std::size_t>(n) < sizeof line ? static_cast<std::size_t>(n) : sizeof line - 1);
}

}  // namespace murtav
