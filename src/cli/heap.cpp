#include "heap.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

namespace murtav {

namespace {
Output* oom_stream = nullptr;

void on_out_of_memory() { out_of_memory(*oom_stream); }
}  // namespace

void* allocate(std::size_t n, Output& out) {
  // operator new rather than malloc: one allocator for the whole run, which the
  // tests can make fail at any point.
  void* p = ::operator new(n, std::nothrow);
  if (!p) out_of_memory(out);
  return p;
}

void release(void* p) { ::operator delete(p); }

void out_of_memory(Output& out) {
  // Nothing here may allocate: the heap is what ran out. The text stays as
  // the program has always written it, though no function bears that name
  // any more: scripts may look for it.
  static constexpr const char* msg = "Error: chknullp: NULL pointer\n";
  out.write(msg, std::strlen(msg));
  write_stderr_apart(out, msg);
  // A run that could not get its memory did not convert its input: that is a failure.
  std::exit(1);
}

ExitWhenMemoryRunsOut::ExitWhenMemoryRunsOut(Output& out)
    : previous_stream_(oom_stream), previous_handler_(std::set_new_handler(on_out_of_memory)) {
  oom_stream = &out;
}

ExitWhenMemoryRunsOut::~ExitWhenMemoryRunsOut() {
  std::set_new_handler(previous_handler_);
  oom_stream = previous_stream_;
}

}  // namespace murtav
