#pragma once
// The byte streams every engine reads and writes. Both sides move whole blocks
// through a Source and a Sink; messages go into the same output buffer as the
// converted bytes, so they land exactly where they were produced.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace murtav {

class Source {
 public:
  virtual ~Source() = default;
  // Up to cap bytes of what is available now; 0 at the end; -1 with errno set on failure.
  virtual long read(std::uint8_t* buf, std::size_t cap) = 0;
};

class Sink {
 public:
  virtual ~Sink() = default;
  // All n bytes, or false with errno set.
  virtual bool write(const std::uint8_t* buf, std::size_t n) = 0;
};

class FdSource final : public Source {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  long read(std::uint8_t* buf, std::size_t cap) override;

 private:
  int fd_;
};

class FdSink final : public Sink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  bool write(const std::uint8_t* buf, std::size_t n) override;

 private:
  int fd_;
};

class MemSource final : public Source {
 public:
  // chunk limits each read, to exercise block edges the way a pipe would.
  explicit MemSource(std::string data, std::size_t chunk = SIZE_MAX) : data_(std::move(data)), chunk_(chunk) {}
  long read(std::uint8_t* buf, std::size_t cap) override;

 private:
  std::string data_;
  std::size_t pos_ = 0;
  std::size_t chunk_;
};

class MemSink final : public Sink {
 public:
  bool write(const std::uint8_t* buf, std::size_t n) override;
  std::string data;
};

inline constexpr std::size_t STREAM_BLOCK = 64 * 1024;

class OutStream {
 public:
  explicit OutStream(Sink& sink) : sink_(sink) {}
  OutStream(const OutStream&) = delete;
  OutStream& operator=(const OutStream&) = delete;

  void outch(int c) {
    if (len_ == STREAM_BLOCK) drain();
    buf_[len_++] = static_cast<std::uint8_t>(c);
  }
  void write(const std::uint8_t* p, std::size_t n);
  void write(const char* s);
  // Flushes what is buffered, then hands p straight to the sink: for callers
  // that buffer their own output.
  void write_through(const std::uint8_t* p, std::size_t n);
  [[gnu::format(printf, 2, 3)]] void print(const char* fmt, ...);
  // Room for at least n bytes at the returned pointer; commit() what was used.
  std::uint8_t* reserve(std::size_t n) {
    if (STREAM_BLOCK - len_ < n) drain();
    return buf_ + len_;
  }
  void commit(std::size_t n) { len_ += n; }
  // Hands the buffer to the sink; false once any write has failed.
  bool flush();
  bool failed() const { return err_ != 0; }
  int error() const { return err_; }

 private:
  void drain();
  Sink& sink_;
  int err_ = 0;
  std::size_t len_ = 0;
  std::uint8_t buf_[STREAM_BLOCK];
};

class InStream {
 public:
  // Pending output is written before every read that may wait, so a user typing
  // into the filter sees each line's result; after a failed write nothing more is read.
  InStream(Source& src, OutStream& out) : src_(src), out_(out) {}
  InStream(const InStream&) = delete;
  InStream& operator=(const InStream&) = delete;

  int inpch() {
    if (pos_ < len_) return buf_[pos_++];
    return refill() ? buf_[pos_++] : -1;
  }
  // The bytes read from the source but not yet taken; refills when empty.
  // An empty result means the end of input.
  const std::uint8_t* peek(std::size_t& n) {
    if (pos_ == len_ && !refill()) {
      n = 0;
      return nullptr;
    }
    n = len_ - pos_;
    return buf_ + pos_;
  }
  void skip(std::size_t n) { pos_ += n; }
  bool failed() const { return err_ != 0; }
  int error() const { return err_; }

 private:
  bool refill();
  Source& src_;
  OutStream& out_;
  int err_ = 0;
  bool done_ = false;
  std::size_t pos_ = 0, len_ = 0;
  std::uint8_t buf_[STREAM_BLOCK];
};

struct Io {
  Io(Source& src, Sink& sink) : out(sink), in(src, out) {}
  OutStream out;
  InStream in;
};

inline int inpch(Io& io) { return io.in.inpch(); }
inline void outch(Io& io, int c) { io.out.outch(c); }

// One line to the process's standard error, unbuffered.
void write_stderr(std::string_view line);

}  // namespace murtav
