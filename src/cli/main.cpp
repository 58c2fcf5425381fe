#include <unistd.h>

#include <memory>

#include "cli/convmain.hpp"

int main(int argc, char** argv) {
  murtav::FdSource in(STDIN_FILENO);
  murtav::FdSink out(STDOUT_FILENO);
  auto io = std::make_unique<murtav::Io>(in, out);
  return murtav::convmain(argc, argv, *io);
}
