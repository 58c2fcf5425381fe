#pragma once
// What the command line says about encoding arguments beyond what they name
// (murtav::parse): the name probably meant, and a version asked for that is not.
#include "murtav/murtav.hpp"

namespace murtav {

// What a user who typed arg, which names nothing, probably meant: a name the
// program takes, or an empty text when none is near enough to guess. Without
// the heap, as every argument error is reported.
struct Guess {
  char text[24] = {};
};
Guess likely_name(const char* arg);
// Whether arg names the transliteration with something after "t", "tr" or
// "tra" that reads as a version, though none of 10 to 15 ("t9", "t16").
bool asks_missing_version(const char* arg);

}  // namespace murtav
