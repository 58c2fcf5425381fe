#pragma once
// How an engine goes between a vector kernel and its scalar code. A kernel
// takes what it can a vector at a time, and stops at what it cannot take or
// too near the end of what it may read; the scalar code takes a step from
// there, and the kernel goes on after it. What a step is, each engine says.
#include <cstddef>
#include <cstdint>

namespace murtav {

struct Alternation {
  // The kernel's vector, or 0 where there is no kernel: then one step takes all.
  std::size_t width;
  // The kernel is called while more than this is left before the end of what
  // it may read. A step takes a vector's worth, so that the kernel is tried
  // again soon, unless no more than this would be left after it: then all.
  std::size_t reach;
};

// From p until stop, reading as far as end (stop <= end): kernel(p) returns
// where the kernel stopped, step(p, to) where the step did, at to or before
// it; without a kernel the step goes to stop. Either returns null to end it
// all, having kept why.
template <typename Kernel, typename Step>
const std::uint8_t* alternate(const std::uint8_t* p, const std::uint8_t* stop, const std::uint8_t* end, Alternation a,
                              Kernel&& kernel, Step&& step) {
  const auto left = [&] { return static_cast<std::size_t>(end - p); };
  while (p < stop) {
    if (a.width && left() > a.reach) {
      p = kernel(p);
      if (!p || p >= stop) return p;
    }
    p = step(p, !a.width ? stop : left() > a.reach + a.width ? p + a.width : end);
    if (!p) return p;
  }
  return p;
}

}  // namespace murtav
