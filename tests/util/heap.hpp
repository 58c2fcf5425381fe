#pragma once
// The heap of a test binary that links util/heap.cpp, which replaces the
// global operator new and delete: what it holds, the most it held, a limit
// past which allocations fail as in a full address space, and one allocation
// to fail. ThreadSanitizer keeps operator new its own; there the replacement
// is left out, and the tests that watch the heap skip.
#include <cstddef>
#include <cstdint>

namespace murtav::test::heap {

extern std::size_t taken;    // bytes held, as malloc counts them
extern std::size_t peak;     // the most held since it was last set
extern std::size_t limit;    // what may be held; SIZE_MAX: all there is
extern long fail_countdown;  // the allocation that fails, counted from when it is set; 0: none

// Whether operator new is the one above.
bool watched();

// While it lives, the heap holds at most `more` bytes beyond what it holds
// now: what does not fit fails, as in an address space that is full.
struct RunsOut {
  explicit RunsOut(std::size_t more) { limit = taken + more; }
  ~RunsOut() { limit = SIZE_MAX; }
};

}  // namespace murtav::test::heap
