/*
 * Serves input from one string in pieces that fit the caller's buffer, and gathers output in
 * another that the test can read afterwards.
 */
#pragma once
// The front end's streams in memory, for running the program in-process.
#include <cstring>
#include <string>

#include "cli/streams.hpp"

namespace murtav::test {

class StringInput final : public Input {
 public:
  explicit StringInput(std::string data) : data_(std::move(data)) {}
  long read(std::uint8_t* buf, std::size_t cap) override {
    // pos_ never passes the size; once the data is used up, this returns 0.
    const std::size_t n = std::min(cap, data_.size() - pos_);
    if (n) std::memcpy(buf, data_.data() + pos_, n);
    pos_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string data_;
  std::size_t pos_ = 0;
};

class StringOutput final : public Output {
 public:
  void write(const char* p, std::size_t n) override { data.append(p, n); }
  std::string data;
};

}  // namespace murtav::test
