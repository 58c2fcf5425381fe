#pragma once
#include "cli/streams.hpp"

namespace murtav {

// The whole run of the program over the given streams: returns the exit status.
int convmain(int argc, const char* const* argv, Input& in, Output& out);

}  // namespace murtav
