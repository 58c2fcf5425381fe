#pragma once
#include "streams.hpp"

namespace murtav {

// The whole run of the program over the given streams: returns the exit status.
int run_program(int argc, const char* const* argv, Input& in, Output& out);

}  // namespace murtav
