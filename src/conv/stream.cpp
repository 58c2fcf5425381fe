#include "conv/stream.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace murtav {

long FdSource::read(std::uint8_t* buf, std::size_t cap) {
  for (;;) {
    const ssize_t n = ::read(fd_, buf, cap);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

bool FdSink::write(const std::uint8_t* buf, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd_, buf, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    buf += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

long MemSource::read(std::uint8_t* buf, std::size_t cap) {
  std::size_t n = data_.size() - pos_;
  if (n > cap) n = cap;
  if (n > chunk_) n = chunk_;
  std::memcpy(buf, data_.data() + pos_, n);
  pos_ += n;
  return static_cast<long>(n);
}

bool MemSink::write(const std::uint8_t* buf, std::size_t n) {
  data.append(reinterpret_cast<const char*>(buf), n);
  return true;
}

void OutStream::drain() {
  if (err_ == 0 && len_ > 0 && !sink_.write(buf_, len_)) err_ = errno ? errno : EIO;
  len_ = 0;
}

bool OutStream::flush() {
  drain();
  return err_ == 0;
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

void OutStream::write_through(const std::uint8_t* p, std::size_t n) {
  drain();
  if (err_ == 0 && n > 0 && !sink_.write(p, n)) err_ = errno ? errno : EIO;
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

bool InStream::refill() {
  pos_ = len_ = 0;
  if (done_) return false;
  if (!out_.flush()) {
    done_ = true;
    return false;
  }
  const long n = src_.read(buf_, STREAM_BLOCK);
  if (n <= 0) {
    if (n < 0) err_ = errno ? errno : EIO;
    done_ = true;
    return false;
  }
  len_ = static_cast<std::size_t>(n);
  return true;
}

void write_stderr(std::string_view line) {
  FdSink err(STDERR_FILENO);
  err.write(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
}

}  // namespace murtav
