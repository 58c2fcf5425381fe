#pragma once
#include "conv/stream.hpp"

namespace murtav {

// The whole run of the program over the given streams: returns the exit status.
int convmain(int argc, const char* const* argv, Io& io);

}  // namespace murtav
