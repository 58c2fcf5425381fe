#include "pipeline/watch.hpp"

#include <algorithm>
#include <iterator>

#include "tables/fastrules.hpp"

namespace murtav {

WatchPlan plan_watch(const Job& job) {
  const FastRules& rules = *fastenc[select_version(job.version)];
  const auto written = [&](char c) { return rules.writes[static_cast<unsigned char>(c)]; };
  const char t = job.toggle.empty() ? '\0' : job.toggle[0];
  WatchPlan p;
  p.on_input = job.toggle.size() == 1 && job.toggle_char() < 0x80 && !written(t) &&
               std::none_of(toggle_candidates, toggle_candidates + NCANDIDATES, written);
  p.candidates_on_input = !p.on_input && std::any_of(toggle_candidates, toggle_candidates + NCANDIDATES, [&](char c) {
    return c != t && (job.toggle.find(c) != std::string::npos || written(c));
  });
  return p;
}

ToggleWatch::ToggleWatch(std::uint8_t toggle, const simd::Kernels& k)
    : count_kernel_(k.watch_tally), sieve_kernel_(k.watch_sieve), toggle_(toggle) {
  for (int i = 0; i < NCANDIDATES; ++i) {
    const auto c = static_cast<std::uint8_t>(toggle_candidates[i]);
    const auto bit = static_cast<std::uint8_t>(1u << i % 8);
    candidates_.lo[i / 8][c & 15] |= bit;
    candidates_.hi[i / 8][c >> 4] |= bit;
  }
  fill_tables();
}

void ToggleWatch::reset() {
  count_ = 0;
  seen_ = 0;
  fill_tables();
}

void ToggleWatch::exact(const std::uint8_t* p, std::size_t n) {
  const simd::Tally t = count_kernel_(p, n, toggle_, candidates_);
  count_ += t.count;
  if (t.seen & ~seen_) {
    seen_ |= t.seen;
    fill_tables();
  }
}

// The bytes still to look for: the toggle character, and the candidates not
// yet seen, each in the table entry of its low four bits, the first table
// where that entry is free. Entries left free hold a high byte, which no
// ASCII byte equals. Where they do not fit, or the toggle is not ASCII, every
// byte is looked at.
void ToggleWatch::fill_tables() {
  std::fill(std::begin(t1_), std::end(t1_), 0xFF);
  std::fill(std::begin(t2_), std::end(t2_), 0xFF);
  tables_ = toggle_ < 0x80 ? 1 : 0;
  const auto put = [&](std::uint8_t b) {
    std::uint8_t& x = t1_[b & 15];
    std::uint8_t& y = t2_[b & 15];
    if (x == b || y == b) return;
    if (x == 0xFF) {
      x = b;
    } else if (y == 0xFF) {
      y = b;
      tables_ = std::max(tables_, 2);
    } else {
      tables_ = 0;
    }
  };
  if (tables_ == 0) return;
  put(toggle_);
  for (int i = 0; i < NCANDIDATES && tables_ > 0; ++i)
    if (!(seen_ >> i & 1u)) put(static_cast<std::uint8_t>(toggle_candidates[i]));
}

// Text has few of the bytes looked for, and fewer once each candidate has been
// seen: the bytes are sieved for those, a few operations a vector, and only a
// step that holds one is counted exactly. Where too many steps hold one, the
// rest of the bytes are counted at once.
void ToggleWatch::scan(const std::uint8_t* p, std::size_t n) {
  const std::size_t most = n / (8 * SIEVE) + 4;
  for (std::size_t dirty = 0; sieve_kernel_ && tables_ > 0 && n >= SIEVE && dirty < most; ++dirty) {
    const std::size_t clean = sieve_kernel_(p, n, SIEVE, t1_, t2_, tables_);
    p += clean;
    n -= clean;
    if (n < SIEVE) break;
    exact(p, SIEVE);
    p += SIEVE;
    n -= SIEVE;
  }
  exact(p, n);
}

char ToggleWatch::free_candidate() const {
  for (int i = 0; i < NCANDIDATES; ++i)
    if (!(seen_ >> i & 1u) && static_cast<std::uint8_t>(toggle_candidates[i]) != toggle_) return toggle_candidates[i];
  return 0;
}

}  // namespace murtav
