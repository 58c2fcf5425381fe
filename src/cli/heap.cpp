#include "cli/heap.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

#include "cli/streams.hpp"

namespace murtav {

namespace {
Output* oom_stream = nullptr;

void on_out_of_memory() { chknullp(nullptr, *oom_stream); }
}  // namespace

void* getmem(std::size_t n, Output& fout) {
  // operator new rather than malloc: one allocator for the whole run, which the
  // tests can make fail at any point.
  void* p = ::operator new(n, std::nothrow);
  // Only the null pointer goes in: GCC would take the fresh block for read there.
  if (!p) chknullp(nullptr, fout);
  return p;
}

char* dupstr(const char* s, Output& fout) {
  const std::size_t n = std::strlen(s);
  char* p = static_cast<char*>(getmem(n + 1, fout));
  std::memcpy(p, s, n + 1);
  return p;
}

void freemem(void* p) { ::operator delete(p); }

void chknullp(const void* p, Output& fout) {
  if (p) return;
  // Nothing here may allocate: the heap is what ran out.
  static constexpr const char* msg = "Error: chknullp: NULL pointer\n";
  fout.write(msg, std::strlen(msg));
  write_stderr(msg);
  // A run that could not get its memory did not convert its input: that is a failure.
  std::exit(1);
}

OutOfMemoryExit::OutOfMemoryExit(Output& fout)
    : previous_stream_(oom_stream), previous_handler_(std::set_new_handler(on_out_of_memory)) {
  oom_stream = &fout;
}

OutOfMemoryExit::~OutOfMemoryExit() {
  std::set_new_handler(previous_handler_);
  oom_stream = previous_stream_;
}

}  // namespace murtav
