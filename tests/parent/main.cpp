// The parent's own code: -Wall -Wextra would warn here (argc is unused), so it
// compiles only where murtav's -Werror has not leaked.
#include <cstdio>
#include <murtav/murtav.hpp>

int main(int argc, char** argv) {
  std::puts(murtav::convert(murtav::Encoding::win, murtav::Encoding::tra, argv[0]).c_str());
}
