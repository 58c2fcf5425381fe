#pragma once
// What the command line says about encoding arguments beyond what they name
// (murtav::parse): the name probably meant, and a version asked for that is not.
#include <algorithm>
#include <string_view>

#include "murtav/murtav.hpp"

namespace murtav {

// Each charset name of an encoding, in order.
template <typename F>
void each_charset_name(const EncodingNames& e, F f) {
  for (std::string_view list = e.charset_names; !list.empty();) {
    const std::size_t end = std::min(list.find(' '), list.size());
    f(list.substr(0, end));
    list.remove_prefix(std::min(end + 1, list.size()));
  }
}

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
