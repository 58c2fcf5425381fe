#pragma once
// The front end's heap. Running out of memory anywhere in a run, here or in
// any allocation of the converter, ends it through out_of_memory.
#include <cstddef>

#include "streams.hpp"

namespace murtav {

// A fresh block of n bytes; never null (out_of_memory ends the process instead).
void* allocate(std::size_t n, Output& out);
void release(void* p);
// The message on out and on standard error, then exit status 1. Allocates nothing.
[[noreturn]] void out_of_memory(Output& out);

// While it lives, a failed operator new ends the run as out_of_memory does,
// with the message after what out holds, instead of throwing std::bad_alloc.
class ExitWhenMemoryRunsOut {
 public:
  explicit ExitWhenMemoryRunsOut(Output& out);
  ~ExitWhenMemoryRunsOut();
  ExitWhenMemoryRunsOut(const ExitWhenMemoryRunsOut&) = delete;
  ExitWhenMemoryRunsOut& operator=(const ExitWhenMemoryRunsOut&) = delete;

 private:
  Output* previous_stream_;
  void (*previous_handler_)();
};

}  // namespace murtav
