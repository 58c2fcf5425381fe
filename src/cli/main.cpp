/*
 * Runs the program over the process's standard input and output.
 */
#include <unistd.h>

#include "run.hpp"

int main(int argc, char** argv) {
  murtav::FdInput in(STDIN_FILENO);
  murtav::FdOutput out(STDOUT_FILENO);
  return murtav::run_program(argc, argv, in, out);
}
