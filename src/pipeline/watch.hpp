#pragma once
// What a reader of transliterated output will trip over: the toggle character
// where no toggle text put it. Every output byte passes through here, so the
// scan is a few vector operations per 32 bytes.
#include <cstddef>
#include <cstdint>

#include "murtav/murtav.hpp"
#include "pipeline/job.hpp"
#include "simd/kernels.hpp"

namespace murtav {

// The suggested toggles, looked for in the output.
inline constexpr auto& toggle_candidates = suggested_toggles;
inline constexpr int NCANDIDATES = sizeof toggle_candidates - 1;
static_assert(NCANDIDATES <= 16, "one bit per candidate in two bytes");
// The sieve has room for two bytes of each low four bits, one of which the
// toggle may take; where more share them, every byte is counted, and slowly.
constexpr bool candidates_fit_the_sieve() {
  for (int low = 0; low < 16; ++low) {
    int n = 0;
    for (int i = 0; i < NCANDIDATES; ++i) n += (toggle_candidates[i] & 15) == low;
    if (n > 2) return false;
  }
  return true;
}
static_assert(candidates_fit_the_sieve());

// Where a conversion into the transliteration is watched. Where no letter is
// written with the toggle character or a candidate, and the toggle text is
// that one ASCII character, every one of them in the output but the toggles
// came from the input as it was: then the input is watched, which is shorter.
// A suggestion names a candidate the input lacks, but the watched output also
// has those the encoder writes itself: bytes of the toggle text past its first
// (which is never suggested), and any a letter writes. Where there are such,
// the input is watched for the candidates besides.
struct WatchPlan {
  bool on_input = false;
  bool candidates_on_input = false;
};
WatchPlan plan_watch(const Job& job);

class ToggleWatch {
 public:
  ToggleWatch(std::uint8_t toggle, const simd::Kernels& k);
  void scan(const std::uint8_t* p, std::size_t n);
  // Occurrences of the toggle character in all bytes scanned.
  std::uint64_t count() const { return count_; }
  // The first candidate that occurred in no byte scanned and is not the toggle
  // character, or 0.
  char free_candidate() const;
  void reset();

  // Bytes looked at together for what is still looked for.
  static constexpr std::size_t SIEVE = 128;

 private:
  void exact(const std::uint8_t* p, std::size_t n);
  void fill_tables();

  simd::WatchTally count_kernel_;
  simd::WatchSieve sieve_kernel_;  // null: every byte is counted
  std::uint8_t toggle_;
  std::uint64_t count_ = 0;
  unsigned seen_ = 0;  // bit i: toggle_candidates[i] occurred
  simd::CandidateTables candidates_ = {};
  // What is still looked for, by its low four bits (see fill_tables), in tables_
  // tables; none where every byte is looked at.
  int tables_ = 0;
  alignas(16) std::uint8_t t1_[16] = {};
  alignas(16) std::uint8_t t2_[16] = {};
};

}  // namespace murtav
