/*
 * Holds the fixed texts that name the program, and declares the function that prints its usage
 * text to an output.
 */
#pragma once
#include "streams.hpp"

namespace murtav {

inline constexpr const char* PROGNAME = "murtav";
inline constexpr const char* TITLE = "Quorvane";
inline constexpr const char* RIGHTS = "Copyright (C) 2026 The murtav authors";
inline constexpr const char* MAKER = "Made by the murtav project, http://murtav.example.org/";
inline constexpr const char* DATE = "1999/07/15";

void usage(Output& out, const char* toggle);

}  // namespace murtav
