#pragma once
// The front end's heap helpers. Running out of memory anywhere in a run, in
// these or in any allocation of the converter, ends it through chknullp.
#include <cstddef>

#include "cli/streams.hpp"

namespace murtav {

// A fresh block of n bytes; never null (chknullp ends the process instead).
void* getmem(std::size_t n, Output& fout);
void freemem(void* p);
// A heap copy of s, from getmem.
char* dupstr(const char* s, Output& fout);
// For null: the message on fout and on standard error, then exit status 1.
void chknullp(const void* p, Output& fout);

// While it lives, a failed operator new ends the run as chknullp does, with the
// message after what fout holds, instead of throwing std::bad_alloc.
class OutOfMemoryExit {
 public:
  explicit OutOfMemoryExit(Output& fout);
  ~OutOfMemoryExit();
  OutOfMemoryExit(const OutOfMemoryExit&) = delete;
  OutOfMemoryExit& operator=(const OutOfMemoryExit&) = delete;

 private:
  Output* previous_stream_;
  void (*previous_handler_)();
};

}  // namespace murtav
