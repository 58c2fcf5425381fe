#include "pipeline/output.hpp"

#include <cstring>

namespace murtav {

void OutputBuffer::drain() {
  // Emptied before the call: a writer takes the bytes or, if it throws, has
  // taken none, and then keeps them itself (the converter's does).
  const std::size_t n = len_;
  len_ = 0;
  if (n > 0) writer_.write(reinterpret_cast<const char*>(buf_), n);
}

void OutputBuffer::write(const std::uint8_t* p, std::size_t n) {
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

}  // namespace murtav
