/*
 * Runs the built program as a child process and collects its output and exit status. Input is
 * written to a temporary file before the spawn, so the parent never has to feed the child while it
 * runs. Output goes to files read after the child has ended, or to a pipe drained before the wait.
 */
#include "util/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace murtav::test {

namespace {

// mkstemp creates the file, which reserves the name; the caller reopens it by path and has to
// remove it.
std::string temp_path() {
  char tmpl[] = "/tmp/murtav-test-XXXXXX";
  const int fd = mkstemp(tmpl);
  if (fd < 0) throw std::runtime_error("mkstemp");
  close(fd);
  return tmpl;
}

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

Outcome run_murtav(const std::vector<std::string>& args, const std::string& input, const RunOptions& opt) {
  const std::string in = temp_path(), out = temp_path(), err = temp_path();
  {
    // The enclosing scope closes the stream, so the input is flushed before the child opens the
    // file.
    std::ofstream f(in, std::ios::binary);
    f << input;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, opt.stdin_path.empty() ? in.c_str() : opt.stdin_path.c_str(), O_RDONLY, 0);
  int pipefd[2] = {-1, -1};
  int readfd = -1;
  if (opt.reader_takes > 0) {
    if (pipe(pipefd) != 0) throw std::runtime_error("pipe");
    readfd = pipefd[0];
    posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
    posix_spawn_file_actions_addclose(&fa, pipefd[1]);
    // A read end left open in the child would keep the pipe from breaking when the parent closes
    // its own.
    posix_spawn_file_actions_addclose(&fa, pipefd[0]);
  } else if (opt.broken_pipe) {
    if (pipe(pipefd) != 0) throw std::runtime_error("pipe");
    // Closed before the spawn, so the child's first write already finds no reader.
    close(pipefd[0]);
    posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
    posix_spawn_file_actions_addclose(&fa, pipefd[1]);
  } else if (opt.close_stdout)
    posix_spawn_file_actions_addclose(&fa, 1);
  else
    posix_spawn_file_actions_addopen(&fa, 1, opt.stdout_path.empty() ? out.c_str() : opt.stdout_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in the order added, so this must follow those for descriptor 1, which it
  // copies.
  if (opt.stderr_to_stdout)
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
  else
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

  std::vector<char*> argv;
  std::string exe = MURTAV_EXE;
  // The program's path arrives as $0 and its arguments as $@; exec keeps the process id, so
  // waitpid still reports the program's own status.
  std::string sh = "/bin/sh", script = "ulimit -v " + std::to_string(opt.address_space_kib) + " && exec \"$0\" \"$@\"",
              dash_c = "-c";
  if (opt.address_space_kib > 0) {
    argv.push_back(sh.data());
    argv.push_back(dash_c.data());
    argv.push_back(script.data());
  }
  argv.push_back(exe.data());
  // argv points into these strings, so they must live until posix_spawn returns.
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The child starts with SIGPIPE at its default unless asked to ignore it.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t def;
  sigemptyset(&def);
  if (!opt.ignore_sigpipe) sigaddset(&def, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &def);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  // An ignored signal stays ignored across exec, so the child inherits this unless the set above
  // resets it. The parent's own handling is restored right after the spawn.
  struct sigaction ign = {}, old = {};
  ign.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ign, &old);

  pid_t pid;
  const int rc = posix_spawn(&pid, argv[0], &fa, &attr, argv.data(), environ);
  sigaction(SIGPIPE, &old, nullptr);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  // While the parent held a write end, the read loop would never see end of file.
  if (pipefd[1] >= 0) close(pipefd[1]);
  if (rc != 0) throw std::runtime_error("spawn");
  std::string taken;
  if (readfd >= 0) {
    char buf[4096];
    while (taken.size() < opt.reader_takes) {
      // Never asks beyond the limit: for 5000 bytes with 4096 taken, the next read asks for 904.
      const ssize_t k = read(readfd, buf, std::min(sizeof buf, opt.reader_takes - taken.size()));
      if (k <= 0) break;
      taken.append(buf, static_cast<std::size_t>(k));
    }
    // Must come before the wait, since a child blocked on a full pipe would never exit.
    close(readfd);
  }
  int ws = 0;
  waitpid(pid, &ws, 0);

  Outcome r;
  // A child killed by SIGPIPE, signal 13, gives 141.
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  r.out = readfd >= 0 ? taken : slurp(out);
  r.err = slurp(err);
  std::remove(in.c_str());
  std::remove(out.c_str());
  std::remove(err.c_str());
  return r;
}

}  // namespace murtav::test
