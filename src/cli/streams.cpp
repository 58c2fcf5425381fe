/*
 * Moves bytes through file descriptors with plain system calls, starting again those that a signal
 * interrupts.
 */
#include "streams.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace murtav {

long FdInput::read(std::uint8_t* buf, std::size_t cap) {
  for (;;) {
    const ssize_t n = ::read(fd_, buf, cap);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

namespace {
int write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno ? errno : EIO;
    }
    // A pipe may take fewer bytes than offered, so the loop goes on from the first byte not taken.
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return 0;
}
}  // namespace

void FdOutput::write(const char* p, std::size_t n) {
  if (err_ == 0) err_ = write_all(fd_, p, n);
}

bool FdOutput::shares_file_with_stderr() const {
  struct stat mine, err;
  // A descriptor that cannot be looked at is no file the line would land in.
  if (::fstat(fd_, &mine) != 0 || ::fstat(STDERR_FILENO, &err) != 0) return false;
  // An inode number is unique only within its device, so both must match, as they do after 2>&1.
  return mine.st_dev == err.st_dev && mine.st_ino == err.st_ino;
}

// A failure here is dropped, as there is nowhere left to report it.
void write_stderr(std::string_view line) { write_all(STDERR_FILENO, line.data(), line.size()); }

void write_stderr_apart(const Output& out, std::string_view line) {
  if (!out.shares_file_with_stderr()) write_stderr(line);
}

}  // namespace murtav
