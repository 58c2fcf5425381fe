// Converters on many threads at once: each converter is independent, any
// number may be alive, and the tables they share are built on first use.
// This process builds none of the library's tables before the threads start
// (the inputs come from iconv and the reference), so that the threads race to
// build them as a program's first converters would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <latch>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "api/tiered.hpp"
#include "murtav/murtav.hpp"
#include "util/bytes.hpp"
#include "util/convert.hpp"
#include "util/corpus.hpp"
#include "util/tiers.hpp"

namespace murtav {
namespace {

struct Job {
  Encoding from, to;
  Options options;
  std::string input;
};

std::string describe(const Job& j) {
  return std::to_string(static_cast<int>(j.from)) + " to " + std::to_string(static_cast<int>(j.to)) + " v" +
         std::to_string(j.options.version) + " toggle '" + j.options.toggle + "'";
}

// Every pair of encodings, the transliteration in every version and without a
// toggle as well, each on real text in its input encoding: a few tens of
// kilobytes, so that every engine cuts it into slices, chunks and vectors.
std::vector<Job> every_job() {
  std::string win;
  for (const std::string& t : test::russian_texts()) {
    win += t;
    if (win.size() > 24000) break;
  }
  // UTF-8 with what no page has, and ill-formed bytes, so that losses are counted too.
  const std::string utf8 = test::to_utf8(win, ENC_WIN) + "Ωμέγα 😀 \xC0\xAF \xED\xA0\x80 ёжик\n";
  const Encoding all[] = {Encoding::tra, Encoding::win, Encoding::dos, Encoding::koi,
                          Encoding::iso, Encoding::mac, Encoding::utf8};
  std::vector<Job> jobs;
  for (const Encoding from : all)
    for (const Encoding to : all) {
      std::vector<Options> options = {Options{}};
      if (from == Encoding::tra || to == Encoding::tra) {
        options.clear();
        for (int v = 10; v <= 15; ++v) options.push_back({v, "`"});
        options.push_back({15, no_toggle});
      }
      for (const Options& o : options) {
        std::string in = utf8;
        if (from == Encoding::tra)
          in = test::convert(test::settings(ENC_WIN, ENC_TRA, o.version, o.toggle), win, true);
        else if (from != Encoding::utf8)
          in = test::from_utf8(utf8, static_cast<int>(from));
        jobs.push_back({from, to, o, std::move(in)});
      }
    }
  return jobs;
}

// What a conversion gave: its bytes, by a hash and their number, and its reports.
struct Result {
  std::size_t hash = 0, size = 0, stray_toggles = 0, lacked = 0, ill_formed = 0;
  bool operator==(const Result&) const = default;
};

// The job on a tier, the best one by the public constructor, in pieces of at
// most `piece` bytes.
Result run(const Job& j, test::Tier tier, std::size_t piece) {
  Converter c = tier == simd::best_tier() ? Converter(j.from, j.to, j.options)
                                          : detail::ConverterAccess::make(j.from, j.to, j.options, tier);
  std::string out;
  for (std::size_t at = 0; at < j.input.size(); at += piece)
    c.convert(std::string_view(j.input).substr(at, piece), out);
  c.finish(out);
  return {std::hash<std::string>{}(out), out.size(), c.read_back().stray_toggles, c.losses().lacked,
          c.losses().ill_formed};
}

// Many threads, started at once, each making converters of every job on every
// tier it can run, in an order of its own (two threads at a time on the same
// job, so that both ask for the same tables first), and reading in pieces of
// a size of its own: each gives what one thread alone gives.
TEST(Threads, ConvertersOfEveryJobAtOnceFromAColdStart) {
  const std::vector<Job> jobs = every_job();
  constexpr std::size_t THREADS = 8;
  const std::size_t pieces[] = {SIZE_MAX, 4093, 65536, 777};
  std::vector<std::vector<Result>> got(THREADS);
  std::latch start(THREADS);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < THREADS; ++i)
    threads.emplace_back([&, i] {
      std::vector<Result>& mine = got[i];
      mine.resize(jobs.size() * std::size(simd::TIERS));
      start.arrive_and_wait();
      for (std::size_t k = 0; k < jobs.size(); ++k) {
        const std::size_t j = (k + i / 2 * jobs.size() / (THREADS / 2)) % jobs.size();
        for (std::size_t n = 0; n < std::size(simd::TIERS); ++n) {
          const std::size_t t = (n + i) % std::size(simd::TIERS);
          if (simd::can_run(simd::TIERS[t]))
            mine[j * std::size(simd::TIERS) + t] = run(jobs[j], simd::TIERS[t], pieces[i % 4]);
        }
      }
    });
  for (std::thread& t : threads) t.join();

  for (std::size_t j = 0; j < jobs.size(); ++j)
    for (std::size_t t = 0; t < std::size(simd::TIERS); ++t) {
      if (!simd::can_run(simd::TIERS[t])) continue;
      const Result alone = run(jobs[j], simd::TIERS[t], SIZE_MAX);
      ASSERT_GT(alone.size, 0u) << describe(jobs[j]);
      for (std::size_t i = 0; i < THREADS; ++i)
        ASSERT_TRUE(got[i][j * std::size(simd::TIERS) + t] == alone)
            << describe(jobs[j]) << " on " << test::name(simd::TIERS[t]) << ", thread " << i << " in pieces of "
            << pieces[i % 4];
    }
}

}  // namespace
}  // namespace murtav
