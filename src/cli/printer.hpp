#pragma once
// Formatted lines straight to the program's output, for the usage text.
#include <cstdarg>
#include <cstdio>

#include "streams.hpp"

namespace murtav {

class Printer {
 public:
  explicit Printer(Output& out) : out_(out) {}
  [[gnu::format(printf, 2, 3)]] void print(const char* fmt, ...) {
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    if (n > 0) out_.write(line, static_cast<std::size_t>(n) < sizeof line ? static_cast<std::size_t>(n) : sizeof line - 1);
  }

 private:
  Output& out_;
};

}  // namespace murtav
