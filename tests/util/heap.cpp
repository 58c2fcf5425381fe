/*
 * Replaces the global allocation operators with malloc and free while keeping a running count of
 * bytes held. The array, nothrow and sized forms all forward to one new and one delete, so the
 * count and the forced failures apply to them too.
 */
#include "util/heap.hpp"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace murtav::test::heap {
std::size_t taken = 0, peak = 0, limit = SIZE_MAX;
long fail_countdown = 0;
}  // namespace murtav::test::heap

#if defined(__SANITIZE_THREAD__)
#define MURTAV_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MURTAV_TSAN 1
#endif
#endif

#ifdef MURTAV_TSAN
bool murtav::test::heap::watched() { return false; }
#else
bool murtav::test::heap::watched() { return true; }

// GCC, where it inlines these, takes free() of what new[] returned for a
// mismatch; here both ends are malloc's.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t n) {
  using namespace murtav::test::heap;
  for (;;) {
    // The min keeps the subtraction from wrapping when more is held than the limit allows: limit
    // 100 with 120 taken leaves 0. A countdown of 1 fails this very attempt and then rests at 0.
    const bool fail = (fail_countdown > 0 && --fail_countdown == 0) || n > limit - std::min(limit, taken);
    if (!fail)
      if (void* p = std::malloc(n ? n : 1)) {
        // Counts the block's usable size, which may exceed n, because delete can ask for the same
        // figure again.
        taken += malloc_usable_size(p);
        peak = std::max(peak, taken);
        return p;
      }
    const std::new_handler h = std::get_new_handler();
    if (!h) throw std::bad_alloc();
    h();
  }
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return ::operator new(n, t); }
void operator delete(void* p) noexcept {
  if (p) murtav::test::heap::taken -= malloc_usable_size(p);
  std::free(p);
}
void operator delete[](void* p) noexcept { ::operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }
#endif
