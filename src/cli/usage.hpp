#pragma once
#include "conv/stream.hpp"

namespace murtav {

inline constexpr const char* PROGNAME = "murtav";
inline constexpr const char* TITLE = "Quorvane";
inline constexpr const char* RIGHTS = "Copyright (C) 2026 The murtav authors";
inline constexpr const char* MAKER = "Made by the murtav project, http://murtav.example.org/";
inline constexpr const char* VERSION = "1.3";
inline constexpr const char* DATE = "1999/07/15";

void usage(OutStream& fout, const char* toggle);

}  // namespace murtav
