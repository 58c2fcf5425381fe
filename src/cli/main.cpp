#include <unistd.h>

#include "cli/convmain.hpp"

int main(int argc, char** argv) {
  murtav::FdSource in(STDIN_FILENO);
  murtav::FdSink out(STDOUT_FILENO);
  // Static, not on the heap: running out of memory is reported through these streams.
  static murtav::Io io(in, out);
  return murtav::convmain(argc, argv, io);
}
