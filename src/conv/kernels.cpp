/*
 * Finds the processor's best vector level once, on the first query, and answers with the lower of
 * that level and an adjustable ceiling.
 */
#include "conv/kernels.hpp"

#include <atomic>

namespace murtav {

namespace {

Isa detect() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) return Isa::avx2;
  if (__builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1")) return Isa::ssse3;
#endif
  return Isa::scalar;
}

std::atomic<int> limit{static_cast<int>(Isa::avx2)};

}  // namespace

Isa isa() {
  static const Isa best = detect();
  const int l = limit.load(std::memory_order_relaxed);
  // A ceiling of avx2 on a processor that stops at ssse3 still gives ssse3.
  return static_cast<int>(best) < l ? best : static_cast<Isa>(l);
}

void limit_isa(Isa most) { limit.store(static_cast<int>(most), std::memory_order_relaxed); }

}  // namespace murtav
