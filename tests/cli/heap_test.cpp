// This test binary watches the heap (util/heap.hpp), so that any one
// allocation of a run can be made to fail.
#include "cli/heap.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>

#include "cli/run.hpp"
#include "util/corpus.hpp"
#include "util/heap.hpp"
#include "util/process.hpp"

namespace murtav {
namespace {

const std::string OOM = "Error: chknullp: NULL pointer\n";

std::string slurp(const char* path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

struct Outcome {
  int status;
  std::string out, err;
};

// The whole run in a child process, with its nth allocation failing.
Outcome run_failing(const std::vector<std::string>& args, const std::string& input, long nth) {
  char in[] = "/tmp/murtav-heap-in-XXXXXX", out[] = "/tmp/murtav-heap-out-XXXXXX",
       err[] = "/tmp/murtav-heap-err-XXXXXX";
  const int fi = mkstemp(in), fo = mkstemp(out), fe = mkstemp(err);
  if (write(fi, input.data(), input.size()) != static_cast<ssize_t>(input.size())) std::abort();
  lseek(fi, 0, SEEK_SET);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fi, 0);
    dup2(fo, 1);
    dup2(fe, 2);
    std::vector<const char*> argv = {"murtav"};
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    FdInput src(0);
    FdOutput sink(1);
    test::heap::fail_countdown = nth;
    try {
      _exit(run_program(static_cast<int>(args.size() + 1), argv.data(), src, sink));
    } catch (...) {
      _exit(134);  // as an uncaught exception would end the program
    }
  }
  int ws = 0;
  waitpid(pid, &ws, 0);
  Outcome r{WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws), slurp(out), slurp(err)};
  for (int fd : {fi, fo, fe}) close(fd);
  for (const char* p : {in, out, err}) std::remove(p);
  return r;
}

// Every allocation of a run in turn: each failure ends the run with the message
// on both streams and status 1, for every job and a toggle text too long to be
// held in place. The usage text and an argument error, with its help on
// standard error, need no heap at all.
TEST(Heap, EveryFailedAllocationEndsTheRunWithTheMessage) {
  if (!test::heap::watched()) GTEST_SKIP() << "operator new is the sanitizer's here, and the heap is not watched";
  ASSERT_GT(test::heap::taken, 0u) << "util/heap.cpp is not this binary's operator new";
  const std::string text = test::from_utf8("Привет, world! Ёжик в тумане.\n", 1);
  const std::vector<std::vector<std::string>> jobs = {
      {"w", "k"}, {"w", "w"}, {"w", "t"}, {"t", "w"}, {"t", "t"}, {"w", "t13", "##"}, {"w", "t", std::string(40, '#')}};
  for (const auto& args : jobs) {
    const std::string input = args[0] == "t" ? "`Privet`, world" : text;
    long failures = 0;
    for (long nth = 1;; ++nth) {
      const Outcome r = run_failing(args, input, nth);
      if (r.status == 0) break;
      ++failures;
      ASSERT_EQ(r.status, 1) << args.size() << " args, allocation " << nth;
      EXPECT_EQ(r.err, OOM) << "allocation " << nth;
      ASSERT_GE(r.out.size(), OOM.size());
      EXPECT_EQ(r.out.substr(r.out.size() - OOM.size()), OOM) << "allocation " << nth;
      ASSERT_LT(nth, 1000);
    }
    EXPECT_GT(failures, 0) << "a run that allocates nothing";
  }
  const std::string usage = run_failing({}, "", 0).out;
  EXPECT_EQ(std::count(usage.begin(), usage.end(), '\n'), 20);
  for (long nth : {1, 2, 3}) {
    const Outcome none = run_failing({}, text, nth);
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, usage);
    const Outcome refused = run_failing({"x", "y"}, text, nth);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "Error: Unknown input encoding\n");
    EXPECT_EQ(refused.err.substr(0, refused.out.size() + 9), refused.out + "Note: 'x'");
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define MURTAV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MURTAV_ASAN 1
#endif
#endif

// The program itself under a small address space: it converts, or it says that
// memory ran out; it never aborts.
TEST(Heap, SmallAddressSpaceNeverAborts) {
#ifdef MURTAV_ASAN
  GTEST_SKIP() << "the address sanitizer reserves far more address space than any limit here";
#else
  const std::string text = test::from_utf8("Привет, world!\n", 1);
  int converted = 0, refused = 0;
  for (std::size_t kib = 2000; kib <= 12000; kib += 200) {
    for (const auto& job : std::vector<std::vector<std::string>>{{"w", "t"}, {"w", "k"}}) {
      test::RunOptions o;
      o.address_space_kib = kib;
      const test::Outcome r = test::run_murtav(job, text, o);
      ASSERT_LT(r.status, 128) << kib << " KiB: " << r.err;
      if (r.status == 0) {
        ++converted;
      } else if (r.status == 1) {
        EXPECT_EQ(r.err, OOM) << kib << " KiB";
        ++refused;
      }
    }
  }
  EXPECT_GT(converted, 0);
  std::printf("under the limits: %d converted, %d out of memory\n", converted, refused);
#endif
}

// From UTF-8 into the transliteration, text whose every read ends inside a
// run of other bytes, which the encoder holds across reads: the program
// converts 4 MiB of it in 2 MiB more address space than it needs for 64 KiB,
// which it could not if the bytes it has given back were kept.
TEST(Heap, HeldOtherBytesOfUtf8FitInASmallAddressSpace) {
#ifdef MURTAV_ASAN
  GTEST_SKIP() << "the address sanitizer reserves far more address space than any limit here";
#else
  // Two letters and a run of other bytes a little shorter than a chunk, 4096
  // bytes in all, so that the next letter keeps the run inside the stretch.
  std::string run;
  for (int i = 0; i < 1364; ++i) run += "中";
  const auto text = [&](int periods) {
    std::string in, out = "`";
    for (int i = 0; i < periods; ++i) {
      in += "яя" + run;
      out += i + 1 < periods ? "jaja" + run : "jaja`" + run;
    }
    return std::pair(in, out);
  };
  const auto converts = [](const std::pair<std::string, std::string>& t, std::size_t kib) {
    test::RunOptions o;
    o.address_space_kib = kib;
    const test::Outcome r = test::run_murtav({"utf8", "t"}, t.first, o);
    return r.status == 0 && r.err.empty() && r.out == t.second;
  };
  const auto small = text(16), large = text(1024);
  ASSERT_EQ(large.first.size(), 4u << 20);
  std::size_t kib = 2000;
  while (!converts(small, kib)) {
    kib += 128;
    ASSERT_LT(kib, 64000u) << "64 KiB never converted";
  }
  test::RunOptions o;
  o.address_space_kib = kib + 2048;
  const test::Outcome r = test::run_murtav({"utf8", "t"}, large.first, o);
  EXPECT_EQ(r.status, 0) << o.address_space_kib << " KiB";
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out == large.second) << r.out.size() << " bytes of " << large.second.size();
#endif
}

}  // namespace
}  // namespace murtav
