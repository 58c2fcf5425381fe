#include <unistd.h>

#include "cli/convmain.hpp"

int main(int argc, char** argv) {
  murtav::FdInput in(STDIN_FILENO);
  murtav::FdOutput out(STDOUT_FILENO);
  return murtav::convmain(argc, argv, in, out);
}
