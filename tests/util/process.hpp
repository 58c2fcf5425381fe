#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace murtav::test {

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + signal
};

struct RunOptions {
  std::string stdin_path;   // read standard input from this path instead of `input`
  std::string stdout_path;  // write standard output here instead of capturing it
  bool close_stdout = false;
  // Standard error onto the descriptor of standard output: one file, as 2>&1
  // makes it; the outcome's err is then empty.
  bool stderr_to_stdout = false;
  // Standard output into a pipe whose reader has already gone, with SIGPIPE
  // ignored (as the program inherits it) or at its default.
  bool broken_pipe = false;
  bool ignore_sigpipe = false;
  // Standard output into a pipe whose reader takes this many bytes and then
  // goes away (0: not used); what it took is the outcome's out.
  std::size_t reader_takes = 0;
  // The child's address space limited to this many KiB (0: no limit).
  std::size_t address_space_kib = 0;
};

// Runs the built program with args (program name excluded) and the bytes of input on standard input.
Outcome run_murtav(const std::vector<std::string>& args, const std::string& input = "", const RunOptions& opt = {});

}  // namespace murtav::test
