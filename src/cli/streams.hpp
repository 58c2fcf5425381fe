#pragma once
// The program's descriptor streams: standard input read in blocks, standard
// output written as the converter hands it on, standard error for failures.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "murtav/murtav.hpp"

namespace murtav {

class Input {
 public:
  virtual ~Input() = default;
  // Up to cap bytes of what is available now; 0 at the end; -1 with errno set on failure.
  virtual long read(std::uint8_t* buf, std::size_t cap) = 0;
};

// A writer that does not throw: after a failure it keeps the error and drops
// what comes after.
class Output : public Writer {
 public:
  int error() const { return err_; }
  // Whether standard error is the very file written here, where a line meant
  // for the user alone would land among the output.
  virtual bool shares_file_with_stderr() const { return false; }

 protected:
  int err_ = 0;
};

class FdInput final : public Input {
 public:
  explicit FdInput(int fd) : fd_(fd) {}
  long read(std::uint8_t* buf, std::size_t cap) override;

 private:
  int fd_;
};

class FdOutput final : public Output {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  void write(const char* p, std::size_t n) override;
  bool shares_file_with_stderr() const override;

 private:
  int fd_;
};

// One line to the process's standard error, unbuffered and without allocating.
void write_stderr(std::string_view line);
// The same, unless standard error is the file of out: a user who kept the two
// apart sees there what went wrong, and one who joined them gets the output
// as it would be without the line.
void write_stderr_apart(const Output& out, std::string_view line);

}  // namespace murtav
