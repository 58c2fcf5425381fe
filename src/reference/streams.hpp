#pragma once
// The byte streams of the reference engines: input a byte at a time from a
// source, output a byte at a time, and formatted messages between the bytes.
#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "murtav/murtav.hpp"

namespace murtav::reference {

// Bytes read from the source at once.
inline constexpr std::size_t INPUT_BLOCK = 4096;

class Source {
 public:
  virtual ~Source() = default;
  // Up to cap bytes; 0 at the end.
  virtual std::size_t read(std::uint8_t* buf, std::size_t cap) = 0;
};

class MemSource final : public Source {
 public:
  // chunk limits each read, to put block edges where a pipe would.
  explicit MemSource(std::string data, std::size_t chunk = SIZE_MAX) : data_(std::move(data)), chunk_(chunk) {}
  std::size_t read(std::uint8_t* buf, std::size_t cap) override {
    const std::size_t n = std::min({cap, chunk_, data_.size() - pos_});
    if (n) std::memcpy(buf, data_.data() + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  std::string data_;
  std::size_t pos_ = 0;
  std::size_t chunk_;
};

class StringWriter final : public Writer {
 public:
  void write(const char* p, std::size_t n) override { data.append(p, n); }
  std::string data;
};

class InStream {
 public:
  explicit InStream(Source& src) : src_(src) {}
  InStream(const InStream&) = delete;
  InStream& operator=(const InStream&) = delete;
  int inpch() {
    if (pos_ == len_) {
      pos_ = 0;
      len_ = src_.read(buf_, sizeof buf_);
      if (len_ == 0) return -1;
    }
    return buf_[pos_++];
  }

 private:
  Source& src_;
  std::size_t pos_ = 0, len_ = 0;
  std::uint8_t buf_[INPUT_BLOCK];
};

// fout: everything written, converted bytes and messages, in the order written,
// handed to the writer at flush.
class OutStream {
 public:
  explicit OutStream(Writer& w) : w_(w) {}
  OutStream(const OutStream&) = delete;
  OutStream& operator=(const OutStream&) = delete;
  void outch(int c) { buf_ += static_cast<char>(c); }
  void write(const std::uint8_t* p, std::size_t n) { buf_.append(reinterpret_cast<const char*>(p), n); }
  void write(const char* s) { buf_ += s; }
  [[gnu::format(printf, 2, 3)]] void print(const char* fmt, ...) {
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    if (n > 0) buf_.append(line, std::min(static_cast<std::size_t>(n), sizeof line - 1));
  }
  void flush() {
    if (!buf_.empty()) w_.write(buf_.data(), buf_.size());
    buf_.clear();
  }

 private:
  Writer& w_;
  std::string buf_;
};

struct Io {
  Io(Source& src, Writer& w) : in(src), out(w) {}
  InStream in;
  OutStream out;
};

inline int inpch(Io& io) { return io.in.inpch(); }
inline void outch(Io& io, int c) { io.out.outch(c); }

}  // namespace murtav::reference
